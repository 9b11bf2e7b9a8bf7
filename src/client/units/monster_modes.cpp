// A client monster's own life: set-up from its class rows, the server's mode events turned into
// modes, paths and targets, the per-frame step of animation and path, blood and death. The
// server decides every number that reaches here, so a record it leaves out or a table it
// indexes past is refused, never fatal.
#include <algorithm>
#include <cstdlib>

#include "client/looks/light_map.h"
#include "client/looks/particle_motion.h"
#include "client/looks/unit_gfx_info.h"
#include "client/looks/unit_overlay.h"
#include "client/act/world_events.h"
#include "client/act/game_act.h"
#include "client/act/view_state.h"
#include "client/units/unit_fx.h"
#include "client/units/client_items.h"
#include "client/units/monster.h"
#include "client/units/state_looks.h"
#include "client/units/unit_data.h"
#include "client/units/unit_modes.h"
#include "client/units/unit_store.h"
#include "levels/dungeon.h"
#include "model/collision_map.h"
#include "model/monster_class.h"
#include "model/paths/dynamic_path.h"
#include "model/room_hooks.h"
#include "model/stats/stat_ids.h"
#include "tables/anim/anim_data.h"
#include "tables/general_tables.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/skills.h"
#include "tables/states.h"

namespace
{
constexpr std::uint32_t kLooksIsSel = 1u << 3, kLooksIsAtt = 1u << 9, kLooksShadow = 1u << 14,
                        kLooksDeadCol = 1u << 19;
constexpr std::uint32_t kF1NoShadow = 0x20, kF1Monster = 0x8, kF1AlwaysSel = 0x200;
// The same bit that monster_missiles.cpp sets on a linked missile as kF2Linked.
constexpr std::uint32_t kF2Hidden = 0x40000;
// 100 in 8.8 fixed point. A class change uses 32768 instead, which is 128 in the same form and the
// top that sSetLife allows.
constexpr std::int32_t kFullLife = 25600;
constexpr std::int32_t kDarkenedLevel = 8;
constexpr std::int32_t kBurrower = 110;

// The two table rows of a class. An invalid class leaves both null.
struct Rows
{
    const MonStatsRecord* stats = nullptr;
    const MonStats2Record* looks = nullptr;
};

// Takes a null unit as well. The class is tested before the first row is read, because the second
// row's index comes out of the first.
Rows sRows(const CUnit* unit)
{
    Rows r;
    if (!unit || !CMonsterClassIsValid(unit->classId))
        return r;
    r.stats = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(unit->classId));
    r.looks = DataTblsGetMonStats2Record(r.stats->wMonStatsEx);
    return r;
}

// -1 matches no base class, so comparisons with it simply fail for an unknown class.
std::int32_t sBaseClass(const Rows& r) { return r.stats ? r.stats->nBaseId : -1; }

// Each call advances the monster's one seed, so adding, dropping or reordering draws changes every
// later random choice of that monster.
std::uint32_t sDraw(CMonsterData* d) { return SeedStep(&d->seed); }

// {move, step, end} by mode; the moving-mode table for modes that move while acting.
constexpr CMonsterStepRow kStep[CMON_MODES] = {
    {0, 2, 0}, {0, 0, 0}, {1, 0, 1}, {0, 1, 2}, {2, 1, 3}, {2, 1, 3}, {0, 1, 2}, {0, 1, 2},
    {0, 1, 2}, {0, 1, 2}, {0, 2, 0}, {0, 0, 0}, {0, 2, 0}, {1, 2, 2}, {2, 1, 2}, {1, 0, 1},
};
// Move 1 takes a path step each frame; step picks the case in sAnimStep, and end the case in
// CMonsterDoFrame. Mode 4 here is {1, 0, 4}: it walks while the animation loops and ends once it
// has arrived and the loop is at its last step.
constexpr CMonsterStepRow kMovingStep[CMON_MODES] = {
    {1, 2, 0}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {1, 0, 4}, {1, 0, 4}, {2, 1, 3}, {1, 0, 4},
    {1, 0, 4}, {1, 0, 4}, {0, 2, 0}, {1, 2, 0}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2},
};

// Events 0-29: the mode of the row and whether the monster acts.
struct EventRow
{
    // 16 is one past the last mode and means that the event names none.
    std::int8_t mode;
    bool acting;
};
// The two attack groups in CMonsterHandleModeEvent read the mode from here: event 12 gives mode 8
// and event 28 mode 11. The other events choose their modes in their own cases.
constexpr EventRow kEvents[30] = {
    {2, false},  {2, false},  {16, false}, {16, false}, {7, true},   {7, true},   {3, false},  {1, false},
    {0, false},  {12, false}, {4, true},   {4, true},   {8, true},   {8, true},   {9, true},   {9, true},
    {5, true},   {5, true},   {6, false},  {16, false}, {13, false}, {14, false}, {14, false}, {15, false},
    {15, false}, {8, false},  {10, true},  {10, true},  {11, true},  {11, true},
};

bool sMovesWhileActing(const Rows& r, std::int32_t mode)
{
    // The range is tested before the shift, since a negative or too large shift is undefined.
    return r.looks && mode >= 0 && mode < CMON_MODES && (r.looks->dwModeMoves & (1u << mode));
}

// Does not test the mode's range, so callers must pass a real mode.
bool sHasMode(const Rows& r, std::int32_t mode) { return r.looks && (r.looks->dwModeFlags & (1u << mode)); }

// On its last frame.
bool sAnimDone(const CUnit* unit, const CMonsterData* d) { return unit->animPos + 256 >= d->animLength; }

// A host's health byte may say more than 128: the life stays within its 128ths.
void sSetLife(CUnit* unit, std::int32_t life) { CStatsSetUnitStat(unit, kStatLife, std::clamp(life, 0, 32768)); }

// Puts the fine position back in the middle of the subtile: 3 becomes 0x38000, that is 3.5 in
// 16.16. Used where movement is cut short, so that no part of a step is left over.
void sCentre(CUnit* unit)
{
    if (CPlayerPath* p = CUnitGetPath(unit))
    {
        p->px = (static_cast<std::uint32_t>(unit->x) << 16) | 0x8000u;
        p->py = (static_cast<std::uint32_t>(unit->y) << 16) | 0x8000u;
    }
}

// The table is indexed by the signs of the two distances plus one: a target at dx = -3, dy = 0
// reads kDir[0][1] = 32. The middle entry is not reached, because the same subtile returns first.
void sFaceTo(CUnit* unit, std::int32_t x, std::int32_t y)
{
    CPlayerPath* p = CUnitGetPath(unit);
    if (!p || (x == unit->x && y == unit->y))
        return;
    const int dx = x - unit->x, dy = y - unit->y;
    // Eight ways are enough to aim; the figure has at most eight directions.
    static constexpr std::uint8_t kDir[3][3] = {{40, 32, 24}, {48, 0, 16}, {56, 0, 8}};
    p->newDirection = p->direction = kDir[std::clamp(dx, -1, 1) + 1][std::clamp(dy, -1, 1) + 1];
}

// A target that cannot be found leaves the direction alone.
void sAimAtTarget(CUnit* unit)
{
    if (const CUnit* t = unit->targetId || unit->targetType ? FindUnit(unit->targetId, unit->targetType) : nullptr)
        sFaceTo(unit, t->x, t->y);
}

// The fallback for events whose path fails and for those with nothing of their own to do. Mode 0
// and CMON_DD are left out, so a body is not put back on its feet.
void sStand(CUnit* unit)
{
    if (unit->mode >= 1 && unit->mode <= 15 && unit->mode != CMON_DD)
    {
        sAimAtTarget(unit);
        sCentre(unit);
        // Otherwise the old path would still count as under way.
        if (CPlayerPath* p = CUnitGetPath(unit))
            p->active = false;
        SetUnitMode(unit, CMON_NU);
    }
}

