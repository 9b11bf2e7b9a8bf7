/*
 * Builds a table with one region per level id from a seed, then keeps the spawn and kill counts of
 * those regions up to date. Creation walks the level ids in ascending order and all levels draw
 * from the table's one seed, so an extra or missing draw in one level changes every later level.
 * Spawning adds classes and counts through the room's level, while kills and side changes go
 * through the spawn level stored in the monster. The uncounted flag set at spawn makes the later
 * count and kill updates leave the region alone. Process-wide totals are kept beside the tables
 * and survive their release.
 */
#include "monsters/monster_region.h"

#include <algorithm>
#include <cstring>

#include "levels/dungeon.h"
#include "model/units/unit_states.h"
#include "monsters/monster_data.h"
#include "server/game_table.h"
#include "tables/levels.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"

namespace
{
MonsterTotals sTotals{};

// Any class id may be passed, negative or past the table's end; those give null, so callers test
// the row and not the id.
const MonStatsRecord* sRow(std::int32_t cls)
{
    return cls >= 0 && cls < DataTblsGetMonStatsCount() ? DataTblsGetMonStatsRecord(cls) : nullptr;
}

const MonStats2Record* sLooks(std::int32_t cls)
{
    const MonStatsRecord* row = sRow(cls);
    return row && row->wMonStatsEx != MONSTERS_NO_ROW ? DataTblsGetMonStats2Record(row->wMonStatsEx) : nullptr;
}

// An n of 0 returns 0 without stepping the seed, which also avoids a modulo by zero.
std::uint32_t sPick(Seed* seed, std::uint32_t n) { return n ? SeedStep(seed) % n : 0; }

void sFillLevel(MonsterRegion* r, const LevelsRecord* lv, std::int32_t levelId, int d, int expansion, Seed* seed)
{
    r->act = lv->nAct;
    r->levelId = levelId;
    // Clamped before the cast, because a density of -1 would otherwise become 4294967295.
    r->monDen = static_cast<std::uint32_t>(std::max(lv->nMonDen[d], 0));
    r->monUMin = lv->nMonUMin[d];
    r->monUMax = lv->nMonUMax[d];
    r->monWndr = lv->nMonWndr;
    r->quest = lv->nQuest;
    r->monsterLevel[0] = r->monsterLevel[1] = expansion ? lv->wMonLvlEx[d] : lv->wMonLvl[d];
    r->roomCount = -1;
    r->aiVariant = -1;

    // Difficulty 0 has its own class list; 1 and 2 share the other one.
    const std::int16_t* list = d == 0 ? lv->wMon : lv->wNMon;
    std::int32_t remaining = std::min<std::int32_t>(d == 0 ? lv->nNumNormMon : lv->nNumNMon, LEVELS_MONSTERS);
    std::int16_t candidates[LEVELS_MONSTERS];
    std::copy_n(list, remaining, candidates);
    // Capped by the classes left as well, so no pick draws from an empty list: with nNumMon 5 and
    // 3 classes listed, 3 picks are made.
    const std::int32_t picks = std::min<std::int32_t>({lv->nNumMon, MONSTER_REGION_ENTRIES, remaining});
    for (std::int32_t p = 0; p < picks; ++p)
    {
        std::uint32_t index = sPick(seed, static_cast<std::uint32_t>(remaining));
        // Only the first pick is steered towards a ranged class. After 20 misses the last redraw
        // stands untested, so a level without ranged classes still gets its pick.
        if (p == 0 && lv->nRangedSpawn)
            for (int retry = 0; retry < 20; ++retry)
            {
                const MonStatsRecord* row = sRow(candidates[index]);
                if (row && (row->dwFlags & MONSTATS_FLAG_RANGEDTYPE))
                    break;
                index = sPick(seed, static_cast<std::uint32_t>(remaining));
            }
        const std::int16_t cls = candidates[index];
        // Closes the gap so the same slot cannot be drawn again: A, B, C with index 1 taken leaves
        // A, C and remaining 2.
        std::copy(candidates + index + 1, candidates + remaining, candidates + index);
        --remaining;
        const MonStatsRecord* row = sRow(cls);
        // A class that may not spawn still uses up its pick, so the region can end with fewer
        // entries than picks.
        if (!row || !(row->dwFlags & MONSTATS_FLAG_ISSPAWN))
            continue;
        RegionEntry& e = r->entries[r->entryCount];
        e.monsterClass = cls;
        e.rarity = row->nRarity;
        ++r->listedCount;
        ++r->entryCount;
        r->raritySum += row->nRarity;
    }
    // Looks are rolled after all class picks. Rolling them inside the loop above would change the
    // order of draws and so the classes a given seed yields.
    for (int i = 0; i < r->listedCount; ++i)
        MonsterRollComponentSets(seed, &r->entries[i], MONSTER_REGION_SETS);
}

MonsterRegion* sRegionOfLevel(MonsterRegionTable* table, std::int32_t levelId)
{
    return MonsterRegionGet(table, levelId);
}

bool sUncounted(Unit* monster) { return MonsterTestFlagWord2(monster, MONSTER_FLAG2_UNCOUNTED) != 0; }
} // namespace

