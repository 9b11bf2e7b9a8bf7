/*
 * Runs three server-side moves that carry a unit along a path while it is held: a spin that
 * strikes units near it, a leap to a point, and a leap that ends in a strike. A start function
 * picks the landing, reserves it on the collision map, holds the unit (death deferred, moving
 * state on) and writes the landing and progress into the used skill's record. The matching do
 * function is then called repeatedly and reads the record's flags to tell which phase it is in.
 * The record's fields are shared and change meaning by move: target unit id and type hold the
 * landing's x and y, while second unit id and step value hold the last unit struck and next hit
 * frame for a spin, or the victim's type and id for a leap. Whatever was reserved and held must be
 * undone by the landing, the spin's end or the release functions at the bottom.
 */
#include "skills/skills_berserker_moves.h"

#include <algorithm>
#include <cstdlib>

#include "levels/dungeon.h"
#include "model/collision_map.h"
#include "model/items/equipment_rules.h"
#include "model/paths/dynamic_path.h"
#include "model/paths/line_trace.h"
#include "model/paths/path_types.h"
#include "model/room_hooks.h"
#include "model/skills/skill_calc.h"
#include "model/skills/skill_list.h"
#include "model/skills/skill_targets.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_search.h"
#include "model/units/unit_modes.h"
#include "model/units/unit_states.h"
#include "model/items/item_queries.h"
#include "model/units/unit_derived.h"
#include "model/stats/stat_list.h"
#include "skills/skills_berserker.h"
#include "model/weapon_timing.h"
#include "server/combat/damage.h"
#include "server/damage_record.h"
#include "server/game_table.h"
#include "server/player_queries.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "server/unit_anim_events.h"
#include "server/unit_messages.h"
#include "skills/skills_damage.h"
#include "skills/skills_dispatch.h"
#include "model/stats/stat_chains.h"
#include "skills/skills_elementalist.h"
#include "skills/skills_states.h"
#include "skills/skills_targets.h"
#include "tables/general_tables.h"
#include "tables/monsters/monsters.h"
#include "tables/seed.h"
#include "tables/skills.h"
#include "tables/states.h"

