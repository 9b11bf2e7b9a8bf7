/*
 * Runs a skill on the client in two phases. The start entry points aim the unit, then
 * ClientSkillsStartSkill checks the target, picks or adds the skill record, sets the mode and runs
 * the row's start function. ClientSkillsDoSkill later makes the missile, runs the do function,
 * plays the sounds and sets the ready frame; the used skill links the two phases. Event and
 * progress skills borrow the unit's target fields and the list's param, so they save them first
 * and put them back after. The one State object holds the ready frame, the frame source, the trace
 * and the log limiter.
 */
#include "client/skills/client_skills.h"
#include "client/skills/wall_ring_effects.h"
#include "client/skills/berserker_effects.h"
#include "client/skills/skill_unit_hooks.h"
#include "client/skills/monster_skill_kit.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "client/looks/light_map.h"
#include "client/looks/unit_overlay.h"
#include "client/act/game_clock.h"
#include "client/act/roster.h"
#include "client/units/client_effects.h"
#include "client/units/client_items.h"
#include "client/units/missile.h"
#include "client/units/monster.h"
#include "client/units/player.h"
#include "client/units/unit_data.h"
#include "client/units/unit_events.h"
#include "client/units/unit_modes.h"
#include "client/effects/unit_sounds.h"
#include "client/units/unit_store.h"
#include "levels/dungeon.h"
#include "model/items/inventory.h"
#include "model/items/item_queries.h"
#include "model/paths/dynamic_path.h"
#include "model/paths/line_trace.h"
#include "model/skills/skill_calc.h"
#include "model/items/item_requirements.h"
#include "platform/clock.h"
#include "util/log_thread.h"
#include "tables/items/item_stats.h"
#include "tables/items/items.h"
#include "tables/missiles.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/overlay.h"
#include "tables/skills.h"
#include "tables/states.h"

namespace
{
constexpr std::int32_t kPlainAttack = 0;
constexpr std::int32_t kOffHandSwing = 5;
constexpr std::int32_t kSequenceAnim = 18;
// Upper bound in frames on the delay the client sets itself: a calc of 25 puts the ready frame 12
// ahead.
constexpr std::int32_t kDelayCap = 12;
constexpr std::int32_t kLevelMax = 255;
// Collision masks for line-of-sight values 1 to 5, indexed by the value minus 1. Value 0 asks for
// no line test.
constexpr std::uint32_t kLineMasks[5] = {0x4, 0x1C09, 0x180, 0x804, 0x805};

// The whole state of this unit of code. ClientSkillsReset replaces it at once, so a new field must
// have a default that means a fresh game.
struct State
{
    std::uint32_t readyFrame = 0;
    std::uint32_t (*frames)() = nullptr;
    std::uint32_t lastInvalidLog = 0;
    bool invalidLogged = false;
    std::uint32_t invalidLines = 0;
    void (*trace)(const char*) = nullptr;
} s;

// A table's 16-bit field where 0xFFFF stands for none.
std::int32_t sField(std::uint16_t v) { return v == 0xFFFF ? -1 : v; }

void sTrace(const char* format, auto... args)
{
    if (!s.trace)
        return;
    char line[160];
    // A longer line is cut at 159 characters, as snprintf does not write past the buffer.
    std::snprintf(line, sizeof line, format, args...);
    s.trace(line);
}

CUnit* sTargetUnit(const CUnit* unit)
{
    if (unit->targetType > CUNIT_WARP || (unit->targetType == 0 && unit->targetId == 0))
        return nullptr;
    return FindUnit(unit->targetId, unit->targetType);
}
// Keeps type and id, not the pointer, so a target that goes away is simply not found by
// sTargetUnit later. Type 6 lies above the real unit types and means that the point counts.
void sSetTarget(CUnit* unit, CUnit* target)
{
    unit->targetType = target ? target->type : 6;
    unit->targetId = target ? target->id : 0;
}

void sPlay(std::int32_t id, CUnit* at, std::int32_t delay)
{
    if (id <= 0 || !at)
        return;
    // The start's sound delay is a swing delay minus 3 and can fall below 0; cast to unsigned, -1
    // would become a delay of over four billion.
    delay = std::max(delay, 0);
    UnitSndPlay(id, at, static_cast<std::uint32_t>(delay));
    sTrace("sound %d at %u delay %d", id, at->id, delay);
}

void sOverlay(CUnit* unit, std::int32_t overlay)
{
    if (!unit || overlay <= 0 || overlay >= DataTblsGetOverlayCount() || GfxHasUnitOverlay(unit, overlay))
        return;
    GfxAddUnitOverlay(unit, overlay, 2, 0, 0, 0, 0, 0);
    sTrace("overlay %d on %u", overlay, unit->id);
}

std::uint32_t sHitClass(CUnit* unit)
{
    // A player swings the hit class of its weapon in use, bare hands class 1, as the server's
    // units reckon it; the word of the server's last mode event stands in without a weapon.
    if (unit->player)
    {
        const Unit* weapon = ClientSkillsGetWeaponInUse(unit);
        const ItemsRecord* base = weapon ? ItemsGetBaseRecord(weapon) : nullptr;
        if (base)
            return base->nHitClass;
        // A class of 0 or less from the last mode event also falls back to bare hands, class 1.
        return unit->player->hitClass > 0 ? static_cast<std::uint32_t>(unit->player->hitClass) : 1u;
    }
    if (const CMonsterData* d = unit->monster ? CMonsterGetData(unit) : nullptr)
        return d->hitClass;
    return 0;
}

} // namespace

