// Hirelings: they follow their owner, keep out of its way, jump to it when left far behind,
// and fight enemies near it with the skills of their hireling row.
#include <algorithm>
#include <iterator>

#include "levels/dungeon.h"
#include "model/collision_map.h"
#include "model/monster_class.h"
#include "model/players/player_data.h"
#include "model/players/player_modes.h"
#include "model/paths/dynamic_path.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_search.h"
#include "model/units/unit_states.h"
#include "monsters/ai/ai_control.h"
#include "monsters/ai/ai_table.h"
#include "monsters/ai/ai_tactics.h"
#include "monsters/ai/ai_think.h"
#include "monsters/ai/ai_util.h"
#include "monsters/monster_data.h"
#include "monsters/monster_events.h"
#include "monsters/monster_hooks.h"
#include "monsters/monster_internal.h"
#include "monsters/monster_modes.h"
#include "server/game_table.h"
#include "server/pets/pets.h"
#include "server/player_modes.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "tables/hirelings.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/seed.h"
#include "tables/skills.h"

namespace
{
constexpr std::int32_t kStateStunned = 12;
constexpr std::uint32_t kSkillCasterClass = 271;
constexpr std::uint32_t kMeleeClasses[] = {338, 560, 561};
constexpr std::uint32_t kStrikerClasses[] = {338, 359, 560, 561};
constexpr std::int32_t kRangedSkill = 41;
constexpr std::uint32_t kStuckMask = 0x40;
constexpr std::int32_t kJumpDistance = 101;
constexpr std::int32_t kFightReach = 25;

bool sOneOf(std::uint32_t cls, const std::uint32_t* first, const std::uint32_t* last)
{
    return std::find(first, last, cls) != last;
}
bool sMeleeClass(std::uint32_t cls) { return sOneOf(cls, std::begin(kMeleeClasses), std::end(kMeleeClasses)); }

void sWait(SGAMEDATA* game, Unit* unit, std::int32_t n) { AiTaticsStopAndIdle(game, unit, n); }
// Run between a failed move and the next attempt, so no earlier think event stays queued beside
// the new one. A path that ends after it must set a wait or a move itself, or the hireling has no
// next think.
void sDropAi(SGAMEDATA* game, Unit* unit) { EventRemoveUnitEvents(game, unit, MONSTER_EVENT_AI, 0); }
void sMoveParams(Unit* unit, std::int32_t type, std::int32_t speed, std::int32_t steps)
{
    AiTaticsSetMoveParams(unit, type, speed, steps);
}

// Each axis is settled alone: a goal of 0, or no path, counts as no goal and gives the owner's
// present position on that axis.
void sGoal(Unit* owner, std::int32_t* x, std::int32_t* y)
{
    const DynamicPath* path = UnitsGetPath(owner);
    *x = path && path->goalX ? path->goalX : UnitsGetX(owner);
    *y = path && path->goalY ? path->goalY : UnitsGetY(owner);
}

bool sInRoom(DungeonRoom* room, std::int32_t x, std::int32_t y)
{
    const DrlgRect& a = room->subtileRect;
    // The far edges are outside: x 100 with width 40 covers 100 to 139, so neighbouring rooms
    // never both claim a point.
    return x >= a.x && y >= a.y && x < a.x + a.width && y < a.y + a.height;
}

struct PetsOnTop
{
    Unit* unit;
    Unit* found;
    std::int32_t count;
};

std::uint32_t sHirelingId(Unit* owner, Unit* hireling)
{
    // An owner without a pet node for this hireling gives 0xFFFFFFFF, which AiHirelingFight tests
    // for before it looks up skills.
    const std::uint32_t* data = PlayerPetsFindPetNode(owner, hireling->unitId);
    return data ? data[PETDATA_HIRELING_ID] : 0xFFFFFFFF;
}
} // namespace