// Only sets fields; the map itself changes at the next CMonsterSyncFootprint.
void sLeaveCollisionMap(CMonsterData* d)
{
    d->inCollisionMap = false;
    d->collisionPattern = 5;
    d->footprintMask = 0x8000;
}

// The pattern of its size; the classes that pass through everything stamp only the cross.
std::int32_t sPattern(const Rows& r)
{
    if (!r.stats)
        return 1;
    const std::int32_t base = r.stats->nBaseId;
    if (base == 38 || base == 157 || base == 158 || base == 319)
        return 5;
    // Relies on both rows being there; only the first is tested above.
    return PathGetPatternForRow(r.stats, r.looks->nSizeX, false);
}

// The way back from sLeaveCollisionMap, for a monster that lives again or changes class. The
// pattern is worked out from the present class, so a new class must be set before the call.
void sRestoreFootprint(CUnit* unit, CMonsterData* d)
{
    d->inCollisionMap = true;
    d->collisionPattern = sPattern(sRows(unit));
    d->footprintMask = 0x3C01;
}

// May be called with no light. The pointer is cleared so that the same light is not removed twice.
void sRemoveLight(CMonsterData* d)
{
    if (d->light)
        RemoveLight(d->light);
    d->light = nullptr;
}

// Dying counts as well as dead, so an event that reaches a monster in its death animation also
// goes through the revival in CMonsterHandleModeEvent.
bool sInactive(const CUnit* unit)
{
    return (unit->flags1 & CUNIT_F1_INACTIVE) || unit->mode == CMON_DT || unit->mode == CMON_DD;
}

// The difficulty indexes the resistance columns unchecked and must be 0 to 2: CMonsterInit refuses
// more and CMonsterChangeClass clamps it.
void sSetBaseStats(CUnit* unit, const MonStatsRecord* row, int difficulty)
{
    CStatsSetUnitStat(unit, kStatAttackRate, 100);
    CStatsSetUnitStat(unit, kStatOtherRate, 100);
    CStatsSetUnitStat(unit, kStatResistPhysical, row->nResDm[difficulty]);
    CStatsSetUnitStat(unit, kStatResistMagic, row->nResMa[difficulty]);
    CStatsSetUnitStat(unit, kStatResistFire, row->nResFi[difficulty]);
    CStatsSetUnitStat(unit, kStatResistLightning, row->nResLi[difficulty]);
    CStatsSetUnitStat(unit, kStatResistCold, row->nResCo[difficulty]);
    CStatsSetUnitStat(unit, kStatResistPoison, row->nResPo[difficulty]);
}

// Without the expansion the harder difficulties scale the first column, as the server does.
void sApplyDifficultyStats(CUnit* unit, const MonStatsRecord* row, int difficulty)
{
    MonstersStatScale scales[MONSTERS_DIFFICULTY_SCALES];
    std::int32_t level = 0;
    // With no scales to apply, the stats and the level stay as set before.
    if (!MonstersGetDifficultyScales(row, ClientIsExpansionGame() ? 1 : 0, difficulty, scales, &level))
        return;
    // Scales what the stats hold now, so it must run once, after sSetBaseStats; a second run would
    // scale them again.
    for (const MonstersStatScale& sc : scales)
        CStatsSetUnitStat(unit, sc.stat,
                          MonstersScaleStat(CStatsGetUnitStat(unit, sc.stat), sc.multiplier, sc.divisor));
    CStatsSetUnitStat(unit, kStatLevel, level);
}

// Townsfolk one talks or trades with hold items, and so do a few classes that carry them.
void sGiveInventory(CUnit* unit, const Rows& r, bool atSetUp)
{
    // The four classes named here get an inventory at set-up only; a change into one of them does
    // not give it.
    const std::uint32_t c = unit->classId;
    if ((r.stats->dwFlags & MONSTATS_FLAG_INTERACT) || (atSetUp && (c == 417 || c == 418 || c == 291 || c == 357)))
        CItemsInventory(unit, true);
}

// Lets monsters made together start at different points of their animation. It needs animLength,
// and CMonsterStartMode resets animPos, so it has to come after the mode is started.
void sRandomStartFrame(CUnit* unit, CMonsterData* d)
{
    const std::int32_t frames = d->animLength >> 8;
    if (frames > 0)
    {
        const std::uint32_t r = sDraw(d);
        // A power of two is masked, other counts take the remainder; both give 0 to frames - 1.
        // With 8 frames a draw of 21 gives 5, stored as 5 * 256 = 1280.
        const std::uint32_t f = (frames & (frames - 1)) == 0 ? r & static_cast<std::uint32_t>(frames - 1)
                                                             : r % static_cast<std::uint32_t>(frames);
        unit->animPos = static_cast<std::int32_t>(f) << 8;
    }
}

void sSetFlags(CUnit* unit, const Rows& r)
{
    // The three flags are cleared first, so a monster that changes class does not keep those of
    // the old one.
    unit->flags1 = (unit->flags1 & ~(CUNIT_F1_SELECTABLE | kF1NoShadow | CUNIT_F1_ATTACKABLE)) | kF1Monster;
    if (r.looks->dwFlags & kLooksIsSel)
        unit->flags1 |= CUNIT_F1_SELECTABLE;
    // The table says who has a shadow and the flag says who has none, hence the inverted test.
    if (!(r.looks->dwFlags & kLooksShadow))
        unit->flags1 |= kF1NoShadow;
    if (r.looks->dwFlags & kLooksIsAtt)
        unit->flags1 |= CUNIT_F1_ATTACKABLE;
}

// The level in the row is tested before the bonus is added, so a bonus does not give a skill that
// the row leaves at 0. With keepZero, a level that a negative bonus brings to 0 or below is still
// set.
void sSetSkills(CUnit* unit, const MonStatsRecord* row, int bonus, bool keepZero)
{
    for (int i = 0; i < MONSTATS_SKILLS; ++i)
        if (row->nSkill[i] >= 0 && row->nSkillLevel[i] > 0)
        {
            const std::int32_t level = row->nSkillLevel[i] + bonus;
            if (level > 0 || keepZero)
                CSkillsSetBaseLevel(unit, row->nSkill[i], level, 0);
        }
}

void sFaceAtSetUp(CUnit* unit, CMonsterData* d, const Rows& r)
{
    // Classes with this flag keep the direction they already have.
    if (r.stats->dwFlags & MONSTATS_FLAG_NPC)
        return;
    // The draw is made only for classes that can walk, so the others keep their seed where it was.
    std::uint8_t dir = sHasMode(r, CMON_WL) ? static_cast<std::uint8_t>(sDraw(d) & 63) : 0;
    const std::int32_t base = sBaseClass(r);
    if (base == 96)
        dir = 7;
    // Comes last, so the class decides over both the random direction and the base rule.
    switch (unit->classId)
    {
    case 351:
        dir = 24;
        break;
    case 353:
        dir = 40;
        break;
    case 352:
    case 357:
    case 344:
        dir = 0;
        break;
    default:
        break;
    }
    d->path.direction = d->path.newDirection = dir;
}

// Its health in 8.8 from a hit's byte; bit 7 is the health flag.
void sApplyHealthByte(CUnit* unit, CMonsterData* d, std::uint32_t byte, std::int32_t* h)
{
    // 0xC0 sets the flag, and its low seven bits, 64, become 65.
    CMonsterSetFlag(unit, CMONSTER_F_HEALTH_BIT, (byte & 0x80) != 0);
    *h = CMonsterHealthFromByte(byte);
    (void)d;
}