std::uint32_t ClientSkillsGetHitClass(CUnit* unit) { return unit ? sHitClass(unit) : 0; }

namespace
{
bool sBodily(const CUnit* unit) { return unit->type == CUNIT_PLAYER || unit->type == CUNIT_MONSTER; }

// Gives -1 when the target is no monster or lacks a row. The plain attack treats that like any
// height other than 1 or 2.
std::int32_t sMonsterHeight(const CUnit* target)
{
    if (!target || target->type != CUNIT_MONSTER)
        return -1;
    const MonStatsRecord* m = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(target->classId));
    const MonStats2Record* looks = m ? DataTblsGetMonStats2Record(m->wMonStatsEx) : nullptr;
    return looks ? looks->nHeight : -1;
}

void sStand(CUnit* unit)
{
    // A unit already in mode 1 is left alone, so its animation is not started over.
    if (sBodily(unit) && unit->mode != 1)
        SetUnitMode(unit, 1);
}

void sCastLight(CUnit* unit, const SkillsRecord* row)
{
    const MissilesRecord* m = DataTblsGetMissilesRecord(sField(row->wCltmissile));
    if (!m || m->nLight == 0)
        return;
    CSkillList* list = CSkillsGetList(unit);
    LightSource* light = CreateLight(unit, LIGHT_PLAIN, m->nLight, 255, m->nRed, m->nGreen, m->nBlue);
    // The old light is removed only once the new one exists, so a failed creation leaves the slot
    // as it was.
    if (!light)
        return;
    SetLightRadius(light, m->nLight);
    sTrace("light %d %u %u %u", m->nLight, m->nRed, m->nGreen, m->nBlue);
    RemoveLight(list->light);
    list->light = light;
}

void sTakeLight(CUnit* unit)
{
    if (!unit->skills)
        return;
    RemoveLight(unit->skills->light);
    // The slot is emptied with the removal; otherwise the next sCastLight or sTakeLight would
    // remove the same light twice.
    unit->skills->light = nullptr;
}

// The record's base level from a requested level: the rest above maxlvl is its item bonus.
void sSetLevels(CSkill* rec, const SkillsRecord* row, std::int32_t level)
{
    // With maxlvl 20, level 25 splits into base 20 and bonus 5, while level 12 stays 12 and 0. A
    // maxlvl of 0 counts as 20.
    const std::int32_t cap = row->nMaxlvl > 0 ? row->nMaxlvl : 20;
    rec->baseLevel = std::min(level, cap);
    rec->itemBonus = level - rec->baseLevel;
}

// Whether the unit's left or right skill may be used on party members and the target (or
// its pet's owner) is in the unit's party.
bool sSelectsAlly(CUnit* unit, CUnit* target)
{
    bool ally = false;
    for (CSkill* hand : {CSkillsGetLeftSkill(unit), CSkillsGetRightSkill(unit)})
        if (const SkillsRecord* r = hand ? DataTblsGetSkillsRecord(hand->id) : nullptr)
            ally = ally || DataTblsSkillHasFlag(r, SKILLS_FLAG_TARGET_ALLY);
    return ally && ClientSkillsIsPartyMember(unit, target);
}

// Reads the target from the unit at the time of the call, so event code must call this before it
// restores the saved target.
void sDoSounds(CUnit* unit, const SkillsRecord* row)
{
    sPlay(sField(row->wDosound), unit, 0);
    if (CUnit* target = sTargetUnit(unit))
    {
        sPlay(sField(row->wTgtsound), target, 0);
        sOverlay(target, sField(row->wTgtoverlay));
    }
}

// Returns 0 for every reason, so a check can trace and leave in one statement.
int sRefused(std::int32_t skill, const char* why)
{
    sTrace("start %d refused %s", skill, why);
    return 0;
}

int sCall(ClientSkillFn fn, CUnit* unit, std::int32_t a, std::int32_t b) { return fn ? fn(unit, a, b) : 0; }

// Levels from outside are brought into 0 to 255 before they reach a record, a calc or a skill
// function.
std::int32_t sClampLevel(std::int32_t level) { return std::clamp(level, 0, kLevelMax); }

// A copy of the unit's aim, taken before an event points it elsewhere. restore does not touch the
// do-done bit; a caller that wants it back writes doDone itself.
struct SavedTarget
{
    std::uint32_t type, id;
    std::int32_t x, y;
    std::uint32_t doDone;
    explicit SavedTarget(const CUnit* u)
        : type(u->targetType), id(u->targetId), x(u->pointX), y(u->pointY), doDone(u->flags1 & CUNIT_F1_DO_DONE)
    {
    }
    // The saved target unit, or the saved point when there was none.
    void restore(CUnit* u) const
    {
        u->targetType = type, u->targetId = id;
        if (!sTargetUnit(u))
            u->pointX = x, u->pointY = y;
    }
};

// A target unit wins over the point, and without either the unit keeps its present aim. Event
// skills accept a point with one zero coordinate. Progress events demand both, because x with y at
// 0 carries a parameter there.
void sAimAt(CUnit* unit, CUnit* target, std::int32_t x, std::int32_t y, bool pointNeedsBoth)
{
    if (target)
    {
        sSetTarget(unit, target);
        return;
    }
    if (pointNeedsBoth ? (x != 0 && y != 0) : (x != 0 || y != 0))
    {
        sSetTarget(unit, nullptr);
        unit->pointX = x, unit->pointY = y;
    }
}
} // namespace

