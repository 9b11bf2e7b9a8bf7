// The boss that weighs its moves (row 135): every think it takes the most threatening unit of
// its act, scores sixteen actions by range, line, life and the distance from its home, draws
// one by weight and carries it out; one action splits off a copy (row 140) that lives while its
// leader and the unit it serves live. Row 145 does nothing.
#include <algorithm>
#include <cstdint>

#include "levels/dungeon.h"
#include "model/collision_map.h"
#include "model/paths/dynamic_path.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_derived.h"
#include "model/units/unit_position.h"
#include "model/units/unit_search.h"
#include "model/units/unit_states.h"
#include "model/monster_class.h"
#include "monsters/ai/ai_control.h"
#include "monsters/ai/ai_think.h"
#include "monsters/ai/ai_think_armed.h"
#include "monsters/ai/ai_think_view.h"
#include "monsters/monster_data.h"
#include "monsters/monster_internal.h"
#include "monsters/monster_spawn.h"
#include "server/combat/damage.h"
#include "server/game_tasks.h"
#include "server/player_queries.h"
#include "server/server_units.h"
#include "server/unit_messages.h"
#include "tables/monsters/monsters.h"
#include "tables/seed.h"
#include "tables/skills.h"
#include "model/stats/stat_ids.h"

namespace
{
// The home position is kept in the unit's own command list under this kind, so sEnsureHome and
// AiSwitch135 must both look for the same number.
constexpr std::int32_t kHomeCommand = 10;
constexpr std::int32_t kStateHold = 12;
constexpr std::int32_t kStateMarked = 11;
constexpr std::int32_t kPortalLevel = 132;
constexpr std::int32_t kCopyClass = 570;
constexpr std::int32_t kCasterClass = 709;
constexpr std::uint32_t kCopyFlags = 0x04020000;
constexpr std::uint16_t kSplitSound = 16;
constexpr std::uint32_t kFootprintMask = 0x40;
constexpr int kActions = 16;

// Base weights, indexed by the action number that AiVathekDoAction switches on. Entry 0 is zero in
// all three tables, so action 0 is not drawn. Entry 5, the walk home, is zero as well and gets a
// weight only in AiVathekChooseAction, when the target is far from home.
constexpr std::int32_t kMeleeTable[kActions] = {0, 50, 0, 0, 0, 0, 0, 0, 20, 30, 150, 10, 10, 70, 40, 0};
constexpr std::int32_t kLineTable[kActions] = {0, 100, 5, 5, 5, 0, 5, 0, 40, 40, 0, 70, 80, 60, 20, 20};
constexpr std::int32_t kNoLineTable[kActions] = {0, 100, 20, 20, 20, 0, 20, 0, 80, 70, 0, 0, 0, 0, 0, 0};

std::int32_t sStat(Unit* u, std::int32_t stat) { return StatsGetUnitStat(u, stat, 0); }

// Skill level times the attack rank of the skill's row; an empty skill slot or a skill without a
// row scores 0.
std::int32_t sSkillScore(Unit* unit, Skill* s)
{
    const SkillsRecord* r = s ? SkillsGetSkillsRow(s) : nullptr;
    return r ? SkillsGetSkillLevel(unit, s, 1) * r->nAttackrank : 0;
}

// Used only on the player that heads a target list; sCountMinion tests other mode numbers because
// its units are group members.
bool sDeadMode(Unit* u) { return u->mode == 0 || u->mode == 17; }

// Rolls 0 to n - 1 from the unit's own seed. For a power of two the mask gives the same result as
// the remainder. With n at 0 it returns before the seed moves, which also keeps the remainder from
// dividing by zero.
std::int32_t sRollMod(Unit* unit, std::uint32_t n)
{
    if (n == 0)
        return 0;
    const std::uint32_t r = SeedStep(&unit->seed);
    return static_cast<std::int32_t>((n & (n - 1)) == 0 ? r & (n - 1) : r % n);
}

// Callback for the group walk: count points to an int32 and self is the unit to leave out, so a
// boss listed in its own group does not count as its own minion.
void sCountMinion(Unit* member, void* count, void* self)
{
    if (member != self && member->mode != 0 && member->mode != 12)
        ++*static_cast<std::int32_t*>(count);
}

// The first think without a stored home makes the present position the home; later thinks find
// that entry. The pushed command is a local, so the list is searched again for a pointer that
// outlives this call. The result may be null, and users of home test for it.
AiCommandNode* sEnsureHome(SGAMEDATA* game, Unit* boss)
{
    if (AiCommandNode* home = AiGeneralFindCommand(boss, kHomeCommand, 0))
        return home;
    AiCommandNode c{};
    c.kind = kHomeCommand;
    c.param[0] = UnitsGetX(boss), c.param[1] = UnitsGetY(boss);
    AiGeneralPushCommand(game, boss, &c);
    return AiGeneralFindCommand(boss, kHomeCommand, 0);
}

void sSplit(SGAMEDATA* game, Unit* boss, AiControlRecord* record)
{
    // A split needs both conditions: no living group member besides the boss, and no living unit
    // that it serves. Otherwise nothing changes and the split counter stays as it is.
    std::int32_t living = 0;
    AiGeneralForEachGroupMember(boss, &living, boss, sCountMinion);
    Unit* served = SUnitGetInteractUnit(game, boss);
    if (living > 0 || (served && !SUnitIsDead(served)))
        return;
    // If the monster table is too short to hold the copy class, cls becomes -1 and the split ends
    // below, unless the boss has a fixed minion whose class replaces it.
    std::int32_t cls = kCopyClass < DataTblsGetMonStatsCount() ? kCopyClass : -1, mode = 1, x = 0, y = 0;
    std::int32_t fixedClass = cls, fixedMode = mode;
    MonstersGetSpawnedMinion(boss, &fixedClass, &x, &y, &fixedMode, static_cast<std::int32_t>(game->difficulty),
                             nullptr);
    // Only a boss with a fixed minion (which the call places by it) splits into another class.
    if (x != 0 || y != 0)
        cls = fixedClass, mode = fixedMode;
    Unit* centre = SUnitGetActionTarget(game, boss);
    if (!centre)
        centre = boss;
    // Each coordinate is offset by -12 to +11: a roll of 0 gives -12, a roll of 23 gives +11. The
    // x and y filled in by the minion call are overwritten here; they served only to show that a
    // fixed minion exists.
    x = UnitsGetX(centre) + sRollMod(boss, 24) - 12;
    y = UnitsGetY(centre) + sRollMod(boss, 24) - 12;
    // The random point may lie where no room is found, and then this attempt is dropped; a later
    // think may draw the action again.
    DungeonRoom* room = MonsterRoomAt(UnitsGetRoom(boss), x, y);
    if (!room || cls < 0)
        return;
    Unit* copy = MonsterSpawn(game, room, x, y, cls, mode, -1, 0);
    if (!copy)
        return;
    copy->flags |= kCopyFlags;
    AiTaticsIdle(game, copy, 15);
    // The boss is set as its own target before the copy joins its group, and the copy then gets
    // the boss as target. AiThink140 reads that target back as the leader whose death ends the
    // copy.
    AiGeneralSetTarget(game, boss, boss->unitId, boss->unitType, 1, 1);
    AiGeneralAddMinion(game, boss, copy);
    AiGeneralSetTarget(game, copy, boss->unitId, boss->unitType, 1, 0);
    // The copy gets a third of the boss's maximum and of its present life, in the stat's own
    // units: 9000 and 6000 become 3000 and 2000. With regeneration at 0, the copy of a wounded
    // boss stays as weak as it began, as far as that stat goes.
    StatsSetUnitStat(copy, kStatMaxLife, sStat(boss, kStatMaxLife) / 3, 0);
    StatsSetUnitStat(copy, kStatLife, sStat(boss, kStatLife) / 3, 0);
    StatsSetUnitStat(copy, kStatLifeRegen, 0, 0);
    UnitsSetOwner(copy, boss);
    UnitsSetOwner(boss, copy);
    SUnitQueueSound(boss, kSplitSound, nullptr);
    // Only a split that succeeded is counted. AiVathekChooseAction turns the count into the weight
    // of action 15 when the line is free: 20, then 10, then 0.
    ++record->param[1];
}

// Rows 135 and 140: the copy turns its far and splitting actions into a plain approach.
void sThink(SGAMEDATA* game, Unit* boss, AiThinkContext* context, bool copy)
{
    std::int32_t threat = 0, count = 0;
    Unit* target = AiVathekChooseTarget(game, boss, &threat, &count);
    // Home is settled before the copy's early return, so a copy without a target still records
    // where it first stood.
    const AiCommandNode* home = sEnsureHome(game, boss);
    if (copy && !target)
        return AiTaticsStopAndIdle(game, boss, 15);
    std::int32_t action = AiVathekChooseAction(game, boss, context->controlRecord, target, threat, count, home);
    // Action 2 walks to a distance of 12 from the target, which is known to exist here because a
    // copy without one has already returned.
    if (copy && (action == 7 || action == 9 || action == 14 || action == 15))
        action = 2;
    AiVathekDoAction(game, boss, context->controlRecord, target, action, home);
    // This idle is requested whatever the action did, including the actions that return without
    // starting anything because a target or table row is missing.
    AiTaticsIdle(game, boss, 25);
}
} // namespace