MonsterRegionTable* MonsterRegionCreateLevels(std::uint32_t seedValue, int difficulty, int expansion)
{
    // The value indexes the three per-difficulty columns of the level records, so it must stay
    // within 0 to 2.
    const int d = std::clamp(difficulty, 0, 2);
    auto* table = new MonsterRegionTable{};
    table->seedValue = seedValue;
    SeedSet(&table->seed, seedValue, MONSTER_REGION_SEED_HIGH);
    table->count = std::max(DataTblsGetLevelsCount(), 1);
    // The trailing parentheses zero the array; slot 0 stays null since level ids start at 1.
    table->regions = new MonsterRegion*[static_cast<std::size_t>(table->count)]();
    for (std::int32_t id = 1; id < table->count; ++id)
    {
        auto* r = new MonsterRegion{};
        if (const LevelsRecord* lv = DataTblsGetLevelRecord(id))
            sFillLevel(r, lv, id, d, expansion, &table->seed);
        else
        {
            // An id without a record still gets an empty region, so a lookup within the table
            // finds an object for each id from 1 up.
            r->levelId = id;
            r->roomCount = -1;
            r->aiVariant = -1;
        }
        table->regions[id] = r;
    }
    return table;
}

void MonsterRegionCreateAll(SGAMEDATA* game)
{
    if (!game || game->monsterRegions)
        return;
    // Takes one draw from the game's seed and keeps its low 16 bits: 0x12345678 gives 0x5678. The
    // early return above keeps a second call from moving that seed.
    const std::uint32_t low = SeedStep(&game->seed) & 0xFFFF;
    game->monsterRegions = MonsterRegionCreateLevels(low, game->difficulty, game->expansion ? 1 : 0);
}

void MonsterRegionFreeTable(MonsterRegionTable* table)
{
    if (!table)
        return;
    for (std::int32_t id = 1; id < table->count; ++id)
        delete table->regions[id];
    delete[] table->regions;
    delete table->areas;
    delete table;
}

void MonsterRegionFreeAll(SGAMEDATA* game)
{
    if (!game)
        return;
    MonsterRegionFreeTable(game->monsterRegions);
    // Cleared so that no stale pointer is left and MonsterRegionCreateAll can build a new table.
    game->monsterRegions = nullptr;
}

MonsterRegion* MonsterRegionGet(MonsterRegionTable* table, std::int32_t levelId)
{
    return table && levelId > 0 && levelId < table->count ? table->regions[levelId] : nullptr;
}

MonsterRegionTable* MonsterRegionTableOf(SGAMEDATA* game) { return game ? game->monsterRegions : nullptr; }