// The frame event of the frame the animation is on, or 0.
std::uint8_t sFrameEvent(const CUnit* unit)
{
    const AnimDataRecord* rec = CMonsterGetAnimRecord(const_cast<CUnit*>(unit));
    const std::int32_t f = unit->animPos >> 8;
    // An animation may have more frames than the event table; the frames beyond it have no event.
    return rec && f >= 0 && f < static_cast<std::int32_t>(ANIM_DATA_EVENT_FRAMES) ? rec->nEvents[f] : 0;
}

// Steps the animation by the row; true when step kind 1 finds it done.
bool sAnimStep(CUnit* unit, CMonsterData* d, std::uint8_t kind)
{
    // Kept so that the end of the function can tell whether a new frame was reached.
    const std::int32_t before = unit->animPos >> 8;
    bool ended = false;
    // Kind 0 loops, 1 plays once and reports the end, 2 plays once and holds the last frame, 3
    // stands still on frame 1, and other kinds leave the animation alone.
    switch (kind)
    {
    case 0:
        unit->animPos += d->animSpeed;
        // The remainder keeps the overshoot: at length 2048, position 1900 with speed 256 goes to
        // 108, not to 0, so the pace stays even across the wrap.
        if (d->animLength > 0 && unit->animPos >= d->animLength)
            unit->animPos %= d->animLength;
        break;
    case 1:
        // The position is not moved at the end, so the last frame stays up and the end is reported
        // again next time, unless something changes the mode or the position.
        if (unit->animPos + d->animSpeed >= d->animLength)
            ended = true;
        else
            unit->animPos += d->animSpeed;
        break;
    case 2:
        if (unit->animPos + d->animSpeed < d->animLength)
            unit->animPos += d->animSpeed;
        else
        {
            // The start of the last frame: length 2560 gives 2304, frame 9. With the speed at 0,
            // later steps stay there.
            unit->animPos = std::max(0, d->animLength - 256);
            d->animSpeed = 0;
            // A body loses its shadow when its fall is over.
            if (unit->mode == CMON_DT)
                unit->flags1 |= kF1NoShadow;
        }
        break;
    case 3:
        unit->animPos = 256;
        d->animSpeed = 0;
        break;
    default:
        break;
    }
    // The event is given only on the step that reaches the frame, so a frame shown for several
    // steps does not repeat it. Frames jumped over are not looked at here.
    d->frameEvent = (unit->animPos >> 8) != before ? sFrameEvent(unit) : 0;
    return ended;
}
} // namespace

// Stretches the seven bits to 128ths: 0 and 1 stay, 2 becomes 3 and 127 becomes 128. Zero stays
// zero because callers read it as no health given or as death.
std::int32_t CMonsterHealthFromByte(std::uint32_t byte)
{
    std::int32_t h = static_cast<std::int32_t>(byte & 0x7F);
    if (h > 1)
        ++h;
    return h;
}

// Sets the length, speed and start of the animation from the unit's present mode, so the mode must
// be set first. The position goes back to 0; callers that want another frame write it afterwards.
void CMonsterStartMode(CUnit* unit)
{
    CMonsterData* d = unit ? unit->monster : nullptr;
    if (!d)
        return;
    const AnimDataRecord* rec = CMonsterGetAnimRecord(unit);
    // A mode with no animation of its own is shown for one frame, as the server ends it at once.
    std::int32_t frames = rec ? static_cast<std::int32_t>(std::min<std::uint32_t>(rec->dwFrames, 1024)) : 8;
    if (AnimDataIsDefaultRecord(rec))
        frames = 1;
    // At least one frame, so the length is 256 or more and can be used as a divisor.
    d->animLength = std::max(1, frames) * 256;
    const std::int32_t rate = CStatsGetUnitStat(unit, kStatOtherRate);
    const std::int32_t base = rec ? static_cast<std::int32_t>(std::min<std::uint32_t>(rec->dwSpeed, 4096)) : 256;
    // The rate is a percentage: a base of 256 at rate 50 gives 128, half a frame each step. A rate
    // of 0 or less is ignored, or the animation would stand still or run backwards.
    d->animSpeed = rate > 0 ? base * rate / 100 : base;
    unit->animPos = 0;
    d->frameEvent = 0;
}

// Null without monster data. This writes to the monster's data, so it is not const even though it
// reads like a lookup.
const AnimDataRecord* CMonsterGetAnimRecord(CUnit* unit)
{
    CMonsterData* d = unit ? unit->monster : nullptr;
    if (!d)
        return nullptr;
    // The lookup builds the animation's name each time: kept while the class and mode stay.
    if (!d->animKnown || d->animClass != unit->classId || d->animMode != unit->mode)
    {
        d->anim =
            AnimDataLookup(nullptr, static_cast<std::int32_t>(unit->classId), unit->mode, CUNIT_MONSTER, nullptr);
        // A null result is kept too: the flag, not the pointer, says that the lookup has been
        // made.
        d->animKnown = true, d->animClass = unit->classId, d->animMode = unit->mode;
    }
    return d->anim;
}

// Looks from the special to the general: classes with a row of their own, then the modes in which
// the class moves while acting, then the plain table.
CMonsterStepRow CMonsterGetStepRow(CUnit* unit)
{
    const std::int32_t mode = unit->mode;
    // Step kind 4 has no case in sAnimStep, so nothing moves, and end 0 means it does not end.
    if (mode < 0 || mode >= CMON_MODES)
        return {0, 4, 0};
    if (mode == CMON_S4 && (unit->classId == 243 || unit->classId == 333))
        return {2, 1, 3};
    // Follows the path on a looping animation and ends after arrival, whatever dwModeMoves says
    // for these classes.
    if (mode == CMON_S3 && (unit->classId == 543 || unit->classId == 544 || unit->classId == 570))
        return {1, 0, 4};
    const Rows r = sRows(unit);
    if (sMovesWhileActing(r, mode))
        return kMovingStep[mode];
    // This base keeps moving along its path while it dies; the plain row would stop it on the
    // spot.
    if (mode == CMON_DT && sBaseClass(r) == 78)
        return kMovingStep[0];
    return kStep[mode];
}

// Sets up a new monster from its class rows. The order matters: stats before the scaling that
// reads them, the mode before the random frame, the pattern before the specials that replace it,
// and the footprint last. If it returns early, initialised stays false, and CMonsterDoFrame and
// CMonsterSyncFootprint pass the monster over.
void CMonsterInit(CUnit* unit)
{
    CMonsterData* d = CMonsterGetData(unit);
    const Rows r = sRows(unit);
    const std::uint32_t difficulty = GetGameDifficulty();
    // Difficulty is an index into three-column rows, so anything above 2 is refused.
    if (!d || !r.stats || difficulty > 2)
        return;
    d->initialised = true;
    // Without a seed of its own, one is mixed from the id and class; the product wraps, which is
    // harmless here.
    SeedInitLow(&d->seed, unit->initSeed ? unit->initSeed : unit->id * 0x9E3779B1u + unit->classId);
    const int diff = static_cast<int>(difficulty);
    // sApplyDifficultyStats may replace this level, so it must not be moved below that call.
    CStatsSetUnitStat(unit, kStatLevel, r.stats->nLevel[diff]);
    CStatsSetUnitStat(unit, kStatVelocityPercent, 75);
    sSetBaseStats(unit, r.stats, diff);
    sApplyDifficultyStats(unit, r.stats, diff);
    CStatsSetUnitStat(unit, kStatMaxLife, kFullLife);
    CStatsSetUnitStat(unit, kStatLife, kFullLife);
    // Wipes the direction as well; a class that sFaceAtSetUp passes over keeps what is written
    // after this.
    d->path = CPlayerPath{};
    d->path.px = (static_cast<std::uint32_t>(unit->x) << 16) | 0x8000u;
    d->path.py = (static_cast<std::uint32_t>(unit->y) << 16) | 0x8000u;
    // The table's speed becomes 16.16: 6 * 4096 = 24576, or 0.375. A negative value is taken as 0.
    d->path.velocity = std::max<std::int32_t>(0, r.stats->nVelocity) * 4096;
    sGiveInventory(unit, r, true);
    CMonsterStartMode(unit);
    d->collisionPattern = sPattern(r);
    // A monster can come into view already dead; unless its class has the corpse collision flag,
    // it must not block the way.
    if ((unit->mode == CMON_DT || unit->mode == CMON_DD) && !(r.looks->dwFlags & kLooksDeadCol))
        sLeaveCollisionMap(d);
    sRandomStartFrame(unit, d);
    sSetFlags(unit, r);
    CMonsterInitClassSpecials(unit);
    CMonsterCreateLight(unit);
    CMonsterRunModifierSetup(unit);
    // A missing difficulty row means no skill bonus.
    const DifficultyLevelsRecord* level = DataTblsGetDifficultyLevelRecord(diff);
    sSetSkills(unit, r.stats, level ? level->nMonsterSkillBonus : 0, true);
    sFaceAtSetUp(unit, d, r);
    CMonsterSyncFootprint(unit);
}