// Skills 27 and 51 count only from a minimum level, 56 and 59 at any level. Skill 27 passes at
// level 8 but not at 7, skill 51 at level 4 but not at 3.
int AiVathekIsGuardSkill(Unit* unit, Skill* skill)
{
    if (!skill)
        return 0;
    const std::int32_t id = SkillsGetSkillId(skill), level = SkillsGetSkillLevel(unit, skill, 1);
    return (id == 27 && level > 7) || (id == 51 && level > 3) || id == 56 || id == 59;
}

int AiVathekUsesGuardSkill(Unit* unit)
{
    return AiVathekIsGuardSkill(unit, AiRightSkillOf(unit)) || AiVathekIsGuardSkill(unit, AiLeftSkillOf(unit));
}

namespace
{
// The threat of a unit, or, when even a free line could not lift it above floor, a threat no
// higher than floor without tracing the line (the trace is the costly part of a think).
std::int32_t sThreatAbove(Unit* boss, Unit* unit, std::int32_t floor)
{
    // A monster whose row has a threat below 2, or that has no row, scores 0 and so can't be
    // chosen, since a choice needs a score above 0.
    if (unit->unitType == UNIT_MONSTER)
    {
        const MonStatsRecord* row = MonsterRowOf(unit);
        if (!row || row->nThreat < 2)
            return 0;
    }
    // Resistances are weighted 1 for fire, lightning and cold, 4 for physical and 8 for magic; the
    // sum is divided by 15 below.
    const std::int32_t r = sStat(unit, kStatResistFire) + 4 * sStat(unit, kStatResistPhysical) +
                           sStat(unit, kStatResistLightning) + 8 * sStat(unit, kStatResistMagic) +
                           sStat(unit, kStatResistCold);
    const std::int32_t a = (sStat(unit, kStatPoisonMax) >> 8) + sStat(unit, kStatMaxDamage) +
                           sStat(unit, kStatFireMax) + sStat(unit, kStatLightningMax) +
                           sStat(unit, kStatMagicMax) + sStat(unit, kStatColdMax);
    const std::int32_t k = sSkillScore(unit, AiRightSkillOf(unit)) + sSkillScore(unit, AiLeftSkillOf(unit));
    // All the parts that need no position test. The halves and quarters are cut to whole numbers
    // before doubling: a of 101 and k of 10 give (50 + 2) * 2 = 104. A marked unit adds 400, one
    // below 20 percent life adds 300.
    const std::int32_t rest = r / 15 + (StatesHasState(unit, kStateMarked) ? 400 : 0) +
                              (UnitsGetHitpointPercent(unit) < 20 ? 300 : 0) + (a / 2 + k / 4) * 2;
    if (UnitsIsInMeleeRange(boss, unit, 0))
        return AiScoreFromTotal(rest + 500);
    // 375 is the most a free line can add. If even that total does not beat floor, the trace can't
    // change the caller's choice, so the lower score is returned untraced. This relies on
    // AiScoreFromTotal not falling as the total rises.
    if (AiScoreFromTotal(rest + 375) <= floor)
        return AiScoreFromTotal(rest);
    return AiScoreFromTotal(rest + (AiHasLineToUnit(boss, unit) ? 375 : 0));
}
} // namespace

