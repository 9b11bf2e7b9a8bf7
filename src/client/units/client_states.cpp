/*
 * Applies and undoes what unit states do on the client: state bits, overlays, palette shift and
 * light, sounds, draw flags, missiles and owners. Each entry point looks up the state's table row;
 * the row's set and remove numbers pick a handler from two tables. Handlers read their parameters
 * from the state's stat list, so the order is set state, store stats, apply effects, then remove
 * function, then end state. Ending drops the list, and so can setting the state again. Some steps
 * are only recorded as text lines in a bounded request list.
 */
#include "client/units/client_states.h"

#include <algorithm>
#include <cstdio>

#include "client/looks/light_map.h"
#include "client/looks/particle_motion.h"
#include "client/looks/unit_gfx_info.h"
#include "client/looks/unit_overlay.h"
#include "client/missiles/client_missile.h"
#include "client/units/unit_fx.h"
#include "client/units/client_effects.h"
#include "client/units/missile.h"
#include "client/units/monster.h"
#include "client/units/player.h"
#include "client/units/unit_data.h"
#include "client/units/unit_events.h"
#include "client/units/unit_store.h"
#include "gfx/gfx_front.h"
#include "levels/dungeon.h"
#include "model/skills/skill_calc.h"
#include "model/stats/stat_ids.h"
#include "tables/items/item_stats.h"
#include "tables/missiles.h"
#include "tables/overlay.h"
#include "tables/seed.h"
#include "tables/skills.h"
#include "tables/states.h"