namespace
{
// The room holding a subtile: one of the act's, or without an act one near the unit's own.
DungeonRoom* sRoomOf(const CUnit* unit, std::int32_t x, std::int32_t y)
{
    if (ClientGetAct())
        return CUnitFindRoomForUnit(x, y);
    return unit->room ? RoomFindForSubtile(unit->room, x, y) : nullptr;
}
} // namespace

// Brings the collision map in line with the monster's place and state. It runs every frame and
// after each event, so the stamp fields remember the last try and an unchanged monster returns
// early.
void CMonsterSyncFootprint(CUnit* unit)
{
    CMonsterData* d = unit ? unit->monster : nullptr;
    if (!d || !d->initialised)
        return;
    // Underground leaves no mark. A living monster marks its footprint; a body marks the corpse
    // bit only if that is the mask it was left with.
    const std::uint32_t mask = d->burrowed                               ? 0
                               : d->inCollisionMap                       ? CMONSTER_FOOTPRINT_BIT
                               : d->footprintMask == CMONSTER_CORPSE_BIT ? CMONSTER_CORPSE_BIT
                                                                         : 0;
    // Out of the map, the pattern is 5 whatever the class or size.
    const std::int32_t pattern = d->inCollisionMap ? d->collisionPattern : 5;
    // Nothing new since the last try (stamped, or a place in no room): no room search again.
    if (d->stampTried && d->stampX == unit->x && d->stampY == unit->y && d->stampMask == mask &&
        d->stampPattern == pattern && d->stampAct == ClientGetAct() && d->stampHint == unit->room)
        return;
    // Must come before the fields below are overwritten, as it needs the old place, pattern and
    // mask to clear them. It also resets stampTried, which is why that is set after it.
    CMonsterRemoveFootprint(unit);
    d->stampTried = true;
    d->stampAct = ClientGetAct();
    d->stampHint = unit->room;
    d->stampX = unit->x, d->stampY = unit->y, d->stampPattern = pattern, d->stampMask = mask;
    // With an empty mask no room is looked for, and the try is still remembered.
    DungeonRoom* room = mask ? sRoomOf(unit, unit->x, unit->y) : nullptr;
    if (!room)
        return;
    CollisnSetMaskForPattern(room, unit->x, unit->y, pattern, mask);
    d->stamped = true;
}

// Clears the mark where it was set, which may no longer be where the monster stands. The flag goes
// first, so a mark from an old act is forgotten without touching the new map.
void CMonsterClearRiseMark(CUnit* unit)
{
    CMonsterData* d = CMonsterGetData(unit);
    if (!d || !d->riseMarked)
        return;
    d->riseMarked = false;
    // A new act took the old one's maps with it.
    if (d->riseAct != ClientGetAct())
        return;
    if (DungeonRoom* room = sRoomOf(unit, d->riseX, d->riseY))
        CollisnClearMaskAt(room, d->riseX, d->riseY, CMONSTER_RISE_BITS);
}

// For the burrowing class: events 10 and 14 bring it up, 12 takes it under, and others only
// refresh the footprint. The flags decide whether it can be picked and attacked, the mark covers
// the spot where it surfaces, and the motion moves the picture.
void CMonsterSinkOrRise(int event, CUnit* unit)
{
    CMonsterData* d = CMonsterGetData(unit);
    if (!d)
        return;
    constexpr std::uint32_t kShown = CUNIT_F1_SELECTABLE | CUNIT_F1_ATTACKABLE | 0x8;
    if (event == 10 || event == 14)
    {
        unit->flags1 |= kShown;
        // The old mark has to go before its place is overwritten below, or its bits would stay in
        // the map.
        CMonsterClearRiseMark(unit);
        if (DungeonRoom* room = sRoomOf(unit, unit->x, unit->y))
        {
            CollisnSetMaskAt(room, unit->x, unit->y, CMONSTER_RISE_BITS);
            d->riseMarked = true, d->riseX = unit->x, d->riseY = unit->y, d->riseAct = ClientGetAct();
        }
        d->burrowed = false;
        d->collisionPattern = 1;
        d->footprintMask = 0x3C01;
        // At height 0 there is nothing to rise from; otherwise it moves at -8 until it reaches 0.
        if (ParticleMotionGetScreenY(unit))
        {
            ParticleMotionSetFlag8(unit);
            ParticleMotionSetStopAbove(unit, false);
            ParticleMotionSetVelocity(unit, 0, 0, -8, true);
            ParticleMotionSetStop(unit, 0, 0, 0, true);
        }
    }
    else if (event == 12)
    {
        unit->flags1 &= ~kShown;
        CMonsterClearRiseMark(unit);
        // This is what makes CMonsterSyncFootprint choose an empty mask.
        d->burrowed = true;
        d->collisionPattern = 5;
        d->footprintMask = 0;
        // Sinks again from wherever its last rise left it.
        if (!GfxGetMotionRecord(unit))
            ParticleMotionCreate(unit);
        // CMonsterDoFrame updates the motion only when this is set.
        d->hasMotion = true;
        ParticleMotionSetFlag8(unit);
        ParticleMotionSetStopAbove(unit, true);
        ParticleMotionSetVelocity(unit, 0, 0, 2, true);
        // Goes down at speed 2 to a depth of 160, a quarter of the speed at which it comes up.
        ParticleMotionSetStop(unit, 0, 0, 160, true);
    }
    CMonsterSyncFootprint(unit);
}

void CMonsterRemoveFootprint(CUnit* unit)
{
    CMonsterData* d = unit ? unit->monster : nullptr;
    if (!d)
        return;
    // Cleared even when nothing was stamped, so the next sync does not take its early return.
    d->stampTried = false;
    if (!d->stamped)
        return;
    d->stamped = false;
    // A new act: the old one's rooms took their maps with them.
    if (d->stampAct != ClientGetAct())
        return;
    // Uses the stored pattern and mask, not the present ones, so that what is cleared is what was
    // set.
    if (DungeonRoom* room = sRoomOf(unit, d->stampX, d->stampY))
        CollisnClearMaskForPattern(room, d->stampX, d->stampY, d->stampPattern, d->stampMask);
}

