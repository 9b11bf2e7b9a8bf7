// A game's monster regions, one per level: which classes populate the level and how they
// look, its density, unique allowance and monster level, made from the game's seed at game
// creation; and the counts of rooms, uniques, wanderers, living monsters and kills.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "model/units/unit.h"
#include "monsters/monster_spawn.h"
#include "tables/seed.h"

struct SGAMEDATA;
struct DungeonRoom;

inline constexpr int MONSTER_REGION_ENTRIES = 13;
inline constexpr int MONSTER_REGION_SETS = 3;
inline constexpr std::uint32_t MONSTER_REGION_SEED_HIGH = 666;

// The uncounted bit of the monster's second flag word.
inline constexpr std::uint16_t MONSTER_FLAG2_UNCOUNTED = 0x2;

enum MonsterTypeFlag : std::uint32_t
{
    MONTYPE_UNIQUE = 0x1,
    MONTYPE_SUPERUNIQUE = 0x2,
    MONTYPE_CHAMPION = 0x4,
    MONTYPE_COUNTED_UNIQUE = 0x8,
    MONTYPE_MINION = 0x10,
};

struct RegionEntry
{
    std::int16_t monsterClass;
    std::uint8_t rarity;
    // The count and the sets lie together: the monster set-up reads them as one block.
    std::uint8_t setCount;
    std::uint8_t sets[MONSTER_REGION_SETS][MONSTER_COMPONENT_COUNT];
};
static_assert(offsetof(RegionEntry, sets) == offsetof(RegionEntry, setCount) + 1);

struct MonsterRegion
{
    std::uint8_t act;
    std::int32_t roomsOpened;
    std::int32_t roomsPopulated;
    std::int32_t roomCount; // -1 until the level's first population asks
    std::uint8_t listedCount;
    std::uint32_t raritySum; // 32 bits: an 8-bit sum wraps and skews every pick
    std::uint8_t entryCount;
    RegionEntry entries[MONSTER_REGION_ENTRIES];
    std::uint32_t monDen;
    std::uint8_t monUMin;
    std::uint8_t monUMax;
    std::uint8_t monWndr;
    std::int32_t levelId;
    std::int32_t wanderersSpawned;
    std::int32_t uniquesCounted;
    std::int32_t monstersCounted;
    std::int32_t monstersKilled;
    std::int32_t aiVariant;
    std::uint8_t quest;
    std::int32_t monsterLevel[2];
};

struct MonsterRegionTable
{
    std::int32_t count; // level ids 1 .. count - 1 have a region
    MonsterRegion** regions;
    Seed seed;
    std::uint32_t seedValue;
    std::uint32_t superUniquesPlaced[16]; // a bit per superunique row
    // Each room's population area, kept while the game lives (monsters point at theirs).
    std::unordered_map<DungeonRoom*, RoomArea>* areas;
    // The town NPCs' scripted walks so far: every fourth takes another path type.
    std::uint32_t npcWalkCount;
};

void MonsterRegionCreateAll(SGAMEDATA* game);
MonsterRegionTable* MonsterRegionCreateLevels(std::uint32_t seedValue, int difficulty, int expansion);
void MonsterRegionFreeAll(SGAMEDATA* game);
void MonsterRegionFreeTable(MonsterRegionTable* table);
// Null for a level id outside the table (or no table).
MonsterRegion* MonsterRegionGet(MonsterRegionTable* table, std::int32_t levelId);
MonsterRegionTable* MonsterRegionTableOf(SGAMEDATA* game);
RegionEntry* MonsterRegionAddClass(MonsterRegionTable* table, DungeonRoom* room, Unit* monster);
void MonsterRollComponentSets(Seed* seed, RegionEntry* entry, int wanted);
void MonsterRegionCountSpawn(MonsterRegionTable* table, DungeonRoom* room, Unit* monster, int uncounted);
void MonsterRegionUpdateCounts(MonsterRegionTable* table, Unit* monster, std::uint32_t oldSide,
                               std::uint32_t newSide);
std::uint32_t MonsterRegionCountKill(MonsterRegionTable* table, Unit* monster);
std::uint32_t MonsterRegionUncountKill(MonsterRegionTable* table, Unit* monster);
void MonsterRegionMoveUnit(MonsterRegionTable* table, std::int32_t storedLevel, std::int32_t currentLevel,
                           std::uint32_t side, int dead, int storedFlag, Unit* monster);
void MonsterCountUnique(SGAMEDATA* game, Unit* monster);

// Every monster placed by the spawning core and every one that entered its death mode,
// over all games of the process (the host's summary).
struct MonsterTotals
{
    std::uint32_t spawned, killed;
};
MonsterTotals MonstersGetTotals();