namespace
{
// Mode numbers are per unit type, so each of these means something only beside a check of the
// type.
constexpr std::int32_t kMonsterDead = 12, kPlayerDead = 17, kPlayerSequence = 18, kMonsterSequence = 14;
constexpr std::uint32_t kF2Hidden = 0x40000, kF1NoShadow = 0x20, kF1Neutral = 0x80000000u;
constexpr std::uint8_t kShiftHardware = 'h';
constexpr std::size_t kRequestsKept = 256;

std::vector<std::string> sRequests;
// Never null: the setter puts VrGfxIsHardwareMode back when it is given null, so callers need no
// check.
int (*sIsHardware)() = VrGfxIsHardwareMode;

// Records one step as "what type id a b". A null unit is written as "none 0", and a line longer
// than 95 characters is cut.
void sAsk(const char* what, const CUnit* unit, std::int32_t a = 0, std::int32_t b = 0)
{
    char line[96];
    std::snprintf(line, sizeof line, "%s %s %u %d %d", what, unit ? CUnitTypeName(unit->type) : "none",
                  unit ? unit->id : 0u, a, b);
    // Dropping the oldest line before adding one holds the list at 256 lines, so a caller reading
    // it late sees only the newest.
    if (sRequests.size() >= kRequestsKept)
        sRequests.erase(sRequests.begin());
    sRequests.emplace_back(line);
}

// Null for a negative state. The handlers use the result unchecked, relying on
// ClientApplyStateEffects and ClientRunStateRemoveFunc to have turned away a state without a row.
const StatesRecord* sRow(std::int32_t state) { return state >= 0 ? DataTblsGetStatesRecord(state) : nullptr; }

// Flags are numbered through the whole byte array: bit 13 is bit 5 of byte 1.
bool sFlag(const StatesRecord* r, int bit) { return (r->nFlags[bit / 8] >> (bit % 8)) & 1u; }

// Overlay and sound columns: -1 when empty; values below -1 count as -1.
std::int32_t sColumn(std::uint16_t v)
{
    // The columns are stored unsigned, so 0xFFFF turns into -1 and 0xFFFE into -2, which also
    // reads as -1. Zero stays a real index.
    const auto s = static_cast<std::int16_t>(v);
    return s < -1 ? -1 : s;
}
std::int32_t sOverlay(const StatesRecord* r, int n) { return sColumn(r->wOverlay[n]); }

bool sIsDead(const CUnit* u)
{
    return (u->type == CUNIT_MONSTER && u->mode == kMonsterDead) ||
           (u->type == CUNIT_PLAYER && u->mode == kPlayerDead);
}
// The test needs both the row's flag and a dead unit; units that are neither monster nor player
// never count as dead.
bool sSkipOnDead(const CUnit* u, const StatesRecord* r) { return sFlag(r, STATES_FLAG_NOTONDEAD) && sIsDead(u); }

bool sStat(CUnit* u, std::int32_t state, std::int32_t stat, std::int32_t* v)
{
    *v = 0;
    return ClientSkillsGetStateStat(u, state, stat, v);
}
std::int32_t sStatOr0(CUnit* u, std::int32_t state, std::int32_t stat)
{
    std::int32_t v = 0;
    sStat(u, state, stat, &v);
    return v;
}
bool sHasList(CUnit* u, std::int32_t state) { return ClientSkillsHasStateList(u, state); }

void sPlay(std::int32_t sound, CUnit* u)
{
    // Zero is a playable sound here; only a negative number means none.
    if (sound >= 0)
        UnitFxSound(sound, u, 0);
}

bool sHasAuraState(const CUnit* u)
{
    // Looks at the state bits alone, so a caller asking about other auras must first clear the bit
    // of the one it is handling.
    const std::int32_t n = DataTblsGetStatesCount();
    for (std::int32_t s = 0; s < n; ++s)
        if (CUnitHasState(u, s) && sFlag(DataTblsGetStatesRecord(s), STATES_FLAG_AURA))
            return true;
    return false;
}

void sAdd(CUnit* u, std::int32_t overlay, std::int32_t kind, std::int32_t a = 0, std::int32_t b = 0,
          std::int32_t c = 0)
{
    // Skipping negative overlays here lets callers pass empty columns straight through.
    if (overlay >= 0)
        GfxAddUnitOverlay(u, overlay, kind, 0, a, b, c, 0);
}

void sSetFlagsHidden(CUnit* u)
{
    u->flags2 |= kF2Hidden;
    u->flags1 |= kF1NoShadow;
}

// ---- begin functions ----

void sPgsv(CUnit* u, std::int32_t state, bool begin)
{
    // Shows one of three consecutive overlays, chosen by the value of the row's stat. Overlay 0 is
    // refused here, unlike in the other columns.
    const StatesRecord* r = sRow(state);
    const std::int32_t first = sColumn(r->wPgsvOverlay);
    if (!sFlag(r, STATES_FLAG_PGSV) || first < 1 || first >= DataTblsGetOverlayCount() || r->wStat == 0xFFFF)
        return;
    // All three go first, so a changed value never leaves the previous overlay beside the new one.
    for (std::int32_t i = 0; i < 3; ++i)
        GfxRemoveUnitOverlay(u, first + i);
    if (!begin)
        return;
    // The state's own list is asked first; the unit's stat is used only when the list has no
    // value.
    std::int32_t value = 0;
    if (!sStat(u, state, r->wStat, &value))
        value = CStatsGetUnitStat(u, r->wStat);
    // With a first overlay of 40, values 1, 2 and 3 show 40, 41 and 42. Zero or anything above 3
    // shows none.
    const std::int32_t v = value - 1;
    if (v >= 0 && v <= 2)
        sAdd(u, first + v, 3);
}
void sSetPgsv(CUnit* u, std::int32_t state) { sPgsv(u, state, true); }
void sRemPgsv(CUnit* u, std::int32_t state) { sPgsv(u, state, false); }

void sAuraEvent(CUnit* u, std::int32_t state)
{
    if (!u->room || !sHasList(u, state))
        return;
    const std::int32_t skill = sStatOr0(u, state, kStatStateSkill),
                       level = sStatOr0(u, state, kStatStateSkillLevel);
    const SkillsRecord* row = DataTblsGetSkillsRecord(skill);
    // The divisions drop the remainder: a length of 7 asks for 4 and 2, a length of 10 for 6 and
    // 4.
    const std::int32_t a =
        row && row->nAuralencalc >= 0 ? SkillsEvaluateCalc(u->model, row->nAuralencalc, skill, level) : 0;
    // Event effect 5 joins with the event effects; until then the lengths are what was asked.
    sAsk("auraevent", u, (3 * a) / 5, (2 * a) / 5);
}

void sSyncSkillLevel(CUnit* u, std::int32_t state)
{
    // The local player's own skills are left alone; only other units have their copy brought to
    // the level in the state's stats.
    if (u == GetPlayerUnit() || !sHasList(u, state))
        return;
    const std::int32_t skill = sStatOr0(u, state, kStatStateSkill),
                       wanted = sStatOr0(u, state, kStatStateSkillLevel);
    CSkill* own = CSkillsGetSkillByIdAndOwner(u, skill, -1);
    if (!own || ClientSkillsGetSkillLevel(u, own) == wanted)
        return;
    const SkillsRecord* row = DataTblsGetSkillsRecord(skill);
    // A row without a maximum counts as 20. A wanted level of 25 is then split into base 20 and
    // item bonus 5.
    const std::int32_t max = row && row->nMaxlvl > 0 ? row->nMaxlvl : 20;
    if (wanted > max)
        own->baseLevel = max, own->itemBonus = wanted - max;
    else
        own->baseLevel = wanted;
}

void sSetOwner(CUnit* u, std::int32_t state)
{
    const std::int32_t type = sStatOr0(u, state, kStatOwnerType);
    // An owner type outside 0 to 5 leaves the present owner as it is, whereas passing it on would
    // clear the owner.
    if (type >= 0 && type < 6)
        CUnitSetOwner(u, type, static_cast<std::uint32_t>(sStatOr0(u, state, kStatOwnerId)));
}

void sChangeClass(CUnit* u, std::int32_t state)
{
    if (u->type != CUNIT_MONSTER)
        return;
    // Read before the class change so that the change cannot disturb the answer. Mode 8 is entered
    // again afterwards; every other mode becomes 1.
    const bool wasSequence = u->mode == 8;
    const std::int32_t cls = sStatOr0(u, state, kStatChangedClass);
    CMonsterChangeClass(u, static_cast<std::uint32_t>(cls));
    CUnitSetMode(u, wasSequence ? 8 : 1);
    if (cls == 543)
        sAsk("face", u, u->x, u->y + 10);
}

// The stage of the armour pool against its maximum, in thirds of the maximum.
std::int32_t sStage(CUnit* u, std::int32_t state)
{
    // With a maximum of 100 a third is 33: a pool of 32 is stage 1, 33 to 65 stage 2, and 66 or
    // more stage 3. A maximum of 0 to 2 makes the third zero, so any pool that is not negative is
    // stage 3.
    const std::int32_t a = sStatOr0(u, state, kStatArmorPool), t = sStatOr0(u, state, kStatArmorPoolMax) / 3;
    return a < t ? 1 : a < 2 * t ? 2 : 3;
}

// Declared ahead because sChargeOverlays clears the old overlays with it before drawing a higher
// stage.
void sRemoveOverlays(CUnit* u, std::int32_t state);

void sChargeOverlays(CUnit* u, std::int32_t state)
{
    if (!sHasList(u, state))
        return;
    const StatesRecord* r = sRow(state);
    // The stage last shown is kept in the state's own stats. It must be read before the next line
    // overwrites it, or no change would ever be seen.
    const std::int32_t s = sStage(u, state), p = sStatOr0(u, state, kStatShownStage);
    ClientSkillsSetStateStat(u, state, kStatShownStage, s);
    const std::int32_t c = sColumn(r->wCastOverlay), o1 = sOverlay(r, 0), o2 = sOverlay(r, 1);
    // A rise clears everything and draws the new stage afresh: stage 3 adds the third and fourth
    // overlay columns, stage 2 only the fourth. The cast overlay needs all three of its columns
    // filled.
    if (s > p)
    {
        sRemoveOverlays(u, state);
        if (s == 3)
            sAdd(u, sOverlay(r, 2), 7);
        if (s >= 2)
            sAdd(u, sOverlay(r, 3), 7);
        if (c >= 0 && o1 >= 0 && o2 >= 0)
            sAdd(u, c, 4, o1, o2);
    }
    else
        for (std::int32_t i = s; i < p; ++i)
        {
            // One pass for each stage lost: a fall from 3 to 1 makes two passes, and an unchanged
            // stage makes none.
            ClientRemoveOverlayFamily(u, o1);
            ClientRemoveOverlayFamily(u, o2);
        }
}

void sProgressSound(CUnit* u, std::int32_t state, bool start)
{
    // The skill comes from the state's list, so the stop request must be made while that list
    // still exists. Without the list the skill reads as 0, which gives no sound.
    const std::int32_t skill = sStatOr0(u, state, kStatStateSkill);
    const SkillsRecord* row = skill >= 1 ? DataTblsGetSkillsRecord(skill) : nullptr;
    const std::int32_t sound = row ? sColumn(row->wPrgsound) : -1;
    if (sound < 0)
        return;
    if (start)
        sPlay(sound, u);
    else
        sAsk("stopsound", u, sound);
}
void sSetProgressSound(CUnit* u, std::int32_t state) { sProgressSound(u, state, true); }
void sRemProgressSound(CUnit* u, std::int32_t state) { sProgressSound(u, state, false); }

// Treats an overlay and the one after it in the table as a unit, so only the first index is stored
// in the states row.
void sPair(CUnit* u, std::int32_t id, bool add)
{
    if (id < 0)
        return;
    if (add)
    {
        sAdd(u, id, 3);
        sAdd(u, id + 1, 3);
    }
    else
    {
        ClientRemoveOverlayFamily(u, id);
        ClientRemoveOverlayFamily(u, id + 1);
    }
}

void sRemStagePairs(CUnit* u, std::int32_t state)
{
    const StatesRecord* r = sRow(state);
    for (int i = 0; i < 3; ++i)
        sPair(u, sOverlay(r, i), false);
}

// Works from the same stage as sChargeOverlays, but the pairs add up: stage 1 shows the first
// pair, stage 2 the first two, stage 3 all three.
void sStagePairs(CUnit* u, std::int32_t state)
{
    if (!sHasList(u, state))
        return;
    const StatesRecord* r = sRow(state);
    const std::int32_t s = sStage(u, state), p = sStatOr0(u, state, kStatShownStage);
    ClientSkillsSetStateStat(u, state, kStatShownStage, s);
    const std::int32_t o1 = sOverlay(r, 0), o2 = sOverlay(r, 1), o3 = sOverlay(r, 2);
    if (s > p)
    {
        // Pairs from the lower stage are taken off before the full set is added, so none is added
        // on top of itself.
        sRemStagePairs(u, state);
        if (s == 3)
            sPair(u, o3, true);
        if (s >= 2)
            sPair(u, o2, true);
        sPair(u, o1, true);
        return;
    }
    // When the stage has not risen, only pairs above it are removed: the third at stage 2, the
    // second and third at stage 1. Lower pairs keep playing undisturbed.
    if (s <= 2)
        sPair(u, o3, false);
    if (s == 1)
        sPair(u, o2, false);
}

void sPassives(CUnit* u, std::int32_t) { sAsk("passives", u); }

void sMissileOf(CUnit* u, std::int32_t cls, std::int32_t skill)
{
    MissileCreateParams p;
    p.owner = p.source = u;
    p.classId = cls;
    // Start and target are the same point, the unit's position, so the missile is created without
    // a direction to travel in.
    p.x = p.targetX = u->x, p.y = p.targetY = u->y;
    p.skill = skill;
    p.level = 1;
    CreateClientMissile(p);
}

void sSkillMissile(CUnit* u, std::int32_t state)
{
    const StatesRecord* r = sRow(state);
    const std::int32_t skill = sColumn(r->wSkill);
    const SkillsRecord* row = skill >= 0 ? DataTblsGetSkillsRecord(skill) : nullptr;
    const std::int32_t cls = row ? sColumn(row->wCltmissilea) : -1;
    if (cls < 0 || cls >= DataTblsGetMissilesCount())
        return;
    sMissileOf(u, cls, skill);
    // Reached only once a valid missile class is found; a row without one leaves the unit visible.
    sSetFlagsHidden(u);
}

void sDrawFlag(CUnit* u, std::int32_t) { u->flags2 |= kF2Hidden; }
void sDrawFlags(CUnit* u, std::int32_t) { sSetFlagsHidden(u); }
void sFollowLinked(CUnit* u, std::int32_t)
{
    // The motion is created before the follow setting is applied to it; sStopFollow later turns
    // the setting off and zeroes the offset.
    ParticleMotionCreate(u);
    ParticleMotionSetFollowLinked(u, true);
}
void sResetFacing(CUnit* u, std::int32_t) { sAsk("facing", u, 25, 0); }
void sNeutral(CUnit* u, std::int32_t)
{
    CUnitSetMode(u, 1);
    u->flags1 |= kF1Neutral;
    sAsk("collision", u);
}

void sOverlayRanges(CUnit* u, std::int32_t state, bool fill)
{
    // Columns 0 and 1 are the first and last overlay of one range, columns 2 and 3 those of
    // another. Filling hides more of each range from its start as the stack counter grows.
    const StatesRecord* r = sRow(state);
    const std::int32_t first[2] = {sOverlay(r, 0), sOverlay(r, 2)}, last[2] = {sOverlay(r, 1), sOverlay(r, 3)};
    // Both ends are inclusive, so a range whose ends are equal holds one overlay; an empty column
    // or reversed ends rule it out.
    const auto valid = [&](int i) { return first[i] >= 0 && last[i] >= first[i]; };
    if (!fill)
    {
        // Clearing needs no stats, so it works whether or not the state's list is still there.
        for (int i = 0; i < 2; ++i)
            if (valid(i))
                for (std::int32_t id = first[i]; id <= last[i]; ++id)
                    GfxRemoveUnitOverlay(u, id);
        return;
    }
    if (!sHasList(u, state))
        return;
    const std::int32_t count = sStatOr0(u, state, kStatStackCounter), skill = sStatOr0(u, state, kStatStateSkill),
                       level = sStatOr0(u, state, kStatStateSkillLevel);
    const SkillsRecord* row = DataTblsGetSkillsRecord(skill);
    const std::int32_t k =
        row && row->nCalc[1] >= 0 ? SkillsEvaluateCalc(u->model, row->nCalc[1], skill, level) : 0;
    if (k < 1)
        return;
    // K and M come from whichever range is valid (the first when both are), so a row with only
    // its second range set never divides by an undefined length.
    const int basis = valid(0) ? 0 : valid(1) ? 1 : -1;
    if (basis < 0)
        return;
    const std::int32_t lb = last[basis] - first[basis] + 1;
    // For a range of 6 with k at 6 and a count of 3, K is 6 and M is 2. A count of 0 makes M -1,
    // which below means the whole range is removed.
    const std::int32_t K = std::min(lb, k), M = std::min(lb, count) - 1;
    if (K < 1)
        return;
    for (int i = 0; i < 2; ++i)
    {
        if (!valid(i))
            continue;
        const std::int32_t len = last[i] - first[i] + 1;
        // M is scaled to each range's length. With K 6 and M 2, a range of 6 loses its first 2
        // overlays and a range of 3 its first 1. The product is taken before the division to keep
        // the fraction.
        const std::int32_t R = M < 0 ? len : (M * len) / K;
        std::int32_t n = 0;
        for (std::int32_t id = first[i]; id <= last[i]; ++id, ++n)
        {
            // Overlays already present are left running, so repeated calls as the count changes
            // neither restart nor double them.
            if (n < R)
                GfxRemoveUnitOverlay(u, id);
            else if (!GfxHasUnitOverlay(u, id))
                sAdd(u, id, 3);
        }
    }
}
void sFillRanges(CUnit* u, std::int32_t state) { sOverlayRanges(u, state, true); }
void sClearRanges(CUnit* u, std::int32_t state) { sOverlayRanges(u, state, false); }

void sStateMissile(CUnit* u, std::int32_t state)
{
    const StatesRecord* r = sRow(state);
    const std::int32_t cls = sColumn(r->wMissile);
    if (cls < 0 || cls >= DataTblsGetMissilesCount())
        return;
    // An empty skill column is passed on as skill 0, not -1.
    sMissileOf(u, cls, std::max(sColumn(r->wSkill), 0));
}
void sBleedAndMissile(CUnit* u, std::int32_t state)
{
    // Only monsters bleed; the missile is attempted for any unit.
    if (u->type == CUNIT_MONSTER)
        CMonsterBleed(u, 5, false);
    sStateMissile(u, state);
}
void sClearSkillReady(CUnit*, std::int32_t) { UnitFxSetSkillReadyFrame(0); }

// ---- end functions ----

void sRemoveOverlays(CUnit* u, std::int32_t state)
{
    // Serves both as a remove function and as the clearing step of sChargeOverlays. Empty columns
    // need no test, since ClientRemoveOverlayFamily ignores a negative index.
    const StatesRecord* r = sRow(state);
    for (int i = 0; i < 3; ++i)
    {
        ClientRemoveOverlayFamily(u, sColumn(r->wCastOverlay));
        ClientRemoveOverlayFamily(u, sOverlay(r, 0));
        ClientRemoveOverlayFamily(u, sOverlay(r, 1));
    }
    ClientRemoveOverlayFamily(u, sOverlay(r, 2));
    ClientRemoveOverlayFamily(u, sOverlay(r, 3));
}
void sClearOwner(CUnit* u, std::int32_t) { CUnitSetOwner(u, -1, 0); }
void sClearDrawFlags(CUnit* u, std::int32_t)
{
    // Undoes both bits of sSetFlagsHidden together, and so also covers sDrawFlag, which sets just
    // the first.
    u->flags2 &= ~kF2Hidden;
    u->flags1 &= ~kF1NoShadow;
}
void sStopFollow(CUnit* u, std::int32_t)
{
    ParticleMotionSetFollowLinked(u, false);
    // Turning off the following does not by itself reset the offset here, so it is zeroed
    // explicitly.
    ParticleMotionSetOffset(u, 0, 0, 0);
}
void sEmitMissiles(CUnit* u, std::int32_t) { sAsk("emit", u); }
void sSkillCollision(CUnit* u, std::int32_t)
{
    CSkill* used = CSkillsGetUsedSkill(u);
    if (u->type == CUNIT_MONSTER && used && used->id == 167)
        sAsk("collision167", u);
}

// The position in the array is the number in the row's wSetFunc, so entries must not be reordered.
// Entry 0 is null and means no function.
constexpr ClientStateFn kSetFns[CLIENT_STATE_SET_FUNCS] = {
    nullptr,       sSetPgsv,        sAuraEvent,        sSyncSkillLevel,  sSetOwner,
    sChangeClass,  sChargeOverlays, sSetProgressSound, sStagePairs,      sPassives,
    sSkillMissile, sDrawFlag,       sDrawFlags,        sFollowLinked,    sResetFacing,
    sNeutral,      sFillRanges,     sStateMissile,     sBleedAndMissile, sClearSkillReady,
};
// Numbered by wRemFunc, independently of the table above: sChargeOverlays is set function 6, while
// its counterpart sRemoveOverlays is remove function 3.
constexpr ClientStateFn kRemFns[CLIENT_STATE_REM_FUNCS] = {
    nullptr,         sRemPgsv,        sClearOwner, sRemoveOverlays, sRemProgressSound, sRemStagePairs,   sPassives,
    sSkillCollision, sClearDrawFlags, sStopFollow, sEmitMissiles,   sClearRanges,      sClearSkillReady,
};

void sSetupAnimSpeed(CUnit* u) { sAsk("animspeed", u); }

void sLight(CPlayerData* d, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    d->lightRed = r, d->lightGreen = g, d->lightBlue = b;
    // The colour is kept in the player data as well as given to the light, and the two must change
    // together.
    SetLightColour(d->light, r, g, b);
}

void sDrawHook(CUnit* u, std::int32_t value, int before)
{
    if (!u)
        return;
    const bool sequence = (u->type == CUNIT_MONSTER && u->mode == kMonsterSequence) ||
                          (u->type == CUNIT_PLAYER && u->mode == kPlayerSequence);
    // The used skill is looked at only during a sequence mode. Any other mode leaves it null,
    // which leaves the row null and ends the hook below.
    CSkill* used = sequence ? CSkillsGetUsedSkill(u) : nullptr;
    const SkillsRecord* row = used ? DataTblsGetSkillsRecord(used->id) : nullptr;
    if (!row)
        return;
    // Function 67 also needs the lowest bit of the skill's flags; function 76 does not. As a row
    // has one function number, at most one of the two drawings below runs.
    if (row->wSrvdofunc == 76 || (row->wSrvdofunc == 67 && (used->flags & 0x1)))
        sAsk(before ? "drawbefore" : "drawafter", u, row->wSrvdofunc, value);
    if (row->wSrvdofunc == 67 && (used->flags & 0x1))
        UnitFxDrawAfterimages(u, static_cast<std::uint32_t>(value), before);
    if (row->wSrvdofunc == 76)
        UnitFxDrawTurned(u, static_cast<std::uint32_t>(value), before);
}
} // namespace