// With the lowest possible floor the shortcut does not cut the score short, so callers get the
// value with the line taken into account.
std::int32_t AiVathekGetThreat(Unit* boss, Unit* unit) { return sThreatAbove(boss, unit, INT32_MIN); }

Unit* AiVathekChooseTarget(SGAMEDATA* game, Unit* boss, std::int32_t* threat, std::int32_t* count)
{
    Unit* best = nullptr;
    std::int32_t bestThreat = 0, n = 0;
    const std::int32_t bx = UnitsGetX(boss), by = UnitsGetY(boss);
    // Weighs one player's list. Only the head, the player itself, is tested for being dead: it
    // then scores 0 but is still counted. Passing bestThreat as the floor spares line traces for
    // units that can't win, and on equal threat the earlier unit stays.
    auto walk = [&](TargetNode* head, bool firstMayBeDead)
    {
        for (TargetNode* node = head; node; node = node->next)
        {
            Unit* u = node->unit;
            if (!u)
                continue;
            const std::int32_t t =
                firstMayBeDead && node == head && sDeadMode(u) ? 0 : sThreatAbove(boss, u, bestThreat);
            ++n;
            if (t > bestThreat)
                best = u, bestThreat = t;
        }
    };
    for (int list = 0; list < TARGET_PLAYER_LISTS; ++list)
    {
        TargetNode* head = game->targetLists[list];
        // A list is headed by its player; any other head is not a list to weigh.
        if (!head || !head->unit || head->unit->unitType != UNIT_PLAYER)
            continue;
        // Act and distance are tested on the player only; the units behind it in the list are
        // weighed without a test of their own.
        if (head->unit->actNo == boss->actNo && AiGetDistanceToXY(head->unit, bx, by) < 1020)
            walk(head, true);
    }
    for (TargetNode* node = game->targetLists[8]; node; node = node->next)
        if (Unit* u = node->unit; u && u->actNo == boss->actNo)
        {
            const std::int32_t t = sThreatAbove(boss, u, bestThreat);
            ++n;
            if (t > bestThreat)
                best = u, bestThreat = t;
        }
    // List 9 is weighed apart with its own best, and its units do not enter the count. Its winner
    // replaces the choice only under the conditions below, not by having more threat.
    Unit* monster = nullptr;
    std::int32_t monsterThreat = 0;
    for (TargetNode* node = game->targetLists[9]; node; node = node->next)
        if (Unit* u = node->unit; u && u->actNo == boss->actNo)
            if (const std::int32_t t = sThreatAbove(boss, u, monsterThreat); t > monsterThreat)
                monster = u, monsterThreat = t;
    // The monster must be closer than 5, and the chosen unit must be absent or out of melee range,
    // before the unreachable test is asked.
    if (monster && AiGetDistanceToXY(monster, bx, by) < 5 && (!best || !UnitsIsInMeleeRange(boss, best, 0)) &&
        AiIsUnreachable(boss, best))
        best = monster, bestThreat = monsterThreat;
    *threat = bestThreat;
    *count = n;
    // Null if nothing scored above 0; threat is then 0, while count still tells how many units
    // were looked at.
    return best;
}