// ---------------------------------------------------------------- unit state

void SetSkillReadyFrame(std::uint32_t frame)
{
    s.readyFrame = frame;
    sTrace("delay frame %u", frame);
}
std::uint32_t GetSkillReadyFrame() { return s.readyFrame; }
void ClientSkillsSetFrameSource(std::uint32_t (*frames)()) { s.frames = frames; }
// A frame source set from outside replaces the game's frame counter; the ready frame is counted on
// the same clock.
std::uint32_t ClientSkillsFrame() { return s.frames ? s.frames() : GetGameFrameCount(); }
void ClientSkillsReset()
{
    // The trace and the frame source are set up from outside, so they are held aside and survive
    // the reset.
    auto* trace = s.trace;
    auto* frames = s.frames;
    s = State{};
    s.trace = trace, s.frames = frames;
    ClientSkillsResetBloodMark();
    ClientSkillsForgetSpawnPoints();
}
std::uint32_t ClientSkillsInvalidTargetLines() { return s.invalidLines; }
namespace
{
// Every missile made while a trace is set, whoever makes it: the skill, its do or a missile.
void sTraceMissile(CUnit* m)
{
    const CMissileData* d = MissileGetData(m);
    if (!d)
        return;
    sTrace("missile %u %u from %d %d to %d %d flags %X v40 %u v44 %u", m->classId, m->id, m->x, m->y, d->targetX,
           d->targetY, d->flags, ClientMissileGetValue40(m), ClientMissileGetValue44(m));
}
} // namespace

// The exported counterpart of sTrace, with the same limit of 159 characters. It formats nothing
// while no trace is set.
void ClientSkillsTraceLine(const char* format, ...)
{
    if (!s.trace)
        return;
    char line[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    s.trace(line);
}

void ClientSkillsSetTrace(void (*trace)(const char* line))
{
    s.trace = trace;
    // The missile sink follows the trace, so with no trace set a created missile costs no extra
    // work here.
    ClientMissileSetCreatedSink(trace ? sTraceMissile : nullptr);
}

LightSource* ClientSkillsGetLightSlot(CUnit* unit) { return unit && unit->skills ? unit->skills->light : nullptr; }
std::int32_t ClientSkillsGetParam(CUnit* unit) { return unit && unit->skills ? unit->skills->param : 0; }

// ---------------------------------------------------------------- start

std::int32_t ClientSkillsGetModeOfUnit(CUnit* unit, std::int32_t skill)
{
    const SkillsRecord* row = unit && skill >= 0 ? DataTblsGetSkillsRecord(skill) : nullptr;
    if (!row)
        return 0;
    if (unit->type == CUNIT_PLAYER)
        return row->nAnim == 0xFF ? 0 : row->nAnim;
    if (unit->type != CUNIT_MONSTER)
        return 0;
    // A hireling's row gives its skill record a mode of its own; else the class's list.
    if (const CSkill* rec = CSkillsGetSkill(unit, skill); rec && rec->mode >= 0 && rec->mode < CMON_MODES)
        return rec->mode;
    const MonStatsRecord* m = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(unit->classId));
    // The row's own mode is the default, with 0xFF read as 0. A matching entry in the class's
    // skill list replaces it; the loop does not stop at the first match, so the last valid one
    // wins.
    std::int32_t mode = row->nMonanim == 0xFF ? 0 : row->nMonanim;
    if (m)
        for (int i = 0; i < MONSTATS_SKILLS; ++i)
            if (m->nSkill[i] == skill && m->nSkillMode[i] < CMON_MODES)
                mode = m->nSkillMode[i];
    return mode;
}