namespace
{
// Marks an empty state or overlay column in a skill row.
constexpr std::uint16_t kNone = 0xFFFF;
// Passed as the source damage when the row's nSrcDam is 0.
constexpr std::uint8_t kShare = 128;
// Set on the map at a reserved landing, and also given back to the path as the unit's own
// footprint mask once the move is over.
constexpr std::uint32_t kReservePlayer = 0x80, kReserveMonster = 0x100;
constexpr std::uint32_t kBlockPlayer = 0x1C09, kBlockMonster = 0x3C01;
constexpr std::uint32_t kSpinPathMask = 0xC01, kSpinMask = 0x401, kLineMask = 0x804;
constexpr std::int32_t kSpinRadius = 5;
constexpr std::uint32_t kSpinFilter = 0x3, kVictimFilter = 0x20003;
// Stored as the victim's type when a leap has no victim, so that SkillsGetLeapVictim skips the
// lookup by type and id.
constexpr std::uint32_t kNoUnitType = 6;
constexpr std::int32_t kWalkPath = 7, kLeapPath = 9, kBouncePath = 8, kMonsterPath = 2;
// Monster base ids with flight frames of their own in SkillsLeapLanding; the first also bounces
// away from its victim.
constexpr std::int32_t kBounceBase = 78, kHopBase = 540;
constexpr std::int32_t kItemTypeTwin = 46;
// Values of the row's wSrvdofunc, by which sHoldsMove knows which flags mean that a move is still
// held.
constexpr std::int32_t kSpinDo = 76, kLeapDo = 77, kLeapAttackDo = 78;
constexpr std::int32_t kRefuseState = 12, kStunState = 21;

const SkillsRecord* sRow(std::int32_t skillId) { return SkillsGetRow(skillId); }
std::int32_t sCalc(Unit* unit, std::int32_t calc, std::int32_t skillId, std::int32_t level)
{
    return SkillsEvaluateCalc(unit, calc, skillId, level);
}
// State 0 counts as none, just like kNone, and the upper bound keeps the number within the states
// table.
bool sValidState(std::uint16_t state) { return state != kNone && state > 0 && state < DataTblsGetStatesCount(); }
bool sPlayer(const Unit* unit) { return unit->unitType == UNIT_PLAYER; }
bool sMonster(const Unit* unit) { return unit->unitType == UNIT_MONSTER; }
std::uint32_t sReserveMask(const Unit* unit) { return sPlayer(unit) ? kReservePlayer : kReserveMonster; }
std::uint32_t sBlockMask(const Unit* unit) { return sPlayer(unit) ? kBlockPlayer : kBlockMonster; }
// With no hook installed, or no room, nothing counts as town.
bool sTownRoom(DungeonRoom* room)
{
    const RoomHooks& hooks = RoomGetHooks();
    return room && hooks.isTownRoom && hooks.isTownRoom(room);
}
// Gives the used skill only if it is the skill asked for. A unit that has switched to another
// skill yields null, and the start and do functions then return 0 without touching that other
// record.
Skill* sRecord(Unit* unit, std::int32_t skillId)
{
    Skill* used = unit ? UnitsGetUsedSkill(unit) : nullptr;
    return used && SkillsGetSkillId(used) == skillId ? used : nullptr;
}
// During a move the record's target id and type fields are not a unit: they carry the landing's x
// and y, stored unsigned and cast back here.
std::int32_t sLx(const Skill* r) { return static_cast<std::int32_t>(SkillsGetTargetUnitId(r)); }
std::int32_t sLy(const Skill* r) { return static_cast<std::int32_t>(SkillsGetTargetUnitType(r)); }
// A point that lies in no room found from the unit falls back to the unit's own room.
DungeonRoom* sRoomAt(Unit* unit, std::int32_t x, std::int32_t y)
{
    DungeonRoom* room = SkillsRoomAtPoint(unit, x, y);
    return room ? room : UnitsGetRoom(unit);
}
std::int32_t sPattern(Unit* unit)
{
    DynamicPath* path = UnitsGetPath(unit);
    return path ? PathGetCollisionPattern(path) : 0;
}

// Stamps the unit's collision pattern on the landing. sRelease has to clear it with the same
// pattern and mask, 0x80 for a player and 0x100 for a monster, or the spot stays taken.
void sReserve(Unit* unit, std::int32_t x, std::int32_t y)
{
    if (DungeonRoom* room = sRoomAt(unit, x, y))
        CollisnSetMaskForPattern(room, x, y, sPattern(unit), sReserveMask(unit));
}
void sRelease(Unit* unit, std::int32_t x, std::int32_t y)
{
    // A zero in either coordinate means that no landing was recorded, so there is nothing to
    // clear.
    if (x == 0 || y == 0)
        return;
    // The unit may have been carried off (a warp) or be leaving: the spot's own room, by the act.
    DungeonRoom* room = UnitsGetRoom(unit) ? SkillsRoomAtPoint(unit, x, y) : nullptr;
    if (!room)
        room = DungeonFindRoomInAct(unit->act, x, y);
    if (room)
        CollisnClearMaskForPattern(room, x, y, sPattern(unit), sReserveMask(unit));
}
// Puts back both path masks after a move: the spin narrows the block mask, and take-off sets block
// and footprint masks to 0.
void sRestoreMasks(Unit* unit)
{
    if (DynamicPath* path = UnitsGetPath(unit))
    {
        PathSetFootprintMask(path, sReserveMask(unit));
        PathSetBlockMask(path, sBlockMask(unit));
    }
}
// From here the unit's death is deferred and it carries the moving state. sLetGo takes the two off
// in reverse order, so the state is cleared before death is allowed again.
void sHold(SGAMEDATA* game, Unit* unit)
{
    SUnitSetDeferDeathState(game, unit, 1);
    StatesSetUnitState(unit, SKILLS_STATE_MOVING, 1);
}
// Clearing state 54 may settle a death that came in flight: the caller reads the unit again.
void sLetGo(SGAMEDATA* game, Unit* unit, std::int32_t skillId)
{
    SUnitMsgQueueSkillEvent(unit, static_cast<std::uint16_t>(skillId));
    StatesSetUnitState(unit, SKILLS_STATE_MOVING, 0);
    SUnitSetDeferDeathState(game, unit, 0);
}
void sClearAuraState(Unit* unit, const SkillsRecord* row)
{
    if (!row || !sValidState(row->wAurastate))
        return;
    if (StatList* list = StatsGetModifierList(unit, row->wAurastate))
    {
        // Unlinked before it is freed, so the unit's stat chain never points at freed memory.
        StatsUnlinkList(list);
        StatsFreeList(list);
    }
    // The state goes even when it had no modifier list.
    StatesSetUnitState(unit, row->wAurastate, 0);
}
// A player's move steps along its path at its mode's step events; an animation whose action
// frame lies before the restarted frame would leave it none (and the flight has dropped the
// mode's end), so the next frame always has one.
void sKeepStepping(SGAMEDATA* game, Unit* unit)
{
    if (!sPlayer(unit))
        return;
    // The step running now counts as none.
    const std::uint32_t next = EventGetUnitEventFrame(game, unit, EVENT_MODE_STEP);
    // Adds the event only when none is due next frame, so no second step is stacked on it. At
    // frame 500, an event at 501 is left alone; one due at 507, or none at all, gets a new one at
    // 501.
    if (next != game->frameCount + 1)
        EventAddUnitEvent(game, unit, EVENT_MODE_STEP, game->frameCount + 1, 1, 0);
}
void sReplaceModeEnd(SGAMEDATA* game, Unit* unit, std::uint32_t frame)
{
    // Pending ends go first; otherwise an earlier one could still close the mode before the given
    // frame.
    EventRemoveUnitEvents(game, unit, EVENT_MODE_END, 0);
    EventAddUnitEvent(game, unit, EVENT_MODE_END, frame, 0, 0);
}

// One strike of the move's row, resolved at once; `extraFlags` on top of the row's.
void sStrike(SGAMEDATA* game, Unit* unit, Unit* target, const SkillsRecord* row, std::int32_t skillId,
             std::int32_t level, bool leapAttack)
{
    DamageRecord record{};
    record.resultFlags = SUnitDmgRollHitResult(game, unit, target, SkillsGetToHit(unit, skillId, level), 0);
    // A miss skips the damage roll, but its record still goes through the queue and resolve steps
    // below, carrying just the result flags.
    if (record.resultFlags & HitResultFlags::Hit)
    {
        // The leap attack uses fixed flags and the attacker's own hit class, where the spin takes
        // its flags and hit class from the row.
        if (leapAttack)
        {
            record.resultFlags |= 0x8;
            record.hitClass = UnitsGetHitClass(unit);
            record.flags |= 0x20;
            if (row->nEType != 0)
            {
                record.convertPercent = sCalc(unit, row->nCalc[3], skillId, level);
                // The element is set only with a percentage above 0, so a calc of 0 leaves the
                // record without a conversion.
                if (record.convertPercent > 0)
                    record.convertType = row->nEType;
            }
        }
        else
        {
            record.resultFlags |= row->wResultFlags;
            record.flags |= row->dwHitFlags;
            if (row->dwHitClass != 0)
                record.hitClass = static_cast<std::int32_t>(row->dwHitClass);
        }
        // Must be filled in before the roll, which receives this record.
        record.damagePercent = sCalc(unit, row->nCalc[0], skillId, level);
        SkillsRollDamage(unit, &record, skillId, level);
    }
    // Queue, resolve and drop run back to back, so the hit takes effect inside this call. Attacker
    // or target may therefore be dead or gone on return, and callers look the unit up again.
    SUnitDmgQueuePendingHit(game, unit, target, &record, row->nSrcDam ? row->nSrcDam : kShare);
    SUnitDmgResolvePendingHit(game, unit, target);
    SUnitDmgDropPendingHit(game, unit, target);
}

// Frames between the spin's hits by the weapon's attack frames.
std::int32_t sSpinPeriod(Unit* unit)
{
    Unit* weapon = PlayerGetAttackWeapon(unit);
    // No weapon counts as 10 attack frames and gives the shortest period, 4. Faster weapons hit
    // more often: 14 frames give 6, 19 give 10, 25 give 14, and 26 or more give 16.
    const std::int32_t a = weapon ? ItemsGetAttackFrames(unit, weapon) : 10;
    if (a < 12)
        return 4;
    if (a < 15)
        return 6;
    if (a < 18)
        return 8;
    if (a < 20)
        return 10;
    if (a < 23)
        return 12;
    return a < 26 ? 14 : 16;
}
// Both component slots 5 and 6 must hold an item of type 46; the spin then makes two strikes per
// pulse.
bool sTwoTwinWeapons(Unit* unit)
{
    Inventory* inv = unit->inventory;
    Unit* a = inv ? InventoryGetItemByComponent(inv, 5) : nullptr;
    Unit* b = inv ? InventoryGetItemByComponent(inv, 6) : nullptr;
    return a && b && ItemsCheckItemType(a, kItemTypeTwin) && ItemsCheckItemType(b, kItemTypeTwin);
}

// Moves p in place to the free spot found, so on success the caller's point is the real landing.
// On failure p may have moved as well, and the caller has to set it afresh before another try.
bool sFreeLanding(Unit* unit, DungeonRoom* room, CollisnPoint* p, std::int32_t range)
{
    if (!room)
        return false;
    DungeonRoom* at = CollisnFindFreeSpot(room, p, UnitsGetSizeX(unit), kBlockPlayer, 0);
    if (!at || CollisnTestPattern(at, p->x, p->y, sPattern(unit), kBlockPlayer))
        return false;
    if (!SkillsTraceLinePoints(UnitsGetX(unit), UnitsGetY(unit), p->x, p->y, UnitsGetRoom(unit), kLineMask))
        return false;
    // Measured last, on the moved spot, because the search for free ground can push it out of
    // range.
    return UnitsGetDistanceToPoint(unit, p->x, p->y) <= range;
}
} // namespace