// Turns the unit into another class where it stands, keeping its id. The death event uses it for
// classes that become their minion. Unlike CMonsterInit it applies no difficulty scaling and no
// skill bonus.
void CMonsterChangeClass(CUnit* unit, std::uint32_t classId)
{
    CMonsterData* d = CMonsterGetData(unit);
    if (!d || !CMonsterClassIsValid(classId))
        return;
    // CMonsterCreateLight keeps the old light when the new class gives none, so it has to be
    // removed here.
    sRemoveLight(d);
    // The stored name belonged to the old class.
    d->name[0] = 0;
    unit->classId = classId;
    const Rows r = sRows(unit);
    const std::uint32_t difficulty = std::min<std::uint32_t>(GetGameDifficulty(), 2);
    d->path.velocity = std::max<std::int32_t>(0, r.stats->nVelocity) * 4096;
    sRestoreFootprint(unit, d);
    sGiveInventory(unit, r, false);
    sSetBaseStats(unit, r.stats, static_cast<int>(difficulty));
    CStatsSetUnitStat(unit, kStatVelocityPercent, 100);
    CStatsSetUnitStat(unit, kStatMaxLife, 32768);
    CStatsSetUnitStat(unit, kStatLife, 32768);
    SetUnitMode(unit, CMON_NU);
    sRandomStartFrame(unit, d);
    sSetFlags(unit, r);
    unit->flags2 &= ~kF2Hidden;
    CMonsterInitClassSpecials(unit);
    CMonsterCreateLight(unit);
    CMonsterRunModifierSetup(unit);
    sSetSkills(unit, r.stats, 0, false);
    // The direction is random whether or not the class can walk; the fixed directions of
    // sFaceAtSetUp do not apply here.
    if (!(r.stats->dwFlags & MONSTATS_FLAG_NPC))
        d->path.direction = d->path.newDirection = static_cast<std::uint8_t>(sDraw(d) & 63);
    GfxRequestMonsterModeReload(unit);
}

void CMonsterCreateLight(CUnit* unit)
{
    CMonsterData* d = CMonsterGetData(unit);
    const Rows r = sRows(unit);
    if (!d || !r.stats)
        return;
    // The widest of the class's light and those of its components wins. On the darkened level this
    // is then replaced by 3, even if it was larger.
    std::int32_t radius = r.looks->nLight;
    for (int c = 0; c < CMONSTER_COMPONENTS; ++c)
        radius = std::max(radius, MonstersGetComponentLightRadius(MonstersGetComponentTokenByClass(
                                      static_cast<std::int32_t>(unit->classId), c, d->components[c])));
    // While its event darkens the level, its monsters carry a small light (not allies, nor the
    // client's own units).
    if (unit->levelId == kDarkenedLevel && WorldEventState(1) && !(unit->flags1 & CUNIT_F1_LOCAL) &&
        r.stats->nAlign != 1 && r.stats->nAlign != 2)
        radius = 3;
    // Returns before the old light is touched, so an existing one stays.
    if (radius <= 0)
        return;
    sRemoveLight(d);
    d->light = CreateLight(unit, LIGHT_MOVING, radius, 255, r.looks->nLightR, r.looks->nLightG, r.looks->nLightB);
    d->lightRadius = radius;
}

// Works out where drops of blood fall and counts them. Gated calls, from hits without a hit mode,
// pass one time in 25; in the hit mode one in three goes on. Each test draws from the seed, so
// their order is part of the result.
void CMonsterBleed(CUnit* unit, int count, bool gated)
{
    CMonsterData* d = CMonsterGetData(unit);
    const Rows r = sRows(unit);
    if (!d || !r.stats)
        return;
    if (gated && sDraw(d) % 25 != 0)
        return;
    if (unit->mode == CMON_GH && sDraw(d) % 3 != 0)
        return;
    // A stat other than 0 replaces the caller's count instead of adding to it.
    const std::int32_t stat = CStatsGetUnitStat(unit, kStatExtraBlood);
    const int drops = stat ? stat : count;
    if (r.looks->nBleed == 0 || drops < 1)
        return;
    ++d->bleedGates;
    // The eight places around the unit in ring order, two subtiles away along the axes and one
    // each way on the diagonals.
    static constexpr int kDX[8] = {0, -1, -2, -1, 0, 1, 2, 1}, kDY[8] = {2, 1, 0, -1, -2, -1, 0, 1};
    for (int n = 0; n < std::min(drops, 64); ++n)
    {
        // On the move, 5 to 11 is added to the direction's eighth, so any start but the one four
        // places on is possible: direction 16 with a remainder of 0 gives 2 + 5 = 7. Standing
        // still, any of the eight may come.
        const std::uint32_t s0 =
            d->path.active && d->path.velocity ? (d->path.direction >> 3) + sDraw(d) % 7 + 5 : sDraw(d);
        const int s = static_cast<int>(s0 & 7);
        bool placed = false;
        for (int i = s; i != ((s + 7) & 7); i = (i + 1) & 7)
        {
            const std::int32_t x = unit->x + kDX[i], y = unit->y + kDY[i];
            DungeonRoom* room = CUnitFindRoomForUnit(x, y);
            // A place in no room or with collision bit 1 set is passed over for the next one in
            // the ring.
            if (room && !(CollisnGetMaskAt(room, x, y, 1) & 1))
            {
                sDraw(d); // the drop's missile class: 18 + r % (2 * bleed)
                ++d->bleedDrops;
                placed = true;
                break;
            }
        }
        // One drop without a free place ends the call, and the remaining drops are left out.
        if (!placed)
            return;
    }
}

void CMonsterPlaySequenceComponents(CUnit* unit, std::int32_t skill)
{
    const Rows r = sRows(unit);
    if (!r.stats)
        return;
    std::int32_t sequence = -1;
    // The loop does not stop at a match, so if the skill stands in two slots the later one counts.
    for (int i = 0; i < MONSTATS_SKILLS; ++i)
        if (r.stats->nSkill[i] == skill)
            sequence = r.stats->nSkillSeq[i];
    const MonSeqAnimRecord* rec = sequence >= 0 ? DataTblsGetMonSeq(sequence) : nullptr;
    if (!rec || !rec->pFrames)
        return;
    // Each mode the sequence passes through binds its component files before it plays.
    std::int32_t last = -1;
    for (std::uint32_t f = 0; f < std::min<std::uint32_t>(rec->dwFrames, 1024); ++f)
    {
        const std::int32_t mode = rec->pFrames[f].nMode;
        // Only neighbouring repeats are skipped; a mode that comes back later in the sequence is
        // loaded again.
        if (mode == last || mode >= CMON_MODES)
            continue;
        last = mode;
        GfxLoadModeCof(unit, GfxGetUnitWeaponClass(unit, mode), mode);
    }
}