// Returns the start function's result, or 0 when a check refuses. The line and dead-target checks
// run before the skill record is touched, so those refusals leave the used skill as it was. The
// mode is set before the start function runs, and sounds, overlay and light follow its result.
int ClientSkillsStartSkill(CUnit* unit, std::int32_t skill, std::int32_t owner, std::int32_t level)
{
    const SkillsRecord* row = skill >= 0 ? DataTblsGetSkillsRecord(skill) : nullptr;
    if (!unit || !row)
        return 0;
    level = sClampLevel(level);
    CUnit* target = sTargetUnit(unit);
    const bool local = unit == GetPlayerUnit();

    // Must stay ahead of the trace below: a value above 5 would index past the end of kLineMasks.
    if (row->nLineofsight > 5)
        return sRefused(skill, "line");
    if (row->nLineofsight > 0)
    {
        std::int32_t tx = 0, ty = 0;
        SkillsGetTargetPosition(unit, &tx, &ty);
        // Without a room there is nothing to trace through, so the line counts as blocked.
        if (!unit->room)
            return sRefused(skill, "line");
        const CollisnPoint start{unit->x, unit->y};
        CollisnPoint end{tx, ty};
        if (CollisnTraceLine(unit->room, &start, &end, kLineMasks[row->nLineofsight - 1]))
            return sRefused(skill, "line");
    }
    // A monster target in mode 12 is refused as dead, unless the skill is one that targets
    // corpses.
    if (target && DataTblsSkillHasFlag(row, SKILLS_FLAG_SEARCH_ENEMY_XY) &&
        !DataTblsSkillHasFlag(row, SKILLS_FLAG_TARGET_CORPSE) && target->type == CUNIT_MONSTER &&
        target->mode == 12)
        return sRefused(skill, "dead");

    // The record in use is kept when it already has this id. Otherwise it is looked up by id and
    // owner, and added at level 0 when the client has none, so that a start the client did not
    // expect can still run.
    CSkill* rec = CSkillsGetUsedSkill(unit);
    if (!rec || rec->id != skill)
    {
        rec = CSkillsGetSkillByIdAndOwner(unit, skill, owner);
        if (!rec)
        {
            if (owner == -1)
                CSkillsSetBaseLevel(unit, skill, 0, 0);
            else
                CSkillsAddOwnedSkill(unit, owner, skill, 0, 0, false);
            rec = CSkillsGetSkillByIdAndOwner(unit, skill, owner);
            // The lookup is repeated because the record may still be absent after the attempt to
            // add it.
            if (!rec)
                return sRefused(skill, "record");
            // Marks the local player's own skills that came in through this fallback. Skills owned
            // by an item are not marked.
            if (local && owner == -1)
                rec->flags |= CSKILL_F_LOCAL_ADDED;
            // The local player needs the level stored here, as the code below only reads it back
            // from the record; without this a new record would stay at the 0 it was added with.
            sSetLevels(rec, row, level);
        }
        CSkillsSetUsedSkill(unit, rec);
    }
    // An item's skill needs the item in the client's copy.
    if (owner != -1 && !FindUnit(static_cast<std::uint32_t>(owner), CUNIT_ITEM))
        return sRefused(skill, "owner");
    // The local player's level comes from its own record and replaces the argument. For other
    // units the argument is what counts, and the record is rewritten to match it.
    if (local)
        level = ClientSkillsGetSkillLevel(unit, rec);
    else
        sSetLevels(rec, row, level);

    // Keeps a skill that is not meant for allies off a party member while one of the hands holds a
    // skill that is.
    if (target && !DataTblsSkillHasFlag(row, SKILLS_FLAG_TARGET_ALLY) && sSelectsAlly(unit, target))
        return sRefused(skill, "ally");
    if (!DataTblsSkillHasFlag(row, SKILLS_FLAG_IN_TOWN) && unit->room && DungeonIsTownRoom(unit->room))
    {
        // The used skill is dropped, so a later SkillsDoUnitSkill finds none and cannot do the
        // refused skill. Others see the mode event, but only the local player hears the voice.
        CSkillsSetUsedSkill(unit, nullptr);
        DispatchUnitModeEvent(7, unit, ModeEventParams{}, 0);
        if (local)
            PlayUnitVoiceEvent(unit, 24);
        return sRefused(skill, "town");
    }

    std::int32_t mode = 0;
    if (unit->type == CUNIT_PLAYER && skill == kPlainAttack)
    {
        // The plain attack picks between modes 7 and 8 by the target's height: 2 gives 8 and 1
        // gives 7. Another height, or a target that is no monster, gives either by a bit of the
        // unit's seed.
        const std::int32_t height = sMonsterHeight(target);
        mode = height == 2 ? 8 : 7;
        // Ranged weapons and bare hands use mode 7 for any height. The seed is stepped only in the
        // last branch; a step on the other paths would shift each later draw from it.
        if (ClientSkillsHasRangedWeaponClass(unit) || !ClientSkillsGetWeaponInUse(unit))
            mode = 7;
        else if (height != 1 && height != 2)
            mode = (SeedStep(ClientSkillsUnitSeed(unit)) & 0x20) ? 7 : 8;
    }
    else
        mode = ClientSkillsGetModeOfUnit(unit, skill);
    // A monster already in the mode is left in it, while other units set it again even when it is
    // the same. Mode 0 means the skill has no animation, so a player or monster goes to mode 1,
    // except in state 12 with a repeating skill.
    if (mode != 0)
    {
        if (unit->mode != mode || unit->type != CUNIT_MONSTER)
            SetUnitMode(unit, mode);
    }
    else if (sBodily(unit) && !(CUnitHasState(unit, 12) && DataTblsSkillHasFlag(row, SKILLS_FLAG_REPEAT)))
        SetUnitMode(unit, 1);

    const std::int32_t number = row->wCltstfunc;
    const ClientSkillFn fn = ClientSkillsGetStartFn(number);
    // A row without a start function counts as a successful start.
    const int result = fn ? fn(unit, skill, level) : 1;
    sTrace("start %d fn %d result %d", skill, fn ? number : 0, result);
    if (!result)
    {
        // A failed start must not leave the skill in use, or the do phase would still find it.
        // Without the success-only flag the sounds and the overlay below play all the same, and
        // the function then returns 0.
        CSkillsSetUsedSkill(unit, nullptr);
        sStand(unit);
        if (DataTblsSkillHasFlag(row, SKILLS_FLAG_ST_SUCCESS_ONLY))
            return 0;
    }

    // For an item's skill the item cast sound takes the place of the start sound. None or 0 falls
    // back to the row's own sound.
    const std::int32_t itemSound = owner != -1 ? sField(row->wItemCastSound) : -1;
    const std::uint32_t hitClass = sHitClass(unit);
    const std::int32_t soundDelay =
        DataTblsSkillHasFlag(row, SKILLS_FLAG_ST_SOUND_DELAY) ? UnitSndGetSwingDelay(hitClass) - 3 : 0;
    sPlay(itemSound > 0 ? itemSound : sField(row->wStsound), unit, soundDelay);
    if (DataTblsSkillHasFlag(row, SKILLS_FLAG_WEAPON_SND))
        if (const std::int32_t swing = UnitSndGetModeEntry(hitClass); swing > 0)
            sPlay(swing, unit, UnitSndGetSwingDelay(hitClass));
    // The class sound is for players of the skill's own class, and is left out when the item sound
    // was played.
    if (unit->type == CUNIT_PLAYER && unit->classId == row->nCharclass && itemSound <= 0)
        sPlay(sField(row->wStsoundclass), unit, soundDelay);
    const std::int32_t itemOverlay = owner != -1 ? sField(row->wItemCastOverlay) : -1;
    sOverlay(unit, itemOverlay > 0 ? itemOverlay : sField(row->wCastoverlay));
    // The light stays in the skill list's slot until the do phase takes it away through
    // sTakeLight.
    if (result && sField(row->wCltmissile) > 0)
        sCastLight(unit, row);
    return result;
}