// ---- spin ----

std::int32_t SkillsStartSpinMove(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Skill* used = row ? sRecord(unit, skillId) : nullptr;
    std::int32_t tx = 0, ty = 0;
    // A unit in state 12 cannot start the spin, nor can one whose record belongs to another skill
    // or that has no target position.
    if (!game || !used || !SkillsSrvGetTargetPosition(game, unit, &tx, &ty) || StatesHasState(unit, kRefuseState))
        return 0;
    // A target already within melee range needs no travel: the spin becomes a forced attack, with
    // nothing reserved or held.
    if (Unit* target = SUnitGetActionTarget(game, unit); target && UnitsIsInMeleeRange(unit, target, 0))
    {
        SUnitMsgQueueSkillEvent(unit, static_cast<std::uint16_t>(skillId));
        return SkillsForceAttack(game, unit, target);
    }
    DynamicPath* path = UnitsGetPath(unit);
    if (!path)
    {
        SUnitMsgQueueSkillEvent(unit, static_cast<std::uint16_t>(skillId));
        return 0;
    }
    // The route is planned against 0xC01 but walked with 0x401. Bit 0x800 thus shapes the path
    // without stopping the unit once it is under way, which is why the mask changes after
    // PathCompute.
    PathSetBlockMask(path, kSpinPathMask);
    PathSetType(path, kWalkPath);
    PathSetTargetUnit(path, nullptr);
    PathSetTarget(path, tx, ty);
    if (PathCompute(path, unit, 0))
    {
        PathSetVelocity(path, SkillsGetBaseSpeed(unit));
        PathSetBlockMask(path, kSpinMask);
        std::int32_t count = 0;
        PathPoint* points = PathGetPoints(path, &count);
        if (points && count > 0)
        {
            // The landing is the path's last point, not the requested target, since the path may
            // end elsewhere. Reserving the target instead would mark ground the unit never
            // reaches.
            const std::int32_t lx = points[count - 1].x, ly = points[count - 1].y;
            sReserve(unit, lx, ly);
            sHold(game, unit);
            SkillsSetFlags(used, SKILLS_MOVE_ON_PATH);
            SkillsSetTargetUnitId(used, static_cast<std::uint32_t>(lx));
            SkillsSetTargetUnitType(used, static_cast<std::uint32_t>(ly));
            // All ones means that no unit has been struck yet, and step value 0 that no hit has
            // been timed yet.
            SkillsSetSecondUnitId(used, 0xFFFFFFFFu);
            SkillsSetStepValue(used, 0);
            if (sValidState(row->wAurastate))
            {
                // Stats left by an earlier use are removed before the state is renewed at the
                // present level.
                SkillsRemoveStateStats(unit, row->wAurastate, 0);
                SkillsRenewAuraState(game, unit, unit, skillId, level);
            }
            return 1;
        }
    }
    SUnitMsgQueueSkillEvent(unit, static_cast<std::uint16_t>(skillId));
    // No path was found, so nothing has been reserved or held yet and the block mask is what has
    // to be put back.
    PathSetBlockMask(path, sBlockMask(unit));
    return 0;
}

