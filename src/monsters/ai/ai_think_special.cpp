// The special AI states a monster can be put into: patrolling and waiting groups, ownerless
// fighters, fleeing, chasing the unit it acts on, guarding a home point, plain strikers.
#include <algorithm>

#include "levels/dungeon.h"
#include "levels/presets/preset_file.h"
#include "model/monster_class.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_search.h"
#include "model/units/unit_states.h"
#include "monsters/ai/ai_control.h"
#include "monsters/ai/ai_table.h"
#include "monsters/ai/ai_tactics.h"
#include "monsters/ai/ai_think.h"
#include "monsters/ai/ai_think_view.h"
#include "monsters/ai/ai_util.h"
#include "monsters/monster_data.h"
#include "monsters/monster_events.h"
#include "monsters/monster_hireling.h"
#include "monsters/monster_internal.h"
#include "monsters/monster_modes.h"
#include "server/game_table.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "server/unit_messages.h"
#include "server/combat/damage.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/seed.h"
#include "tables/skills.h"

namespace
{
constexpr std::uint16_t kWalkFlags = AI_MOVE_NEED_LINE | AI_MOVE_WANDER | AI_MOVE_DROP_AI;
// Command kinds: a move and a home carry a point in param[0] and param[1], while a break-up
// carries nothing but its kind.
constexpr std::int32_t kCommandMove = 2, kCommandBreakUp = 8, kCommandHome = 10;
constexpr std::int32_t kStateFlee = 56;
constexpr std::uint32_t kSkillCaster = 271;
constexpr std::int32_t kDefaultFleeRange = 30;
constexpr std::int32_t kScriptRestart = 701;

struct Think : AiThinkView
{
    void Strike(Unit* u) const { AiTaticsStartModeOnUnit(game, unit, MONMODE_ATTACK1, u); }
    bool InTown() const { return DungeonIsTownRoom(UnitsGetRoom(unit)); }
    // The mode is a bit number in a 32-bit mask, so it must stay below 32. A monster without a
    // looks row has no mode at all.
    bool HasMode(std::uint32_t mode) const
    {
        const MonStats2Record* looks = MonsterLooksOf(unit);
        return looks && (looks->dwModeFlags & (1u << mode));
    }
    // A class that talks to players does not strike from a special state.
    bool MayStrike() const
    {
        const MonStatsRecord* row = MonsterRowOf(unit);
        return row && !(row->dwFlags & MONSTATS_FLAG_INTERACT) && HasMode(MONMODE_ATTACK1);
    }
    void BackToOwnAi() const { AiSetSpecialState(game, unit, context->controlRecord, 0); }
    // Pending AI events go first, so an older wait cannot bring a second think after the one
    // queued here. Used when a special state ends, to let the monster's own AI take over on the
    // next frame.
    void ThinkNextFrame() const
    {
        EventRemoveUnitEvents(game, unit, MONSTER_EVENT_AI, 0);
        SUnitQueueAiEvent(game, unit, game->frameCount + 1, 0, 0);
    }
};

// A group is lost when its leader or any member is gone, dying or dead.
bool sGone(Unit* u) { return !u || u->mode == MONMODE_DEATH || u->mode == MONMODE_DEAD; }

// Any member can ask, because the list is read from the leader's record and not from its own. A
// leader that is not a monster also means a lost group, while a leader without a record simply has
// no members to check.
bool sGroupLost(SGAMEDATA* game, Unit* unit)
{
    Unit* leader = AiGeneralGetTargetUnit(unit);
    if (sGone(leader) || leader->unitType != UNIT_MONSTER)
        return true;
    const AiControlRecord* record = AiGeneralGetRecord(leader);
    for (const AiMemberNode* m = record ? record->memberList : nullptr; m; m = m->next)
    {
        int lost = 0;
        // A member that is no longer found comes in as null, which the callback counts as lost.
        AiGroupCbMemberLost(SUnitFindUnit(game, UNIT_MONSTER, m->unitId), &lost);
        if (lost)
            return true;
    }
    return false;
}

// Has to come before sLeave: the order goes out through the group the unit still belongs to. The
// others find it with sOrderedToBreakUp on their own thinks.
void sBreakUp(const Think& t)
{
    AiCommandNode command{};
    command.kind = kCommandBreakUp;
    AiGeneralPushCommandToGroup(t.game, t.unit, &command);
}

// Looks only at the current command, so a break-up order takes effect once it has become the
// current one.
bool sOrderedToBreakUp(Unit* unit)
{
    const AiCommandNode* c = AiGeneralGetCurrentCommand(unit);
    return c && c->kind == kCommandBreakUp;
}

// Leaves the group and returns to special state 0, but queues no think; the callers follow it with
// a wait so that the monster wakes again.
void sLeave(const Think& t)
{
    AiGeneralLeaveGroup(t.unit);
    t.BackToOwnAi();
}

// Shared by two AIs. With ownSearch any enemy found is dealt with, at any distance; without it
// only one nearer than 20 is, and a farther one leaves the monster wandering. In town it looks for
// no enemy at all.
std::int32_t sOwnerless(const Think& t, bool ownSearch)
{
    if (t.unit->mode != MONMODE_NEUTRAL)
        return t.Wait(5), 0;
    if (!t.InTown())
    {
        std::int32_t d = AI_NO_DISTANCE, melee = 0;
        Unit* enemy = ownSearch ? AiFindTarget(t.game, t.unit, t.context->controlRecord, &d, &melee)
                                : AiFindEnemyTarget(t.game, t.unit, &d, &melee);
        if (enemy && ownSearch)
        {
            // One roll serves both cases: a roll of 50 strikes in melee range, but out of it only
            // waits, since walking needs a roll under 30.
            const std::int32_t r = t.Roll();
            if (melee && r < 80)
                t.Strike(enemy);
            else if (!melee && r < 30)
                AiTaticsWalkToUnitEx(t.game, t.unit, enemy, kWalkFlags);
            else
                t.Wait(10);
            return 0;
        }
        if (enemy && d < 20)
        {
            if (t.Chance(30))
            {
                const MonStatsRecord* row = MonsterRowOf(t.unit);
                if (t.unit->classId == kSkillCaster && row)
                    AiTaticsUseSkill(t.game, t.unit, row->nSkillMode[0], row->nSkill[0], enemy, 0, 0);
                else
                    t.Strike(enemy);
            }
            else if (t.Chance(30))
                AiTaticsSidestepToUnit(t.game, t.unit, enemy, 4, 0);
            else
                t.Wait(10);
            return 0;
        }
    }
    t.Chance(20) ? (void)AiTaticsWalkRandomly(t.game, t.unit, 5) : t.Wait(10);
    return 0;
}

// The move request of a fleeing monster: as fast as its run is over its walk, at most 120.
void sFleeParams(const Think& t)
{
    const MonStatsRecord* row = MonsterRowOf(t.unit);
    std::int32_t speed = 0;
    // A run of 9 over a walk of 6 gives 150 - 100 = 50; 20 over 5 gives 300, cut to 120; a run
    // slower than the walk gives 0. The test for a walk above 0 keeps the division from dividing
    // by zero.
    if (row && row->nVelocity > 0)
        speed = std::clamp(row->nRun * 100 / row->nVelocity - 100, 0, 120);
    AiTaticsSetMoveParams(t.unit, 2, speed, 0);
}

// Sets the move parameters before the move starts, since they belong to the request it uses.
// Returns whether the flight began, and the callers supply what happens when it did not.
std::int32_t sFleeAway(const Think& t, int drop)
{
    sFleeParams(t);
    return t.HasMode(MONMODE_RUN) ? AiTaticsRunAwayFromUnit(t.game, t.unit, t.T(), 30, drop)
                                  : AiTaticsWalkAwayFromUnit(t.game, t.unit, t.T(), 30, drop);
}

// Returns the given room if it holds the point, else the near room that does, else null, so a null
// result also means the point is farther off than the near rooms reach.
DungeonRoom* sRoomHolding(DungeonRoom* room, std::int32_t x, std::int32_t y)
{
    const auto holds = [&](DungeonRoom* r)
    {
        const DrlgRect& a = r->subtileRect;
        // The far edges are excluded: a room at x = 100 with width 40 holds 100 to 139, and 140
        // belongs to its neighbour.
        return x >= a.x && y >= a.y && x < a.x + a.width && y < a.y + a.height;
    };
    if (!room || holds(room))
        return room;
    DungeonRoom** near = nullptr;
    std::uint32_t count = 0;
    DungeonGetNearRooms(room, &near, &count);
    for (std::uint32_t i = 0; near && i < count; ++i)
        if (near[i] && holds(near[i]))
            return near[i];
    return nullptr;
}

void sRunHome(const Think& t, std::int32_t x, std::int32_t y)
{
    // Only the path type: the speed and step limit it had stay.
    if (MonsterServerData* data = MonsterGetData(t.unit); data && data->moveRequest)
        MonsterSetMoveParams(data->moveRequest, 1, data->moveRequest->speedOverride,
                             data->moveRequest->stepLimitOverride);
    if (!AiTaticsRunToXY(t.game, t.unit, x, y))
        EventRemoveUnitEvents(t.game, t.unit, MONSTER_EVENT_AI, 0);
}
} // namespace