void AiPetCbCountPetsOnTop(SGAMEDATA*, Unit*, Unit* pet, void* argument)
{
    auto* r = static_cast<PetsOnTop*>(argument);
    // The hireling itself is among the pets walked over and must not count as standing on itself.
    if (pet && pet != r->unit && AiGetUnitDistance(r->unit, pet) <= 1)
        ++r->count, r->found = pet;
}

// Tries the owner's remembered positions from the newest back to the oldest and returns 1 on the
// first one that can be walked to. On 0 the AI events may have been dropped, so the caller has to
// arrange the next think.
int AiFollowOwnerTrail(SGAMEDATA* game, Unit* owner, Unit* unit, std::int32_t speed, int run, int runFirst)
{
    const PlayerData* trail = owner && owner->unitType == UNIT_PLAYER ? UnitsGetTypeData(owner) : nullptr;
    if (!trail)
        return 0;
    const auto move = [&](std::int32_t x, std::int32_t y, int running)
    { return running ? AiTaticsRunToXY(game, unit, x, y) : AiTaticsTryWalkToXY(game, unit, x, y); };
    bool retried = false;
    for (std::uint32_t k = 0; k < PLRMODE_HISTORY; ++k)
    {
        // Starts at the slot before historyIndex and steps back. The added 2 * PLRMODE_HISTORY
        // keeps the unsigned sum from dropping below zero: index 0 with k 0 gives PLRMODE_HISTORY
        // - 1, the last slot.
        const std::uint32_t at = (trail->historyIndex + 2 * PLRMODE_HISTORY - 1 - k) % PLRMODE_HISTORY;
        const auto x = static_cast<std::int32_t>(trail->historyX[at]),
                   y = static_cast<std::int32_t>(trail->historyY[at]);
        // Zero marks an unused slot, and a point closer than 6 would hardly move the hireling.
        if (!x || !y || AiGetDistanceToPoint(unit, x, y) < 6)
            continue;
        sMoveParams(unit, 0, speed, 100);
        // The first attempt walks unless both run and runFirst are set; the later attempts for the
        // same point run whenever run is set.
        if (move(x, y, runFirst && run))
            return 1;
        sDropAi(game, unit);
        sMoveParams(unit, 15, speed, 100);
        if (move(x, y, run))
            return 1;
        sDropAi(game, unit);
        // The third kind of move is tried for one point per call, which limits the path searches
        // when the whole trail is blocked.
        if (retried)
            continue;
        retried = true;
        sMoveParams(unit, 1, speed, 100);
        if (move(x, y, run))
            return 1;
        sDropAi(game, unit);
    }
    return 0;
}