std::int32_t SkillsEndSpinMove(SGAMEDATA* game, Unit* unit, Skill* record, std::int32_t skillId, std::int32_t lx,
                               std::int32_t ly)
{
    if (!unit || !record)
        return 0;
    // With the flags at 0, sHoldsMove no longer counts this record, so a release arriving while
    // the unit is let go finds no move to undo a second time.
    SkillsSetFlags(record, 0);
    // Without a path there are no masks to restore, but the hold still has to end or the unit's
    // death would stay deferred.
    if (!UnitsGetPath(unit))
    {
        sLetGo(game, unit, skillId);
        return 0;
    }
    sRelease(unit, lx, ly);
    sRestoreMasks(unit);
    sClearAuraState(unit, sRow(skillId));
    // Comes last because a deferred death may settle here; nothing after it touches the unit.
    sLetGo(game, unit, skillId);
    return 1;
}

std::int32_t SkillsDoSpinMove(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Skill* used = game && row ? sRecord(unit, skillId) : nullptr;
    if (!used)
        return 0;
    const std::int32_t lx = sLx(used), ly = sLy(used);
    // No landing on record means there is no spin to carry on, so the move is closed at once.
    if (lx == 0 || ly == 0)
    {
        SkillsEndSpinMove(game, unit, used, skillId, lx, ly);
        return 0;
    }
    const std::uint32_t flags = SkillsGetFlags(used);
    // Both low flag bits together end the spin, and the result is 1 whatever the end function
    // returned.
    if ((flags & 0x3) == 0x3)
        return SkillsEndSpinMove(game, unit, used, skillId, lx, ly), 1;
    // Death is deferred during the move, so a dead unit can still get here; it strikes no more.
    if (!(flags & SKILLS_MOVE_ON_PATH) || SUnitIsDead(unit))
        return 0;
    std::int32_t n = 1;
    if (sMonster(unit))
    {
        // The monster's sequence is wound back on each call so that the animation lasts as long as
        // the spin. The roll of two below then lets about half of the calls pass without a strike.
        UnitsSetSequenceFrame(unit, 0);
        unit->frameCount = 4 << 8;
        if (SeedRandom(&unit->seed, 2) == 1)
            return 1;
    }
    else
    {
        // Restart first, then sKeepStepping: the restarted events may contain no step, and the
        // player would stop moving along the path.
        SUnitRestartModeEvents(game, unit, 3);
        sKeepStepping(game, unit);
        // Expansion games time a player's hits by a stored frame and allow twin strikes. In other
        // games each call that gets this far strikes once.
        if (game->expansion)
        {
            const auto now = static_cast<std::int64_t>(game->frameCount);
            const std::int64_t s = SkillsGetStepValue(used);
            // Too early for the next hit: the unit moves on and the spin stays alive.
            if (s != 0 && now < s)
                return 1;
            const std::int32_t q = sSpinPeriod(unit);
            if (sTwoTwinWeapons(unit))
                n = 2;
            // The first call strikes at once and sets the next hit 4 frames on: 104 at frame 100.
            // With a period of 8 a call at 104 stores 112, keeping an even beat. A call as late as
            // 120 would give 112, already past, so it counts from now and stores 128.
            const std::int64_t next = s == 0 ? now + 4 : (s + q < now ? now + q : s + q);
            SkillsSetStepValue(used, static_cast<std::uint32_t>(std::min<std::int64_t>(next, 0x7FFFFFFF)));
        }
    }
    // Copied before any strike, because the unit may no longer exist when it has to be looked up
    // afterwards.
    const std::uint32_t type = unit->unitType, id = unit->unitId;
    for (std::int32_t i = 0; i < n; ++i)
    {
        // The last unit struck is handed to the search and the new one is stored back, so the
        // second of two strikes carries on from the first. When nobody is found the memory is
        // wiped and the next pulse starts afresh.
        Unit* next = SkillsFindUnitInRadius(game, unit, UnitsGetX(unit), UnitsGetY(unit), kSpinRadius, kSpinFilter,
                                            SkillsGetSecondUnitId(used), nullptr);
        if (!next)
        {
            SkillsSetSecondUnitId(used, 0xFFFFFFFFu);
            break;
        }
        SkillsSetSecondUnitId(used, next->unitId);
        sStrike(game, unit, next, row, skillId, level, false);
        // A reply to the hit may have ended the spinner's move.
        if (SUnitFindUnit(game, type, id) != unit || UnitsGetUsedSkill(unit) != used)
            return 1;
        // Done after the check above, since the record may no longer belong to a running spin once
        // the strike is resolved.
        SkillsSetFlags(used, SkillsGetFlags(used) ^ SKILLS_MOVE_HIT_TOGGLE);
    }
    return 1;
}