ClientStateFn ClientStateGetSetFn(std::int32_t n)
{
    // An unknown number gives null just as entry 0 does, so callers handle both by doing nothing.
    return n >= 0 && n < CLIENT_STATE_SET_FUNCS ? kSetFns[n] : nullptr;
}
ClientStateFn ClientStateGetRemFn(std::int32_t n)
{
    return n >= 0 && n < CLIENT_STATE_REM_FUNCS ? kRemFns[n] : nullptr;
}

void ClientStatesSetHardwareModeTest(int (*isHardware)())
{
    sIsHardware = isHardware ? isHardware : VrGfxIsHardwareMode;
}
const std::vector<std::string>& ClientStateRequests() { return sRequests; }
void ClientStateClearRequests() { sRequests.clear(); }
std::uint8_t ClientStatePaletteShift(const CUnit* unit) { return unit ? unit->paletteShift : 0; }

std::int32_t ClientPickOverlayOfFamily(CUnit* unit, std::int32_t overlay)
{
    const OverlayRecord* row = overlay >= 0 ? DataTblsGetOverlayRow(overlay) : nullptr;
    if (!row)
        return -1;
    // A family is a run of n1ofN rows beginning at this one. A single overlay returns here without
    // drawing from the unit's seed.
    if (row->n1ofN <= 0)
        return overlay;
    return overlay + SeedRandom(ClientSkillsUnitSeed(unit), row->n1ofN);
}

