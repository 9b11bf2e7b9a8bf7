// The effects of walls, rings, showers of lobbed missiles, a held cast kept alive by state 12,
// the trail of state 13 and return fire.
#include "client/skills/wall_ring_effects.h"

#include <algorithm>

#include "client/act/state_outlets.h"
#include "client/looks/unit_overlay.h"
#include "client/missiles/missile_kit.h"
#include "client/skills/charged_kit.h"
#include "client/skills/client_skills.h"
#include "client/skills/skill_charges.h"
#include "client/skills/skill_effects.h"
#include "client/skills/skill_held_state.h"
#include "client/units/missile.h"
#include "client/units/player.h"
#include "client/units/select_rules.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "levels/dungeon.h"
#include "tables/missiles.h"
#include "tables/overlay.h"
#include "tables/seed.h"
#include "tables/skills.h"

using namespace charged_kit;

namespace
{
constexpr std::int32_t kHeldState = 12;
constexpr std::int32_t kTrailState = 13;
constexpr std::int32_t kTrailSkillStat = 350, kTrailLevelStat = 351;
constexpr std::int32_t kHeldListValue = 21;
constexpr std::int32_t kHeldFrame = 8;
// In 256ths of a frame, so the length is 1280.
constexpr std::int32_t kHeldFrameCount = 5 * 256;
constexpr std::uint32_t kLine = MISSILE_F_AT_XY | MISSILE_F_TARGET_XY;

// The sign is tested first, so a negative number never reaches the table lookup.
bool sValidMissile(std::int32_t m) { return m >= 0 && DataTblsGetMissilesRecord(m) != nullptr; }


bool sInSequence(const CUnit* u)
{
    // The sequence mode has a different number for players and monsters; a unit of another type is
    // never in one here.
    return (u->type == CUNIT_PLAYER && u->mode == 18) || (u->type == CUNIT_MONSTER && u->mode == 14);
}

// A point in no room counts as outside town.
bool sTownAt(CUnit* unit, std::int32_t x, std::int32_t y)
{
    const DungeonRoom* room = RoomAt(unit, x, y);
    return room && DungeonIsTownRoom(room);
}

// The charged missile of a do that marks its missile made; -1 for none.
std::int32_t sChargedDo(CUnit* unit, std::int32_t skill)
{
    // A result of 0 or more proves that both the unit and the skill's row exist, which is why the
    // callers use Row(skill) without checking it again.
    const std::int32_t m = Row(skill) && unit ? ClientSkillsGetChargedMissile(unit, skill) : -1;
    if (m < 0)
        return -1;
    // Marked before the caller looks for a target or a clear spot, so a do that fails on those has
    // still been marked.
    MarkDone(unit);
    return m;
}


int Start15(CUnit* unit, std::int32_t skill, std::int32_t)
{
    const SkillsRecord* row = Row(skill);
    if (!row || !unit)
        return 0;
    // Overlay and sound belong to the first cast. While the state is on, repeated starts stay
    // silent, so this test must come before the list is added.
    if (!CUnitHasState(unit, kHeldState))
    {
        Overlay(unit, Field(row->wPrgoverlay));
        Sound(Field(row->wPrgsound), nullptr);
    }
    // A repeated start sends the sequence back to its held frame and renews the list instead of
    // adding a second one. The list is checked apart from the state, so a unit with the state but
    // no list still gets one.
    if (ClientSkillsHasStateList(unit, kHeldState))
    {
        SetSequenceFrame(unit, kHeldFrame);
        SetAnimLength(unit, kHeldFrameCount);
        ClientSkillsRenewHeldList(unit, kHeldState, 7);
        return 1;
    }
    return ClientSkillsAddHeldList(unit, kHeldState, kHeldListValue) ? 1 : 0;
}

int Start16(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = Row(skill);
    CUnit* target = row ? TargetUnit(unit) : nullptr;
    if (!target)
        return 0;
    const std::int64_t r = Calc(row->nAurarangecalc, skill, level);
    const std::int64_t dx = target->x - unit->x, dy = target->y - unit->y;
    // Compares squares in 64 bits, which avoids a root and overflow. The edge counts as in range:
    // with r = 10, a target at dx = 6, dy = 8 gives 100 > 100, which is false, and passes.
    if (dx * dx + dy * dy > r * r)
        return 0;
    // Targets of a type above monster need only be in range; the town and attack rules below are
    // for the others.
    if (target->type > CUNIT_MONSTER)
        return 1;
    // Both units need a room and must be out of town, so neither side of a town border can start
    // this.
    if (!unit->room || !target->room || InTownRoom(unit) || InTownRoom(target))
        return 0;
    return CanUnitAttackUnit(unit, target) ? 1 : 0;
}

int Start17(CUnit* unit, std::int32_t skill, std::int32_t)
{
    const SkillsRecord* row = Row(skill);
    std::int32_t x = 0, y = 0;
    if (!row || !TargetPoint(unit, &x, &y))
        return 0;
    // A point in no room is refused here, whereas sTownAt lets such a point pass as outside town.
    const DungeonRoom* room = RoomAt(unit, x, y);
    if (!room)
        return 0;
    return DataTblsSkillHasFlag(row, SKILLS_FLAG_IN_TOWN) || !DungeonIsTownRoom(room) ? 1 : 0;
}

int Do23(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const std::int32_t missile = sChargedDo(unit, skill);
    if (missile < 0)
        return 0;
    MissileCreateParams p = Record(unit, kLine, missile, skill, level);
    p.x = unit->x, p.y = unit->y;
    // Writes the target straight into the record that all missiles of the loop share; only the
    // callback argument changes between them.
    if (!TargetPoint(unit, &p.targetX, &p.targetY))
        return 0;
    p.callback = ClientSkillsSeededPathCallback;
    const std::int32_t n = missile_kit::Cap(Calc(Row(skill)->nCalc[0], skill, level));
    for (std::int32_t i = 0; i < n; ++i)
    {
        p.callbackArgument = static_cast<std::uint32_t>(i);
        // Creation reports through full that no more fit, and the loop ends there instead of
        // trying the rest. The do still returns 1.
        bool full = false;
        Create(p, &full);
        if (full)
            break;
    }
    return 1;
}

int Do24(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    // The missile comes from the skill's own row, not from the charged lookup the neighbouring dos
    // use.
    return ClientSkillsFireTimedMissile(unit, skill, level) ? 1 : 0;
}

int Do25(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const std::int32_t missile = sChargedDo(unit, skill);
    if (missile < 0)
        return 0;
    // The calc is added to the missile's own velocity at this level: a calc of 4 on a velocity of
    // 20 gives 24.
    const std::int32_t velocity =
        Calc(Row(skill)->nCltcalc[0], skill, level) + DataTblsGetMissileVelocity(missile, level);
    ClientSkillsCreateMissileRing(unit, unit, missile, -1, skill, level, velocity);
    return 1;
}

int Do26(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = Row(skill);
    const std::int32_t a = row ? Field(row->wCltmissilea) : -1;
    const MissilesRecord* wall = sValidMissile(a) ? DataTblsGetMissilesRecord(a) : nullptr;
    // The standing piece is the wall missile's first submissile. Without a valid one no part of
    // the wall is made.
    const std::int32_t s = wall ? Field(wall->wSubMissile[0]) : -1;
    std::int32_t tx = 0, ty = 0;
    // A valid s also proves that the row and the wall record exist, so the row can be used below
    // without another check.
    if (!sValidMissile(s) || !TargetPoint(unit, &tx, &ty) || !ClientSkillsIsTargetSpotClear(unit, a))
        return 0;
    if (!DataTblsSkillHasFlag(row, SKILLS_FLAG_IN_TOWN) && sTownAt(unit, tx, ty))
        return 0;
    // Swapping the two differences and negating one gives the direction across the line of fire.
    // With the unit at (10, 10) and the point at (14, 10), ex = -4 and ey = 0, so the two missiles
    // head for (14, 6) and (14, 14).
    const std::int32_t ex = unit->x - tx, ey = unit->y - ty;
    // The two directions across the line from the unit, then the standing one at the point.
    MissileCreateParams p = Record(unit, kLine, a, skill, level);
    p.x = tx, p.y = ty;
    p.targetX = tx - ey, p.targetY = ty + ex;
    CreateClientMissile(p);
    p.targetX = tx + ey, p.targetY = ty - ex;
    CreateClientMissile(p);
    MissileCreateParams still = Record(unit, MISSILE_F_AT_XY, s, skill, level);
    still.x = tx, still.y = ty;
    CreateClientMissile(still);
    return 1;
}

int Do27(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const std::int32_t missile = sChargedDo(unit, skill);
    CUnit* m = missile >= 0 ? SkillsCreateMissileAtTarget(unit, missile, skill, level) : nullptr;
    if (!m)
        return 0;
    // The first calc travels with the missile as a value, set after creation because it is not
    // part of the creation call.
    ClientMissileSetValue40(m, static_cast<std::uint32_t>(Calc(Row(skill)->nCalc[0], skill, level)));
    return 1;
}

int Do28(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const std::int32_t missile = sChargedDo(unit, skill);
    // The spot is tested for this very missile, so the charged missile has to be known first.
    if (missile < 0 || !ClientSkillsIsTargetSpotClear(unit, missile))
        return 0;
    return ClientSkillsCreateMissileInRange(unit, missile, skill, level) ? 1 : 0;
}

int Do29(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const std::int32_t missile = sChargedDo(unit, skill);
    // Succeeds only if the missile was really made.
    return missile >= 0 && SkillsCreateMissileAtTarget(unit, missile, skill, level) ? 1 : 0;
}

int Do84(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = Row(skill);
    const std::int32_t a = row ? Field(row->wCltmissilea) : -1;
    CUnit* target = TargetUnit(unit);
    if (a < 0 || !target)
        return 0;
    MissileCreateParams p = Record(unit, MISSILE_F_AT_XY, a, skill, level);
    p.x = target->x, p.y = target->y;
    // A failed creation skips only the fall; the lightning call and the target's overlay still
    // happen and the do returns 1.
    if (CUnit* m = CreateClientMissile(p))
    {
        // It falls from the sky onto the target.
        CMissileMotion& mo = MissileGetData(m)->motion;
        mo.active = mo.free = true;
        // At a steady 40 a step the height of 280 is used up in 7 steps.
        mo.height = 280, mo.velZ = -40;
    }
    StateEnableLightning(false);
    Overlay(target, Field(row->wPrgoverlay));
    return 1;
}

int Do87(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = Row(skill);
    // Uses the charged lookup directly instead of sChargedDo, so this do does not mark itself
    // done.
    const std::int32_t missile = row && unit ? ClientSkillsGetChargedMissile(unit, skill) : -1;
    if (missile < 0)
        return 0;
    const std::int32_t n = Calc(row->nCltcalc[0], skill, level), r = Calc(row->nCltcalc[1], skill, level),
                       m = Calc(row->nCltcalc[2], skill, level);
    CSkill* record = CSkillsGetSkill(unit, skill);
    // All three calcs serve as divisors or ranges below, so each must be at least 1.
    if (n < 1 || r < 1 || m < 1 || !record)
        return 0;
    const std::int32_t before = record->count;
    // The count goes up on every call, also on those that fire nothing. Adding as unsigned lets it
    // wrap at the top instead of overflowing a signed value.
    record->count = static_cast<std::int32_t>(static_cast<std::uint32_t>(before) + 1);
    // Fires on every n-th call: with n = 3 and a count starting at 0, the calls that find 0, 3 and
    // 6 fire.
    if (before % n != 0)
        return 1;
    Seed* seed = ClientSkillsUnitSeed(unit);
    // The span covers both sides and the centre: r = 5 gives 11 values, offsets -5 to 5. In 64
    // bits a large r cannot overflow it.
    const std::int64_t span = 2 * std::int64_t{r} + 1;
    const std::int64_t x = std::int64_t{unit->x} - r + SeedStep(seed) % span;
    const std::int64_t y = std::int64_t{unit->y} - r + SeedStep(seed) % span;
    // The third draw gives a height from 0 to m - 1. Separate statements fix the order x, y,
    // height in the seed's sequence.
    const std::int32_t height = static_cast<std::int32_t>(SeedStep(seed) % static_cast<std::uint32_t>(m));
    CreateMissileFromUnit(unit, missile, 0, 0, missile_kit::Clamp32(x), missile_kit::Clamp32(y), skill, level,
                          height);
    return 1;
}

int Do96(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const std::int32_t missile = sChargedDo(unit, skill);
    if (missile < 0)
        return 0;
    MissileCreateParams p = Record(unit, kLine, missile, skill, level);
    const CUnit* from = TargetUnit(unit);
    // The missile starts at the target unit if there is one, otherwise at the caster, but it is
    // owned by the caster either way.
    from = from ? from : unit;
    p.x = from->x, p.y = from->y;
    if (!TargetPoint(unit, &p.targetX, &p.targetY))
        return 0;
    CUnit* m = CreateClientMissile(p);
    if (!m)
        return 0;
    ClientMissileSetValue40(m, static_cast<std::uint32_t>(Calc(Row(skill)->nCalc[0], skill, level)));
    return 1;
}
} // namespace