// Set 0 gets a random variant for each component that has a choice. Each further set copies set 0
// and rerolls at most two components, the same two for all sets of this call, so the looks of one
// class stay related.
void MonsterRollComponentSets(Seed* seed, RegionEntry* entry, int wanted)
{
    const MonStats2Record* looks = sLooks(entry->monsterClass);
    if (!looks || entry->setCount >= MONSTER_REGION_SETS)
        return;
    int v[MONSTER_COMPONENT_COUNT];
    int spare = 0;
    for (int c = 0; c < MONSTER_COMPONENT_COUNT; ++c)
    {
        v[c] = std::min<int>(looks->nVariants[c], 15);
        if (v[c] >= 2)
            spare += v[c] - 1;
    }
    spare = std::min(spare, 254);
    // 2^S only matters below 2: from there it already exceeds the three sets.
    int n = std::min(wanted, MONSTER_REGION_SETS - entry->setCount);
    // With spare 0 just one look exists, and with spare 1 a single component has two variants,
    // which makes two looks. Asking for more would only produce duplicates.
    if (spare < 2)
        n = std::min(n, (1 << spare) - entry->setCount);
    if (n <= 0)
        return;
    if (entry->setCount == 0)
    {
        for (int c = 0; c < MONSTER_COMPONENT_COUNT; ++c)
            entry->sets[0][c] = static_cast<std::uint8_t>(v[c] >= 2 ? SeedStep(seed) % v[c] : 0);
        entry->setCount = 1;
        --n;
    }
    int list[MONSTER_COMPONENT_COUNT];
    int size = 0;
    for (int c = 0; c < MONSTER_COMPONENT_COUNT; ++c)
        if (v[c] >= 2)
            list[size++] = c;
    if (size == 0)
        return;
    int c1 = list[0], c2 = list[0];
    if (size > 1)
    {
        // Moving the last item into the drawn place keeps the second draw from repeating the
        // first: from 0, 2, 5 with 0 drawn, the list becomes 5, 2, 5 and the second draw uses its
        // first two.
        const int at = static_cast<int>(SeedStep(seed) % static_cast<std::uint32_t>(size));
        c1 = list[at];
        list[at] = list[size - 1];
        c2 = list[SeedStep(seed) % static_cast<std::uint32_t>(size - 1)];
    }
    for (; n > 0; --n)
    {
        std::uint8_t* set = entry->sets[entry->setCount];
        std::memcpy(set, entry->sets[0], MONSTER_COMPONENT_COUNT);
        // Three tries to differ from all earlier sets; the third result is kept even if it is a
        // duplicate, so the loop always ends.
        for (int tries = 3; tries > 0; --tries)
        {
            set[c1] = static_cast<std::uint8_t>(v[c1] ? SeedStep(seed) % v[c1] : 0);
            if (c2 != c1)
                set[c2] = static_cast<std::uint8_t>(v[c2] ? SeedStep(seed) % v[c2] : 0);
            bool same = false;
            for (int s = 0; s < entry->setCount && !same; ++s)
                same = std::memcmp(entry->sets[s], set, MONSTER_COMPONENT_COUNT) == 0;
            if (!same)
                break;
        }
        ++entry->setCount;
    }
}

// Finds the class in the region of the room's level or appends it. An appended class raises
// entryCount but neither listedCount nor raritySum, so it stays apart from the classes picked at
// creation.
RegionEntry* MonsterRegionAddClass(MonsterRegionTable* table, DungeonRoom* room, Unit* monster)
{
    if (!room || !monster)
        return nullptr;
    MonsterRegion* r = MonsterRegionGet(table, DungeonGetLevelIdOfRoom(room));
    if (!r)
        return nullptr;
    const auto cls = static_cast<std::int32_t>(monster->classId);
    if (cls == 195 || cls == 196 || cls == 294 || cls == 296)
        return nullptr;
    for (int i = 0; i < r->entryCount; ++i)
        if (r->entries[i].monsterClass == cls)
            return &r->entries[i];
    if (r->entryCount > MONSTER_REGION_ENTRIES - 1)
        return nullptr;
    RegionEntry* next = &r->entries[r->entryCount];
    const MonStats2Record* looks = sLooks(cls);
    if (!looks || looks->nTotalPieces < 3)
        return next;
    *next = RegionEntry{};
    next->monsterClass = static_cast<std::int16_t>(cls);
    ++r->entryCount;
    // Draws from the monster's own seed, which leaves the table's seed where level creation put
    // it.
    MonsterRollComponentSets(&monster->seed, next, MONSTER_REGION_SETS);
    return next;
}

void MonsterRegionCountSpawn(MonsterRegionTable* table, DungeonRoom* room, Unit* monster, int uncounted)
{
    if (!monster || !MonsterGetData(monster))
        return;
    // The process total takes in uncounted monsters too; only the region's count leaves them out.
    ++sTotals.spawned;
    if (uncounted)
    {
        MonsterChangeFlagWord2(monster, MONSTER_FLAG2_UNCOUNTED, 1);
        return;
    }
    if (MonsterRegion* r = room ? MonsterRegionGet(table, DungeonGetLevelIdOfRoom(room)) : nullptr)
        ++r->monstersCounted;
}