// Only ever sets the flag, which must be an int the caller has cleared; one flag can thus gather
// the result over several members.
void AiGroupCbMemberLost(Unit* member, void* flag)
{
    if (sGone(member))
        *static_cast<int*>(flag) = 1;
}

std::int32_t AiSpecialInit3(SGAMEDATA*, Unit* unit, AiThinkContext* context)
{
    // The state may be asked for after the leader died: the offsets stay 0 and the first
    // think finds the group lost.
    Unit* leader = AiGeneralGetTargetUnit(unit);
    if (!leader)
        return 0;
    // The member's place in the formation, which AiSpecialThink3 adds to each point the leader
    // sends. Standing at (105, 98) with the leader at (100, 100) gives (5, -2), so a move to (120,
    // 100) takes it to (125, 98).
    context->controlRecord->param[0] = UnitsGetX(unit) - UnitsGetX(leader);
    context->controlRecord->param[1] = UnitsGetY(unit) - UnitsGetY(leader);
    // Only the leader needs this: it is the step at which its square walk begins, rolled so that
    // patrols do not all start on the same side.
    if (leader == unit)
        context->controlRecord->param[2] = AiRoll(unit);
    return 0;
}

// The leader, which is its own target unit, walks a rough square and sends each point to the
// group; the others follow at their offsets. A hit or a loss noticed by one member ends the patrol
// for the whole group.
std::int32_t AiSpecialThink3(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    // Tested first, so a member that was told to break up leaves without sending the order round
    // again.
    if (sOrderedToBreakUp(unit))
        return sLeave(t), t.Wait(10), 0;
    if (AiWasJustHit(unit) || sGroupLost(game, unit))
    {
        sBreakUp(t);
        sLeave(t);
        t.Wait(10);
        return 0;
    }
    if (AiGeneralGetTargetUnit(unit) != unit)
    {
        AiCommandNode* c = AiGeneralGetCurrentCommand(unit);
        if (!c)
            return t.Wait(15), 0;
        // The point is worked out before the command is removed, because c must not be read after
        // that.
        const std::int32_t x = t.Param(1) + c->param[0], y = t.Param(2) + c->param[1];
        AiGeneralRemoveCurrentCommand(game, unit);
        AiTaticsMoveToXY(game, unit, x, y);
        return 0;
    }
    if (t.Roll() < 30)
        return t.Wait(10), 0;
    // The step runs from 0 to 99 and then starts over, 25 steps to a side. After a stored 99 comes
    // 0.
    const std::int32_t p = t.Param(3) + 1 > 99 ? 0 : t.Param(3) + 1;
    std::int32_t x = UnitsGetX(unit), y = UnitsGetY(unit);
    // A drift of -9 to 9 across the line of walking: one seed step gives the size and a second one
    // the sign. The walk itself goes 5 along the side.
    std::int32_t d = static_cast<std::int32_t>(SeedStep(&unit->seed) % 10);
    if (SeedStep(&unit->seed) & 1)
        d = -d;
    if (p < 25)
        x += d, y -= 5;
    else if (p < 50)
        y += d, x += 5;
    else if (p < 75)
        x += d, y += 5;
    else
        y += d, x -= 5;
    if (AiTaticsTryWalkToXY(game, unit, x, y))
    {
        AiCommandNode command{};
        command.kind = kCommandMove;
        command.param[0] = x;
        command.param[1] = y;
        // Sent only after the leader's own walk has begun, so the group is never sent to a point
        // its leader could not set out for.
        AiGeneralPushCommandToGroup(game, unit, &command);
        t.Param(3) = p;
        return 0;
    }
    // The step did not start: skip a side of the square and think again.
    t.Param(3) = p + 25;
    t.Wait(10);
    return 0;
}