// ---- leaps ----

std::int32_t SkillsStartLeapToPoint(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t)
{
    const SkillsRecord* row = sRow(skillId);
    Skill* used = game && row ? sRecord(unit, skillId) : nullptr;
    DungeonRoom* here = used ? UnitsGetRoom(unit) : nullptr;
    if (!here)
        return 0;
    const std::int32_t x = UnitsGetX(unit), y = UnitsGetY(unit);
    CollisnPoint spot{};
    Unit* target = nullptr;
    if (sMonster(unit))
    {
        target = SUnitGetActionTarget(game, unit);
        std::int32_t px = 0, py = 0;
        if (target)
        {
            const std::uint32_t type = unit->unitType, id = unit->unitId;
            // A monster with a target attacks it before leaping. The reply can kill or remove the
            // monster, hence the lookup by the saved type and id.
            SkillsForceAttack(game, unit, target);
            if (SUnitFindUnit(game, type, id) != unit || SUnitIsDead(unit))
                return 0;
            // Aims as far beyond the target as the monster stands before it: from x 100 with the
            // target at 110, the leap goes to 120.
            px = 2 * UnitsGetX(target) - x;
            py = 2 * UnitsGetY(target) - y;
        }
        else if (!SkillsSrvGetTargetPosition(game, unit, &px, &py))
        {
            // A monster that fails to leap also gives up its used skill, whereas a player's
            // failure just returns 0.
            UnitsSetUsedSkill(unit, nullptr);
            return 0;
        }
        spot = {px, py};
        if (!CollisnFindFreeSpot(sRoomAt(unit, px, py), &spot, UnitsGetSizeX(unit), kBlockMonster, 0))
        {
            UnitsSetUsedSkill(unit, nullptr);
            return 0;
        }
        SkillsSetStepValue(used, target ? target->unitId : 0xFFFFFFFFu);
    }
    else
    {
        std::int32_t tx = 0, ty = 0;
        if (!SkillsSrvGetTargetPosition(game, unit, &tx, &ty))
            return 0;
        DungeonRoom* room = SkillsRoomAtPoint(unit, tx, ty);
        // A skill without the in-town flag cannot aim at a town room.
        if (!room || (!DataTblsSkillHasFlag(row, SKILLS_FLAG_IN_TOWN) && sTownRoom(room)))
            return 0;
        // The range is evaluated at level 1, whatever level the skill has.
        const std::int32_t range = sCalc(unit, row->nAurarangecalc, skillId, 1);
        const std::int32_t d = std::max(UnitsGetDistanceToPoint(unit, tx, ty), 1);
        // A point too far off is pulled back along the same line: from x 100 towards 140, with
        // distance 40 and range 20, it becomes 120.
        if (d > range)
        {
            // 64-bit products: a hostile point far off cannot overflow the scaling.
            tx = static_cast<std::int32_t>(x + std::int64_t{tx - x} * range / d);
            ty = static_cast<std::int32_t>(y + std::int64_t{ty - y} * range / d);
        }
        // A sidestep at right angles to the leap, at most 2 on each axis. For a target 10 to the
        // east it is (0, -2), so the tries are the point itself, then 2 to one side and 2 to the
        // other.
        const std::int32_t sx = std::clamp(ty - y, -2, 2), sy = std::clamp(x - tx, -2, 2);
        const CollisnPoint tries[3] = {{tx, ty}, {tx + sx, ty + sy}, {tx - sx, ty - sy}};
        bool found = false;
        for (const CollisnPoint& t : tries)
        {
            // Reset for each try, because sFreeLanding may have moved the previous point before
            // rejecting it.
            spot = t;
            DungeonRoom* at = SkillsRoomAtPoint(unit, t.x, t.y);
            // Town is tested again for each try, as a sidestep can cross into another room.
            if (at && (DataTblsSkillHasFlag(row, SKILLS_FLAG_IN_TOWN) || !sTownRoom(at)) &&
                sFreeLanding(unit, at, &spot, range))
            {
                found = true;
                break;
            }
        }
        if (!found)
            return 0;
    }
    // The last refusal is behind: from here on the spot is taken and the unit held, so the move
    // must finish through a landing or a release.
    sReserve(unit, spot.x, spot.y);
    sHold(game, unit);
    SkillsSetTargetUnitId(used, static_cast<std::uint32_t>(spot.x));
    SkillsSetTargetUnitType(used, static_cast<std::uint32_t>(spot.y));
    if (target)
    {
        // Type goes in the second unit id and id in the step value, the order in which the landing
        // and SkillsGetLeapVictim read them back.
        SkillsSetSecondUnitId(used, target->unitType);
        SkillsSetStepValue(used, target->unitId);
    }
    SkillsSetFlags(used, SKILLS_MOVE_LEAP_READY);
    return 1;
}