void ClientRemoveOverlayFamily(CUnit* unit, std::int32_t overlay)
{
    const OverlayRecord* row = overlay >= 0 ? DataTblsGetOverlayRow(overlay) : nullptr;
    if (!row)
        return;
    // The member picked at random is not remembered, so the whole family is removed: index 30 with
    // n1ofN 4 takes off 30 to 33. A count of zero or less still removes the overlay itself.
    const std::int32_t n = std::max(row->n1ofN, 1);
    for (std::int32_t i = 0; i < n; ++i)
        GfxRemoveUnitOverlay(unit, overlay + i);
}

void ClientStateAddOverlays(CUnit* unit, std::int32_t state)
{
    const StatesRecord* r = sRow(state);
    if (!unit || !r || sFlag(r, STATES_FLAG_NOOVERLAYS))
        return;
    std::int32_t c = ClientPickOverlayOfFamily(unit, sColumn(r->wCastOverlay));
    const std::int32_t o1 = ClientPickOverlayOfFamily(unit, sOverlay(r, 0));
    const std::int32_t o2 = ClientPickOverlayOfFamily(unit, sOverlay(r, 1));
    const bool aura = sFlag(r, STATES_FLAG_AURA);
    if (aura)
    {
        // Only the first aura plays its cast overlay.
        const bool had = CUnitHasState(unit, state);
        // ClientSetUnitState has already set this bit, so without clearing it the state would find
        // itself and no aura would ever play its cast overlay. The earlier value is put back right
        // after the scan.
        CUnitSetStateBit(unit, state, false);
        if (sHasAuraState(unit))
            c = -1;
        CUnitSetStateBit(unit, state, had);
    }
    // Without a cast overlay the other two are added directly; with one, they travel as its
    // arguments. Auras use kinds 8 and 9 and carry their state number, other states use 3 and 4.
    if (c < 0)
    {
        sAdd(unit, o1, aura ? 8 : 3, aura ? state : 0);
        sAdd(unit, o2, aura ? 8 : 3, aura ? state : 0);
    }
    else if (aura)
        sAdd(unit, c, 9, o1, o2, state);
    else
        sAdd(unit, c, 4, o1, o2);
}

