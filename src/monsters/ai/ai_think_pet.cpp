// Summoned pets: melee pets and casting pets that follow the player that made them, jump to
// it when far, and fight what is near them or near it.
#include <algorithm>

#include "levels/dungeon.h"
#include "model/monster_class.h"
#include "model/players/player_modes.h"
#include "model/paths/dynamic_path.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_search.h"
#include "monsters/ai/ai_control.h"
#include "monsters/ai/ai_table.h"
#include "monsters/ai/ai_tactics.h"
#include "monsters/ai/ai_think.h"
#include "monsters/ai/ai_util.h"
#include "monsters/monster_data.h"
#include "monsters/monster_events.h"
#include "monsters/monster_internal.h"
#include "monsters/monster_modes.h"
#include "server/game_table.h"
#include "server/pets/pets.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "tables/monsters/monsters.h"

namespace
{
constexpr std::uint32_t kPetIgnoreFlag = 0x40000000;
constexpr std::uint32_t kLineMask = 4;

void sWait(SGAMEDATA* game, Unit* unit, std::int32_t n) { AiTaticsStopAndIdle(game, unit, n); }
// Clears the unit's queued AI events. The follow code calls it between a failed attempt and the
// next one, so the later attempt starts with no think left over from the earlier.
void sDropAi(SGAMEDATA* game, Unit* unit) { EventRemoveUnitEvents(game, unit, MONSTER_EVENT_AI, 0); }

// Yields the point the leader is heading for. Each axis falls back on its own to the leader's
// position when there is no path or that goal coordinate is 0: a goal of (120, 0) gives x 120 and
// the leader's own y.
void sGoal(Unit* leader, std::int32_t* x, std::int32_t* y)
{
    const DynamicPath* path = UnitsGetPath(leader);
    *x = path && path->goalX ? path->goalX : UnitsGetX(leader);
    *y = path && path->goalY ? path->goalY : UnitsGetY(leader);
}

bool sTryMove(SGAMEDATA* game, Unit* pet, std::int32_t x, std::int32_t y, int run)
{
    return run ? AiTaticsTryRunToXY(game, pet, x, y) : AiTaticsTryWalkToXY(game, pet, x, y);
}

// The leader's nearest enemy as the leader sees it, without the ones pets leave alone.
Unit* sLeaderTarget(SGAMEDATA* game, Unit* pet, Unit* leader, AiControlRecord* record)
{
    std::int32_t d = AI_NO_DISTANCE, melee = 0;
    Unit* t = AiFindTarget(game, leader, record, &d, &melee);
    return t && !(t->flags & kPetIgnoreFlag) && t != pet ? t : nullptr;
}

// Without a leader the pet goes to the player it stored, or waits.
void sLeaderless(SGAMEDATA* game, Unit* pet, AiControlRecord* record)
{
    // param[2] holds the leader's unit id, which both thinkers store whenever they find a leader;
    // 0 counts as nothing stored.
    Unit* stored = record->param[2]
                       ? SUnitFindUnit(game, UNIT_PLAYER, static_cast<std::uint32_t>(record->param[2]))
                       : nullptr;
    if (!stored || !AiPetFollowOwner(game, stored, pet, 3, 0, 0, 0))
        sWait(game, pet, 10);
}

// A jump that finds no spot leaves it to think again.
int sFollow(SGAMEDATA* game, Unit* leader, Unit* pet, std::int32_t kind, int run, std::int32_t speed,
            std::int32_t distance)
{
    const int acted = AiPetFollowOwner(game, leader, pet, kind, run, speed, distance);
    if (!acted && kind == 3)
        sWait(game, pet, 10);
    // Kind 3 counts as done even when it failed, because the wait above has already used the turn.
    // The other kinds report failure so that the caller can fight or wander instead.
    return acted || kind == 3;
}
} // namespace