// Draws an index in proportion to its weight by walking the running sum. With weights 0, 50, 20
// the total is 70: rolls 0 to 49 give action 1, rolls 50 to 69 give action 2. Weights must not be
// negative, or the sum could fall back and distort the shares.
std::int32_t AiVathekPickWeighted(const std::int32_t weights[16], Unit* boss)
{
    std::int32_t total = 0;
    for (int i = 0; i < kActions; ++i)
        total += weights[i];
    const std::int32_t roll = total > 0 ? sRollMod(boss, static_cast<std::uint32_t>(total)) : 0;
    std::int32_t sum = 0;
    for (int i = 0; i < kActions; ++i)
        if ((sum += weights[i]) > roll)
            return i;
    // Reached only when the total is not positive, as otherwise the last sum exceeds the roll.
    // Action 1, the rest, is the fallback.
    return 1;
}

std::int32_t AiVathekChooseAction(SGAMEDATA* game, Unit* boss, AiControlRecord* record, Unit* target,
                                  std::int32_t threat, std::int32_t count, const AiCommandNode* home)
{
    // A nonzero first parameter forces that action ahead of any weighing, and also without a
    // target, so the actions must cope with a null one.
    if (record->param[0] != 0)
        return record->param[0];
    if (!target)
    {
        const DynamicPath* path = UnitsGetPath(boss);
        // If the collision test at the boss's own position hits, it wanders off by action 4.
        // Otherwise 8 rolls in 100 give action 9 and the rest action 1.
        if (path && CollisnTestPattern(UnitsGetRoom(boss), UnitsGetX(boss), UnitsGetY(boss),
                                       PathGetCollisionPattern(path), kFootprintMask))
            return 4;
        return AiRoll(boss) < 8 ? 9 : 1;
    }
    bool nearPortal = false, far75 = false, far100 = false;
    if (home)
    {
        // Measured from the target to the boss's home, not from the boss: at 80 only far75 holds,
        // at 101 both do.
        const std::int32_t edge = AiGetEdgeDistanceToXY(target, home->param[0], home->param[1]);
        far75 = edge > 75, far100 = edge > 100;
        if (target->unitType == UNIT_PLAYER)
            if (Unit* portal = SUnitFindUnit(game, UNIT_OBJECT, PlayerGetPortalObjectId(target));
                portal && UnitsGetRoom(portal) && DungeonGetLevelIdOfRoom(UnitsGetRoom(portal)) == kPortalLevel)
                nearPortal = UnitsGetDistanceToPoint(portal, home->param[0], home->param[1]) < 75;
    }
    const bool easy = game->difficulty == 0;
    const std::int32_t life = UnitsGetHitpointPercent(boss);
    const bool guard = AiVathekUsesGuardSkill(target) != 0;
    const bool line = AiHasLineToUnit(boss, target) != 0;
    // Left unset here: each of the three branches copies a whole table into it first.
    std::int32_t w[kActions];
    if (UnitsIsInMeleeRange(boss, target, 0))
    {
        std::copy(std::begin(kMeleeTable), std::end(kMeleeTable), w);
        const std::int32_t b = easy ? 175 : 150;
        if (easy)
            w[13] = 45;
        if (UnitsGetHitpointPercent(target) <= 32)
            w[10] = 200;
        // The less life, the more it rests: at 100 percent the weight is 75 on difficulty 0 and 50
        // above it, at 10 percent it is 165 and 140.
        w[1] = b - life;
        // The entries are cleared after the difficulty change to w[13], which would otherwise
        // bring that action back.
        if (StatesHasState(target, kStateMarked))
            w[8] = w[13] = w[11] = 0;
        if (!line)
            w[11] = w[12] = w[13] = 0;
    }
    else if (line)
    {
        std::copy(std::begin(kLineTable), std::end(kLineTable), w);
        if (easy)
            w[1] = 125, w[13] = 40;
        w[15] = std::max(20 - 10 * record->param[1], 0);
        const std::int32_t d = AiGetUnitDistance(boss, target);
        if (d >= 36)
            w[6] += 10, w[13] = 0;
        w[1] += 100 - life;
        if (d >= 26)
            w[14] += 10, w[11] = 0;
        if (d <= 1)
            w[11] -= 10;
        if (d >= 4)
            w[13] += 25;
        if (threat >= 61)
            w[8] += 30;
        MonsterScaling scaling{};
        MonsterGetSpawnScaling(game, &scaling, UnitsGetRoom(boss), boss);
        // Comes after the threat bonus, so that a close target at this scaling clears action 8
        // even when its threat is 61 or more.
        if (d <= 1 && scaling.difficulty <= 1)
            w[8] = 0;
        if (guard && !far75)
            w[6] += 30, w[11] += 10, w[14] += 15;
        if (far75)
            w[2] = 0, w[3] += 20, w[6] += 25, w[14] += 35;
        // Past 100 from home the walk home enters the draw with weight 60. It competes with the
        // other actions and is not certain.
        if (far100)
            w[5] = 60;
        if (nearPortal)
            w[7] = 0;
    }
    else
    {
        std::copy(std::begin(kNoLineTable), std::end(kNoLineTable), w);
        const std::int32_t b = easy ? 225 : 200;
        // With at most one unit counted, approaching rises from 20 to 45 and action 10 enters with
        // 25.
        if (count <= 1)
            w[2] = 45, w[10] = 25;
        w[1] = b - life;
        std::int32_t x = 25;
        if (guard && !far75)
            w[13] = 50, w[14] = 50, x = 75;
        if (far75)
            w[2] = 0, w[6] = 0, w[3] = 35, w[13] = x, w[11] = 25;
        if (far100)
            w[5] = 60;
    }
    return AiVathekPickWeighted(w, boss);
}