void ClientUpdateStateColour(CUnit* unit)
{
    if (!unit)
        return;
    const std::int32_t n = DataTblsGetStatesCount();
    const StatesRecord* best = nullptr;
    std::int32_t bestState = -1;
    for (std::int32_t s = 0; s < n; ++s)
    {
        const StatesRecord* r = DataTblsGetStatesRecord(s);
        // The comparison is strict, so of two states with equal priority the lower number wins.
        // Priority 0 never takes part.
        if (CUnitHasState(unit, s) && r->nColorPri > 0 && (!best || r->nColorPri > best->nColorPri))
            best = r, bestState = s;
    }
    const bool local = unit == GetPlayerUnit();
    // Stays null for everyone but the local player, so another unit's states change its palette
    // but not the player's light.
    CPlayerData* d = local ? unit->player : nullptr;
    // State 0 as the winner is treated like no winner: no shift and white light.
    if (!best || bestState == 0)
    {
        unit->paletteShift = 0;
        if (d)
            sLight(d, 255, 255, 255);
        return;
    }
    // The 'h' shift is dropped only for the local player in hardware mode; the state's light
    // colour is still applied below.
    unit->paletteShift = best->nColorShift == kShiftHardware && local && sIsHardware() ? 0 : best->nColorShift;
    if (d)
        sLight(d, best->nLightR, best->nLightG, best->nLightB);
}