std::int32_t SkillsLeapTakeOff(Unit* unit, Skill* record)
{
    DynamicPath* path = unit && record ? UnitsGetPath(unit) : nullptr;
    if (!path)
        return 0;
    SkillsSetFlags(record, SKILLS_MOVE_FLYING);
    // In the air the unit is blocked by nothing and leaves no footprint; sRestoreMasks gives both
    // masks back on landing.
    PathSetBlockMask(path, 0);
    PathSetFootprintMask(path, 0);
    const std::int32_t lx = sLx(record), ly = sLy(record);
    if (lx == 0 || ly == 0)
        return 0;
    std::int32_t run = 0;
    if (sMonster(unit))
    {
        const MonStatsRecord* m = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(unit->classId));
        // A missing table row leaves the speed at 0.
        run = m ? m->nRun : 0;
    }
    else if (const CharStatsRecord* c = DataTblsGetCharStatsRecord(static_cast<std::int32_t>(unit->classId)))
        run = c->nRunVelocity;
    PathSetTargetUnit(path, nullptr);
    PathSetTarget(path, lx, ly);
    PathSetType(path, kLeapPath);
    PathSetVelocity(path, 256 * run);
    PathCompute(path, unit, 0);
    return 1;
}

// Gives 0 while the unit is still in the air, or has no path or room, and 1 once it is down. On a
// 1 the unit has been let go and may have died, so callers must find it again before using it.
std::int32_t SkillsLeapLanding(SGAMEDATA* game, Unit* unit, Skill* record)
{
    DynamicPath* path = unit && record ? UnitsGetPath(unit) : nullptr;
    if (!path || !UnitsGetRoom(unit))
        return 0;
    const std::int32_t lx = sLx(record), ly = sLy(record);
    const std::int32_t skillId = SkillsGetSkillId(record);
    const MonStatsRecord* m =
        sMonster(unit) ? DataTblsGetMonStatsRecord(static_cast<std::int32_t>(unit->classId)) : nullptr;
    const std::int32_t base = m ? m->nBaseId : -1;
    // A flight whose path has run out short of the spot (blocked, or carried off) comes down here.
    const bool stopped = PathGetPointCount(path) <= 0;
    if (!stopped && (UnitsGetX(unit) != lx || UnitsGetY(unit) != ly))
    {
        if (sMonster(unit))
        {
            std::int32_t frame = 0;
            // Keeps the monster's sequence at a flight frame on each call: 8 for the first base,
            // 10 for the second and 12 once it is less than 2 from the landing. Others go back to
            // 0.
            if (base == kBounceBase)
                frame = 8;
            else if (base == kHopBase)
                frame = UnitsGetDistanceToPoint(unit, lx, ly) < 2 ? 12 : 10;
            UnitsSetSequenceFrame(unit, frame);
            unit->frameCount += 1 << 8;
        }
        else
        {
            SUnitRestartModeEvents(game, unit, 10);
            // The mode's end is dropped during flight, or the animation could finish before the
            // player is down.
            EventRemoveUnitEvents(game, unit, EVENT_MODE_END, 0);
            sKeepStepping(game, unit);
        }
        return 0;
    }
    // The reservation is cleared before the masks come back, since both use the bits from
    // sReserveMask.
    sRelease(unit, lx, ly);
    sRestoreMasks(unit);
    if (!sMonster(unit))
    {
        PathSetType(path, kWalkPath);
        // Flag and mode end are written before sLetGo, after which the unit may be gone. The end
        // is set one frame on; SkillsDoLeapAttack changes that timing when it goes on from here.
        SkillsSetFlags(record, SKILLS_MOVE_LANDED);
        sReplaceModeEnd(game, unit, game->frameCount + 1);
        sLetGo(game, unit, skillId);
        return 1;
    }
    PathSetType(path, kMonsterPath);
    if (base != kBounceBase)
    {
        SkillsSetFlags(record, SKILLS_MOVE_LANDED);
        unit->frameCount -= 1 << 8;
        sLetGo(game, unit, skillId);
        return 1;
    }
    // Only the bouncing base gets this far. With no victim found it simply ends its move.
    Unit* victim = SUnitFindUnit(game, SkillsGetSecondUnitId(record), SkillsGetStepValue(record));
    if (!victim)
    {
        SkillsSetFlags(record, 0);
        sLetGo(game, unit, skillId);
        return 1;
    }
    SkillsSetFlags(record, SKILLS_MOVE_ON_PATH);
    UnitsSetSequenceFrame(unit, 12);
    unit->frameCount += 1 << 8;
    PathSetTargetUnit(path, nullptr);
    // The bounce runs away from the victim, twice the gap between victim and landing: landing at
    // 120 with the victim at 110 gives 140.
    const std::int32_t bx = lx + 2 * (lx - UnitsGetX(victim)), by = ly + 2 * (ly - UnitsGetY(victim));
    DungeonRoom* there = SkillsRoomAtPoint(unit, bx, by);
    // With no room there, or a town room, no new path is laid.
    if (there && !sTownRoom(there))
    {
        PathSetTarget(path, bx, by);
        PathSetType(path, kBouncePath);
        PathCompute(path, unit, 0);
    }
    sLetGo(game, unit, skillId);
    return 1;
}