// The kind picks the way of moving. A result of 1 means the hireling has a move or a wait pending;
// 0 comes only from a failed warp or an unknown kind, and then the caller has to set the wait.
int AiHirelingFollowOwner(SGAMEDATA* game, Unit* owner, Unit* hireling, std::int32_t kind, int run,
                          std::int32_t speed, std::int32_t distance)
{
    std::int32_t gx = 0, gy = 0;
    sGoal(owner, &gx, &gy);
    switch (kind)
    {
    // Takes a place 8 subtiles from the owner's goal, beginning on the side the owner is heading
    // for and turning one eighth at a time. Starting at 6, the order is 6, 7, 0, 1 and so on.
    case 0:
    {
        static constexpr std::int32_t kStep[8][2] = {{0, 1},  {-1, 1}, {-1, 0}, {-1, -1},
                                                     {0, -1}, {1, -1}, {1, 0},  {1, 1}};
        std::int32_t w = MonstersGetDirection8(UnitsGetDirectionTo(owner, gx, gy)) & 7;
        DungeonRoom* room = UnitsGetRoom(owner);
        for (int i = 0; i < 8 && room; ++i, w = (w + 1) & 7)
        {
            const std::int32_t x = gx + 8 * kStep[w][0], y = gy + 8 * kStep[w][1];
            // Points outside the owner's room are passed over, so it doesn't end up across a room
            // border. Without a room the loop is skipped and it wanders.
            if (!sInRoom(room, x, y))
                continue;
            sMoveParams(hireling, 0, speed, 40);
            if (AiTaticsTryWalkToXY(game, hireling, x, y))
                return 1;
        }
        sDropAi(game, hireling);
        if (!AiTaticsWanderRandomly(game, hireling, 4))
            sWait(game, hireling, 5); // never left without a next think
        return 1;
    }
    case 1:
    {
        // A walking owner has a goal worth sharing, so that is tried before the trail of old
        // positions.
        if (owner->mode == PLRMODE_WALK)
        {
            sMoveParams(hireling, 0, 0, 100);
            if (AiTaticsMoveToXY(game, hireling, gx, gy))
                return 1;
        }
        // A speed of 0 means none was given, and a roll picks one from 50 up to 64 so that
        // hirelings don't all move in step.
        if (speed == 0)
            speed = 50 + AiRoll(hireling) % 15;
        if (AiFollowOwnerTrail(game, owner, hireling, speed, run, 0))
            return 1;
        // A trail with nothing to walk to (an owner that only stood or warped): the owner itself.
        const std::int32_t ox = UnitsGetX(owner), oy = UnitsGetY(owner);
        sMoveParams(hireling, 0, speed, 100);
        if (AiTaticsTryWalkToXY(game, hireling, ox, oy))
            return 1;
        sDropAi(game, hireling);
        sMoveParams(hireling, 15, speed, 100);
        if (run ? AiTaticsRunToXY(game, hireling, ox, oy) : AiTaticsTryWalkToXY(game, hireling, ox, oy))
            return 1;
        sDropAi(game, hireling);
        const std::int32_t d = AiGetUnitDistance(hireling, owner);
        sMoveParams(hireling, 0, 15, 0);
        // The wander grows with the gap: below 16 it is 4, at 40 it is 10. The mask keeps it
        // within a byte.
        if (!AiTaticsWanderRandomly(game, hireling, d < 16 ? 4 : (d / 4) & 0xFF))
            sWait(game, hireling, 5);
        return 1;
    }
    case 2:
        // Mostly it stands and waits; a roll below 10 moves it 3 to 5 away, or to the owner's goal
        // if that fails.
        if (AiRoll(hireling) < 10)
        {
            if (AiTaticsWanderRandomly(game, hireling, AiRoll(hireling) % 3 + 3))
                return 1;
            sDropAi(game, hireling);
            sMoveParams(hireling, 0, 0, 40);
            if (!AiTaticsMoveToXY(game, hireling, gx, gy))
                sWait(game, hireling, 15);
            return 1;
        }
        sWait(game, hireling, 15);
        return 1;
    // The one known kind that can fail with nothing scheduled; AiThink61 answers its 0 with a
    // short wait.
    case 3:
        // The pet code's warp finds the free spot beside the owner and moves the hireling there.
        if (!PlayerPetsWarpPet(game, owner, hireling, UnitsGetX(owner), UnitsGetY(owner)))
            return 0;
        UnitsMarkUpdated(hireling);
        sWait(game, hireling, 5);
        return 1;
    case 4:
    {
        PetsOnTop r{hireling, nullptr, 0};
        // It steps aside only if another pet is within distance 1; otherwise it keeps its place
        // and waits.
        PlayerPetsForEachPet(game, owner, AiPetCbCountPetsOnTop, &r);
        if (r.count == 0)
            return sWait(game, hireling, 15), 1;
        sDropAi(game, hireling);
        if (!AiTaticsWalkAwayFromUnit(game, hireling, owner, distance, 1))
        {
            sDropAi(game, hireling);
            if (!AiTaticsWanderRandomly(game, hireling, distance))
                sWait(game, hireling, 15);
        }
        return 1;
    }
    case 5:
        // Three attempts in falling order of preference: a spot near the owner, a step away from
        // it, then the owner's goal. The wait at the end covers the case where none can be
        // reached.
        sMoveParams(hireling, 7, 0, 0);
        if (AiTaticsWalkNearUnit(game, hireling, owner, distance))
            return 1;
        sDropAi(game, hireling);
        if (AiTaticsWalkAwayFromUnit(game, hireling, owner, distance, 1))
            return 1;
        sMoveParams(hireling, 0, 0, 40);
        if (!AiTaticsMoveToXY(game, hireling, gx, gy))
            sWait(game, hireling, 5);
        return 1;
    default:
        return 0;
    }
}