// Takes one event through four stages: leaving the old state, the settings most events share, the
// event's own case, and a tail that adjusts the speed and refreshes the footprint. The words of
// the record change meaning with the event. Case 8 calls this function again for a death that is a
// skill.
void CMonsterHandleModeEvent(int event, CUnit* unit, const ModeEventParams* p)
{
    CMonsterData* d = CMonsterGetData(unit);
    if (!d || event < 0)
        return;
    CPlayerPath& path = d->path;
    // Prologue.
    if (unit->mode == CMON_KB)
    {
        sCentre(unit);
        path.type = path.savedType;
    }
    // Any event but the two deaths, sent to a dying or dead monster, means it lives again, so its
    // collision, light and visibility are restored.
    if (sInactive(unit) && event != 8 && event != 9)
    {
        sRestoreFootprint(unit, d);
        unit->flags1 &= ~CUNIT_F1_INACTIVE;
        CMonsterCreateLight(unit);
        unit->flags2 &= ~kF2Hidden;
    }
    bool applied = false;
    // Events 19, 21 and 22 use the words otherwise: for a skill, word 4 is its level and not a
    // speed.
    if (p && event != 19 && event != 21 && event != 22)
    {
        if (static_cast<std::int32_t>(p->word[3]) > 0)
            path.type = static_cast<std::int32_t>(p->word[3]);
        if (event == 20)
            path.stepLimit = static_cast<std::int32_t>(p->word[5] & 0xFF);
        // Without this, sSkillFrames would go on working the last skill during the new mode.
        CSkillsSetUsedSkill(unit, nullptr);
        CMonsterRunModifierSlot(unit, 0);
        applied = true;
    }
    const Rows r = sRows(unit);
    const std::int32_t base = sBaseClass(r);
    const bool known = r.stats != nullptr;
    // These events read the record without testing it. Events 6 to 9 cope without one, and 2, 3
    // and 25 do not look at it.
    const bool needs = event <= 1 || (event >= 4 && event <= 5) || (event >= 10 && event <= 24 && event != 19) ||
                       event == 19 || (event >= 26 && event <= 29);
    if (known && needs && !p && event != 6 && event != 7)
        return; // a record the event cannot do without: nothing moves
    const EventRow row = event < 30 ? kEvents[event] : EventRow{16, false};
    // The 0x2000 bit is set while the monster walks or runs on an event's order. CMonsterDoFrame
    // reads it to leave the mode alone at the path's end instead of standing the monster up.
    auto recompute = [&](bool on)
    {
        if (on)
            unit->flags2 |= 0x2000;
        else
            unit->flags2 &= ~0x2000u;
    };
    if (known)
        switch (event)
        {
        case 0:
        case 24:
            recompute(true);
            unit->targetType = p->word[0], unit->targetId = p->word[1];
            // The mode changes only once there is a path; without one the monster stands instead
            // of walking on the spot.
            if (CUnitPathToUnit(unit, p->word[0], p->word[1]))
                SetUnitMode(unit, event == 0 ? CMON_WL : CMON_RN);
            else
                sStand(unit);
            break;
        case 1:
        case 23:
            recompute(true);
            if (CUnitPathToPoint(unit, static_cast<std::int32_t>(p->word[0]),
                                 static_cast<std::int32_t>(p->word[1])))
                SetUnitMode(unit, event == 1 ? CMON_WL : CMON_RN);
            else
                sStand(unit);
            break;
        case 4:
        case 11:
        case 12:
        case 14:
        case 17:
        case 26:
        case 28:
        {
            recompute(false);
            // Cleared because the attack is at a point: an old target would be aimed at when the
            // mode ends.
            unit->targetType = 0, unit->targetId = 0;
            const auto x = static_cast<std::int32_t>(p->word[0]), y = static_cast<std::int32_t>(p->word[1]);
            // A point of 0, 0 or the monster's own subtile gives no direction, so it keeps the one
            // it has.
            if ((x || y) && (x != unit->x || y != unit->y))
                sFaceTo(unit, x, y);
            SetUnitMode(unit, row.mode);
            if (sMovesWhileActing(r, row.mode))
                CUnitPathToPoint(unit, x, y);
            if (base == kBurrower)
                CMonsterSinkOrRise(event, unit);
            break;
        }
        case 5:
        case 10:
        case 13:
        case 15:
        case 16:
        case 27:
        case 29:
            recompute(false);
            // This base ignores the event altogether, before its target is changed.
            if (base == 231)
                break;
            unit->targetType = p->word[0], unit->targetId = p->word[1];
            sAimAtTarget(unit);
            // The fixed directions below must come after the aim, which would overwrite them.
            if (base == 154 && event == 13)
                path.direction = path.newDirection = 56;
            if (base == kBurrower)
                CMonsterSinkOrRise(event, unit);
            if (unit->classId == 405 && (event == 13 || event == 15))
                path.direction = path.newDirection = event == 13 ? 52 : 48;
            if (base == 155)
                path.direction = path.newDirection = 52;
            if (base == 178)
                path.direction = path.newDirection = 4;
            SetUnitMode(unit, row.mode);
            if (sMovesWhileActing(r, row.mode))
                CUnitPathToUnit(unit, p->word[0], p->word[1]);
            break;
        case 6:
        {
            if (!p)
                break;
            std::int32_t h = 0;
            sApplyHealthByte(unit, d, p->word[2], &h);
            // Compared in whole 128ths: a byte of 0x40 is 65 and equals a stored life of 65 << 8.
            // A hit that changes nothing draws no blood. A health of 0 does not count as the same,
            // and does not change the life either.
            const bool same = h != 0 && h == (CStatsGetUnitStat(unit, kStatLife) >> 8);
            if (h != 0 && !same)
                sSetLife(unit, h << 8);
            recompute(false);
            d->hitClass = static_cast<std::uint8_t>(p->word[6]);
            sCentre(unit);
            path.active = false;
            SetUnitMode(unit, CMON_GH);
            if (!same)
                CMonsterBleed(unit, 1, false);
            CMonsterRunModifierSlot(unit, 3);
            break;
        }
        case 7:
            recompute(false);
            // Here word 2 is the health itself, not the packed byte of a hit, so it is shifted
            // without decoding. A 0 leaves the life as it is.
            if (p && p->word[2])
                sSetLife(unit, static_cast<std::int32_t>(p->word[2] << 8));
            sSetFlags(unit, r);
            // This flag also keeps CMonsterTurnToPlayer from turning the monster.
            if (unit->flags1 & CUNIT_F1_SELECTABLE)
                unit->flags1 |= kF1AlwaysSel;
            if (p)
            {
                const auto x = static_cast<std::int32_t>(p->word[0]), y = static_cast<std::int32_t>(p->word[1]);
                ResyncUnitPosition(unit, x, y, 0, 0, 0);
                // If the resync has left it two or more subtiles off, it walks the rest, provided
                // it can walk, finds a path and lacks state 143. Otherwise it stands where it is.
                if ((std::abs(x - unit->x) >= 2 || std::abs(y - unit->y) >= 2) && !CUnitHasState(unit, 143) &&
                    sHasMode(r, CMON_WL) && CUnitPathToPoint(unit, x, y))
                {
                    SetUnitMode(unit, CMON_WL);
                    break;
                }
            }
            sStand(unit);
            break;
        case 8:
            recompute(false);
            if (p)
                d->hitClass = static_cast<std::uint8_t>(p->word[6]);
            // The hover must let go of the unit now, as a dead monster can no longer be selected.
            if (SelectGetHoverUnit() == unit)
                SelectHoveredUnitDied();
            sSetLife(unit, 0);
            path.active = false;
            if (CUnitHasFlagState(unit, STATES_FLAG_HIDE))
                unit->flags2 |= kF2Hidden, unit->flags1 = (unit->flags1 & ~CUNIT_F1_SELECTABLE) | kF1NoShadow;
            if (CUnitHasFlagState(unit, STATES_FLAG_SHATTER))
                CMonsterShatter(unit, r.looks->nHeight);
            if (!(r.looks->dwFlags & kLooksDeadCol))
                sLeaveCollisionMap(d);
            // The minion's class is tested before anything is made, since it comes from a table.
            // This branch leaves the case early, without death effects or a death mode for the
            // unit.
            if (r.stats->nSplEndDeath == 1 && r.stats->nMinion[0] >= 0 &&
                CMonsterClassIsValid(static_cast<std::uint32_t>(r.stats->nMinion[0])))
            {
                // The body stays as a client-only copy while the unit itself becomes the minion.
                CMonsterCreateRecord copy;
                // A local id keeps the copy apart from the unit, which keeps its own.
                copy.id = CUnitNextLocalId(), copy.classId = unit->classId, copy.x = unit->x, copy.y = unit->y;
                copy.mode = CMON_DT;
                if (CUnit* body = CUnitCreateMonster(copy, nullptr, nullptr, 0, 0, true))
                {
                    body->flags1 &= ~CUNIT_F1_SELECTABLE;
                    // The class of hit goes along, as the copy is the one that shows the death.
                    if (CMonsterData* bd = CMonsterGetData(body))
                        bd->hitClass = d->hitClass;
                }
                CMonsterChangeClass(unit, static_cast<std::uint32_t>(r.stats->nMinion[0]));
                break;
            }
            CMonsterDeathEffects(unit);
            // These two have no fall to show: they go straight to the dead mode, hidden and
            // without a shadow.
            if (base == 570 || base == 559)
            {
                unit->flags2 |= kF2Hidden;
                unit->flags1 |= kF1NoShadow;
                SetUnitMode(unit, CMON_DD);
            }
            else if (base == 441)
            {
                // 32 is half of the 64 directions, so it falls facing the other way: 40 becomes 8.
                path.direction = path.newDirection = static_cast<std::uint8_t>((path.direction + 32) & 63);
                SetUnitMode(unit, CMON_DT);
            }
            else if (base == 190 && unit->mode == CMON_SQ)
            {
                CUnitSetMode(unit, CMON_DT); // without its sound, on its seventh frame
                CMonsterStartMode(unit);
                // 3584 is 14 * 256; a shorter animation starts on its last frame instead.
                unit->animPos = std::min(3584, std::max(0, d->animLength - 256));
            }
            else if (base == 284)
            {
                // Its death is a skill of its own, cast where it falls.
                ModeEventParams cast;
                // Word 0 is the skill and word 4 its level, as event 21 reads them.
                cast.word[0] = 216, cast.word[4] = 1;
                CMonsterHandleModeEvent(21, unit, &cast);
            }
            else
                SetUnitMode(unit, CMON_DT);
            unit->flags1 &= ~CUNIT_F1_SELECTABLE;
            sRemoveLight(d);
            break;
        // The end of dying, sent as an event or called by CMonsterDoFrame without a record. It
        // must therefore not read p.
        case 9:
            recompute(false);
            if (!(r.looks->dwFlags & kLooksDeadCol))
                sLeaveCollisionMap(d);
            sSetLife(unit, 0);
            path.active = false;
            // The player would otherwise stay aimed at a body.
            if (CUnit* player = GetPlayerUnit();
                player && player->targetType == CUNIT_MONSTER && player->targetId == unit->id)
                player->targetType = 0, player->targetId = 0;
            // Still casting its death skill: the mode goes on, and only the used skill is set
            // again, because the shared part above cleared it.
            if (base == 284 && unit->mode == CMON_SQ)
            {
                CSkillsSetUsedSkill(unit, CSkillsGetSkill(unit, 216));
                break;
            }
            SetUnitMode(unit, CMON_DD);
            // From here on sInactive holds, so a later event other than 8 or 9 revives the
            // monster.
            unit->flags1 |= CUNIT_F1_INACTIVE;
            // These keep their overlays as the corpse's look.
            if (unit->classId != 211 && base != 417 && base != 418 && base != 497)
                GfxRemoveAllUnitOverlays(unit);
            if (base == 344 || base == 559 || base == 570)
                unit->flags2 |= kF2Hidden;
            else if (base == 435)
                CMonsterDeadMissile(unit, 424);
            unit->flags1 = (unit->flags1 & ~CUNIT_F1_SELECTABLE) | kF1NoShadow;
            if (CUnitHasFlagState(unit, STATES_FLAG_HIDE))
                unit->flags2 |= kF2Hidden, unit->flags1 &= ~CUNIT_F1_ATTACKABLE;
            sRemoveLight(d);
            break;
        case 18:
            recompute(false);
            sCentre(unit);
            unit->targetType = p->word[0], unit->targetId = p->word[1];
            sAimAtTarget(unit);
            SetUnitMode(unit, CMON_BL);
            break;
        // A hit that does not interrupt: the life, hit class and blood change but the mode does
        // not. Word 0 is the hit class and word 1 the health byte.
        case 19:
        {
            std::int32_t h = 0;
            sApplyHealthByte(unit, d, p->word[1], &h);
            if (h)
                sSetLife(unit, h << 8);
            d->hitClass = static_cast<std::uint8_t>(p->word[0]);
            CMonsterBleed(unit, 1, true);
            CMonsterRunModifierSlot(unit, 3);
            break;
        }
        case 20:
            if (p->word[5])
                sSetLife(unit, static_cast<std::int32_t>(p->word[5] << 8));
            d->hitClass = static_cast<std::uint8_t>(p->word[6]);
            recompute(false);
            sCentre(unit);
            // The type to return to when the knockback is over. If one was already running, the
            // prologue has restored the type first, so 11 is not saved over the real one.
            path.savedType = path.type;
            path.type = 11;
            // Replaces the step limit set from word 5 before the switch, but only if a path was
            // found.
            if (CUnitPathToPoint(unit, static_cast<std::int32_t>(p->word[0]),
                                 static_cast<std::int32_t>(p->word[1])))
                path.stepLimit = static_cast<std::int32_t>(p->word[2] & 0xFF);
            SetUnitMode(unit, CMON_KB);
            break;
        case 21:
        case 22:
        {
            recompute(false);
            // A skill at a point has no target unit; event 22 leaves the target as it is.
            if (event == 21)
                unit->targetType = 0, unit->targetId = 0;
            const auto skill = static_cast<std::int32_t>(p->word[0]);
            if (p->word[4])
                CSkillsSetBaseLevel(unit, skill, static_cast<std::int32_t>(p->word[4]), 0);
            // Set after the level, so that a skill the monster did not have yet can be found.
            CSkillsSetUsedSkill(unit, CSkillsGetSkill(unit, skill));
            // The skill start asks the same mode, so it neither sets nor sounds another; a skill
            // that names none casts as S1.
            std::int32_t mode = UnitFxSkillMode(unit, skill);
            if (mode <= 0)
                mode = CMON_S1;
            // A sequence runs through several modes, so their component files are asked for before
            // it starts.
            if (mode == CMON_SQ)
                CMonsterPlaySequenceComponents(unit, skill);
            SetUnitMode(unit, mode);
            d->usedSkillStarted = false;
            // Lets sSkillFrames do the skill once in the new mode; left set from the last cast, it
            // would hold the skill back.
            unit->flags1 &= ~CUNIT_F1_DO_DONE;
            // The client's picture of the skill: its start (sounds, overlay, light).
            const SkillStartRequest request = SkillStartRequestFromEvent(*p);
            if (event == 22)
                UnitFxStartSkillAtUnit(unit, request);
            else
                UnitFxStartSkillAtPoint(unit, request);
            break;
        }
        default:
            recompute(false);
            sStand(unit);
            break;
        }
    // Tail.
    if (applied && p && p->word[4] &&
        static_cast<std::int32_t>(p->word[4]) != CStatsGetUnitStat(unit, kStatVelocityPercent))
    {
        // Starting the mode again recomputes the speed but returns to frame 0, so the position is
        // saved and put back, kept below the new length.
        CStatsSetUnitStat(unit, kStatVelocityPercent, static_cast<std::int32_t>(p->word[4]));
        const std::int32_t pos = unit->animPos;
        CMonsterStartMode(unit);
        unit->animPos = std::min(pos, d->animLength - 1);
    }
    CMonsterRunModifierSlot(unit, 1);
    CMonsterSyncFootprint(unit);
}