// Makes the plain attack alternate between the hands when both hold a fitting weapon. It may
// rewrite the request's skill and sets the used skill, so it has to run before the start.
void ClientSkillsChooseDualWieldAttack(CUnit* unit, SkillStartRequest* request)
{
    if (!unit || request->skill != kPlainAttack)
        return;
    Inventory* inv = CItemsInventory(unit, false);
    Unit* hands[2] = {inv ? InventoryGetItemAtBodyLoc(inv, 4) : nullptr,
                      inv ? InventoryGetItemAtBodyLoc(inv, 5) : nullptr};
    // Both hands must pass: an item that is present, usable, not of type 38 and of type 45. One
    // failure leaves the request a plain attack and the step untouched.
    for (Unit* item : hands)
        if (!item || !ItemsIsEquipmentUsable(item) || ItemsCheckItemType(item, 38) ||
            !ItemsCheckItemType(item, 45))
            return;
    CSkill* own = CSkillsGetSkillByIdAndOwner(unit, kPlainAttack, -1);
    if (!own)
        return;
    // The step on the plain attack's record remembers whose turn it is. With step 0 the request
    // becomes skill 5 and the step is set to 5; the next request stays skill 0 and clears it, so
    // swings run 5, 0, 5, 0.
    if (own->step == 0)
    {
        own->step = kOffHandSwing;
        request->skill = kOffHandSwing;
        // A unit without the off-hand record gets one at level 1, so that the lookup after it has
        // something to put in use.
        if (!CSkillsGetSkillByIdAndOwner(unit, kOffHandSwing, -1))
            CSkillsSetBaseLevel(unit, kOffHandSwing, 1, 0);
        CSkillsSetUsedSkill(unit, CSkillsGetSkillByIdAndOwner(unit, kOffHandSwing, -1));
    }
    else
    {
        own->step = 0;
        CSkillsSetUsedSkill(unit, own);
    }
}

int SkillsStartSkillAtUnit(CUnit* unit, const SkillStartRequest& request)
{
    if (!unit)
        return 0;
    // The caller's request is const, and the dual-wield choice may change the skill, so it works
    // on a copy.
    SkillStartRequest r = request;
    if (unit->type == CUNIT_PLAYER)
        ClientSkillsChooseDualWieldAttack(unit, &r);
    // In this form of the request a is the unit's type and b its id. Types above CUNIT_WARP are
    // not looked up.
    CUnit* target = r.a <= CUNIT_WARP ? FindUnit(r.b, r.a) : nullptr;
    if (!target)
    {
        DispatchUnitModeEvent(7, unit, ModeEventParams{}, 0);
        // A host may ask for such starts in every mode message: the log gets a line a second.
        const std::uint32_t now = GetTickCount();
        // The flag lets the first line through whatever the tick count is. The unsigned difference
        // also holds when the counter wraps: from 0xFFFFFF00 to 0x300 it is 1024, so a line is
        // due.
        if (!s.invalidLogged || now - s.lastInvalidLog >= 1000)
        {
            s.invalidLogged = true;
            s.lastInvalidLog = now;
            ++s.invalidLines;
            LogMessage("StartsStartSkillID - Invalid Target");
        }
        return 0;
    }
    // The target goes onto the unit first, because ClientSkillsStartSkill takes no target and
    // reads it from there.
    sSetTarget(unit, target);
    if (CPlayerPath* path = CUnitGetPath(unit))
        path->direction = static_cast<std::uint8_t>(PathGetDirectionTo(unit->x, unit->y, target->x, target->y));
    return ClientSkillsStartSkill(unit, r.skill, r.owner, r.level);
}

int SkillsStartSkillAtPoint(CUnit* unit, const SkillStartRequest& request)
{
    if (!unit)
        return 0;
    SkillStartRequest r = request;
    if (unit->type == CUNIT_PLAYER)
        ClientSkillsChooseDualWieldAttack(unit, &r);
    // In this form of the request a and b are the x and y of the point.
    unit->pointX = static_cast<std::int32_t>(r.a), unit->pointY = static_cast<std::int32_t>(r.b);
    if (CPlayerPath* path = CUnitGetPath(unit))
    {
        auto dir = static_cast<std::uint8_t>(PathGetDirectionTo(unit->x, unit->y, unit->pointX, unit->pointY));
        const MonStatsRecord* m = unit->type == CUNIT_MONSTER
                                      ? DataTblsGetMonStatsRecord(static_cast<std::int32_t>(unit->classId))
                                      : nullptr;
        // Monsters with this code face 8 of the 64 directions back from the point: 10 becomes 2,
        // and 3 wraps round to 59.
        if (m && m->dwCode == 0x20204250u)
            dir = static_cast<std::uint8_t>((dir + 56) & 63);
        path->direction = dir;
    }
    // A target left from an earlier skill would otherwise still be found and used in place of the
    // point.
    sSetTarget(unit, nullptr);
    return ClientSkillsStartSkill(unit, r.skill, r.owner, r.level);
}