std::int32_t SkillsDoLeapFlight(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    const SkillsRecord* row = sRow(skillId);
    Skill* used = game && row ? sRecord(unit, skillId) : nullptr;
    if (!used)
        return 0;
    const std::uint32_t flags = SkillsGetFlags(used);
    // Only the flight holds the mode open: once down, the landing's end must stand.
    if (flags & (SKILLS_MOVE_LEAP_READY | SKILLS_MOVE_IN_FLIGHT))
        EventRemoveUnitEvents(game, unit, EVENT_MODE_END, 0);
    if (flags & SKILLS_MOVE_IN_FLIGHT)
    {
        const std::uint32_t type = unit->unitType, id = unit->unitId;
        // The landing blow is for players, and only if the same unit still stands after being let
        // go.
        if (SkillsLeapLanding(game, unit, used) && !sMonster(unit) && SUnitFindUnit(game, type, id) == unit)
        {
            DamageRecord record{};
            record.resultFlags = 0x9;
            // The row's first calc serves as the radius here, where sStrike uses it as a damage
            // percentage.
            SkillsDamageUnitsInRadius(game, unit, UnitsGetX(unit), UnitsGetY(unit),
                                      sCalc(unit, row->nCalc[0], skillId, level), &record, 0);
        }
        return 1;
    }
    if (flags & SKILLS_MOVE_LEAP_READY)
    {
        const std::int32_t off = SkillsLeapTakeOff(unit, used);
        // Gives the player a step next frame, so that the path just computed starts to be walked.
        sKeepStepping(game, unit);
        return off;
    }
    if (sPlayer(unit))
        SkillsSetFlags(used, 0);
    return 1;
}

// Chooses in order: the action target if within melee range, the victim stored in the record, then
// a unit found within melee reach. The choice is written back, so the call at landing and the
// later one at the strike can settle on the same victim.
Unit* SkillsGetLeapVictim(SGAMEDATA* game, Unit* unit, Skill* record)
{
    if (!game || !unit || !record)
        return nullptr;
    Unit* v = SUnitGetActionTarget(game, unit);
    if (v && !UnitsIsInMeleeRange(unit, v, 0))
        v = nullptr;
    if (!v && SkillsGetSecondUnitId(record) != kNoUnitType)
        v = SUnitFindUnit(game, SkillsGetSecondUnitId(record), SkillsGetStepValue(record));
    if (!v)
        v = SkillsFindUnitInRadius(game, unit, UnitsGetX(unit), UnitsGetY(unit), SkillsGetMeleeReach(unit),
                                   kVictimFilter, 0xFFFFFFFFu, nullptr);
    // With nobody found, the stored type stops the next call from looking up a stale id.
    SkillsSetSecondUnitId(record, v ? v->unitType : kNoUnitType);
    SkillsSetStepValue(record, v ? v->unitId : 0xFFFFFFFFu);
    return v;
}

std::int32_t SkillsStartLeapAttack(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t)
{
    Skill* used = game ? sRecord(unit, skillId) : nullptr;
    if (!used)
        return 0;
    Unit* target = SUnitGetActionTarget(game, unit);
    std::int32_t x = 0, y = 0;
    // When no spot by the target can be found, a target within melee range gets a forced attack
    // and the start counts as done; otherwise it fails with nothing reserved.
    if (!target || !SkillsFindTargetSpot(unit, target, &x, &y))
        return target && UnitsIsInMeleeRange(unit, target, 0) ? (SkillsForceAttack(game, unit, target), 1) : 0;
    sReserve(unit, x, y);
    sHold(game, unit);
    SkillsSetTargetUnitId(used, static_cast<std::uint32_t>(x));
    SkillsSetTargetUnitType(used, static_cast<std::uint32_t>(y));
    SkillsSetSecondUnitId(used, target->unitType);
    SkillsSetStepValue(used, target->unitId);
    SkillsSetFlags(used, SKILLS_MOVE_LEAP_ATTACK_READY);
    return 1;
}