void ClientSkillsSetMissileAnimSpeed(CUnit* missile, std::int32_t frames)
{
    // The missile's data is checked before its row is looked up, so a unit without missile data is
    // left alone.
    const MissilesRecord* row = missile && MissileGetData(missile) ? ClientMissileRow(missile) : nullptr;
    if (row && frames != 0)
        missile_kit::SetAnimSpeed(missile, row->nAnimLen * 256 / frames);
}

CUnit* ClientSkillsFireTimedMissile(CUnit* unit, std::int32_t skill, std::int32_t level)
{
    const SkillsRecord* row = Row(skill);
    const std::int32_t a = row ? Field(row->wCltmissilea) : -1, b = row ? Field(row->wCltmissileb) : -1;
    std::int32_t tx = 0, ty = 0;
    if (a < 0 || !TargetPoint(unit, &tx, &ty))
        return nullptr;
    std::int32_t cls = a;
    // The seed steps only if b has a row; an odd result then picks b.
    if (sValidMissile(b) && (SeedStep(ClientSkillsUnitSeed(unit)) & 1))
        cls = b;
    MissileCreateParams p = Record(unit, MISSILE_F_LIFETIME | MISSILE_F_TARGET_XY, cls, skill, level);
    p.source = unit;
    p.targetX = tx, p.targetY = ty;
    // A calc below 1 becomes one frame, which also keeps the animation speed from being skipped
    // for zero frames.
    p.lifetime = std::max(Calc(row->nCalc[0], skill, level), 1);
    CUnit* m = CreateClientMissile(p);
    if (m)
        ClientSkillsSetMissileAnimSpeed(m, p.lifetime);
    // Runs even if no missile was made, so the held cast keeps its animation going. In a sequence
    // it returns to the held frame; otherwise it goes back two whole frames, from frame 10 to
    // frame 8.
    if (CUnitHasState(unit, kHeldState))
    {
        if (sInSequence(unit))
        {
            SetSequenceFrame(unit, kHeldFrame);
            SetAnimLength(unit, kHeldFrameCount);
        }
        else
            SetSequenceFrame(unit, (GetAnimPos(unit) >> 8) - 2);
    }
    return m;
}

