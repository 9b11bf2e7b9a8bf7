/*
 * Places monsters singly or in small groups, and decides whether a monster may use a skill at this
 * moment. The group functions wrap MonsterSpawn and then link what was placed through the AI's
 * target: a leader targets itself, a minion targets its leader. A formation table drives those
 * functions entry by entry, so a leader entry must come before its minions. The skill check runs
 * separate tests of room, collision and line of sight, and for one skill it asks the formation
 * code for an answer. Nothing is kept here between calls; links live in the units and the random
 * state in the room.
 */
#include "monsters/monster_formation.h"

#include <algorithm>

#include "levels/dungeon.h"
#include "model/collision_map.h"
#include "model/paths/dynamic_path.h"
#include "model/paths/line_trace.h"
#include "model/skills/skill_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "monsters/ai/ai_control.h"
#include "monsters/monster_internal.h"
#include "monsters/monster_modes.h"
#include "monsters/monster_spawn.h"
#include "server/server_units.h"
#include "tables/levels.h"
#include "tables/skills.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"

namespace
{
// A spawn call can answer with the marker SPAWN_TEST_FOUND, which is not null and yet no unit.
// Every result must pass this test before it is dereferenced or given to the AI.
bool sPlaced(Unit* m) { return m && m != SPAWN_TEST_FOUND; }

// Both links are needed: the minion gets the leader as its target, and the leader gets the minion
// in its own group.
void sJoin(SGAMEDATA* game, Unit* leader, Unit* m)
{
    AiGeneralSetTarget(game, m, leader->unitId, UNIT_MONSTER, 0, 0);
    AiGeneralAddMinion(game, leader, m);
}
} // namespace

// Makes the new monster a leader by targeting its own id, with the fifth argument 1 where sJoin
// passes 0 for a minion. The result is handed back unchanged, so it may be null or the test
// marker.
Unit* MonsterSpawnWithTarget(SGAMEDATA* game, DungeonRoom* room, std::int32_t x, std::int32_t y,
                             std::int32_t monsterClass, std::int32_t mode, std::int32_t searchRadius, int aiFlag2,
                             std::uint16_t flags)
{
    Unit* m = MonsterSpawn(game, room, x, y, monsterClass, mode, searchRadius, flags);
    if (sPlaced(m))
        AiGeneralSetTarget(game, m, m->unitId, UNIT_MONSTER, 1, aiFlag2 ? 1 : 0);
    return m;
}

// Returns 1 when at least one minion was placed, not how many. A null leader or a count of 0 or
// less places nothing and gives 0.
int MonsterSpawnMinionsNearUnit(SGAMEDATA* game, Unit* leader, std::int32_t monsterClass, std::int32_t mode,
                                std::int32_t searchRadius, std::int32_t count, std::uint16_t flags)
{
    int placed = 0;
    for (std::int32_t k = 0; leader && k < count; ++k)
    {
        Unit* m = MonsterSpawnNearUnit(game, leader, monsterClass, mode, searchRadius, flags);
        // A failed try uses up one of the count but does not stop the rest.
        if (!sPlaced(m))
            continue;
        sJoin(game, leader, m);
        placed = 1;
    }
    return placed;
}

// Differs from the version near a unit in its centre: the minions go round the given point, while
// the room still comes from the leader.
int MonsterSpawnMinionsAt(SGAMEDATA* game, Unit* leader, std::int32_t x, std::int32_t y, std::int32_t monsterClass,
                          std::int32_t mode, std::int32_t searchRadius, std::int32_t count, std::uint16_t flags)
{
    int placed = 0;
    for (std::int32_t k = 0; leader && k < count; ++k)
    {
        Unit* m = MonsterSpawn(game, UnitsGetRoom(leader), x, y, monsterClass, mode, searchRadius, flags);
        if (!sPlaced(m))
            continue;
        sJoin(game, leader, m);
        placed = 1;
    }
    return placed;
}