std::int32_t SkillsDoLeapAttack(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t level)
{
    Skill* used = game ? sRecord(unit, skillId) : nullptr;
    if (!used)
        return 0;
    // The flags lead through the calls: ready takes off, in flight tries to land, landed strikes,
    // and a call with none of these marks the record as having no victim.
    const std::uint32_t flags = SkillsGetFlags(used);
    if (flags & SKILLS_MOVE_IN_FLIGHT)
    {
        const std::uint32_t type = unit->unitType, id = unit->unitId;
        // Still in the air, or gone after landing: either way there is no victim to look for in
        // this call.
        if (!SkillsLeapLanding(game, unit, used) || SUnitFindUnit(game, type, id) != unit)
            return 1;
        if (!SkillsGetLeapVictim(game, unit, used))
        {
            // Replaces the end that the landing set, giving a leap without a victim 4 more frames.
            sReplaceModeEnd(game, unit, game->frameCount + 4);
            return 0;
        }
        // With a victim at hand the mode's events restart from 16, so that a later call finds the
        // landed flag and strikes.
        SUnitRestartModeEvents(game, unit, 16);
        return 1;
    }
    if (flags & SKILLS_MOVE_LEAP_READY)
    {
        const std::int32_t off = SkillsLeapTakeOff(unit, used);
        sKeepStepping(game, unit);
        return off;
    }
    if (flags & SKILLS_MOVE_LANDED)
    {
        const SkillsRecord* row = sRow(skillId);
        // Asked again, because the victim chosen at landing may have gone in the meantime.
        Unit* v = row ? SkillsGetLeapVictim(game, unit, used) : nullptr;
        if (!v)
            return 0;
        sStrike(game, unit, v, row, skillId, level, true);
        if (row->wSrvoverlay != kNone && row->wSrvoverlay > 0 && SUnitFindUnit(game, v->unitType, v->unitId) == v)
            UnitsSetOverlay(v, row->wSrvoverlay, 0);
        if (StatList* stun = StatsGetModifierList(v, kStunState))
        {
            StatsUnlinkList(stun);
            StatsFreeList(stun);
        }
        return 1;
    }
    SkillsSetFlags(used, SKILLS_MOVE_NO_VICTIM);
    return 1;
}

// ---- a move's end however it came ----

namespace
{
bool sHoldsMove(Skill* skill)
{
    const SkillsRecord* row = skill ? sRow(SkillsGetSkillId(skill)) : nullptr;
    if (!row)
        return false;
    const std::uint32_t flags = SkillsGetFlags(skill);
    switch (row->wSrvdofunc)
    {
    // The spin is held while it is on its path, the leaps while ready or in flight; a leap that
    // has landed has already released its spot.
    case kSpinDo:
        return (flags & SKILLS_MOVE_ON_PATH) != 0;
    case kLeapDo:
    case kLeapAttackDo:
        return (flags & (SKILLS_MOVE_LEAP_READY | SKILLS_MOVE_IN_FLIGHT)) != 0;
    default:
        return false;
    }
}
// A new command replaces the used skill before the mode changes: the held record is found in
// the unit's list.
Skill* sHeldMove(Unit* unit)
{
    if (!unit || !unit->skills)
        return nullptr;
    if (Skill* used = UnitsGetUsedSkill(unit); sHoldsMove(used))
        return used;
    for (Skill* s = SkillsListGetFirst(unit->skills); s; s = SkillsGetNextSkill(s))
        if (sHoldsMove(s))
            return s;
    return nullptr;
}
} // namespace

bool SkillsIsInBerserkerMove(Unit* unit) { return sHeldMove(unit) != nullptr; }

// Undoes the landing, masks, flags and moving state, but leaves death deferred and queues no skill
// event. SkillsEndBerserkerMove adds those two through sLetGo.
void SkillsReleaseBerserkerMove(SGAMEDATA*, Unit* unit)
{
    Skill* held = sHeldMove(unit);
    if (!held)
        return;
    const std::int32_t skillId = SkillsGetSkillId(held);
    const SkillsRecord* row = sRow(skillId);
    sRelease(unit, sLx(held), sLy(held));
    sRestoreMasks(unit);
    // Of the three moves only the spin puts an aura state on its unit, so a leap leaves that state
    // alone.
    if (row->wSrvdofunc == kSpinDo)
        sClearAuraState(unit, row);
    SkillsSetFlags(held, 0);
    StatesSetUnitState(unit, SKILLS_STATE_MOVING, 0);
}

void SkillsEndBerserkerMove(SGAMEDATA* game, Unit* unit)
{
    Skill* held = sHeldMove(unit);
    if (!held)
        return;
    // Read before the release, which clears the flags by which sHeldMove finds the record.
    const std::int32_t skillId = SkillsGetSkillId(held);
    SkillsReleaseBerserkerMove(game, unit);
    sLetGo(game, unit, skillId);
}