void AiVathekDoAction(SGAMEDATA* game, Unit* boss, AiControlRecord* record, Unit* target, std::int32_t action,
                      const AiCommandNode* home)
{
    const MonStatsRecord* row = MonsterRowOf(boss);
    if (!row)
        return;
    auto wait = [&](std::int32_t n) { AiTaticsStopAndIdle(game, boss, n); };
    // Columns are numbered from 1 while the row's arrays start at 0, so column 6 reads nSkill[5].
    auto cast = [&](int column, Unit* on, std::int32_t x, std::int32_t y)
    { return AiTaticsUseSkill(game, boss, row->nSkillMode[column - 1], row->nSkill[column - 1], on, x, y); };
    switch (action)
    {
    case 1:
    {
        // Rest length for difficulties 0, 1 and 2; anything higher is held to the last entry.
        static constexpr std::int32_t kRest[3] = {35, 15, 5};
        return wait(kRest[std::min<std::uint32_t>(game->difficulty, 2)]);
    }
    case 2:
    case 6:
        if (target)
            AiTaticsWalkToKeepDistance(game, boss, target, 12, 0);
        return;
    case 3:
        if (target)
            AiTaticsSidestepToUnit(game, boss, target, 6, 1);
        return;
    case 4:
        AiTaticsWalkRandomly(game, boss, 16);
        return;
    case 5:
        if (!home)
            return wait(5);
        AiTaticsMoveToXY(game, boss, home->param[0], home->param[1]);
        return;
    case 7:
        return wait(5);
    case 8:
        if (!target)
            return wait(5);
        // Column 6 goes to non-players and to players with more maximum life than mana. Column 7
        // takes the remaining players, and also any player when column 6 is not set. If neither
        // fits, no skill starts.
        if (row->nSkill[5] > 0 &&
            (sStat(target, kStatMaxLife) > sStat(target, kStatMaxMana) || target->unitType != UNIT_PLAYER))
            cast(6, target, 0, 0);
        else if (row->nSkill[6] >= 1 && target->unitType == UNIT_PLAYER)
            cast(7, target, 0, 0);
        return;
    case 9:
        AiTaticsUseSkill(game, boss, MONMODE_SKILL2, 315, target, 0, 0);
        return;
    case 10:
        AiTaticsStartModeOnUnit(game, boss, MONMODE_ATTACK2, target);
        return;
    case 11:
        // The base level is set to 1 ahead of each use of this skill.
        SkillsSetBaseLevel(boss, 316, 1, 0);
        AiTaticsUseSkill(game, boss, MONMODE_SKILL3, 316, target, 0, 0);
        return;
    case 12:
        AiTaticsUseSkill(game, boss, MONMODE_SKILL1, 317, target, 0, 0);
        return;
    case 13:
        AiTaticsUseSkill(game, boss, MONMODE_ATTACK1, 318, target, 0, 0);
        return;
    case 14:
    {
        if (!target)
            return wait(5);
        // This class casts at the target's position; other classes cast at a spawn position
        // searched for from the boss's room, and wait if none is found.
        if (boss->classId == static_cast<std::uint32_t>(kCasterClass))
            return void(cast(5, nullptr, UnitsGetX(target), UnitsGetY(target)));
        std::int32_t x = 0, y = 0;
        if (!MonsterFindSpawnPosition(game, UnitsGetRoom(boss), nullptr, static_cast<std::int32_t>(boss->classId),
                                      &x, &y, 0))
            return wait(5);
        cast(5, nullptr, x, y);
        return;
    }
    case 15:
        sSplit(game, boss, record);
        return wait(5);
    default:
        return wait(5);
    }
}