// Walks the table's entries in order. With SPAWN_TEST_ONLY it answers 1 if every entry finds a
// place and stops at the first that does not; otherwise it answers 1 if any entry placed a
// monster.
int MonsterSpawnFormation(SGAMEDATA* game, DungeonRoom* room, std::int32_t x, std::int32_t y, Unit* unit,
                          std::int32_t monsterClass, std::int32_t mode, const std::int32_t* formation,
                          std::uint16_t flags)
{
    if (!formation || formation[0] <= 0)
        return 0;
    // With step 1 each entry takes the next class. FORMATION_CLASS_340 has 4 entries and step 1,
    // so base class 340 gives a leader of class 340 at (+1, +1) and minions of 341, 342 and 343 at
    // the other three corners.
    const std::int32_t n = formation[0], step = formation[2] & 1;
    Unit* leader = nullptr;
    int result = 0;
    for (std::int32_t i = 0; i < n; ++i)
    {
        // Three header words come first, then three words per entry: entry 2 starts at word 3 + 3
        // * 2 = 9.
        const std::int32_t* e = formation + 3 + 3 * i;
        const std::int32_t px = x + e[0], py = y + e[1], cls = monsterClass + i * step;
        if (flags & SPAWN_TEST_ONLY)
        {
            // The raw result is tested here, not sPlaced, because the marker counts as success in
            // a test. The entry's kind is ignored, so nothing gets linked.
            if (!MonsterSpawn(game, room, px, py, cls, mode, -1, flags))
                return 0;
            continue;
        }
        Unit* m = nullptr;
        switch (e[2])
        {
        case FORMATION_ONE:
            m = MonsterSpawn(game, room, px, py, cls, mode, -1, flags);
            break;
        case FORMATION_LEADER:
        case FORMATION_LEADER_FLAG2:
            m = MonsterSpawnWithTarget(game, room, px, py, cls, mode, -1, e[2] == FORMATION_LEADER_FLAG2, flags);
            if (sPlaced(m))
                leader = m;
            break;
        case FORMATION_MINION:
            // Minions set the result directly because m stays null for them. Without an earlier
            // leader that was really placed, the entry is skipped.
            if (leader && MonsterSpawnMinionsAt(game, leader, px, py, cls, mode, -1, 1, flags))
                result = 1;
            break;
        case FORMATION_REQUIRED:
            m = MonsterSpawn(game, room, px, py, cls, mode, -1, flags);
            // A required entry that finds no place ends the whole formation with 0, and later
            // entries are not tried.
            if (!sPlaced(m))
                return 0;
            break;
        case FORMATION_LINKED:
            if (unit)
            {
                // A linked monster exists only when the caller gave a unit, which becomes its
                // target. It is spawned with flags 0, not with the caller's flags.
                m = MonsterSpawn(game, room, px, py, cls, mode, -1, 0);
                if (sPlaced(m))
                    AiGeneralSetTarget(game, m, unit->unitId, unit->unitType, 0, 0);
            }
            break;
        default:
            break;
        }
        if (sPlaced(m))
            result = 1;
    }
    return (flags & SPAWN_TEST_ONLY) ? 1 : result;
}

// The two coordinates are unused: the formation is laid round the unit's own position. The unit is
// not passed on, so a linked entry would place nothing.
int MonsterSpawnFormationAtUnit(SGAMEDATA* game, DungeonRoom* room, std::int32_t, std::int32_t, Unit* unit,
                                std::int32_t monsterClass, std::uint16_t flags)
{
    if (monsterClass != 340 || !unit)
        return 0;
    return MonsterSpawnFormation(game, room, UnitsGetX(unit), UnitsGetY(unit), nullptr, 340, MONMODE_SKILL1,
                                 FORMATION_CLASS_340, flags);
}