std::int32_t AiThink60(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    return sOwnerless(Think{{game, unit, context}}, false);
}

std::int32_t AiSpecialThink6(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    return sOwnerless(Think{{game, unit, context}}, true);
}

std::int32_t AiSpecialThink8(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    return AiThink62(game, unit, context);
}

// A group lying in wait: nobody moves until one member is hit, the group is lost or a target comes
// within 19. That member then releases all the others through the break-up order.
std::int32_t AiSpecialThink9(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    if (sOrderedToBreakUp(unit))
        return sLeave(t), t.Wait(10), 0;
    if (AiWasJustHit(unit) || sGroupLost(game, unit) || t.D() <= 19)
    {
        sBreakUp(t);
        sLeave(t);
    }
    t.Wait(10);
    return 0;
}

// Holds no chase: it strikes only what is already in melee range and otherwise strolls or waits.
std::int32_t AiSpecialThink10(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    if (t.Melee() && t.MayStrike())
        return t.Strike(t.T()), 0;
    t.Chance(20) ? (void)AiTaticsWalkRandomly(game, unit, 3) : t.Wait(10);
    return 0;
}

// Notes the unit that caused the flight as an order, by type and id. Units other than players,
// monsters and missiles give kind 0 and set no order.
std::int32_t AiSpecialInit11(SGAMEDATA* game, Unit* unit, AiThinkContext*)
{
    Unit* from = SUnitGetActionTarget(game, unit);
    if (!from)
        return 0;
    const std::uint32_t kind = from->unitType == UNIT_PLAYER    ? 1
                               : from->unitType == UNIT_MONSTER ? 2
                               : from->unitType == UNIT_MISSILE ? 4
                                                                : 0;
    if (kind)
        MonsterAISetOrder(unit, kind, from->unitId);
    return 0;
}