// ---------------------------------------------------------------- do

int ClientSkillsDoSkill(CUnit* unit, std::int32_t skill, std::int32_t level, std::uint16_t itemEffect)
{
    const SkillsRecord* row = skill >= 0 ? DataTblsGetSkillsRecord(skill) : nullptr;
    // The do function number is bounded here for the whole call; a row outside the range makes no
    // missile either.
    if (!unit || !row || row->wCltdofunc >= CLIENT_SKILL_DO_FUNCS)
        return 0;
    level = sClampLevel(level);
    bool made = false;
    if (const std::int32_t missile = sField(row->wCltmissile); missile > 0)
    {
        std::int32_t dx = 0, dy = 0, px = 0, py = 0;
        if (itemEffect)
        {
            std::int32_t tx = 0, ty = 0;
            SkillsGetTargetPosition(unit, &tx, &ty);
            // The second point lies as far beyond the target as the target is from the unit. From
            // (100, 100) to (110, 105) the offset is (10, 5) and the point (120, 110). With a 0
            // coordinate all four stay 0.
            if (tx != 0 && ty != 0)
                dx = tx - unit->x, dy = ty - unit->y, px = tx + dx, py = ty + dy;
        }
        CUnit* m = DataTblsSkillHasFlag(row, SKILLS_FLAG_LOB)
                       ? CreateMissileFromUnit(unit, missile, dx, dy, px, py, skill, level, 0)
                       : ClientSkillsCreateDoMissile(missile, unit, skill, level, dx, dy, px, py);
        made = m != nullptr;
        unit->flags1 |= CUNIT_F1_DO_DONE;
    }
    std::int32_t number = row->wCltdofunc;
    // An item's use may have its own do function. Values 0, 1 and none keep the row's.
    if (itemEffect && sField(row->wItemCltEffect) > 1)
        number = row->wItemCltEffect;
    const ClientSkillFn fn = ClientSkillsGetDoFn(number);
    bool done = true;
    if (fn)
    {
        const int r = fn(unit, skill, level);
        // A missile made above is enough for the skill to count as done, even when the function
        // returns 0.
        done = r != 0 || made;
        sTrace("do %d fn %d result %d", skill, number, r);
    }
    else
    {
        // With no function to decide it, the do is marked as run, so the animation does not run it
        // again.
        unit->flags1 |= CUNIT_F1_DO_DONE;
        sTrace("do %d fn 0 result 1", skill);
    }
    // Stands before the early return, so the casting light goes away whether or not the do
    // succeeded.
    sTakeLight(unit);
    if (!done)
        return 0;
    sDoSounds(unit, row);
    const std::int32_t delay = SkillsEvaluateCalc(nullptr, row->nDelay, skill, level);
    if (delay > 0 && unit == GetPlayerUnit())
    {
        // A sequence may run its do several times. Only the one in whole frame 0, a position below
        // 256, sets the delay, so the later ones do not push the ready frame further out.
        const bool laterInSequence =
            row->nAnim == kSequenceAnim && unit->player && (unit->player->animPos >> 8) != 0;
        if (!laterInSequence)
            SetSkillReadyFrame(ClientSkillsFrame() + static_cast<std::uint32_t>(std::min(delay, kDelayCap)));
    }
    return 1;
}

// Does the skill the start put in use. After a refusal in town or a failed start there is none,
// and nothing happens.
int SkillsDoUnitSkill(CUnit* unit)
{
    CSkill* used = unit ? CSkillsGetUsedSkill(unit) : nullptr;
    if (!used)
        return 0;
    return ClientSkillsDoSkill(unit, used->id, ClientSkillsGetSkillLevel(unit, used), 0);
}

// Runs a skill outside the unit's own animation. The aim and the do-done bit are borrowed for the
// call and put back, so the skill the unit is busy with goes on as before.
int ClientSkillsDoEventSkill(CUnit* unit, std::int32_t skill, std::int32_t level, CUnit* target, std::int32_t x,
                             std::int32_t y, std::uint16_t itemEffect)
{
    const SkillsRecord* row = skill >= 0 ? DataTblsGetSkillsRecord(skill) : nullptr;
    if (!unit || !row)
        return 0;
    const SavedTarget saved(unit);
    sAimAt(unit, target, x, y, false);
    int result = 0;
    bool started = true;
    // Only rows with this flag go through the start checks; for the others the do runs at once.
    if (DataTblsSkillHasFlag(row, SKILLS_FLAG_ITEM_CLT_CHECK_START))
    {
        // State 118 is taken off an inactive target so that the start runs without it, and set
        // again after a successful start.
        const bool hide118 = target && IsUnitInactive(target) && CUnitHasState(target, 118);
        if (hide118)
            CUnitSetStateBit(target, 118, false);
        started = ClientSkillsStartSkill(unit, skill, -1, level) != 0;
        if (hide118 && started)
            CUnitSetStateBit(target, 118, true);
    }
    if (started)
    {
        sPlay(sField(row->wItemCastSound), unit, 0);
        sOverlay(unit, sField(row->wItemCastOverlay));
        result = ClientSkillsDoSkill(unit, skill, level, itemEffect);
    }
    saved.restore(unit);
    // The do sets the do-done bit. Left set, it would make the unit's own animation skip a do that
    // is still due.
    unit->flags1 = (unit->flags1 & ~CUNIT_F1_DO_DONE) | saved.doDone;
    return result;
}