CUnit* ClientSkillsCreateStateTrailMissile(CUnit* unit)
{
    CPlayerPath* path = unit ? CUnitGetPath(unit) : nullptr;
    // Only reads the crossing and leaves it set, since ClientSkillsRunMoveEffects clears it after
    // the other trail has had its turn.
    if (!path || !path->crossed || !ClientSkillsHasStateList(unit, kTrailState))
        return nullptr;
    // Both start at 0, so a stat that is not delivered fails the range checks below and no trail
    // is made.
    std::int32_t skill = 0, level = 0;
    ClientSkillsGetStateStat(unit, kTrailState, kTrailSkillStat, &skill);
    ClientSkillsGetStateStat(unit, kTrailState, kTrailLevelStat, &level);
    const SkillsRecord* row = skill >= 1 && skill < DataTblsGetSkillsCount() ? Row(skill) : nullptr;
    const std::int32_t a = row ? Field(row->wCltmissilea) : -1;
    if (level < 1 || !sValidMissile(a) || InTownRoom(unit))
        return nullptr;
    const std::int32_t b = Field(row->wCltmissileb), c = Field(row->wCltmissilec);
    std::int32_t cls = a;
    if (sValidMissile(b))
    {
        // With both extras valid, d = 9 gives b, 10 gives c and 11 gives a. A valid c without a
        // valid b is ignored, and then the seed does not step.
        const std::uint32_t d = SeedStep(ClientSkillsUnitSeed(unit));
        if (sValidMissile(c))
            cls = d % 3 == 1 ? c : d % 3 == 0 ? b : a;
        else
            cls = d % 2 == 0 ? b : a;
    }
    MissileCreateParams p = Record(unit, kLine, cls, skill, level);
    p.x = unit->x, p.y = unit->y;
    // Start and target are the same point, so the missile is given no direction to travel.
    p.targetX = unit->x, p.targetY = unit->y;
    return CreateClientMissile(p);
}