std::int32_t AiSpecialThink11(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    // The flight lasts exactly as long as the state on the unit; the first think without it hands
    // the monster back to its own AI.
    if (!StatesHasState(unit, kStateFlee))
    {
        t.BackToOwnAi();
        t.ThinkNextFrame();
        return 0;
    }
    // Param(1) is the flee range, with 0 standing for the default of 30. Beyond it the monster
    // stays in the flee state but only waits.
    if (t.D() > (t.Param(1) ? t.Param(1) : kDefaultFleeRange))
        return t.Wait(10), 0;
    if (t.Param(3) == 0)
    {
        t.Param(3) = 1;
        MonsterAIClearOrder(unit);
        // Old wake-ups are cleared before the flight starts, so those set by the flight or by the
        // wait below are kept.
        EventRemoveUnitEvents(game, unit, MONSTER_EVENT_AI, 0);
        // Nothing else wakes it when the flight does not start.
        if (!sFleeAway(t, 0))
            t.Wait(10);
        return 0;
    }
    // From the second turn on a monster that is still caught in melee range hits back instead of
    // turning away again.
    if (t.Melee() && t.MayStrike())
        return t.Strike(t.T()), 0;
    if (!sFleeAway(t, 1))
        AiTaticsWalkRandomly(game, unit, 6);
    return 0;
}

std::int32_t AiSpecialThink12(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    Unit* chased = SUnitGetActionTarget(game, unit);
    // The chase ends when the chased unit is gone or has reached a town room, so the monster does
    // not follow it there.
    if (!chased || DungeonIsTownRoom(UnitsGetRoom(chased)))
    {
        t.BackToOwnAi();
        t.ThinkNextFrame();
        return 0;
    }
    // With Param(1) at 0 the think goes straight for the chased unit without looking for others.
    // Striking another unit sets it back to 0, so one such blow is followed by a renewed approach.
    if (t.Param(1) == 0)
    {
        t.Param(1) = 1;
        AiTaticsApproachUnit(game, unit, chased, kWalkFlags);
        return 0;
    }
    if (UnitsIsInMeleeRange(unit, chased, 0))
        return t.Strike(chased), 0;
    std::int32_t d = AI_NO_DISTANCE, melee = 0;
    Unit* other = AiTaticsFindTargetOrIdle(game, unit, context->controlRecord, &d, &melee);
    if (other && melee)
    {
        t.Param(1) = 0;
        return t.Strike(other), 0;
    }
    t.Param(1) = 1;
    // Names the chased unit as the target again, also when the search found another enemy out of
    // melee reach.
    UnitsSetTargetUnit(unit, chased);
    AiTaticsApproachUnit(game, unit, chased, kWalkFlags);
    return 0;
}

