// Unit searches against a plain scan of every unit, their filter options and room limits,
// and the distance, line and reach measures on tables of positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "model/units/unit_coords.h"
#include "model/units/unit_search.h"
#include "tables/seed.h"
#include "unit_world.h"

namespace
{
// Turns the result array into a set so that order does not matter. A duplicate would vanish here,
// so the callers that care also compare the returned count. Call it before UnitFindsFreeSearch,
// which clears the results pointer.
std::set<Unit*> Found(const UnitFindSearch& s) { return {s.results, s.results + s.count}; }

// Near-room lists of the level code start with the room itself.
void NearSelf(DungeonRoom* room) { AsTest(room)->near.insert(AsTest(room)->near.begin(), room); }

// The filter's type rule written out on its own: living units unless dead ones are asked for.
bool TypeWanted(const Unit* u, std::uint32_t flags)
{
    // The dead flag matters to players and monsters alone, and each has its own death mode: 17 for
    // a player, 12 for a monster. Mode 0 matches neither the living nor the dead, so such a unit
    // is never wanted.
    const bool dead = flags & UNITFIND_DEAD;
    switch (u->unitType)
    {
    case UNIT_PLAYER:
        return (flags & UNITFIND_PLAYERS) && (dead ? u->mode == 17 : u->mode != 0 && u->mode != 17);
    case UNIT_MONSTER:
        return (flags & UNITFIND_MONSTERS) && (dead ? u->mode == 12 : u->mode != 0 && u->mode != 12);
    case UNIT_MISSILE:
        return (flags & UNITFIND_MISSILES) && u->classId != 1; // class 1 explodes
    case UNIT_OBJECT:
        return flags & UNITFIND_OBJECTS;
    case UNIT_ITEM:
        return flags & UNITFIND_ITEMS;
    default:
        return false;
    }
}

// Checks the room-based search against a scan over all units. Radii stay below 25 while rooms are
// 30 wide, so a query reaches no farther than the rooms adjoining its own, and the near lists are
// enough to find everything the scan finds.
TEST(UnitSearch, RadiusAndKindSearchesFindExactlyWhatAPlainScanFinds)
{
    UnitWorld world;
    std::vector<DungeonRoom*> grid;
    // Rows are the outer loop, so the room holding a point is at (y / 30) * 3 + x / 30. Point (65,
    // 40) gives 1 * 3 + 2 = 5. The unit placement and the queries below both rely on this order.
    for (int ry = 0; ry < 3; ++ry)
        for (int rx = 0; rx < 3; ++rx)
            grid.push_back(world.rooms.add(rx * 30, ry * 30, 30, 30));
    for (DungeonRoom* room : grid)
        NearSelf(room);
    Seed seed;
    // A fixed seed repeats the same units and queries on every run, so the query number in a
    // failure message can be reproduced.
    SeedInitLow(&seed, 2024);
    // Holds both death modes, the excluded mode 0 and two ordinary ones. They are dealt to every
    // type, so monsters in mode 17 and players in mode 12 occur too, and both count as living.
    const std::uint32_t modes[] = {1, 0, 12, 17, 3};
    for (int i = 0; i < 400; ++i)
    {
        const std::int32_t x = SeedRandom(&seed, 90), y = SeedRandom(&seed, 90);
        const auto type = static_cast<std::uint32_t>(SeedRandom(&seed, 5));
        const auto classId = type == UNIT_MISSILE ? static_cast<std::uint32_t>(SeedRandom(&seed, 2)) : 0u;
        world.make(type, grid[(y / 30) * 3 + x / 30], x, y, classId, modes[SeedRandom(&seed, 5)]);
    }
    for (int q = 0; q < 300; ++q)
    {
        const std::int32_t x = SeedRandom(&seed, 90), y = SeedRandom(&seed, 90), r = SeedRandom(&seed, 25);
        UnitFindFilter filter{};
        // The draw covers six bits and the mask drops 0x04. The dead option is added separately,
        // in about one query out of four.
        filter.filterFlags = static_cast<std::uint32_t>(SeedRandom(&seed, 64)) & 0x3B;
        if (SeedRandom(&seed, 4) == 0)
            filter.filterFlags |= UNITFIND_DEAD;
        // The filter has its own centre and radius besides those passed to the init call, and both
        // must describe the same circle.
        filter.x = x, filter.y = y, filter.radius = r;
        UnitFindSearch search;
        // With no callback, the filter decides which units are taken.
        UnitFindsInitSearch(0, &search, grid[(y / 30) * 3 + x / 30], x, y, r, nullptr, &filter);
        const std::uint32_t n = UnitFindsRunSearch(&search);
        std::set<Unit*> want;
        for (Unit* u : world.all())
        {
            const std::int64_t dx = UnitsGetX(u) - x, dy = UnitsGetY(u) - y;
            // The circle includes its edge, so a unit exactly r away is wanted, and radius 0 still
            // finds units on the point itself.
            if (dx * dx + dy * dy <= std::int64_t(r) * r && TypeWanted(u, filter.filterFlags))
                want.insert(u);
        }
        ASSERT_EQ(n, want.size()) << "query " << q;
        EXPECT_EQ(Found(search), want) << "query " << q;
        // The filter keeps a count of its own, which must agree with the number of results.
        EXPECT_EQ(filter.count, static_cast<std::int32_t>(n));
        EXPECT_GE(search.capacity, search.count);
        UnitFindsFreeSearch(&search);
        EXPECT_EQ(search.results, nullptr);
    }
}

// Takes whatever the search offers, with no distance test, so the results show exactly which rooms
// were walked.
int AcceptAll(Unit*, void*) { return 1; }

TEST(UnitSearch, WalksOnlyTheGivenRoomsThatOverlapTheSquare)
{
    UnitWorld world;
    DungeonRoom* home = world.rooms.add(0, 0, 20, 20);
    DungeonRoom* east = world.rooms.add(20, 0, 20, 20);
    DungeonRoom* south = world.rooms.add(0, 20, 20, 20);
    DungeonRoom* far = world.rooms.add(60, 0, 20, 20);
    // The south room is not one of home's near rooms, however close it stands.
    auto& near = AsTest(home)->near;
    // Must happen before the searches. The south room overlaps the square of 14 to 22 and its item
    // stands only 3 tiles from the centre, so the near list is all that keeps it out.
    near.erase(std::remove(near.begin(), near.end(), south), near.end());
    NearSelf(home);
    Unit* inHome = world.make(UNIT_ITEM, home, 18, 18);
    Unit* inEast = world.make(UNIT_ITEM, east, 21, 18);
    world.make(UNIT_ITEM, south, 18, 21);
    world.make(UNIT_ITEM, far, 61, 1);

    UnitFindSearch search;
    UnitFindsInitSearch(0, &search, home, 18, 18, 4, AcceptAll, nullptr);
    UnitFindsRunSearch(&search);
    EXPECT_EQ(Found(search), (std::set<Unit*>{inHome, inEast}));
    UnitFindsFreeSearch(&search);

    // A square strictly inside the room looks at that room alone, callback or not.
    UnitFindsInitSearch(0, &search, home, 10, 10, 8, AcceptAll, nullptr);
    UnitFindsRunSearch(&search);
    // The square spans 2 to 18 and the item stands on its corner, about 11 tiles from the centre.
    // It is found although the radius is 8, because AcceptAll leaves distance out of the decision.
    EXPECT_EQ(Found(search), (std::set<Unit*>{inHome}));
    UnitFindsFreeSearch(&search);

    AsTest(east)->town = true;
    UnitFindsInitSearch(0, &search, home, 18, 18, 4, AcceptAll, nullptr);
    // Set between init and run, since the init call fills in the structure. The east room still
    // overlaps the square and is skipped for being a town.
    search.searchFlags = UNITFIND_SKIP_TOWN_ROOMS;
    UnitFindsRunSearch(&search);
    EXPECT_EQ(Found(search), (std::set<Unit*>{inHome}));
    UnitFindsFreeSearch(&search);

    UnitFindsInitSearch(0, &search, nullptr, 18, 18, 4, AcceptAll, nullptr);
    // A null room gives an empty search, not a crash, and the result can be freed like any other.
    EXPECT_EQ(UnitFindsRunSearch(&search), 0u);
    UnitFindsFreeSearch(&search);
}

// A nonzero return rejects the unit. The six items have consecutive ids, so exactly three of them
// are refused.
int RejectOdd(Unit* unit, UnitFindFilter*) { return unit->unitId & 1; }

TEST(UnitSearch, FilterOptions)
{
    UnitWorld world;
    DungeonRoom* room = world.rooms.add(0, 0, 40, 40);
    DungeonRoom* town = world.rooms.add(40, 0, 40, 40);
    AsTest(town)->town = true;
    NearSelf(room);
    std::vector<Unit*> items;
    // The items stand at x 36 to 41, all within 6 of the centre at 40. The first four are in the
    // plain room and the last two in the town, which is where the 4 for UNITFIND_NOT_IN_TOWN comes
    // from.
    for (int i = 0; i < 6; ++i)
        items.push_back(world.make(UNIT_ITEM, i < 4 ? room : town, 36 + i, 10));
    items[0]->flags |= UNITFLAG_TARGETABLE;
    // Only this item carries both flags. Asking for both together finds 1, so the flags must all
    // match, not just one of them.
    items[1]->flags |= UNITFLAG_TARGETABLE | UNITFLAG_TARGETABLE2;
    Unit* player = world.make(UNIT_PLAYER, room, 37, 11);
    // Each row gives the expected count. A maxCount of 0 in rows without UNITFIND_MAX_COUNT limits
    // nothing, and the last row finds 0 because the only player is alive.
    struct Case
    {
        std::uint32_t flags;
        std::int32_t maxCount;
        Unit* skip;
        std::size_t want;
    } cases[] = {
        {UNITFIND_ITEMS, 0, nullptr, 6},
        {UNITFIND_ITEMS | UNITFIND_MAX_COUNT, 3, nullptr, 3},
        {UNITFIND_ITEMS | UNITFIND_FLAG_TARGETABLE, 0, nullptr, 2},
        {UNITFIND_ITEMS | UNITFIND_FLAG_TARGETABLE | UNITFIND_FLAG_TARGETABLE2, 0, nullptr, 1},
        {UNITFIND_ITEMS | UNITFIND_NOT_IN_TOWN, 0, nullptr, 4},
        {UNITFIND_ITEMS | UNITFIND_REJECT_CALLBACK, 0, nullptr, 3},
        {UNITFIND_ITEMS | UNITFIND_PLAYERS, 0, nullptr, 7},
        {UNITFIND_ITEMS | UNITFIND_PLAYERS, 0, player, 6},
        {UNITFIND_PLAYERS | UNITFIND_DEAD, 0, nullptr, 0},
    };
    for (const Case& c : cases)
    {
        UnitFindFilter filter{};
        filter.filterFlags = c.flags;
        filter.maxCount = c.maxCount;
        filter.skipUnit = c.skip;
        filter.x = 40, filter.y = 10, filter.radius = 6;
        // Set for every row, yet it takes effect only under UNITFIND_REJECT_CALLBACK: the first
        // row still finds all 6 items.
        filter.reject = RejectOdd;
        UnitFindSearch search;
        UnitFindsInitSearch(0, &search, room, 40, 10, 6, nullptr, &filter);
        EXPECT_EQ(UnitFindsRunSearch(&search), c.want) << std::hex << c.flags;
        UnitFindsFreeSearch(&search);
    }
    // Without a filter no unit passes.
    EXPECT_EQ(UnitFindsTestUnit(items[0], nullptr), 0);
}

int AnyItem(Unit* candidate, Unit*) { return candidate->unitType == UNIT_ITEM; }
// Accepts everything, so in the point lookups the footprint and the unit's mode alone decide.
int AnyUnit(Unit*, void*) { return 1; }

TEST(UnitSearch, NearestFirstOfClassNearRoomsAndNearPoint)
{
    UnitWorld world;
    DungeonRoom* a = world.rooms.add(0, 0, 20, 20);
    DungeonRoom* b = world.rooms.add(20, 0, 20, 20);
    DungeonRoom* c = world.rooms.add(100, 100, 20, 20);
    // Replaces the near lists outright, so a and b see each other and c sees only itself, whatever
    // the world set up when the rooms were added.
    for (DungeonRoom* r : {a, b, c})
        AsTest(r)->near = {r};
    AsTest(a)->near.push_back(b);
    AsTest(b)->near.push_back(a);
    Unit* player = world.make(UNIT_PLAYER, a, 5, 5);
    Unit* close = world.make(UNIT_ITEM, b, 22, 5, 7);
    Unit* tie = world.make(UNIT_ITEM, b, 22, 5, 7);
    world.make(UNIT_ITEM, a, 1, 1, 7);
    Unit* alone = world.make(UNIT_ITEM, c, 101, 101);

    // Ties keep the first found; room b's list holds the later unit first.
    EXPECT_EQ(UnitFindsFindNearest(player, 21, 5, 0, AnyItem), tie);
    EXPECT_EQ(UnitFindsFindNearest(player, 21, 5, 1, AnyItem), nullptr);
    // Id 4 is the item in room a itself, the fourth unit made. Room a leads its own near list, so
    // its item comes before the two of the same class in room b.
    EXPECT_EQ(UnitFindsFindInNearRooms(a, UNIT_ITEM, 7)->unitId, 4u);
    EXPECT_EQ(UnitFindsFindInNearRooms(a, UNIT_MONSTER, 7), nullptr);
    EXPECT_EQ(UnitFindsIsInNearRooms(close, player), 1);
    EXPECT_EQ(UnitFindsIsInNearRooms(alone, player), 0);

    // Near a point by footprint: a player (size 2) in radius class 1 covers its four neighbours.
    EXPECT_EQ(UnitsFindNearPoint(a, 6, 5, AnyUnit, nullptr, 1), player);
    // The diagonal neighbour has a squared distance of 2, too far for radius class 1 but within
    // class 2. Class 4 finds nothing, even on the player's own tile.
    EXPECT_EQ(UnitsFindNearPoint(a, 6, 6, AnyUnit, nullptr, 1), nullptr);
    EXPECT_EQ(UnitsFindNearPoint(a, 6, 6, AnyUnit, nullptr, 2), player); // class 2, size 2: d <= 2
    EXPECT_EQ(UnitsFindNearPoint(a, 5, 5, AnyUnit, nullptr, 4), nullptr);
    EXPECT_EQ(UnitsFindNearPoint(nullptr, 5, 5, AnyUnit, nullptr, 1), nullptr);
    player->mode = 17;
    // AnyUnit would accept the dead player, so it is the lookup itself that skips mode 17.
    EXPECT_EQ(UnitsFindNearPoint(a, 5, 5, AnyUnit, nullptr, 1), nullptr);
}

// Each row places a second unit at an offset from one of three origins of different size.
// Overlapping footprints give 0, never a negative number, and the two measures differ in scale: 8
// tiles apart is a distance of 12 but an edge distance of 6.
TEST(UnitDistance, FootprintEdgeAndPointDistancesOnATableOfPositions)
{
    UnitWorld world;
    DungeonRoom* room = world.rooms.add(0, 0, 200, 200);
    Unit* origin2 = world.make(UNIT_PLAYER, room, 50, 50);     // size 2
    Unit* origin3 = world.make(UNIT_MISSILE, room, 50, 50, 2); // size 3
    Unit* origin1 = world.make(UNIT_ITEM, room, 50, 50);       // size 1
    struct Case
    {
        Unit* from;
        std::uint32_t type, classId;
        std::int32_t dx, dy;
        std::int32_t distance, edge;
    } cases[] = {
        {origin2, UNIT_MISSILE, 3, 1, 0, 0, 0},      {origin2, UNIT_MISSILE, 3, 3, 0, 0, 1},
        {origin2, UNIT_MISSILE, 3, 4, 0, 2, 2},      {origin2, UNIT_MISSILE, 3, 8, 0, 12, 6},
        {origin2, UNIT_MISSILE, 3, 5, 2, 5, 3},      {origin2, UNIT_MISSILE, 3, -7, -7, 11, 7},
        {origin3, UNIT_ITEM, 0, 4, 0, 2, 3},         {origin3, UNIT_MISSILE, 2, 4, 4, 4, 3},
        {origin1, UNIT_ITEM, 0, 0, 0, 0, 0},         {origin1, UNIT_ITEM, 0, 2, 1, 1, 2},
        {origin2, UNIT_MISSILE, 3, 30, -10, 64, 32},
    };
    for (const Case& c : cases)
    {
        Unit* other = world.make(c.type, room, 50 + c.dx, 50 + c.dy, c.classId);
        EXPECT_EQ(UnitsGetDistance(c.from, other), c.distance) << c.dx << "," << c.dy;
        // The distance must not depend on which unit is asked first, though the two sizes differ.
        EXPECT_EQ(UnitsGetDistance(other, c.from), c.distance) << c.dx << "," << c.dy;
        EXPECT_EQ(UnitsGetEdgeDistance(c.from, other), c.edge) << c.dx << "," << c.dy;
    }
    // The expected numbers fit the larger offset plus half the smaller, rounded down: 4 and 2 give
    // 5, 7 and 3 give 8. A straight line would be about 4.5 and 7.6.
    EXPECT_EQ(UnitsGetDistanceToPoint(origin2, 54, 48), 5);
    EXPECT_EQ(UnitsGetDistanceToPoint(origin2, 47, 57), 8);
    // An x, y pair at offset 3, 4 from the unit, so its distance is 5. The limit is inclusive: 5
    // is near and 4 is not.
    const std::int32_t p[2] = {53, 54};
    EXPECT_EQ(UnitsIsNearPointList(origin2, p, 5), 1);
    EXPECT_EQ(UnitsIsNearPointList(origin2, p, 4), 0);
}

// The inline read the AI's searches use gives what the accessors give, for every kind of unit
// and for a unit without its position record.
TEST(UnitDistance, InlinePositionReadMatchesTheAccessors)
{
    UnitWorld world;
    DungeonRoom* room = world.rooms.add(0, 0, 200, 200);
    // Adding the type to x and subtracting it from y gives each kind its own position, so a read
    // from the wrong record or swapped axes would show.
    for (std::uint32_t type : {UNIT_PLAYER, UNIT_MONSTER, UNIT_OBJECT, UNIT_MISSILE, UNIT_ITEM, UNIT_TILE})
        world.make(type, room, 31 + static_cast<std::int32_t>(type), 77 - static_cast<std::int32_t>(type));
    for (Unit* unit : world.all())
    {
        UnitPoint expected;
        UnitsGetCoords(unit, &expected);
        const UnitPoint got = UnitsPointOf(unit);
        EXPECT_EQ(got.x, expected.x) << unit->unitType;
        EXPECT_EQ(got.y, expected.y) << unit->unitType;
        EXPECT_EQ(got.x, 31 + static_cast<std::int32_t>(unit->unitType));
        void* position = unit->position;
        unit->position = nullptr;
        const UnitPoint none = UnitsPointOf(unit);
        // The record is put back before the checks, so the unit is whole again for whatever uses
        // it next.
        unit->position = position;
        EXPECT_EQ(none.x, 0);
        EXPECT_EQ(none.y, 0);
    }
    Unit other{};
    // One past the last real type, in a record that is otherwise all zero. The read has to give 0
    // and not treat it as one of the known kinds.
    other.unitType = UNIT_TYPE_COUNT;
    EXPECT_EQ(UnitsPointOf(&other).x, 0) << "a freed record";
}

TEST(UnitDistance, LinesMeleeAndObjectReach)
{
    UnitWorld world;
    DungeonRoom* room = world.rooms.add(0, 0, 60, 60);
    Unit* a = world.make(UNIT_PLAYER, room, 10, 10);
    Unit* near = world.make(UNIT_PLAYER, room, 11, 10);
    Unit* b = world.make(UNIT_PLAYER, room, 20, 10);
    EXPECT_EQ(UnitsTestLineBetweenFootprints(10, 10, 2, 11, 10, 2, room, 0x1), 0); // touching
    EXPECT_EQ(UnitsIsLineToUnitBlocked(a, b, 0x1), 0);
    // Five rows of one cell make a wall at x 15 from y 8 to 12. The same line from a to b was
    // clear just above, so the wall is the only difference.
    world.rooms.draw(room, 15, 8, {"#", "#", "#", "#", "#"}, 0x0805); // stops sight and melee lines
    EXPECT_NE(UnitsIsLineToUnitBlocked(a, b, 0x1), 0);
    EXPECT_NE(UnitsIsLineToPointBlocked(a, 20, 10, 0x1), 0);
    // The point (12, 12) lies before the wall, so the line ends without reaching it.
    EXPECT_EQ(UnitsIsLineToPointBlocked(a, 12, 12, 0x1), 0);
    // The ends move off the centres by the sizes: a wall behind the start does not count.
    EXPECT_EQ(UnitsTestLineBetweenFootprints(14, 10, 2, 22, 10, 2, room, 0x1), 0);
    // With size 0 the line starts at the centre, x 14, and has to cross the wall at 15. With size
    // 2 its start has already moved past it.
    EXPECT_NE(UnitsTestLineBetweenFootprints(14, 10, 0, 22, 10, 0, room, 0x1), 0);

    // Without a weapon a player reaches distance 1; a wall in between stops it.
    EXPECT_EQ(UnitsGetMeleeRange(a), 0);
    EXPECT_EQ(UnitsIsInMeleeRange(a, near, 0), 1);
    Unit* two = world.make(UNIT_PLAYER, room, 14, 10);
    EXPECT_EQ(UnitsGetDistance(a, two), 2);
    EXPECT_EQ(UnitsIsInMeleeRange(a, two, 0), 0);
    // The third argument adds reach: these two stand 8 apart at y 30, clear of the wall, and 12 is
    // enough. The pair below has the same gap and reach at y 12, the wall's last row, and fails.
    EXPECT_EQ(
        UnitsIsInMeleeRange(world.make(UNIT_PLAYER, room, 11, 30), world.make(UNIT_PLAYER, room, 19, 30), 12), 1);
    Unit* walled = world.make(UNIT_PLAYER, room, 19, 12);
    EXPECT_EQ(UnitsIsInMeleeRange(world.make(UNIT_PLAYER, room, 11, 12), walled, 12), 0);
    EXPECT_EQ(UnitsIsInMeleeRange(a, nullptr, 0), 0);

    // Objects without a size row are reached from the 3 x 3 square around them.
    Unit* object = world.make(UNIT_OBJECT, room, 40, 40);
    // One tile off diagonally is inside the square, while three tiles to the side is outside.
    EXPECT_EQ(UnitsIsInObjectRange(world.make(UNIT_ITEM, room, 41, 39), object), 1);
    EXPECT_EQ(UnitsIsInObjectRange(world.make(UNIT_ITEM, room, 43, 40), object), 0);
    // The second unit must be an object, so a player as the target is never in range.
    EXPECT_EQ(UnitsIsInObjectRange(a, b), 0);
}
} // namespace