namespace
{
// Differs from -1, which hands over to the general rule; both are negative, so a caller testing
// for a new mode sees neither as one.
constexpr std::int32_t kKeepMode = -2;

// The mode after the end of one for a class whose base row ends its modes itself: kKeepMode,
// a new mode, or -1 for the general rule.
std::int32_t sClientEndMode(CUnit* unit, const Rows& r)
{
    const std::int32_t base = sBaseClass(r), mode = unit->mode;
    const MonStatsRecord* baseRow = r.stats ? DataTblsGetMonStatsRecord(base) : nullptr;
    // The flag is read from the base row, not the class's own. The dying, neutral and running
    // modes lie outside the range and go by the general rule.
    if (!baseRow || !baseRow->nSplClientEnd || mode < CMON_WL || mode > CMON_SQ)
        return -1;
    if ((mode == CMON_WL && (base == 118 || base == 231)) || (mode == CMON_S1 && base == kBurrower) ||
        (mode == CMON_S4 && base == 136) || (mode == CMON_DD && base == 284) || (mode == CMON_SQ && base == 247))
        return kKeepMode;
    // All four attack modes lead into S1, which leads to itself, so these classes stay in it until
    // something else sets a mode.
    if ((base == 403 || base == 404) && (mode == CMON_A1 || mode == CMON_A2 || mode == CMON_S1 || mode == CMON_S2))
        return CMON_S1;
    // S3 goes over to S4, which the test above then keeps for this base.
    if (base == 136 && mode == CMON_S3)
        return CMON_S4;
    // The attack used up its missile, so a fresh one is linked; the mode itself still ends by the
    // general rule.
    if (base == 497 && mode == CMON_A1)
    {
        CMonsterEndLinkedMissile(unit);
        CMonsterCreateLinkedMissile(unit);
    }
    return -1;
}

void sSkillStart(CUnit* unit)
{
    // Marked first, so that frame events 1 to 3 and the end of the mode do not do the skill again.
    unit->flags1 |= CUNIT_F1_DO_DONE;
    UnitFxDoSkill(unit);
}

// The used skill's do: where a moving skill's path ends, at the frames that carry an event
// (4 always, 1 to 3 once a mode), at the mode's end when it has none, and the looping skills
// that rewind their animation.
void sSkillFrames(CUnit* unit, CMonsterData* d, const Rows& r, bool arrived, bool ended)
{
    CSkill* used = CSkillsGetUsedSkill(unit);
    const SkillsRecord* row = used && used->id >= 0 ? DataTblsGetSkillsRecord(used->id) : nullptr;
    if (!row)
        return;
    bool now = false;
    // A skill with this flag is done on arrival, whatever the frame. Function 67 is done too, but
    // its skill does not get the second flag.
    if ((used->flags & 0x1) && arrived)
    {
        if (row->wSrvdofunc != 67)
            used->flags |= 0x2;
        sSkillStart(unit);
        now = true;
    }
    const std::uint8_t e = sFrameEvent(unit);
    const std::int32_t f = unit->animPos >> 8;
    // frameEvent is set only on the step that reaches a frame, so a 4 does the skill once for each
    // time the frame comes round.
    if (d->frameEvent == 4)
        sSkillStart(unit);
    else if (!now && !(unit->flags1 & CUNIT_F1_DO_DONE) && ((e >= 1 && e <= 3) || ended))
        sSkillStart(unit);
    else if (r.looks)
    {
        // Reached only when the tests above did nothing, in the main once the skill has been done
        // in this mode.
        const std::int32_t anim = r.looks->nInfernoAnim, rollback = r.looks->nInfernoRollback;
        switch (row->wSrvdofunc)
        {
        case 152:
            if (!CUnitHasState(unit, 12))
                break;
            if (f >= anim)
                sSkillStart(unit);
            // Goes back to one of the four frames before the rollback frame: with 10, a draw of 0
            // to 3 gives frame 6 to 9. The floor of 0 covers a small rollback.
            if (f >= rollback)
                unit->animPos = std::max<std::int32_t>(0, static_cast<std::int32_t>(sDraw(d) & 3) + rollback - 4)
                                << 8;
            break;
        case 126:
            sSkillStart(unit);
            // From frame 12 it goes back to frame 8, which is 2048 / 256, or to the last frame of
            // a shorter animation.
            if (f >= 12)
                unit->animPos = std::min(2048, std::max(0, d->animLength - 256));
            break;
        case 95:
            sSkillStart(unit);
            // Past the anim frame it returns to the rollback frame, again no later than the last
            // one.
            if (f > anim)
                unit->animPos = std::min(rollback << 8, std::max(0, d->animLength - 256));
            break;
        default:
            break;
        }
    }
}
} // namespace