// Fires one shot per call at the next point of the path in paramBlock and returns 1, or 0 when it
// did nothing. param[0] is the index of the next point and param[1] the frame of the last shot, so
// an AI using this must leave both alone.
int AiRunScriptedShots(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    AiControlRecord* r = context->controlRecord;
    const auto* script = static_cast<const PresetPath*>(r->paramBlock);
    if (script && r->param[0] >= 0 && r->param[0] < script->count)
    {
        const MonStatsRecord* row = MonsterRowOf(unit);
        const std::int32_t skill = row ? row->nSkill[0] : -1;
        if (skill < 0 || skill >= DataTblsGetSkillsCount())
            return 0;
        // The index was checked against both ends above, so a spent script never reads past its
        // points.
        const PresetPathPoint& at = script->points[r->param[0]];
        AiTaticsUseSkill(game, unit, MONMODE_ATTACK1, skill, nullptr, at.x, at.y);
        ++r->param[0];
        r->param[1] = static_cast<std::int32_t>(game->frameCount);
        return 1;
    }
    // After the last of 3 points, shot at frame 1000, the index stays 3 until a call at frame 1701
    // or later. That call only resets it and returns 0; the call after it fires at the first
    // point. The second half covers a stored frame ahead of the counter.
    if (static_cast<std::int32_t>(game->frameCount) - r->param[1] >= kScriptRestart ||
        r->param[1] - static_cast<std::int32_t>(game->frameCount) >= kScriptRestart)
        r->param[0] = 0;
    return 0;
}

// Keeps its home point in a command node of its own, so the point outlasts the single think.
// Running home takes precedence over fighting whenever the monster or its target has left the home
// room.
std::int32_t AiSpecialThink13(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    DungeonRoom* mr = UnitsGetRoom(unit);
    if (!MonsterRowOf(unit) || !mr)
        return 0;
    AiCommandNode* home = AiGeneralFindCommand(unit, kCommandHome, 0);
    if (!home)
    {
        AiCommandNode node{};
        node.kind = kCommandHome;
        node.param[0] = UnitsGetX(unit);
        node.param[1] = UnitsGetY(unit);
        AiGeneralPushCommand(game, unit, &node);
        // Fetched back from the list, since later changes to the point must reach the listed node
        // and not the local one.
        home = AiGeneralFindCommand(unit, kCommandHome, 0);
        if (!home)
            return 0;
    }
    // A coordinate of 0 counts as not set, and the place where the monster stands becomes its
    // home.
    if (home->param[0] == 0 || home->param[1] == 0)
        home->param[0] = UnitsGetX(unit), home->param[1] = UnitsGetY(unit);
    const std::int32_t hx = home->param[0], hy = home->param[1];
    DungeonRoom* hr = sRoomHolding(mr, hx, hy);
    // Also true when hr is null, that is, when home lies beyond the near rooms.
    if (hr != mr)
        return sRunHome(t, hx, hy), 0;
    if (!t.T() || UnitsGetRoom(t.T()) != hr)
    {
        if (UnitsGetX(unit) == hx && UnitsGetY(unit) == hy)
        {
            if (t.D() < 25 && AiRunScriptedShots(game, unit, context))
                return 0;
            return t.Wait(10), 0;
        }
        return sRunHome(t, hx, hy), 0;
    }
    // The leash inside the home room: at a distance of 40 it fights on, at 41 it turns back.
    if (AiGetDistanceToPoint(unit, hx, hy) >= 41)
        return sRunHome(t, hx, hy), 0;
    // While the script has points left each think here ends with a shot, so striking and charging
    // come only once it is spent, until it restarts.
    if (AiRunScriptedShots(game, unit, context))
        return 0;
    const std::int32_t r = t.Roll();
    if (t.Melee() && r < t.P(3) + 10)
        return t.Strike(t.T()), 0;
    if (!t.Melee() && r < t.P(1))
    {
        // Set before the run so that the charge uses this speed and not the one a run home left in
        // the request.
        AiTaticsSetMoveParams(unit, 0, 100, 0);
        AiTaticsRunToUnit(game, unit, t.T());
        return 0;
    }
    t.Wait(t.P(2));
    return 0;
}

std::int32_t AiSpecialThink14(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    const Think t{{game, unit, context}};
    if (!t.T())
        return t.Wait(10), 0;
    const std::int32_t r = t.Roll();
    if (!t.Melee())
    {
        r < 89 ? (void)AiTaticsWalkToUnitEx(game, unit, t.T(), 0) : t.Wait(10);
        return 0;
    }
    if (r >= 95)
        return t.Wait(10), 0;
    // The number is thrown away, but the step still moves the unit's seed: taking it out would
    // change every later number drawn from it.
    SeedStep(&unit->seed);
    AiTaticsStartModeOnUnit(game, unit, MONMODE_ATTACK2, t.T());
    return 0;
}