int ClientSkillsDoEventSkillOnUnit(CUnit* unit, std::int32_t skill, std::int32_t level, CUnit* target,
                                   std::uint16_t itemEffect)
{
    if (!unit || !target)
        return 0;
    return ClientSkillsDoEventSkill(unit, skill, level, target, 0, 0, itemEffect);
}

int ClientSkillsDoEventSkillAtPoint(CUnit* unit, std::int32_t skill, std::int32_t level, std::int32_t x,
                                    std::int32_t y, std::uint16_t itemEffect)
{
    // Both coordinates are checked here because sAimAt, as the event skill calls it, is content
    // with one that is not 0.
    if (!unit || x == 0 || y == 0)
        return 0;
    return ClientSkillsDoEventSkill(unit, skill, level, nullptr, x, y, itemEffect);
}

void ClientSkillsDoProgressEvent(CUnit* unit, CUnit* target, std::int32_t skill, std::int32_t level,
                                 std::int32_t x, std::int32_t y, std::uint8_t param)
{
    const SkillsRecord* row = skill >= 0 ? DataTblsGetSkillsRecord(skill) : nullptr;
    if (!unit || !row)
        return;
    level = sClampLevel(level);
    CSkillList* list = CSkillsGetList(unit);
    const std::int32_t savedParam = list->param;
    const SavedTarget saved(unit);
    sAimAt(unit, target, x, y, true);
    // The skill functions read the parameter from the skill list, so it is lent to them for the
    // call and put back at the end.
    list->param = param;
    // With y at 0 the x is no coordinate but a wider parameter: (700, 0) gives param 700, which
    // the 8-bit argument could not hold, and sAimAt takes no point from it.
    if (x != 0 && y == 0)
        list->param = x;
    if (sCall(ClientSkillsGetDoFn(row->wCltprgfunc[0]), unit, skill, level))
        sDoSounds(unit, row);
    // Comes after the sounds, which still need the event's target.
    saved.restore(unit);
    unit->skills->param = savedParam;
}

// Releases a progressive skill by its charges. The count is kept as a stat of the row's aura
// state, where the charge functions can read it, so the stat has to be right before each of them
// runs.
void ClientSkillsDoChargedProgressEvent(CUnit* unit, CUnit* target, std::int32_t skill, std::int32_t level,
                                        std::int32_t x, std::int32_t y, std::uint8_t param)
{
    const SkillsRecord* row = skill >= 0 ? DataTblsGetSkillsRecord(skill) : nullptr;
    if (!unit || !row)
        return;
    const std::int32_t state = sField(row->wAurastate), stat = sField(row->wAurastat[0]);
    // The state and the stat index tables further on, so a row with either missing or out of range
    // does nothing.
    if (state < 0 || state >= DataTblsGetStatesCount() || stat < 0 || stat >= DataTblsGetItemStatCostCount())
        return;
    level = sClampLevel(level);
    const std::int32_t count = param;
    // A unit without the state's stat list gets the count from the event; an existing list is left
    // as it stands.
    if (!ClientSkillsHasStateList(unit, state))
        ClientSkillsSetStateStat(unit, state, stat, count);
    CSkillList* list = CSkillsGetList(unit);
    const std::int32_t savedParam = list->param;
    const SavedTarget saved(unit);
    sAimAt(unit, target, x, y, true);
    if (x != 0 && y == 0)
        list->param = x;
    // Counts above three run the third charge's function; 0 runs none.
    const std::int32_t charge = std::min(count, 3);
    // A stacking skill first runs the functions of the lower charges, each seeing its own number.
    // With 3 charges the first runs at stat 1 and the second at 2; the stat then returns to 3 for
    // the last function below.
    if (DataTblsSkillHasFlag(row, SKILLS_FLAG_PRGSTACK))
    {
        for (std::int32_t i = 1; i < charge; ++i)
            if (const ClientSkillFn fn = ClientSkillsGetDoFn(row->wCltprgfunc[i - 1]))
            {
                ClientSkillsSetStateStat(unit, state, stat, i);
                fn(unit, skill, level);
            }
        ClientSkillsSetStateStat(unit, state, stat, count);
    }
    // The test for above 0 comes first, since no charge would index the array at -1.
    if (charge > 0 && row->wCltprgfunc[charge - 1] < CLIENT_SKILL_DO_FUNCS)
    {
        if (const std::int32_t missile = sField(row->wCltmissile); missile > 0)
        {
            if (DataTblsSkillHasFlag(row, SKILLS_FLAG_LOB))
            {
                std::int32_t tx = 0, ty = 0;
                SkillsGetTargetPosition(unit, &tx, &ty);
                CreateMissileFromUnit(unit, missile, 0, 0, tx, ty, skill, level, 0);
            }
            else
                SkillsCreateMissileAtTarget(unit, missile, skill, level);
            // Set although the missile may have been refused, so the animation does not try again.
            unit->flags1 |= CUNIT_F1_DO_DONE;
        }
        if (const ClientSkillFn fn = ClientSkillsGetDoFn(row->wCltprgfunc[charge - 1]))
        {
            if (fn(unit, skill, level))
                sDoSounds(unit, row);
        }
        else
            unit->flags1 |= CUNIT_F1_DO_DONE;
    }
    saved.restore(unit);
    unit->skills->param = savedParam;
}