// Runs one follow action chosen by kind and returns nonzero when it took hold; an unknown kind
// returns 0. Kinds 0 and 1 read run and speed, kinds 4 and 5 read distance, and the others ignore
// all three.
int AiPetFollowOwner(SGAMEDATA* game, Unit* leader, Unit* pet, std::int32_t kind, int run, std::int32_t speed,
                     std::int32_t distance)
{
    std::int32_t gx = 0, gy = 0;
    sGoal(leader, &gx, &gy);
    const std::int32_t px = UnitsGetX(pet), py = UnitsGetY(pet);
    switch (kind)
    {
    case 0:
    {
        // Neighbouring entries are an eighth of a turn apart, so the loop below sweeps round the
        // goal from the starting direction. With w at 2 and a goal of (100, 200) the first spot is
        // (92, 200) and the next (92, 192).
        static constexpr std::int32_t kStep[8][2] = {{0, 1},  {-1, 1}, {-1, 0}, {-1, -1},
                                                     {0, -1}, {1, -1}, {1, 0},  {1, 1}};
        std::int32_t w = MonstersGetDirection8(UnitsGetDirectionTo(leader, gx, gy)) & 7;
        DungeonRoom* room = UnitsGetRoom(leader);
        for (int i = 0; i < 8 && room; ++i, w = (w + 1) & 7)
        {
            const std::int32_t x = gx + 8 * kStep[w][0], y = gy + 8 * kStep[w][1];
            const DrlgRect& a = room->subtileRect;
            // Only spots inside the leader's room qualify, with the far edges left out: a room at
            // x 80 with width 40 takes 80 to 119.
            if (x < a.x || y < a.y || x >= a.x + a.width || y >= a.y + a.height)
                continue;
            AiTaticsSetMoveParams(pet, 0, speed, 40);
            // When the move to the spot fails, the point halfway between it and the pet is tried:
            // a pet at (60, 200) and a spot at (92, 200) give (76, 200).
            if (sTryMove(game, pet, x, y, run) || sTryMove(game, pet, (x + px) / 2, (y + py) / 2, run))
                return 1;
        }
        sDropAi(game, pet);
        if (AiTaticsWanderRandomly(game, pet, 4))
            return 1;
        const std::int32_t hx = (px + UnitsGetX(leader)) / 2, hy = (py + UnitsGetY(leader)) / 2;
        if ((run && AiTaticsTryRunToXY(game, pet, hx, hy)) || AiTaticsTryWalkToXY(game, pet, hx, hy))
            return 1;
        return AiTaticsMoveToXY(game, pet, UnitsGetX(leader), UnitsGetY(leader));
    }
    case 1:
    {
        if (leader->mode == PLRMODE_WALK)
        {
            AiTaticsSetMoveParams(pet, 0, 0, 100);
            if (AiTaticsTryWalkToXY(game, pet, gx, gy) ||
                AiTaticsTryWalkToXY(game, pet, (px + gx) / 2, (py + gy) / 2))
                return 1;
        }
        // A speed of 0 means pick one at random from 40 up to 79: a roll of 95 gives 40 + 15 = 55.
        if (speed == 0)
            speed = 40 + AiRoll(pet) % 40;
        if (AiFollowOwnerTrail(game, leader, pet, speed, run, 1))
            return 1;
        // A trail with nothing to walk to (a leader that only stood or warped): the leader itself.
        const std::int32_t lx = UnitsGetX(leader), ly = UnitsGetY(leader);
        AiTaticsSetMoveParams(pet, 0, speed, 100);
        if (sTryMove(game, pet, lx, ly, run))
            return 1;
        sDropAi(game, pet);
        AiTaticsSetMoveParams(pet, 15, speed, 100);
        if (sTryMove(game, pet, lx, ly, run))
            return 1;
        sDropAi(game, pet);
        const std::int32_t d = AiGetUnitDistance(pet, leader);
        AiTaticsSetMoveParams(pet, 0, 15, 0);
        // Distances under 16 wander with 4, which is also what 16 gives, so the value grows
        // without a jump: 40 gives 10. The mask keeps it in one byte.
        return AiTaticsWanderRandomly(game, pet, d < 16 ? 4 : (d / 4) & 0xFF);
    }
    case 2:
        if (AiRoll(pet) < 10)
        {
            if (AiTaticsWanderRandomly(game, pet, AiRoll(pet) % 3 + 3))
                return 1;
            sDropAi(game, pet);
            AiTaticsSetMoveParams(pet, 0, 0, 40);
            if (AiTaticsTryWalkToXY(game, pet, gx, gy))
                return 1;
        }
        sWait(game, pet, 15);
        return 1;
    case 3:
        return AiHirelingFollowOwner(game, leader, pet, 3, 0, 0, 0);
    case 4:
        return AiHirelingFollowOwner(game, leader, pet, 4, 0, 0, distance);
    case 5:
        AiTaticsSetMoveParams(pet, 7, 0, 0);
        if (AiTaticsWalkNearUnit(game, pet, leader, distance))
            return 1;
        sDropAi(game, pet);
        if (AiTaticsWalkAwayFromUnit(game, pet, leader, distance, 1))
            return 1;
        AiTaticsSetMoveParams(pet, 0, 0, 40);
        return AiTaticsTryWalkToXY(game, pet, gx, gy);
    default:
        return 0;
    }
}