// Picks a random start in the level's monster list and tries the first class from there that may
// spawn. Drawing the start advances the room's seed, so each call changes later draws from it.
int MonsterSpawnLevelMonsterAt(SGAMEDATA* game, DungeonRoom* room, std::int32_t x, std::int32_t y)
{
    const LevelsRecord* lv = room ? DataTblsGetLevelRecord(DungeonGetLevelIdOfRoom(room)) : nullptr;
    const std::int32_t n = lv ? std::min<std::int32_t>(lv->nNumNormMon, LEVELS_MONSTERS) : 0;
    if (n <= 0)
        return 0;
    const auto i = static_cast<std::int32_t>(SeedStep(&room->seed) % static_cast<std::uint32_t>(n));
    // Starts one past the drawn index, wraps round and ends on the index itself. With n = 5 and i
    // = 3 the order is 4, 0, 1, 2, 3, so each entry is looked at once.
    for (std::int32_t k = 1; k <= n; ++k)
    {
        const std::int32_t cls = lv->wMon[(i + k) % n];
        const MonStatsRecord* row =
            cls >= 0 && cls < DataTblsGetMonStatsCount() ? DataTblsGetMonStatsRecord(cls) : nullptr;
        if (!row || !(row->dwFlags & MONSTATS_FLAG_ISSPAWN))
            continue;
        // The first suitable class gets the one attempt; if it finds no place the call gives 0
        // without trying the next class.
        Unit* m = MonsterSpawn(game, room, x, y, cls, MONMODE_NEUTRAL, 5, 0);
        return sPlaced(m) ? 1 : 0;
    }
    return 0;
}

// Returns the mode to revive in and, as a side effect, makes the resurrect skill the used one if
// the monster has it. A table mode of 16 or more falls back to neutral.
std::uint32_t MonsterPrepareResurrect(Unit* monster)
{
    const MonStats2Record* looks = MonsterLooksOf(monster);
    if (!looks)
        return MONMODE_NEUTRAL;
    if (Skill* skill = SkillsGetSkillById(monster, looks->wResurrectSkill))
        UnitsSetUsedSkill(monster, skill);
    return looks->nResurrectMode < 16 ? looks->nResurrectMode
                                      : static_cast<decltype(looks->nResurrectMode)>(MONMODE_NEUTRAL);
}