// ---------------------------------------------------------------- moving skills, states, bonus

bool ClientSkillsEndMoveSkillBy(CUnit* unit, std::int32_t skill)
{
    const SkillsRecord* row = skill >= 0 ? DataTblsGetSkillsRecord(skill) : nullptr;
    if (!unit || !row)
        return false;
    // Chosen by the server's do function and not by the skill id, so skills that share a way of
    // moving share its end. False tells the caller that nothing was ended.
    switch (row->wSrvdofunc)
    {
    case 67: // the charge: its run ends, its state ends
        ClientSkillsEndCharge(unit, skill);
        return true;
    case 76:
        ClientSkillsEndRushSkill(unit, skill);
        return true;
    case 77:
    case 78:
        ClientSkillsLeapEnd(unit);
        return true;
    default:
        return false;
    }
}

// Runs the client function of each active state the unit has. The function takes the same two
// numbers that other calls fill with skill and level.
void ClientSkillsRunActiveStateFunctions(CUnit* unit)
{
    if (!unit || !sBodily(unit))
        return;
    std::uint16_t n = 0;
    const std::uint16_t* list = DataTblsGetStatesList(STATES_LIST_ACTIVE, &n);
    for (std::uint16_t i = 0; list && i < n; ++i)
    {
        const std::int32_t state = list[i];
        if (!CUnitHasState(unit, state))
            continue;
        const StatesRecord* row = DataTblsGetStatesRecord(state);
        const ClientSkillFn fn = row ? ClientSkillsGetDoFn(row->wCltActiveFunc) : nullptr;
        if (!fn)
            continue;
        // A state without a stat list runs with 0 and 1. With one, both start from 0 and are read
        // from stats 350 and 351.
        std::int32_t a = 0, b = 1;
        if (ClientSkillsHasStateList(unit, state))
        {
            a = b = 0;
            ClientSkillsGetStateStat(unit, state, 350, &a);
            ClientSkillsGetStateStat(unit, state, 351, &b);
        }
        fn(unit, a, b);
    }
}

CUnitEvent* ClientSkillsAddStateEvent(CUnit* unit, std::uint32_t eventId, std::uint32_t value1,
                                      std::uint32_t value2, std::int32_t function, std::uint32_t kind,
                                      std::uint32_t state)
{
    // Entry 0 is always empty.
    static constexpr CUnitEventFn kStateEvents[CLIENT_SKILL_STATE_EVENT_FUNCS] = {nullptr, ClientSkillsReturnFire};
    // The range test guards the table, and the empty entry 0 makes function 0 add no event.
    if (!unit || function < 0 || function >= CLIENT_SKILL_STATE_EVENT_FUNCS || !kStateEvents[function])
        return nullptr;
    CUnitEvent* event = CUnitAddEvent(unit, eventId, value1, value2, kStateEvents[function], kind, state);
    if (event)
        sTrace("event %u on %u kind %u state %u fn %d", eventId, unit->id, kind, state, function);
    return event;
}

// Adds the bonus to the item bonus of the unit's own enhanceable skills that match the element and
// the page. A negative bonus takes an earlier one back.
void ClientSkillsApplySkillBonus(CUnit* unit, std::int32_t bonus, std::int32_t element, std::int32_t page)
{
    if (!unit || bonus == 0 || !unit->skills)
        return;
    // Ids are collected and removed after the loop, because a removal inside it would change the
    // container being walked.
    std::vector<std::int32_t> removed;
    for (CSkill& rec : unit->skills->skills)
    {
        const SkillsRecord* row = DataTblsGetSkillsRecord(rec.id);
        const SkillDescRecord* desc = row ? DataTblsGetSkillDescRecord(sField(row->wSkilldesc)) : nullptr;
        // Skills at level 0 or below are passed over, so a bonus does not make an unlearned skill
        // usable.
        if (!desc || ClientSkillsGetSkillLevel(unit, &rec) <= 0 ||
            !DataTblsSkillHasFlag(row, SKILLS_FLAG_ENHANCEABLE))
            continue;
        // Element 0 stands for any element.
        if (element != 0 && element != row->nEType)
            continue;
        // Page 4 stands for any page. Otherwise the argument counts from 0 and the table from 1,
        // so page 0 matches a skillpage of 1.
        if (page != 4 && page != static_cast<std::int32_t>(desc->nSkillpage) - 1)
            continue;
        // Skills granted by an item keep the level that item gave them.
        if (rec.owner != -1)
            continue;
        rec.itemBonus += bonus;
        // A record that lived on the bonus alone ends at 0 when it is taken back, and then goes
        // from the list.
        if (ClientSkillsGetSkillLevel(unit, &rec) == 0)
            removed.push_back(rec.id);
    }
    for (std::int32_t id : removed)
        CSkillsRemoveSkill(unit, id);
}