// Decides whether the leader or the fight has first claim on this think. Nonzero means the pet has
// acted and both thinkers stop; 0 hands the think back to them for attacking or wandering.
int AiPetChooseFollowKind(SGAMEDATA* game, Unit* pet, Unit* enemy, Unit* leader, int enemyInMelee, int flag,
                          std::int32_t distance)
{
    const std::int32_t d = AiGetUnitDistance(pet, leader);
    // More pets get more room: with 10 pets and a distance of 8 the reach is 5 + 8 = 13, and 36 is
    // the ceiling.
    const std::int32_t reach = std::min<std::int32_t>(PlayerPetsCountPets(leader) / 2 + distance, 36) & 0xFF;
    const bool standing = leader->mode == PLRMODE_STAND || leader->mode == PLRMODE_TOWN_STAND;
    // A pet almost on top of a standing leader moves off, unless an enemy is in melee range. If no
    // move works, the 0 lets the thinker carry on.
    if (d < 2 && standing && !enemyInMelee)
        return AiPetFollowOwner(game, leader, pet, 5, 0, 0, reach);
    if (enemy && !DungeonIsTownRoom(UnitsGetRoom(pet)))
    {
        if (d < 81)
            return 0;
        return sFollow(game, leader, pet, 3, 0, 0, reach);
    }
    std::int32_t kind = 0;
    if (d > 50)
        kind = 3;
    else if (d > reach || UnitsGetRoom(leader) != UnitsGetRoom(pet))
        kind = 1;
    else if (const DynamicPath* path = UnitsGetPath(leader);
             path && (path->targetX == path->goalX || path->targetY == path->goalY))
    {
        const bool moving =
            leader->mode == PLRMODE_WALK || leader->mode == PLRMODE_RUN || leader->mode == PLRMODE_TOWN_WALK;
        kind = moving ? 0 : 2;
    }
    // Kind 2 returns 1 on all its paths and would use up the think, so a set flag turns it down
    // and lets the thinker reach its own wander.
    if (flag && kind == 2)
        return 0;
    return sFollow(game, leader, pet, kind, 0, 0, reach);
}