namespace
{
// kPlaceMask holds all bits of kLineMask and 0x3000 besides, so a standing spot is tested more
// strictly than the line leading to it.
constexpr std::uint32_t kPlaceMask = 0x3C01, kLineMask = 0xC01, kWideLineMask = 0x805;
constexpr std::int32_t kNeverUsable = 167, kNeedsTarget = 164, kPlacedAtPoint = 184, kFormation = 199,
                       kWideLine = 203;
// These are compared with the skill row's server do function, not with skill ids like the
// constants above, so several skills can share one rule.
constexpr std::int32_t kLeapDoA = 77, kLeapDoB = 78, kPointDo = 67;

// The far edges are excluded, so rooms that touch do not both claim a border point. A room at x
// 100 with width 40 holds 100 to 139.
bool sContains(const DungeonRoom* room, std::int32_t x, std::int32_t y)
{
    const DrlgRect& r = room->subtileRect;
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

// The room of (x, y) among the monster's room and its near rooms, when it is not in town.
DungeonRoom* sNearFieldRoom(Unit* monster, std::int32_t x, std::int32_t y)
{
    DungeonRoom* own = UnitsGetRoom(monster);
    if (!own)
        return nullptr;
    DungeonRoom* found = sContains(own, x, y) ? own : nullptr;
    DungeonRoom** near = nullptr;
    std::uint32_t count = 0;
    DungeonGetNearRooms(own, &near, &count);
    for (std::uint32_t i = 0; !found && near && i < count; ++i)
        if (near[i] && sContains(near[i], x, y))
            found = near[i];
    return found && !DungeonIsTownRoom(found) ? found : nullptr;
}

std::int32_t sPattern(Unit* u)
{
    const DynamicPath* path = UnitsGetPath(u);
    return path ? PathGetCollisionPattern(path) : 0;
}

// A null room means the trace starts in the monster's own room. A trace result of 0 means nothing
// in the mask was hit.
bool sLineClear(Unit* monster, DungeonRoom* room, std::int32_t x, std::int32_t y, std::uint32_t mask)
{
    const CollisnPoint start{UnitsGetX(monster), UnitsGetY(monster)};
    CollisnPoint end{x, y};
    return CollisnTraceLine(room ? room : UnitsGetRoom(monster), &start, &end, mask) == 0;
}
} // namespace

// The first rule that matches gives the answer, so the order matters: a skill with the place-check
// flag is decided by its target's spot before any rule by id or do function. A skill that matches
// no rule is usable.
int MonsterCheckSkillUsable(SGAMEDATA* game, Unit* monster, std::int32_t skill, Unit* target, std::int32_t x,
                            std::int32_t y)
{
    if (!monster || skill < 0 || skill >= DataTblsGetSkillsCount() || skill == kNeverUsable)
        return 0;
    const SkillsRecord* row = DataTblsGetSkillsRecord(skill);
    if (!row)
        return 0;
    if (DataTblsSkillHasFlag(row, SKILLS_FLAG_TGT_PLACE_CHECK))
    {
        DungeonRoom* room = target ? UnitsGetRoom(target) : nullptr;
        return room && (target->flags & 0x2) &&
                       !CollisnTestPattern(room, UnitsGetX(target), UnitsGetY(target), sPattern(target),
                                           kPlaceMask)
                   ? 1
                   : 0;
    }
    if (skill == kNeedsTarget)
        return target ? 1 : 0;
    if (row->wSrvdofunc == kLeapDoA || row->wSrvdofunc == kLeapDoB)
    {
        if (!target || SUnitIsDead(monster) || monster->mode == MONMODE_DEATH)
            return 0;
        // The point mirrored through the target: where the monster lands beyond it.
        CollisnPoint p{2 * UnitsGetX(target) - UnitsGetX(monster), 2 * UnitsGetY(target) - UnitsGetY(monster)};
        // The search is handed p and may change it, so the exact mirrored point is kept. With the
        // monster at (10, 10) and the target at (13, 12) it is (16, 14). That exact point must be
        // free, not just some spot near it.
        const CollisnPoint at = p;
        DungeonRoom* room = CollisnFindFreeSpot(UnitsGetRoom(monster), &p, UnitsGetSizeX(monster), kPlaceMask, 0);
        if (!room || DungeonIsTownRoom(room) ||
            CollisnTestPattern(room, at.x, at.y, sPattern(monster), kPlaceMask))
            return 0;
        return sLineClear(monster, nullptr, at.x, at.y, kLineMask) ? 1 : 0;
    }
    if (skill == kPlacedAtPoint)
    {
        DungeonRoom* room = sNearFieldRoom(monster, x, y);
        return room && !CollisnTestPattern(room, x, y, sPattern(monster), kPlaceMask) &&
                       sLineClear(monster, nullptr, x, y, kLineMask)
                   ? 1
                   : 0;
    }
    // The zeros are harmless because the formation is centred on the target. Only the answer is
    // used here.
    if (skill == kFormation)
        return target && UnitsGetRoom(target) &&
                       MonsterSpawnFormationAtUnit(game, UnitsGetRoom(target), 0, 0, target, 340, 0x1)
                   ? 1
                   : 0;
    // Unlike the rule for a point above, this one does not test whether the monster would fit
    // there; the room and a clear line are enough.
    if (row->wSrvdofunc == kPointDo || skill == kWideLine)
    {
        DungeonRoom* room = sNearFieldRoom(monster, x, y);
        return room && sLineClear(monster, nullptr, x, y, skill == kWideLine ? kWideLineMask : kLineMask) ? 1 : 0;
    }
    return 1;
}
