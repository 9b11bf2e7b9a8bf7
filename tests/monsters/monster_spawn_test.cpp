// The spawning core in hand-made rooms: the ring search, wall placement, the class position
// rules, test-only requests, minion parties; and the regions made from a seed and their counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

#include "levels/tiles/tile_file.h"
#include "model/collision_map.h"
#include "model/stats/stat_ids.h"
#include "model/units/unit_position.h"
#include "monster_fixture.h"
#include "monsters/ai/ai_invariant.h"
#include "monsters/monster_formation.h"
#include "monsters/monster_idle.h"
#include "monsters/monster_mods.h"
#include "monsters/monster_populate.h"
#include "monsters/monster_region.h"
#include "monsters/monster_spawn.h"
#include "monsters/monster_unique.h"
#include "server/game_table.h"
#include "server/idle_monsters.h"
#include "tables/levels.h"
#include "tables/monsters/monster_looks.h"

namespace
{
// Places monsters in the fixture's small rooms and checks where they land, who leads them and how
// their level's region counts move. The fixture makes the game's regions and gives the rooms fixed
// seeds, so searches and rolls repeat from run to run. Tests that look at counts first put a room
// into level 2 with SetRoomLevel and then read region 2. Spawned monsters are found again by
// walking the game's monster hash. Table rows are edited in place, before the call that reads
// them.
constexpr std::int32_t kShambler = 0, kImp = 6, kShaman = 7;

class MonsterSpawnTest : public MonsterTest
{
  protected:
    void SetUp() override
    {
        MonsterTest::SetUp();
        // The base set-up has to come first, since it provides the game and rooms used here. Each
        // room then gets its own seed, 11 for room 0, 12 for room 1 and so on, so no two rooms
        // draw the same series.
        MonsterRegionCreateAll(Game());
        for (std::size_t i = 0; i < rooms_.size(); ++i)
            SeedInitLow(&rooms_[i]->seed, static_cast<std::uint32_t>(11 + i));
    }
    void TearDown() override
    {
        // The regions hang on the game, so they are freed while the base fixture still has it.
        MonsterRegionFreeAll(Game());
        MonsterTest::TearDown();
    }
    // The looks record is reached through the row's wMonStatsEx and is the table's own, not a
    // copy. Classes that name the same looks row share whatever a test writes here.
    static MonStats2Record* Looks(std::int32_t cls)
    {
        return const_cast<MonStats2Record*>(DataTblsGetMonStats2Record(Row(cls)->wMonStatsEx));
    }
    void Block(DungeonRoom* room, int x, int y) { CollisnSetMaskAt(room, x, y, 0x1); }
    // Counts the monsters of the whole game, in all rooms, by following each hash bucket's chain.
    // Tests with monsters already standing must therefore compare against an earlier count.
    int Monsters()
    {
        int n = 0;
        for (Unit* bucket : Game()->unitHash[UNIT_MONSTER])
            for (Unit* u = bucket; u; u = u->nextInHash)
                ++n;
        return n;
    }
    // The monsters that room 1 gets in groups only, over twelve seeded populations of its region.
    int GroupsOverTwelveSeeds(MonsterRegion* r, std::uint32_t gameSeed, std::uint32_t roomSeed)
    {
        int total = 0;
        for (std::uint32_t run = 0; run < 12; ++run)
        {
            SeedInitLow(&Game()->seed, gameSeed + run);
            SeedInitLow(&rooms_[1]->seed, roomSeed + run);
            // These are set again for every run, because populating writes back to the region, as
            // it does when it caps monDen at 10000.
            r->roomCount = 4;
            r->monDen = 10000;
            r->monUMin = r->monUMax = 0; // groups only
            MonsterPopulateRoom(Game(), rooms_[1]);
            // Counted before the removal, which also clears the room for the next run's
            // population.
            total += Monsters();
            SUnitRemoveAllUnits(Game());
        }
        return total;
    }
    // The larger of the two axis distances is the number of the square ring a monster stands on:
    // (56, 13) seen from (50, 10) gives 6, wherever on that ring it lies.
    static int Chebyshev(Unit* m, int x, int y)
    {
        return std::max(std::abs(UnitsGetX(m) - x), std::abs(UnitsGetY(m) - y));
    }
};

TEST_F(MonsterSpawnTest, TheRingSearchTestsRingsOfThreeAndRefusesRadiusZeroAndTheZeroLines)
{
    DungeonRoom* room = rooms_[1];
    // Radius -1: the exact point or nothing.
    Unit* exact = MonsterSpawn(Game(), room, 60, 20, kShambler, MONMODE_NEUTRAL, -1, 0);
    ASSERT_NE(exact, nullptr);
    EXPECT_EQ(UnitsGetX(exact), 60);
    EXPECT_EQ(UnitsGetY(exact), 20);
    Block(room, 62, 22);
    EXPECT_EQ(MonsterSpawn(Game(), room, 62, 22, kShambler, MONMODE_NEUTRAL, -1, SPAWN_NO_MINIONS), nullptr);
    // Radius 0 never places, even on a free point.
    EXPECT_EQ(MonsterSpawn(Game(), room, 70, 30, kShambler, MONMODE_NEUTRAL, 0, 0), nullptr);
    // Everything within 3 blocked: the first ring fails as a whole and the second (6) holds it.
    for (int x = 47; x <= 53; ++x)
        for (int y = 7; y <= 13; ++y)
            Block(room, x, y);
    // The radius counts rings, and rings lie three apart. Radius 1 tries only distance 3, which is
    // blocked; 2 reaches distance 6; 3 may go on to 9 but stops at the first ring that has room,
    // so it also gives 6.
    for (int radius : {1, 2, 3})
    {
        Unit* m = MonsterSpawn(Game(), room, 50, 10, kShambler, MONMODE_NEUTRAL, radius, 0);
        if (radius == 1)
        {
            EXPECT_EQ(m, nullptr);
            continue;
        }
        ASSERT_NE(m, nullptr) << radius;
        EXPECT_EQ(Chebyshev(m, 50, 10), 6) << radius;
        SUnitRemoveUnit(Game(), m);
    }
    // A point on x 0 is no position, though it lies in room 0.
    EXPECT_EQ(MonsterSpawn(Game(), rooms_[0], 0, 20, kShambler, MONMODE_NEUTRAL, -1, 0), nullptr);
    // Collision type 3: the blocked point is taken.
    Looks(kShambler)->nSpawnCol = 3;
    EXPECT_NE(MonsterSpawn(Game(), room, 62, 22, kShambler, MONMODE_NEUTRAL, -1, 0), nullptr);
}

TEST_F(MonsterSpawnTest, ATestOnlyRequestStepsTheRoomSeedAlone)
{
    DungeonRoom* room = rooms_[1];
    // Both seeds are copied by value before the request, to be compared byte for byte afterwards.
    const Seed gameSeed = Game()->seed, roomSeed = room->seed;
    MonsterRegion* region = MonsterRegionGet(Game()->monsterRegions, 2);
    SetRoomLevel(1, 2);
    const std::int32_t counted = region->monstersCounted;
    // Success comes back as a marker and not as a monster, so a caller may compare the result but
    // has no unit to work with.
    EXPECT_EQ(MonsterSpawn(Game(), room, 55, 15, kShambler, MONMODE_NEUTRAL, 2, SPAWN_TEST_ONLY),
              SPAWN_TEST_FOUND);
    EXPECT_EQ(Monsters(), 0);
    EXPECT_EQ(region->monstersCounted, counted);
    EXPECT_EQ(std::memcmp(&Game()->seed, &gameSeed, sizeof gameSeed), 0);
    // The search draws from the room's seed even when it only tests. A real spawn that follows a
    // test therefore goes on from a later point in the series, though the game's own seed has not
    // moved.
    EXPECT_NE(std::memcmp(&room->seed, &roomSeed, sizeof roomSeed), 0);
    // A real one is counted in its level, and an uncounted one is marked instead.
    Unit* m = MonsterSpawn(Game(), room, 55, 15, kShambler, MONMODE_NEUTRAL, 2, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(region->monstersCounted, counted + 1);
    Unit* u = MonsterSpawn(Game(), room, 65, 15, kShambler, MONMODE_NEUTRAL, 2, SPAWN_UNCOUNTED);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(region->monstersCounted, counted + 1);
    EXPECT_TRUE(MonsterTestFlagWord2(u, MONSTER_FLAG2_UNCOUNTED));
}

TEST_F(MonsterSpawnTest, WallPlacementTestsEachTileOnceEvenInARoomOfOneTile)
{
    DungeonRoom* room = rooms_[1];
    Looks(kShambler)->nSpawnCol = 1;
    TileRecord wall{};
    wall.flags = 0x2;
    TileEntry entries[3]{};
    // All three entries share the one wall record, so clearing its flags later changes them
    // together. Only the first is in use until the count is raised to 3.
    for (int i = 0; i < 3; ++i)
    {
        entries[i] = TileEntry{};
        entries[i].tileX = i + 1, entries[i].tileY = 2, entries[i].tile = &wall;
    }
    RoomTiles tiles{};
    tiles.entries[ROOM_TILES_FLOORS] = entries;
    tiles.used[ROOM_TILES_FLOORS] = 1;
    room->tileLists = &tiles;
    // One tile: tested once; placed at its middle, and refused once a monster stands there.
    Unit* m = MonsterSpawn(Game(), room, 0, 0, kShambler, MONMODE_NEUTRAL, -1, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(UnitsGetX(m), (room->tileRect.x + 1) * 5 + 3);
    EXPECT_EQ(UnitsGetY(m), 2 * 5 + 3);
    EXPECT_EQ(MonsterSpawn(Game(), room, 0, 0, kShambler, MONMODE_NEUTRAL, -1, 0), nullptr);
    // Three tiles without the wall flag: none passes and the search ends.
    wall.flags = 0;
    tiles.used[ROOM_TILES_FLOORS] = 3;
    EXPECT_EQ(MonsterSpawn(Game(), room, 0, 0, kShambler, MONMODE_NEUTRAL, -1, 0), nullptr);
    // The tile lists live in this function's frame, so the room must let go of them before the
    // fixture tears it down.
    room->tileLists = nullptr;
}

TEST_F(MonsterSpawnTest, ClassPositionRulesByBaseClass)
{
    DungeonRoom* room = rooms_[1];
    const struct
    {
        std::int16_t base;
        int bx, by; // the point the rule looks at, from (x, y)
        int spawning;
        // Base 298 looks at its own point only when not spawning, and base 0 has no rule, so a
        // block under either leaves a spawning check at 1. Base 528 looks two right and four down:
        // from (60, 20) that is (62, 24).
        int whenBlocked;
    } cases[] = {
        {206, 0, 3, 1, 0}, {228, 0, 2, 1, 0}, {528, 2, 4, 1, 0},
        {298, 0, 0, 0, 0}, {298, 0, 0, 1, 1}, {0, 0, 0, 1, 1},
    };
    int x = 50;
    for (const auto& c : cases)
    {
        // The rule is chosen by the row's base id, not by the class asked about, so one class can
        // stand in for all the cases.
        Row(kShambler)->nBaseId = c.base;
        EXPECT_EQ(MonsterCheckSpawnPosition(kShambler, room, x, 20, c.spawning), 1) << c.base;
        Block(room, x + c.bx, 20 + c.by);
        EXPECT_EQ(MonsterCheckSpawnPosition(kShambler, room, x, 20, c.spawning), c.whenBlocked) << c.base;
        // Blocks stay in the room, so each case moves five points right to be clear of those set
        // before it.
        x += 5;
    }
    // 334 looks up and to the left under its own mask; a point no room holds never suits.
    Row(kShambler)->nBaseId = 334;
    CollisnSetMaskAt(room, 73, 28, 0x40);
    EXPECT_EQ(MonsterCheckSpawnPosition(kShambler, room, 75, 30, 1), 0);
    Row(kShambler)->nBaseId = 206;
    // Base 206 looks three points down, here at y 42, which lies outside the rooms, and that
    // counts as blocked. A class of -1 has no row and so no rule, and passes at the same point.
    EXPECT_EQ(MonsterCheckSpawnPosition(kShambler, room, 60, 39, 1), 0);
    EXPECT_EQ(MonsterCheckSpawnPosition(-1, room, 60, 39, 1), 1);
}

TEST_F(MonsterSpawnTest, APartyLeaderWithSetBossLeadsItsAlternatingMinions)
{
    MonStatsRecord* shaman = Row(kShaman);
    // Fills the second minion slot, so the party has two classes to alternate between; the first
    // slot holds the imp.
    shaman->nMinion[1] = static_cast<std::int16_t>(kShambler);
    shaman->dwFlags |= MONSTATS_FLAG_SETBOSS;
    Unit* leader = MonsterSpawn(Game(), rooms_[1], 60, 20, kShaman, MONMODE_NEUTRAL, -1, 0);
    ASSERT_NE(leader, nullptr);
    std::vector<std::uint32_t> classes;
    for (Unit* bucket : Game()->unitHash[UNIT_MONSTER])
        for (Unit* u = bucket; u; u = u->nextInHash)
            if (u != leader)
                classes.push_back(u->unitId);
    // The hash walk gives the minions in bucket order. Sorting their unit ids brings back the
    // order they were made in, which the even and odd test below depends on.
    std::sort(classes.begin(), classes.end());
    ASSERT_GE(classes.size(), static_cast<std::size_t>(shaman->nPartyMin));
    ASSERT_LE(classes.size(), static_cast<std::size_t>(shaman->nPartyMax));
    for (std::size_t i = 0; i < classes.size(); ++i)
    {
        Unit* m = SUnitFindUnit(Game(), UNIT_MONSTER, classes[i]);
        EXPECT_EQ(static_cast<std::int32_t>(m->classId), i % 2 ? kShambler : kImp) << i;
        EXPECT_EQ(AiGeneralGetTargetUnit(m), leader);
    }
    // The leader's own target is itself, which marks it as the head of the group; its minions
    // point to it as well.
    EXPECT_EQ(AiGeneralGetTargetUnit(leader), leader);
    // Without SetBoss the minions stay ungrouped; with no-minions none come.
    shaman->dwFlags &= ~MONSTATS_FLAG_SETBOSS;
    const int before = Monsters();
    Unit* plain = MonsterSpawn(Game(), rooms_[2], 100, 20, kShaman, MONMODE_NEUTRAL, -1, 0);
    ASSERT_NE(plain, nullptr);
    // More than one above the old count means that minions came too, though none of them was tied
    // to a leader.
    EXPECT_GT(Monsters(), before + 1);
    EXPECT_EQ(AiGeneralGetTargetUnit(plain), nullptr);
    const int again = Monsters();
    ASSERT_NE(MonsterSpawn(Game(), rooms_[2], 110, 30, kShaman, MONMODE_NEUTRAL, -1, SPAWN_NO_MINIONS), nullptr);
    EXPECT_EQ(Monsters(), again + 1);
}

TEST_F(MonsterSpawnTest, RegionsReplayFromTheSeedAndKeepTheirPicksWithinTheLists)
{
    MonsterRegionTable* a = MonsterRegionCreateLevels(1234, 0, 1);
    MonsterRegionTable* b = MonsterRegionCreateLevels(1234, 0, 1);
    MonsterRegionTable* c = MonsterRegionCreateLevels(99, 0, 1);
    bool differs = false;
    for (std::int32_t id = 1; id < a->count; ++id)
    {
        const MonsterRegion *ra = MonsterRegionGet(a, id), *rb = MonsterRegionGet(b, id),
                            *rc = MonsterRegionGet(c, id);
        // This must stop the test on a mismatch, since the loop below reads both regions' entries
        // up to the first one's count.
        ASSERT_EQ(ra->listedCount, rb->listedCount) << id;
        for (int e = 0; e < ra->listedCount; ++e)
        {
            EXPECT_EQ(ra->entries[e].monsterClass, rb->entries[e].monsterClass);
            EXPECT_EQ(std::memcmp(ra->entries[e].sets, rb->entries[e].sets, sizeof ra->entries[e].sets), 0);
            // One differing class in any level is enough. Two seeds may well agree on many levels,
            // so no single level is required to differ.
            differs = differs || ra->entries[e].monsterClass != rc->entries[e].monsterClass;
        }
        const LevelsRecord* lv = DataTblsGetLevelRecord(id);
        EXPECT_LE(ra->listedCount, std::min<int>({lv->nNumMon, MONSTER_REGION_ENTRIES, lv->nNumNormMon})) << id;
        // A new region has -1 rooms, which keeps "not counted yet" apart from a level with none.
        EXPECT_EQ(ra->roomCount, -1);
    }
    EXPECT_TRUE(differs);
    MonsterRegionFreeTable(a);
    MonsterRegionFreeTable(b);
    MonsterRegionFreeTable(c);

    // Rarities past 255 sum in full; a candidate without isSpawn takes a pick and adds nothing.
    const LevelsRecord* two = DataTblsGetLevelRecord(2);
    for (int i = 0; i < two->nNumNormMon; ++i)
        Row(two->wMon[i])->nRarity = 200;
    Row(two->wMon[0])->dwFlags &= ~MONSTATS_FLAG_ISSPAWN;
    // Picks and rarity sums are fixed when the table is made, so the edited rows show only in a
    // table made after the edits.
    MonsterRegionTable* t = MonsterRegionCreateLevels(1234, 0, 1);
    const MonsterRegion* r = MonsterRegionGet(t, 2);
    const int picks = std::min<int>(two->nNumMon, two->nNumNormMon);
    EXPECT_EQ(r->listedCount, picks - 1);
    // Three listed classes would give 600, which a byte would hold as 88.
    EXPECT_EQ(r->raritySum, 200u * r->listedCount);
    for (int e = 0; e < r->listedCount; ++e)
        EXPECT_NE(r->entries[e].monsterClass, two->wMon[0]);
    MonsterRegionFreeTable(t);
}

TEST_F(MonsterSpawnTest, ComponentSetsFollowTheSpareVariants)
{
    const struct
    {
        std::uint8_t head, body; // variant counts of two components
        // The count never passes the three asked for: two components of two variants allow four
        // combinations but give 3 sets, while a single combination gives 1.
        int sets;
    } cases[] = {{1, 1, 1}, {2, 1, 2}, {3, 1, 3}, {2, 2, 3}, {15, 15, 3}};
    MonStats2Record* looks = Looks(kShambler);
    for (const auto& c : cases)
    {
        // All other components are cleared, so only the first two can vary between sets.
        std::memset(looks->nVariants, 0, sizeof looks->nVariants);
        looks->nVariants[0] = c.head;
        looks->nVariants[1] = c.body;
        RegionEntry e{};
        e.monsterClass = kShambler;
        Seed seed;
        SeedInitLow(&seed, 77);
        MonsterRollComponentSets(&seed, &e, 3);
        EXPECT_EQ(e.setCount, c.sets) << int(c.head) << "/" << int(c.body);
        for (int s = 0; s < e.setCount; ++s)
        {
            // A set holds zero-based variant numbers, so 15 variants allow 0 to 14. A count of 0
            // or 1 leaves 0 as the only choice, hence the floor of 1.
            EXPECT_LT(e.sets[s][0], std::max<int>(c.head, 1));
            EXPECT_LT(e.sets[s][1], std::max<int>(c.body, 1));
        }
        // Asking again past three makes nothing more.
        MonsterRollComponentSets(&seed, &e, 3);
        EXPECT_EQ(e.setCount, c.sets);
    }
    // 16 components of 15 variants each: far past any power that fits, still three sets.
    std::memset(looks->nVariants, 15, sizeof looks->nVariants);
    RegionEntry e{};
    e.monsterClass = kShambler;
    Seed seed;
    SeedInitLow(&seed, 5);
    MonsterRollComponentSets(&seed, &e, 3);
    EXPECT_EQ(e.setCount, 3);
}

TEST_F(MonsterSpawnTest, SideChangesKillsAndUncountedMonstersMoveTheCounts)
{
    SetRoomLevel(1, 2);
    MonsterRegion* r = MonsterRegionGet(Game()->monsterRegions, 2);
    Unit* m = MonsterSpawn(Game(), rooms_[1], 60, 20, kShambler, MONMODE_NEUTRAL, -1, 0);
    ASSERT_NE(m, nullptr);
    const std::int32_t base = r->monstersCounted;
    const struct
    {
        std::uint32_t from, to;
        int delta;
    } cases[] = {{0, 1, -1}, {1, 0, +1}, {0, 4, 0}, {4, 0, 0}, {0, 2, -1}, {2, 0, +1}, {1, 1, 0}};
    std::int32_t expected = base;
    for (const auto& c : cases)
    {
        MonsterRegionUpdateCounts(Game()->monsterRegions, m, c.from, c.to);
        expected += c.delta;
        EXPECT_EQ(r->monstersCounted, expected) << c.from << "->" << c.to;
    }
    // The server's side change tells the counts when asked to.
    SUnitSetAlignment(m, 2, 1);
    EXPECT_EQ(r->monstersCounted, expected - 1);
    SUnitSetAlignment(m, 0, 1);
    EXPECT_EQ(r->monstersCounted, expected);
    // The monster now stands on side 2 while still counted. The call below takes it back to side
    // 0, also without an update, so that side and count agree again.
    SUnitSetAlignment(m, 2, 0);
    EXPECT_EQ(r->monstersCounted, expected) << "without updateRegion";
    SUnitSetAlignment(m, 0, 0);
    // A quest level keeps its count through side changes.
    r->quest = 1;
    MonsterRegionUpdateCounts(Game()->monsterRegions, m, 0, 1);
    EXPECT_EQ(r->monstersCounted, expected);
    r->quest = 0;
    EXPECT_EQ(MonsterRegionCountKill(Game()->monsterRegions, m), 0u);
    EXPECT_EQ(r->monstersKilled, 1);
    // Takes back one counted kill, as for a monster that is raised again.
    MonsterRegionUncountKill(Game()->monsterRegions, m);
    EXPECT_EQ(r->monstersKilled, 0);
    // With this mark both calls below leave the region alone, for kills as well as for side
    // changes.
    MonsterChangeFlagWord2(m, MONSTER_FLAG2_UNCOUNTED, 1);
    MonsterRegionCountKill(Game()->monsterRegions, m);
    MonsterRegionUpdateCounts(Game()->monsterRegions, m, 0, 1);
    EXPECT_EQ(r->monstersKilled, 0);
    EXPECT_EQ(r->monstersCounted, expected);
    // A unique is counted once however often it is asked.
    MonsterCountUnique(Game(), m);
    MonsterCountUnique(Game(), m);
    // The uncounted mark is still set here and does not keep the monster out of the uniques'
    // count, which is held separately.
    EXPECT_EQ(r->uniquesCounted, 1);
}

TEST_F(MonsterSpawnTest, UniqueChancesGrowAsRoomsOpenUntilTheMinimumIsMet)
{
    SetRoomLevel(1, 2);
    // A region of the test's own, not the game's, so its counters can be set freely and nothing
    // needs to be put back.
    MonsterRegion region{};
    region.monUMin = 2;
    region.monUMax = 2;
    region.roomCount = 10;
    auto uniques = [&](int opened)
    {
        region.roomsOpened = opened;
        int n = 0;
        // Picking a kind does not itself count a unique: with a maximum of 2, all 400 picks can
        // still come back unique. The count has to be raised by whoever places the monster.
        for (int i = 0; i < 400; ++i)
            n += MonsterPickSpawnKind(&region, rooms_[1]) == SPAWN_KIND_UNIQUE;
        return n;
    };
    const int early = uniques(1), middle = uniques(5), last = uniques(10);
    EXPECT_LT(early, middle);
    EXPECT_EQ(last, 400);      // the last room of the level always gives one
    region.uniquesCounted = 2; // the maximum reached: never again
    EXPECT_EQ(uniques(10), 0);
}

TEST_F(MonsterSpawnTest, PopulationCapsTheDensityAndFillsOnlyFreeAreas)
{
    SetRoomLevel(1, 2);
    MonsterRegion* r = MonsterRegionGet(Game()->monsterRegions, 2);
    r->roomCount = 4;
    r->monDen = 250000;
    // Every area in use: nothing placed, but the room counts as opened.
    MonsterRoomAreas(Game(), rooms_[1])->inUse = 1;
    MonsterPopulateRoom(Game(), rooms_[1]);
    // The cap is written back to the region and not just used for this call, so later rooms of the
    // level start from 10000.
    EXPECT_EQ(r->monDen, 10000u);
    EXPECT_EQ(r->roomsOpened, 1);
    EXPECT_EQ(r->roomsPopulated, 0);
    EXPECT_EQ(Monsters(), 0);
    MonsterRoomAreas(Game(), rooms_[1])->inUse = 0;
    MonsterPopulateRoom(Game(), rooms_[1]);
    // The same room is counted as opened a second time. Populating does not remember rooms, so
    // calling it once per room is up to the caller.
    EXPECT_EQ(r->roomsOpened, 2);
    EXPECT_EQ(r->roomsPopulated, 1);
    EXPECT_GT(Monsters(), 0);
    // Every monster placed thinks: its first mode queued its AI.
    for (Unit* bucket : Game()->unitHash[UNIT_MONSTER])
        for (Unit* m = bucket; m; m = m->nextInHash)
            EXPECT_GE(FramesTo(m, MONSTER_EVENT_AI), 0) << m->unitId;
    // Time has to pass before the frozen check, so that it also catches monsters whose AI ran once
    // and failed to queue its next turn.
    Frames(50);
    std::vector<std::uint32_t> frozen;
    AiCountFrozenMonsters(Game(), &frozen);
    EXPECT_TRUE(frozen.empty());
}

TEST_F(MonsterSpawnTest, SparsePopulationPlacesAboutItsShareOfGroups)
{
    SetRoomLevel(1, 2);
    MonsterRegion* r = MonsterRegionGet(Game()->monsterRegions, 2);
    const LevelsRecord* two = DataTblsGetLevelRecord(2);
    auto placed = [&](std::uint8_t sparse)
    {
        for (int i = 0; i < two->nNumNormMon; ++i)
            Row(two->wMon[i])->nSparsePopulate = sparse;
        return GroupsOverTwelveSeeds(r, 100, 200);
    };
    // Both runs use the same seeds, so the rows' sparse value is the only difference: 0 thins
    // nothing and 49 drops about half. With 200 monsters at 0, anything from 51 to 149 passes,
    // which leaves room for chance.
    const int all = placed(0), half = placed(49);
    ASSERT_GT(all, 0);
    EXPECT_GT(half, all / 4);
    EXPECT_LT(half, all * 3 / 4);
}

// A group's size is rolled between its row's minimum and maximum: groups of 1 to 7 bring
// about four times the monsters that groups of 1 do, from the same attempts.
TEST_F(MonsterSpawnTest, PopulationGroupsRollTheirSizeBetweenTheRowsBounds)
{
    SetRoomLevel(1, 2);
    MonsterRegion* r = MonsterRegionGet(Game()->monsterRegions, 2);
    auto placed = [&](std::uint8_t lo, std::uint8_t hi)
    {
        // Every class is set, not just those of level 2, so the bounds hold whichever classes the
        // region picked.
        for (std::int32_t cls = 0; cls < DataTblsGetMonStatsCount(); ++cls)
            Row(cls)->nMinGrp = lo, Row(cls)->nMaxGrp = hi;
        return GroupsOverTwelveSeeds(r, 300, 400);
    };
    const int single = placed(1, 1), wide = placed(1, 7);
    ASSERT_GT(single, 0);
    // Sizes from 1 to 7 average 4, so twice the single total is a loose lower bound, and seven
    // times is the most that the same number of groups could bring.
    EXPECT_GT(wide, single * 2) << single << " alone";
    EXPECT_LE(wide, single * 7);
}

TEST_F(MonsterSpawnTest, PresetIndexesOutsideTheirSpaceOrTablesPlaceNothing)
{
    SetRoomLevel(1, 2);
    const std::int32_t classes = DataTblsGetMonStatsCount(), supers = DataTblsGetSuperUniqueCount();
    // Class rows and superunique rows share one index space. The tested values lie below it, well
    // past both tables, and at the largest 32-bit number, where adding to the index would
    // overflow.
    for (std::int32_t index : {-1, classes + supers + 1000, 0x7FFFFFFF})
        EXPECT_EQ(MonsterSpawnRoomMonster(Game(), rooms_[1], index, 60, 20, MONMODE_NEUTRAL), nullptr) << index;
    EXPECT_EQ(MonsterSpawnRoomMonster(Game(), rooms_[1], kShambler, 60, 20, 99), nullptr);
    // A class row the tables refuse (not enabled) places nothing; a plain class stands.
    Row(kImp)->dwFlags &= ~MONSTATS_FLAG_ENABLED;
    EXPECT_EQ(MonsterSpawnRoomMonster(Game(), rooms_[1], kImp, 60, 20, MONMODE_NEUTRAL), nullptr);
    EXPECT_NE(MonsterSpawnRoomMonster(Game(), rooms_[1], kShambler, 60, 20, MONMODE_NEUTRAL), nullptr);
    // The single monster is the last shambler, so none of the refused calls left anything behind
    // in the game.
    EXPECT_EQ(Monsters(), 1);
}
TEST_F(MonsterSpawnTest, MonstersOfIdleRoomsComeBackWithTheirModifiersAndCounts)
{
    SetRoomLevel(1, 2);
    MonsterRegion* r = MonsterRegionGet(Game()->monsterRegions, 2);
    const InactiveMonsterHooks* hooks = MonstersGetIdleHooks();
    Unit* leader = MonsterSpawnUnique(Game(), rooms_[1], nullptr, kShambler, 0, 60, 20, 0);
    ASSERT_NE(leader, nullptr);
    const std::int32_t counted = r->monstersCounted, uniques = r->uniquesCounted;
    ASSERT_EQ(uniques, 1);
    std::vector<std::pair<InactiveMonsterExtra, std::pair<std::uint32_t, std::uint32_t>>> stored;
    for (Unit* bucket : Game()->unitHash[UNIT_MONSTER])
        for (Unit* u = bucket; u; u = u->nextInHash)
        {
            // The saving has to be done while the monsters still exist. The extra record does not
            // replace the unit and class ids, so these are kept beside it.
            InactiveMonsterExtra e{};
            hooks->save(u, &e);
            stored.push_back({e, {u->unitId, u->classId}});
        }
    // The nine modifier ids are copied out, as the leader's record goes away with the removal
    // below.
    const std::vector<std::uint8_t> mods(Data(leader)->modifierIds, Data(leader)->modifierIds + 9);
    const std::uint16_t name = Data(leader)->nameId;
    const std::uint32_t leaderId = leader->unitId;
    SUnitRemoveAllUnits(Game());
    for (const auto& [e, ids] : stored)
    {
        // The hook takes the class before the unit id, the reverse of the order in the stored
        // pair. The old unit id is asked for again so that the leader can be found by it
        // afterwards.
        Unit* m = hooks->restore(Game(), rooms_[1], 60, 20, ids.second, ids.first, MONMODE_NEUTRAL, e);
        ASSERT_NE(m, nullptr) << ids.first;
        // Tells the region how the restore went. With a monster the level's count ends up as it
        // was; with null, as at the end of this test, it falls by one.
        hooks->moved(Game(), 2, 2, 0, 0, m);
        EXPECT_EQ(m->unitId, ids.first);
        // The counted-unique bit is left out on both sides, as it tracks the region's counting;
        // the other type bits must come back as saved.
        EXPECT_EQ(Data(m)->typeFlags & ~MONTYPE_COUNTED_UNIQUE, e.typeFlags & ~MONTYPE_COUNTED_UNIQUE);
    }
    Unit* back = SUnitFindUnit(Game(), UNIT_MONSTER, leaderId);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::vector<std::uint8_t>(Data(back)->modifierIds, Data(back)->modifierIds + 9), mods);
    EXPECT_EQ(Data(back)->nameId, name);
    EXPECT_EQ(r->monstersCounted, counted);
    EXPECT_EQ(r->uniquesCounted, uniques);
    // A record whose class the tables no longer hold places nothing; its count goes.
    InactiveMonsterExtra e{};
    // Superunique rows start at 0, so a zeroed record would name the first of them; -1 says that
    // there is none.
    e.superUnique = -1;
    EXPECT_EQ(hooks->restore(Game(), rooms_[1], 70, 20, 30000, 999, MONMODE_NEUTRAL, e), nullptr);
    hooks->moved(Game(), 2, 2, 0, 0, nullptr);
    EXPECT_EQ(r->monstersCounted, counted - 1);
}

TEST_F(MonsterSpawnTest, UniquesChampionsAndSuperuniquesGetTheirModifiersAndGroups)
{
    SetRoomLevel(1, 2);
    SetRoomLevel(2, 2);
    // A unique of difficulty 0: one rolled modifier, 3-6 minions carrying only the xfer ones.
    Unit* u = MonsterSpawnUnique(Game(), rooms_[1], nullptr, kShambler, 0, 60, 20, 0);
    ASSERT_NE(u, nullptr);
    EXPECT_TRUE(MonsterHasTypeFlag(u, MONTYPE_UNIQUE));
    EXPECT_FALSE(MonsterHasTypeFlag(u, MONTYPE_CHAMPION));
    int rolled = 0;
    // A modifier id of 0 is an empty slot, so only the others are counted.
    for (std::uint8_t id : Data(u)->modifierIds)
        rolled += id != 0;
    EXPECT_LE(rolled, Game()->difficulty + 1);
    int minions = 0;
    for (Unit* bucket : Game()->unitHash[UNIT_MONSTER])
        for (Unit* m = bucket; m; m = m->nextInHash)
            if (m != u && MonsterHasTypeFlag(m, MONTYPE_MINION))
            {
                ++minions;
                for (std::uint8_t id : Data(m)->modifierIds)
                    if (id)
                    {
                        EXPECT_TRUE(DataTblsGetMonUModRecord(id)->nXfer) << int(id);
                    }
            }
    EXPECT_GE(minions, 3);
    EXPECT_LE(minions, 6);
    // A champion: one modifier, no minions, and made once only.
    const int before = Monsters();
    Unit* c = MonsterSpawn(Game(), rooms_[2], 100, 20, kShambler, MONMODE_NEUTRAL, -1, 0);
    ASSERT_NE(c, nullptr);
    MonsterMakeChampionWithMod(Game(), c, 16);
    // The second call must change nothing: the modifier stays in slot 0, slot 1 stays empty and no
    // monster is added.
    MonsterMakeChampionWithMod(Game(), c, 16);
    EXPECT_TRUE(MonsterHasTypeFlag(c, MONTYPE_CHAMPION));
    EXPECT_EQ(Data(c)->modifierIds[0], 16);
    EXPECT_EQ(Data(c)->modifierIds[1], 0);
    EXPECT_EQ(Monsters(), before + 1);
    // Life by a percentage is formed in 64 bits and capped, down as well as up.
    StatsSetUnitStat(c, kStatMaxLife, 0x40000000, 0);
    MonsterAddLifePercent(c, 1000);
    EXPECT_EQ(StatsGetUnitStat(c, kStatMaxLife, 0), 0x7FFFFFFF);
    EXPECT_EQ(StatsGetUnitStat(c, kStatLife, 0), 0x7FFFFFFF);
    MonsterAddLifePercent(c, -50);
    // The loss is rounded down, not the result: 2147483647 less 1073741823 leaves 1073741824.
    EXPECT_EQ(StatsGetUnitStat(c, kStatMaxLife, 0), 0x7FFFFFFF - 0x7FFFFFFF / 2);
    // A superunique without Stacks comes once per game.
    for (std::int32_t row = 0; row < DataTblsGetSuperUniqueCount(); ++row)
    {
        const SuperUniquesRecord* su = DataTblsGetSuperUniqueRecord(row);
        // Skips rows that may come more than once and rows whose class could not be spawned. The
        // index is tested on both sides before the class row is read. The first row that suits is
        // tried, and the loop ends there.
        if (!su || su->nStacks || su->nClass < 0 || su->nClass >= DataTblsGetMonStatsCount() ||
            !(DataTblsGetMonStatsRecord(su->nClass)->dwFlags & MONSTATS_FLAG_ENABLED))
            continue;
        Unit* s = MonsterSpawnSuperUnique(Game(), rooms_[2], 110, 25, row);
        ASSERT_NE(s, nullptr) << row;
        EXPECT_EQ(MonsterGetSuperUniqueIndex(s), row);
        EXPECT_EQ(MonsterSpawnSuperUnique(Game(), rooms_[2], 90, 25, row), nullptr);
        break;
    }
}
TEST_F(MonsterSpawnTest, TheFormationOfClass340PlacesItsLeaderAndMinionsOrFailsAsAWhole)
{
    for (std::int32_t cls = 340; cls <= 343; ++cls)
    {
        ASSERT_NE(Row(cls), nullptr) << cls;
        // The four classes borrow the shambler's looks, so size and collision type are known, and
        // each gets its own number as base id.
        Row(cls)->wMonStatsEx = Row(kShambler)->wMonStatsEx;
        Row(cls)->dwFlags |= MONSTATS_FLAG_ENABLED;
        Row(cls)->nBaseId = static_cast<std::int16_t>(cls);
    }
    DungeonRoom* room = rooms_[1];
    Unit* target = Spawn(kShambler, 60, 20);
    ASSERT_NE(target, nullptr);
    const int before = Monsters();
    // Test mode: nothing placed; one blocked place of the four fails it all.
    EXPECT_EQ(MonsterSpawnFormationAtUnit(Game(), room, 0, 0, target, 340, SPAWN_TEST_ONLY), 1);
    EXPECT_EQ(Monsters(), before);
    // One of the four places lies one left and one down from the target at (60, 20). Blocking it
    // alone must fail the whole request, so a formation does not come out in part.
    Block(room, 59, 21);
    EXPECT_EQ(MonsterSpawnFormationAtUnit(Game(), room, 0, 0, target, 340, SPAWN_TEST_ONLY), 0);
    EXPECT_EQ(MonsterSpawnFormationAtUnit(Game(), room, 0, 0, target, 339, 0), 0);
    // For real elsewhere: the leader of class 340 with its three minions 341-343 linked to it.
    Unit* other = Spawn(kShambler, 90, 20);
    ASSERT_EQ(MonsterSpawnFormationAtUnit(Game(), rooms_[2], 0, 0, other, 340, 0), 1);
    // A multiset, so a class placed twice would show up as well as one that is absent.
    std::multiset<std::uint32_t> classes;
    Unit* leader = nullptr;
    for (Unit* bucket : Game()->unitHash[UNIT_MONSTER])
        for (Unit* m = bucket; m; m = m->nextInHash)
            if (m->classId >= 340 && m->classId <= 343)
            {
                classes.insert(m->classId);
                leader = m->classId == 340 ? m : leader;
            }
    EXPECT_EQ(classes, (std::multiset<std::uint32_t>{340, 341, 342, 343}));
    ASSERT_NE(leader, nullptr);
    // A second walk is needed, because a minion may come before its leader in the hash and the
    // leader is known only after the first.
    for (Unit* bucket : Game()->unitHash[UNIT_MONSTER])
        for (Unit* m = bucket; m; m = m->nextInHash)
            if (m->classId >= 341 && m->classId <= 343)
            {
                EXPECT_EQ(AiGeneralGetTargetUnit(m), leader);
            }
    // A minion entry before any leader places nothing.
    const std::int32_t minionFirst[] = {1, 0, 0, 0, 0, FORMATION_MINION};
    EXPECT_EQ(MonsterSpawnFormation(Game(), rooms_[2], 100, 30, nullptr, kShambler, 1, minionFirst, 0), 0);
}
} // namespace