void ClientRefreshTransform(CUnit* unit)
{
    if (!unit)
        return;
    // Happens even for a player in sequence mode, who then returns with mode, animation and used
    // skill untouched.
    GfxClearUnitModeEntries(unit);
    if (unit->type == CUNIT_PLAYER && unit->mode == kPlayerSequence)
        return;
    if (unit->type == CUNIT_MONSTER || unit->type == CUNIT_PLAYER)
        CUnitSetMode(unit, 1);
    GfxRefreshUnitComponents(unit);
    // The position is kept on both the unit and its player data, so both restart together.
    unit->animPos = 0;
    if (unit->player)
        unit->player->animPos = 0;
    if (unit->skills)
        CSkillsSetUsedSkill(unit, nullptr);
}

void ClientSetUnitState(CUnit* unit, std::int32_t state)
{
    const StatesRecord* r = sRow(state);
    if (!unit || !r)
        return;
    ++ClientEffectCountsForUpdate().stateSet;
    // A dead unit gets the bit alone: no sound, colour, overlays or transform.
    if (sSkipOnDead(unit, r))
    {
        CUnitSetStateBit(unit, state, true);
        return;
    }
    if (CUnitHasState(unit, state))
    {
        // Setting a state again discards its old stats unless the row forbids it, so new values
        // must be stored after this call. The on sound plays only when the state was not yet set.
        if (!sFlag(r, STATES_FLAG_NOCLEAR))
            ClientSkillsDropStateList(unit, state);
    }
    else
        sPlay(sColumn(r->wOnSound), unit);
    // Must come before the colour update, which finds the winning state by scanning these bits.
    CUnitSetStateBit(unit, state, true);
    if (r->nColorShift != 0)
        ClientUpdateStateColour(unit);
    ClientStateAddOverlays(unit, state);
    if (IsUnitInactive(unit) && sFlag(r, STATES_FLAG_HIDE))
    {
        sSetFlagsHidden(unit);
        unit->flags1 &= ~CUNIT_F1_SELECTABLE;
    }
    if (sFlag(r, STATES_FLAG_TRANSFORM))
        ClientRefreshTransform(unit);
}