std::int32_t AiSwitch135(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    // The home is copied into locals before the state change because that call may drop the
    // command, after which the pointer could not be used. If the entry is gone afterwards, it is
    // pushed again, so that sEnsureHome does not take the new position as home.
    const AiCommandNode* home = AiGeneralFindCommand(unit, kHomeCommand, 0);
    const bool hadHome = home != nullptr;
    const std::int32_t hx = home ? home->param[0] : 0, hy = home ? home->param[1] : 0;
    if (StatesHasState(unit, kStateHold))
        StatesSetUnitState(unit, kStateHold, 0);
    AiSetSpecialState(game, unit, context->controlRecord, context->controlRecord->specialState);
    if (hadHome && !AiGeneralFindCommand(unit, kHomeCommand, 0))
    {
        AiCommandNode c{};
        c.kind = kHomeCommand;
        c.param[0] = hx, c.param[1] = hy;
        AiGeneralPushCommand(game, unit, &c);
    }
    AiTaticsStopAndIdle(game, unit, 1);
    return 0;
}

std::int32_t AiThink135(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    sThink(game, unit, context, false);
    return 0;
}

std::int32_t AiThink140(SGAMEDATA* game, Unit* unit, AiThinkContext* context)
{
    Unit* leader = AiGeneralGetTargetUnit(unit);
    Unit* served = SUnitGetInteractUnit(game, unit);
    // The copy dies if its known leader is dead, or if the unit it serves is missing or dead. A
    // missing leader alone does not kill it.
    if ((leader && SUnitIsDead(leader)) || !served || SUnitIsDead(served))
        return SUnitDmgKillUnit(game, unit, nullptr, 1), 0;
    sThink(game, unit, context, true);
    return 0;
}

std::int32_t AiThink145(SGAMEDATA*, Unit* unit, AiThinkContext*)
{
    // It does nothing by design: it waits for a special state to call it.
    AiSetDormant(unit, 1);
    return 0;
}