// Builds a running sum of chances over the usable skills, rolls once over the whole sum and uses
// the skill whose share was hit. The share below dwDefaultChance belongs to the plain attack at
// the end.
void AiHirelingUseSkill(SGAMEDATA* game, Unit* hireling, std::uint32_t cls, std::uint32_t hirelingId, Unit* enemy,
                        Seed* seed)
{
    const std::int32_t level = StatsGetUnitStat(hireling, kStatLevel, 0);
    const HirelingRecord* row =
        hirelingId < 0xFFFF
            ? DataTblsGetHirelingRecord(game->expansion ? 1 : 0, static_cast<std::int32_t>(hirelingId), level)
            : nullptr;
    if (!row)
        return sWait(game, hireling, 10); // nothing else would wake it
    // Levels above the row's own raise the skill chances; a hireling below the row's level is held
    // at 0 so nothing is subtracted.
    const std::int32_t excess = std::max(level - row->dwLevel, 0);
    std::int32_t sum = row->dwDefaultChance;
    std::int32_t threshold[HIRELING_SKILLS] = {};
    for (int i = 0; i < HIRELING_SKILLS; ++i)
    {
        const std::int32_t id = row->dwSkill[i];
        const SkillsRecord* skill = id >= 1 ? DataTblsGetSkillsRecord(id) : nullptr;
        // An empty slot ends the list, while a skill that can't be used now is only skipped. It
        // adds nothing to the sum and keeps threshold 0, so the others share the roll.
        if (!skill)
            break;
        Skill* own = SkillsGetSkillByIdAndOwner(hireling, id, AI_NO_ID);
        const std::int32_t skillLevel = own ? SkillsGetSkillLevel(hireling, own, 1) : 0;
        if (skillLevel <= 0)
            continue;
        // An aura whose state is already on the hireling needs no renewal.
        if (skill->nAitype == 1 && skill->wAurastate != 0 && StatesHasState(hireling, skill->wAurastate))
            continue;
        // The reach of this skill grows with its level: at level 10 it is 10 / 2 + 4 = 9.
        if (id == kRangedSkill && enemy &&
            AiGetEdgeDistanceToXY(hireling, UnitsGetX(enemy), UnitsGetY(enemy)) > skillLevel / 2 + 4)
            continue;
        // With a default of 20, a chance of 30, 4 per level and an excess of 8, the share is 30 +
        // 4 * 8 / 4 = 38 and the threshold 58. A second skill with 40 ends at 98, so rolls 20 to
        // 58 pick the first and 59 to 98 the second.
        sum += row->dwChance[i] + row->dwChancePerLvl[i] * excess / 4;
        threshold[i] = sum;
    }
    const std::int32_t roll = sum < 0 ? 0 : static_cast<std::int32_t>(SeedRandom(seed, sum + 1));
    if (roll >= row->dwDefaultChance)
        for (int i = 0; i < HIRELING_SKILLS; ++i)
        {
            if (row->dwSkill[i] <= 0 || roll > threshold[i])
                continue;
            const SkillsRecord* skill = DataTblsGetSkillsRecord(row->dwSkill[i]);
            // An aura is selected rather than cast, which starts no animation, so the wait has to
            // provide the next think.
            if (skill && DataTblsSkillHasFlag(skill, SKILLS_FLAG_AURA))
            {
                if (const auto select = MonstersGetSkillHooks().selectSkill)
                    select(hireling, row->dwSkill[i]);
                return sWait(game, hireling, 10);
            }
            AiTaticsUseSkill(game, hireling, row->nMode[i], row->dwSkill[i], enemy, 0, 0);
            return;
        }
    // Reached when the roll falls in the default share or no slot fits. Class 271 uses the first
    // skill of its monster row, the striker classes hit only within melee range, and the rest
    // wait.
    const MonStatsRecord* stats = MonsterRowOf(hireling);
    if (cls == kSkillCasterClass && stats)
        AiTaticsUseSkill(game, hireling, stats->nSkillMode[0], stats->nSkill[0], enemy, 0, 0);
    else if (sOneOf(cls, std::begin(kStrikerClasses), std::end(kStrikerClasses)) && enemy &&
             UnitsIsInMeleeRange(hireling, enemy, 0))
        AiTaticsStartModeOnUnit(game, hireling, MONMODE_ATTACK1, enemy);
    else
        sWait(game, hireling, 10);
}