void MonsterRegionUpdateCounts(MonsterRegionTable* table, Unit* monster, std::uint32_t oldSide,
                               std::uint32_t newSide)
{
    if (!monster || !MonsterGetData(monster) || sUncounted(monster) || monster->mode == 12 || oldSide == newSide)
        return;
    MonsterRegion* r = sRegionOfLevel(table, static_cast<std::int32_t>(MonsterGetSpawnLevel(monster)));
    if (!r || r->quest)
        return;
    // Side 0 is the side the region counts. A change from 0 to 4 and one from 4 back to 0 both
    // leave the number as it is, so the pair balances.
    if (oldSide == 0 && (newSide == 1 || newSide == 2))
        --r->monstersCounted;
    else if (newSide == 0 && oldSide != 4)
        ++r->monstersCounted;
}

// Returns the monster's side, or 1 for an uncounted one whatever its side. Only side 0 adds to the
// region's kills.
std::uint32_t MonsterRegionCountKill(MonsterRegionTable* table, Unit* monster)
{
    if (!monster || !MonsterGetData(monster))
        return 0;
    ++sTotals.killed;
    if (sUncounted(monster))
        return 1;
    const auto side = static_cast<std::uint32_t>(StatsGetUnitAlignment(monster));
    if (side == 0)
        if (MonsterRegion* r = sRegionOfLevel(table, static_cast<std::int32_t>(MonsterGetSpawnLevel(monster))))
            ++r->monstersKilled;
    return side;
}

// Takes back the region's kill under the same conditions that MonsterRegionCountKill uses to add
// it; the process total is not lowered.
std::uint32_t MonsterRegionUncountKill(MonsterRegionTable* table, Unit* monster)
{
    if (!monster || !MonsterGetData(monster))
        return 0;
    if (sUncounted(monster))
        return 1;
    const auto side = static_cast<std::uint32_t>(StatsGetUnitAlignment(monster));
    if (side == 0)
        if (MonsterRegion* r = sRegionOfLevel(table, static_cast<std::int32_t>(MonsterGetSpawnLevel(monster))))
            --r->monstersKilled;
    return side;
}

void MonsterRegionMoveUnit(MonsterRegionTable* table, std::int32_t storedLevel, std::int32_t currentLevel,
                           std::uint32_t side, int dead, int storedFlag, Unit* monster)
{
    MonsterRegion* stored = MonsterRegionGet(table, storedLevel);
    MonsterRegion* current = MonsterRegionGet(table, currentLevel);
    if (!monster)
    {
        // No unit came back, so a living monster of side 0 is taken off the count of the level it
        // was stored for.
        if (!side && !dead && !storedFlag && stored)
            --stored->monstersCounted;
        return;
    }
    MonsterServerData* data = MonsterGetData(monster);
    if (!data)
        return;
    // Keeps the stored level as the spawn level, so a later kill is booked where the monster was
    // first counted.
    if (stored != current)
        MonsterSetSpawnLevel(monster, static_cast<std::uint32_t>(storedLevel));
    // The re-creation counted it once more in the current level; its first count still stands.
    if (storedFlag || !current)
        return;
    if (StatsGetUnitAlignment(monster) == 0)
        --current->monstersCounted;
    if (data->typeFlags & MONTYPE_UNIQUE)
        --current->uniquesCounted;
}

void MonsterCountUnique(SGAMEDATA* game, Unit* monster)
{
    MonsterServerData* data = MonsterGetData(monster);
    if (!game || !data)
        return;
    // The flag makes repeated calls harmless: the first one counts and sets it, the next ones find
    // it set.
    if (!(data->typeFlags & MONTYPE_COUNTED_UNIQUE))
        if (MonsterRegion* r =
                MonsterRegionGet(game->monsterRegions, static_cast<std::int32_t>(MonsterGetSpawnLevel(monster))))
            ++r->uniquesCounted;
    data->typeFlags |= MONTYPE_COUNTED_UNIQUE;
}

MonsterTotals MonstersGetTotals() { return sTotals; }