std::uint32_t ClientSkillsReturnFire(std::uint32_t kind, CUnit* unit, CUnit* hit, std::uint32_t,
                                     std::uint32_t skill, std::uint32_t level)
{
    // Answers only kind 0, and only when the hit came from a unit with missile data.
    if (kind != 0 || !unit || !hit || hit->type != CUNIT_MISSILE || !MissileGetData(hit))
        return 0;
    const MissilesRecord* hitRow = ClientMissileRow(hit);
    if (!hitRow || !(hitRow->wFlags & MISSILES_FLAG_RETURN_FIRE))
        return 0;
    CUnit* owner = FindLinkedUnit(hit);
    // A number above 0x7FFFFFFF would turn negative in the cast, so it counts as no skill; the
    // level is capped at the same limit further down.
    const SkillsRecord* row = skill <= 0x7FFFFFFF ? Row(static_cast<std::int32_t>(skill)) : nullptr;
    const std::int32_t a = row ? Field(row->wCltmissilea) : -1;
    if (!owner || !CanUnitAttackUnit(unit, owner) || !sValidMissile(a))
        return 0;
    MissileCreateParams p = Record(unit, MISSILE_F_TARGET_XY, a, static_cast<std::int32_t>(skill),
                                   static_cast<std::int32_t>(std::min<std::uint32_t>(level, 0x7FFFFFFF)));
    p.source = unit;
    // Aims at where the owner stands now, not at where its missile came from.
    p.targetX = owner->x, p.targetY = owner->y;
    CreateClientMissile(p);
    const std::int32_t overlay = Field(row->wCltoverlaya);
    // An overlay already on the unit is not added again, so a burst of hits does not stack copies.
    if (overlay >= 0 && overlay < DataTblsGetOverlayCount() && !GfxHasUnitOverlay(unit, overlay))
        GfxAddUnitOverlay(unit, overlay, 2, 0, 0, 0, 0, 0);
    return 1;
}

// The arrays must hold at least 18 start and 97 do entries.
void ClientSkillsFillWallRingEffects(ClientSkillFnSlots start, ClientSkillFnSlots dos)
{
    start[15] = Start15, start[16] = Start16, start[17] = Start17;
    dos[23] = Do23, dos[24] = Do24, dos[25] = Do25, dos[26] = Do26, dos[27] = Do27, dos[28] = Do28;
    dos[29] = Do29, dos[84] = Do84, dos[87] = Do87, dos[96] = Do96;
}