void AiHirelingFight(SGAMEDATA* game, Unit* hireling, std::uint32_t cls, Unit* owner, Unit* enemy, Seed* seed,
                     AiThinkContext* context)
{
    // The counter lives in the first control parameter, which AiThink61 also reads for its
    // distances, so a value written here is seen there on the next think.
    std::int32_t& pauses = context->controlRecord->param[0];
    // The roll must reach skip for a pause. At level 20 with no pauses behind it skip is 80, a 20
    // in 100 chance; one pause lifts it to 90, and the cap of 95 always leaves some chance.
    const std::int32_t skip =
        sMeleeClass(cls) ? 98 : std::min(pauses + 2 * StatsGetUnitStat(hireling, kStatLevel, 0) + 40, 95);
    const std::int32_t d = AiGetUnitDistance(hireling, enemy);
    const std::uint32_t hirelingId = sHirelingId(owner, hireling);
    if (hirelingId == 0xFFFFFFFF)
        return sWait(game, hireling, 10);
    const bool pause = static_cast<std::int32_t>(SeedStep(seed) % 100) >= skip;
    // Each pause makes the next less likely, and a think without one clears the count. This is
    // settled before the branches, so it also counts on thinks that only run or step back.
    pauses = pause ? pauses + 10 : 0;
    if (AiParamOf(game, hireling, 1) != 0)
    {
        if (d < 3 && UnitsIsInMeleeRange(hireling, enemy, 0))
        {
            pause ? sWait(game, hireling, 10) : AiHirelingUseSkill(game, hireling, cls, hirelingId, enemy, seed);
            return;
        }
        const MonStats2Record* looks = MonsterLooksOf(hireling);
        // Set before the run so that the path ends at striking distance instead of on the enemy.
        if (DynamicPath* path = UnitsGetPath(hireling); path && looks)
            PathSetStopDistance(path, looks->nMeleeRng);
        if (!AiTaticsRunToUnitEx(game, hireling, enemy, AI_MOVE_NEED_LINE))
            sWait(game, hireling, 5);
        return;
    }
    // With an enemy closer than 4, half the thinks make room: first towards the owner, then
    // straight away from the enemy. If both are blocked it attacks, even if a pause was rolled.
    if (d < 4 && static_cast<std::int32_t>(SeedStep(seed) % 100) < 50)
    {
        if (AiTaticsWalkNearUnit(game, hireling, owner, 4))
            return;
        sDropAi(game, hireling);
        if (AiTaticsWalkAwayFromUnit(game, hireling, enemy, 4, 1))
            return;
        return AiHirelingUseSkill(game, hireling, cls, hirelingId, enemy, seed);
    }
    pause ? sWait(game, hireling, 10) : AiHirelingUseSkill(game, hireling, cls, hirelingId, enemy, seed);
}