void ClientSetStateStat(CUnit* unit, std::int32_t state, std::int32_t stat, std::int32_t value, std::int32_t layer)
{
    if (!unit || !sRow(state))
        return;
    ClientEffectCounts& counts = ClientEffectCountsForUpdate();
    ++counts.stateStats;
    counts.lastStateStat = stat, counts.lastStateStatValue = value, counts.lastStateStatParam = layer;
    // Stands as the old value only when the unit has no list for the state; with a list, sStat
    // zeroes it before the lookup.
    std::int32_t old = 4;
    const bool found = sHasList(unit, state);
    // The old value has to be read before the new one is stored, since the walk counter needs
    // both.
    if (found)
        sStat(unit, state, stat, &old);
    ClientSkillsSetStateStat(unit, state, stat, value);
    // Only the low byte is compared as a mode, so a change in the higher bits alone does not touch
    // the counter.
    if (stat == 172)
        CUnitUpdateWalkCounter(unit, old & 0xFF, value & 0xFF);
    const ItemStatCostRecord* row =
        stat >= 0 && stat < DataTblsGetItemStatCostCount() ? DataTblsGetItemStatCostRecord(stat) : nullptr;
    if (row && (row->dwFlags & ITEM_STAT_FLAG_UPDATE_ANIM_RATE))
        sSetupAnimSpeed(unit);
}