std::int32_t AiPetThinkMelee(SGAMEDATA* game, Unit* pet, AiThinkContext* context)
{
    AiControlRecord* record = context->controlRecord;
    Unit* leader = AiGeneralGetTargetUnit(pet);
    if (!leader)
        return sLeaderless(game, pet, record), 0;
    record->param[2] = static_cast<std::int32_t>(leader->unitId);
    const std::int32_t d = AiGetUnitDistance(pet, leader);
    // The distance bands come before the target search: from 51 the pet jumps, from 29 to 50 it
    // heads for a spot around the leader's goal, and only under 29 does it look for enemies.
    if (d >= 51)
        return sFollow(game, leader, pet, 3, 0, 0, 0), 0;
    if (d >= 29)
    {
        const MonStatsRecord* row = MonsterRowOf(pet);
        std::int32_t speed = 100;
        // Takes the run speed as a percentage above the walking speed, capped at 100: nRun 6 and
        // nVelocity 4 give 50, while nRun 12 gives 200 and so 100. The test also keeps a zero
        // nVelocity out of the division.
        if (row && row->nVelocity > 0)
            speed = std::min(row->nRun * 100 / row->nVelocity - 100, 100);
        return sFollow(game, leader, pet, 0, 0, speed, 0), 0;
    }
    Unit* fromLeader = sLeaderTarget(game, pet, leader, record);
    std::int32_t own = AI_NO_DISTANCE, melee = 0;
    Unit* enemy = AiTaticsFindTargetWithin(game, pet, record, &own, &melee, 24);
    // The pet's own find counts only under 7. Otherwise it takes the leader's target within 36 or
    // nothing, so an own enemy at 12 is dropped even when the leader has none.
    if (!enemy || own >= 7)
        enemy = fromLeader && AiGetUnitDistance(pet, fromLeader) < 36 ? fromLeader : nullptr;
    if (enemy && !AiHasClearPathTo(pet, enemy))
        enemy = nullptr;
    const bool wander = AiRoll(pet) < 15;
    if (AiPetChooseFollowKind(game, pet, enemy, leader, melee, wander ? 1 : 0, wander ? 8 : 7))
        return 0;
    if (enemy && !DungeonIsTownRoom(UnitsGetRoom(pet)))
    {
        if (!UnitsIsInMeleeRange(pet, enemy, 0))
        {
            AiTaticsSetMoveParams(pet, 0, 0, 12);
            if (!AiTaticsApproachUnit(game, pet, enemy, AI_MOVE_NEED_LINE | AI_MOVE_WANDER | AI_MOVE_DROP_AI))
                sWait(game, pet, 10);
            return 0;
        }
        AiRoll(pet) >= 80 ? sWait(game, pet, 10)
                          : (void)AiTaticsStartModeOnUnit(game, pet, MONMODE_ATTACK1, enemy);
        return 0;
    }
    if (!AiTaticsWanderRandomly(game, pet, 4))
        sWait(game, pet, 10);
    return 0;
}

// Unlike the melee pet this one has no distance bands of its own: AiPetChooseFollowKind alone
// decides when it leaves a fight for its leader.
std::int32_t AiPetThinkCaster(SGAMEDATA* game, Unit* pet, AiThinkContext* context)
{
    AiControlRecord* record = context->controlRecord;
    Unit* leader = AiGeneralGetTargetUnit(pet);
    if (!leader)
        return sLeaderless(game, pet, record), 0;
    record->param[2] = static_cast<std::int32_t>(leader->unitId);
    Unit* fromLeader = sLeaderTarget(game, pet, leader, record);
    std::int32_t d = AI_NO_DISTANCE, melee = 0;
    Unit* enemy = AiFindEnemyTarget(game, pet, &d, &melee);
    if (!enemy || d >= 16)
    {
        enemy = fromLeader && !UnitsIsLineToUnitBlocked(pet, fromLeader, kLineMask) &&
                        AiGetUnitDistance(pet, fromLeader) < 20
                    ? fromLeader
                    : nullptr;
        // Until here melee described the pet's own find, so it is worked out again for the enemy
        // that replaced it, and is 0 without one.
        melee = enemy ? UnitsIsInMeleeRange(pet, enemy, 0) : 0;
    }
    const bool wander = AiRoll(pet) < 15;
    if (AiPetChooseFollowKind(game, pet, enemy, leader, melee, wander ? 1 : 0, wander ? 8 : 7))
        return 0;
    if (enemy && !DungeonIsTownRoom(UnitsGetRoom(pet)))
    {
        const MonStatsRecord* row = MonsterRowOf(pet);
        // The second roll is drawn only when the first branch is not taken. A pet whose row is
        // missing or has no first skill goes straight to the choice between sidestep and wait.
        if (AiRoll(pet) < 80 && row && row->nSkill[0] >= 0)
            AiTaticsUseSkill(game, pet, row->nSkillMode[0], row->nSkill[0], enemy, 0, 0);
        else if (AiRoll(pet) >= 75)
            AiTaticsSidestepToUnit(game, pet, enemy, 3, 0);
        else
            sWait(game, pet, 10);
        return 0;
    }
    if (!AiTaticsWanderRandomly(game, pet, 4))
        sWait(game, pet, 10);
    return 0;
}

std::int32_t AiThink67(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    sDropAi(game, unit);
    // param[0] settles the sort of pet: 0 fights in melee, other values cast.
    return context->controlRecord->param[0] == 0 ? AiPetThinkMelee(game, unit, context)
                                                 : AiPetThinkCaster(game, unit, context);
}