std::int32_t AiThink61(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    Unit* owner = AiGeneralGetTargetUnit(unit);
    // Without a player as owner it gets a special state, 5 for class 271 and 6 for the others, and
    // does none of the following below.
    if (!owner || owner->unitType != UNIT_PLAYER)
    {
        AiSetSpecialState(game, unit, context->controlRecord, unit->classId == kSkillCasterClass ? 5 : 6);
        sWait(game, unit, 10);
        return 0;
    }
    if (StatesHasState(unit, kStateStunned))
        StatesSetUnitState(unit, kStateStunned, 0);
    // A move under way is left to finish; a new order here would cut it short at every think.
    if (unit->mode == MONMODE_WALK || unit->mode == MONMODE_RUN)
        return 0;
    const std::int32_t p1 = context->controlRecord->param[0];
    const bool wide = p1 >= 17 && p1 <= 19;
    // A setting of 18 gives far 36, near 18 and step 8. Outside 17 to 19 the distances are 24, 16
    // and 4.
    const std::int32_t far = wide ? 2 * p1 : 24, near = wide ? p1 : 16, step = wide ? (p1 / 2 - 1) & 0xFF : 4;
    std::int32_t d = AiGetUnitDistance(unit, owner);
    // The checks run from the farthest distance to the nearest, and catching up comes before
    // fighting: past far it follows even with enemies around.
    if (d >= kJumpDistance)
    {
        // A jump that finds no spot leaves it to think again soon.
        if (!AiHirelingFollowOwner(game, owner, unit, 3, 0, 0, 0))
            sWait(game, unit, 5);
        return 0;
    }
    if (d > far)
        return AiHirelingFollowOwner(game, owner, unit, 1, 1, 60, 0), 0;
    // Between near and far only a moving owner draws it along. Beside a standing owner it goes on
    // to look for enemies.
    if (d > near)
    {
        if (owner->mode == PLRMODE_RUN)
            return AiHirelingFollowOwner(game, owner, unit, 0, 1, 60, 0), 0;
        if (owner->mode == PLRMODE_WALK || owner->mode == PLRMODE_TOWN_WALK)
            return AiHirelingFollowOwner(game, owner, unit, 0, 0, 0, 0), 0;
    }
    // New actions below start only from the neutral mode; in another mode it asks again 5 frames
    // later.
    if (unit->mode != MONMODE_NEUTRAL)
    {
        sDropAi(game, unit);
        sWait(game, unit, 5);
        return 0;
    }
    bool stuck = false;
    DungeonRoom* room = UnitsGetRoom(unit);
    const DynamicPath* path = UnitsGetPath(unit);
    if (room && CollisnTestPattern(room, UnitsGetX(unit), UnitsGetY(unit), path ? path->pattern : 0, kStuckMask))
    {
        // The roll runs from 0 to 127, so a melee class steps off in 6 of 128 thinks and the
        // others in 12. Otherwise the overlap is remembered, an enemy is dealt with first, and
        // only then does it move.
        if (static_cast<std::int32_t>(SeedStep(&unit->seed) & 0x7F) < (sMeleeClass(unit->classId) ? 6 : 12))
            return AiTaticsWalkRandomly(game, unit, 5), 0;
        stuck = true;
    }
    // No enemies are looked for in a town room.
    if (!DungeonIsTownRoom(room))
    {
        std::int32_t ed = AI_NO_DISTANCE, melee = 0;
        Unit* enemy = AiFindEnemyTarget(game, unit, &ed, &melee);
        if (enemy && ed < kFightReach)
            return AiHirelingFight(game, unit, unit->classId, owner, enemy, &unit->seed, context), 0;
    }
    if (stuck)
        return AiTaticsWalkRandomly(game, unit, 5), 0;
    if (UnitsGetRoom(owner) != room)
        return AiHirelingFollowOwner(game, owner, unit, 0, 1, 60, 0), 0;
    // Measured again, since the earlier value may no longer hold. Under 2 it stands on its owner
    // and makes room by step.
    d = AiGetUnitDistance(unit, owner);
    if (d < 2)
        return AiHirelingFollowOwner(game, owner, unit, 5, 0, 0, step), 0;
    if (AiRoll(unit) < 5)
    {
        if (!AiTaticsWalkNearUnit(game, unit, owner, near & 0xFF))
            sWait(game, unit, 5);
        return 0;
    }
    sWait(game, unit, 5);
    return 0;
}
