// Small shapes of monsters that skills, thinks and superuniques place: a leader of its own
// group, minions beside a leader or at a point, fixed formations, one monster of the level's
// population at a point; and the mode a monster revives in.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct DungeonRoom;

// A formation: entry count, an unread word, the class step (bit 0), then {dx, dy, kind} each.
enum FormationKind : std::int32_t
{
    FORMATION_ONE = 0,
    FORMATION_LEADER = 1,
    FORMATION_LEADER_FLAG2 = 2,
    FORMATION_MINION = 3,
    FORMATION_REQUIRED = 4,
    FORMATION_LINKED = 5,
};
inline constexpr std::int32_t FORMATION_CLASS_340[] = {
    4, 0, 1, 1, 1, FORMATION_LEADER, 1, -1, FORMATION_MINION, -1, -1, FORMATION_MINION, -1, 1, FORMATION_MINION};

Unit* MonsterSpawnWithTarget(SGAMEDATA* game, DungeonRoom* room, std::int32_t x, std::int32_t y,
                             std::int32_t monsterClass, std::int32_t mode, std::int32_t searchRadius, int aiFlag2,
                             std::uint16_t flags);
int MonsterSpawnMinionsNearUnit(SGAMEDATA* game, Unit* leader, std::int32_t monsterClass, std::int32_t mode,
                                std::int32_t searchRadius, std::int32_t count, std::uint16_t flags);
int MonsterSpawnMinionsAt(SGAMEDATA* game, Unit* leader, std::int32_t x, std::int32_t y, std::int32_t monsterClass,
                          std::int32_t mode, std::int32_t searchRadius, std::int32_t count, std::uint16_t flags);
int MonsterSpawnFormation(SGAMEDATA* game, DungeonRoom* room, std::int32_t x, std::int32_t y, Unit* unit,
                          std::int32_t monsterClass, std::int32_t mode, const std::int32_t* formation,
                          std::uint16_t flags);
int MonsterSpawnFormationAtUnit(SGAMEDATA* game, DungeonRoom* room, std::int32_t x, std::int32_t y, Unit* unit,
                                std::int32_t monsterClass, std::uint16_t flags);
int MonsterSpawnLevelMonsterAt(SGAMEDATA* game, DungeonRoom* room, std::int32_t x, std::int32_t y);
std::uint32_t MonsterPrepareResurrect(Unit* monster);
// Whether the monster may use the skill now on the unit or at the point: 1 usable, 0 not.
int MonsterCheckSkillUsable(SGAMEDATA* game, Unit* monster, std::int32_t skill, Unit* target, std::int32_t x,
                            std::int32_t y);