// One frame of a monster's life: path, turning, animation, the missile and skill that hang on its
// frames, then the end of the mode. Skill and missile come before the mode change, as both read
// the mode that is just ending. The footprint comes after all movement.
void CMonsterDoFrame(CUnit* unit)
{
    CMonsterData* d = CMonsterGetData(unit);
    if (!d || !d->initialised || unit->mode < 0 || unit->mode >= CMON_MODES)
        return;
    // State 1 holds a monster still, with its animation, path and effects; one flagged inactive
    // goes on regardless.
    if (CUnitHasState(unit, 1) && !(unit->flags1 & CUNIT_F1_INACTIVE))
        return;
    UnitFxActiveStates(unit);
    UnitFxBeforeMove(unit);
    const CMonsterStepRow row = CMonsterGetStepRow(unit);
    bool arrived = false;
    if (row.move == 1)
        arrived = CUnitMoveStep(unit);
    const Rows r = sRows(unit);
    // The body copy made by event 8 is the client's own, so the client finishes its death itself.
    // The event changes the mode, and the rest of this frame would be working with the old step
    // row.
    if (r.stats && r.stats->nSplEndDeath == 1 && unit->mode == CMON_DT && sAnimDone(unit, d))
    {
        CMonsterHandleModeEvent(9, unit, nullptr);
        return;
    }
    if (unit->mode == CMON_NU)
        CMonsterTurnToPlayer(unit);
    // The frame before the step, which CMonsterAttackFrameMissile needs to tell which frames were
    // passed.
    const std::int32_t fromFrame = unit->animPos >> 8;
    const bool animEnded = sAnimStep(unit, d, row.step);
    CMonsterAttackFrameMissile(unit, fromFrame, unit->animPos >> 8);
    bool ended = false;
    switch (row.end)
    {
    case 1:
        ended = arrived;
        break;
    case 2:
    case 3:
        ended = animEnded;
        break;
    case 4:
        // The animation loops here and reports no end, so the last step before the wrap is looked
        // for. A monster that arrives in mid-loop finishes the loop first.
        ended = arrived && unit->animPos + d->animSpeed >= d->animLength;
        break;
    default:
        break;
    }
    sSkillFrames(unit, d, r, arrived, ended);
    CMonsterRunModifierSlot(unit, 2);
    CMonsterStepTurn(unit);
    if (ended)
    {
        // A knockback ends in the hit mode, with the path type put back as it was. Base 78 goes by
        // the general rule instead.
        if (unit->mode == CMON_KB && sBaseClass(r) != 78)
        {
            sCentre(unit);
            d->path.active = false;
            d->path.type = d->path.savedType;
            SetUnitMode(unit, CMON_GH);
        }
        else
        {
            // Done before the next mode is chosen, so the monster comes out of an attack facing
            // its target.
            sAimAtTarget(unit);
            const std::int32_t next = sClientEndMode(unit, r);
            // A class rule comes first. Otherwise the monster stands, unless it walks on an
            // event's order and is not the client's own; then it keeps its mode until the next
            // event.
            if (next >= 0)
                SetUnitMode(unit, next);
            else if (next != kKeepMode && ((unit->flags1 & CUNIT_F1_LOCAL) || !(unit->flags2 & 0x2000)))
            {
                d->path.active = false;
                SetUnitMode(unit, CMON_NU);
            }
        }
    }
    if (d->hasMotion)
        ParticleMotionUpdate(unit);
    // Last of the changes, so the map shows the place and mode the monster ends the frame with.
    CMonsterSyncFootprint(unit);
    UnitFxAmbient(unit);
    UnitFxFootsteps(unit);
}