void ClientApplyStateEffects(CUnit* unit, std::int32_t state)
{
    const StatesRecord* r = sRow(state);
    if (!unit || !r)
        return;
    ++ClientEffectCountsForUpdate().stateEffects;
    // Dead units are counted above but get neither the set function nor the event.
    if (sSkipOnDead(unit, r))
        return;
    if (ClientStateFn fn = ClientStateGetSetFn(r->wSetFunc))
        fn(unit, state);
    const std::int32_t event = sColumn(r->wCltEvent);
    // The event is added under the state's number, which is how ClientRunStateRemoveFunc finds it
    // again. The list is required because skill and level come from it.
    if (event >= 0 && sHasList(unit, state))
        UnitFxAddStateEvent(unit, static_cast<std::uint32_t>(event),
                            static_cast<std::uint32_t>(sStatOr0(unit, state, kStatStateSkill)),
                            static_cast<std::uint32_t>(sStatOr0(unit, state, kStatStateSkillLevel)),
                            r->wCltEventFunc, 1, static_cast<std::uint32_t>(state));
}

void ClientRunStateRemoveFunc(CUnit* unit, std::int32_t state)
{
    const StatesRecord* r = sRow(state);
    if (!unit || !r)
        return;
    ++ClientEffectCountsForUpdate().stateRemoveFunc;
    // There is no test for a dead unit here, so effects applied while it lived are still undone
    // after its death. This must run before ClientEndUnitState drops the list that some handlers
    // read.
    if (ClientStateFn fn = ClientStateGetRemFn(r->wRemFunc))
        fn(unit, state);
    if (sColumn(r->wCltEvent) >= 0 && sHasList(unit, state))
        CUnitRemoveEvents(unit, 1, static_cast<std::uint32_t>(state));
}

void ClientEndUnitState(CUnit* unit, std::int32_t state)
{
    const StatesRecord* r = sRow(state);
    if (!unit || !r)
        return;
    ++ClientEffectCountsForUpdate().stateEnd;
    // Only the list and the off sound depend on the state being set; the clean-up below runs
    // either way.
    if (CUnitHasState(unit, state))
    {
        ClientSkillsDropStateList(unit, state);
        sPlay(sColumn(r->wOffSound), unit);
    }
    // Cleared before the colour update, so the ended state can no longer win it.
    CUnitSetStateBit(unit, state, false);
    if (r->nColorShift != 0)
        ClientUpdateStateColour(unit);
    // The removal overlay is added with -1 for both follow-up arguments, as no further overlays
    // belong to it.
    if (const std::int32_t rem = ClientPickOverlayOfFamily(unit, sColumn(r->wRemOverlay)); rem >= 0)
        sAdd(unit, rem, 4, -1, -1);
    ClientRemoveOverlayFamily(unit, sOverlay(r, 0));
    ClientRemoveOverlayFamily(unit, sOverlay(r, 1));
    if (sFlag(r, STATES_FLAG_TRANSFORM))
        ClientRefreshTransform(unit);
    sSetupAnimSpeed(unit);
}

void CUnitUpdateWalkCounter(CUnit* unit, std::int32_t oldMode, std::int32_t newMode)
{
    if (!unit || unit->type != CUNIT_MONSTER || oldMode == newMode || !unit->room)
        return;
    // Entering mode 2 counts the monster in its room and leaving it counts it out. A change
    // between two other modes moves no counter.
    if (newMode == 2)
        DungeonIncRoomCounter(unit->room);
    else if (oldMode == 2 && unit->room->playerCount >= 1)
        DungeonDecRoomCounter(unit->room); // the walker may have counted in another room
    sAsk("collision", unit);
}

void CUnitSetOwner(CUnit* unit, std::int32_t type, std::uint32_t id)
{
    if (!unit)
        return;
    // Any type outside 0 to 5 means no owner, and the id is then forced to 0 so that no stale id
    // remains.
    const std::int32_t t = type >= 0 && type < 6 ? type : -1;
    const std::uint32_t i = t < 0 ? 0 : id;
    // Owners are stored by unit type: monsters keep -1 for none, missiles 6. Other units, and a
    // monster without data, only leave a request.
    if (CMonsterData* d = unit->type == CUNIT_MONSTER ? CMonsterGetData(unit) : nullptr)
        d->ownerType = t, d->ownerId = i;
    else if (unit->type == CUNIT_MISSILE)
        UnitsSetOwnerTypeAndId(unit, static_cast<std::uint32_t>(t < 0 ? 6 : t), i);
    else
        sAsk("owner", unit, t, static_cast<std::int32_t>(i));
}

// The before and after hooks share one path and differ only in the last argument, which tells the
// drawing which side of the unit's own drawing it is on.
void ClientSkillDrawHookBefore(CUnit* unit, std::int32_t value) { sDrawHook(unit, value, 1); }
void ClientSkillDrawHookAfter(CUnit* unit, std::int32_t value) { sDrawHook(unit, value, 0); }
void ClientSkillDrawHookBeforeAlt(CUnit* unit, std::int32_t value) { sDrawHook(unit, value, 1); }
void ClientSkillDrawHookAfterAlt(CUnit* unit, std::int32_t value) { sDrawHook(unit, value, 0); }
