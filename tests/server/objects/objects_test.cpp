// The object region, creation and set-up of objects, special presets and room population.
#include <map>

#include "objects_fixture.h"
#include "server/objects/object_init.h"
#include "levels/drlg/drlg_room.h"
#include "tables/levels.h"

namespace
{
constexpr std::uint32_t kChest = 5, kWell = 130, kShrine = 136, kWaypoint = 119, kPortal = 60;

TEST_F(ObjectsTest, TheRegionKeepsALevelRecordPerLevelAndTheShrinesByEffectClass)
{
    // The region comes with the game: nothing here builds it before asking for it.
    ObjectRegion* region = ObjRgnGet(Game());
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(ObjRgnGetLevel(Game(), 0), nullptr) << "level 0 has no record";
    EXPECT_EQ(ObjRgnGetLevel(Game(), DataTblsGetLevelsCount()), nullptr);
    // Acts count from zero, so level 40, the second act's town, reports act 1.
    const ObjectRegionLevel* town2 = ObjRgnGetLevel(Game(), 40);
    ASSERT_NE(town2, nullptr);
    EXPECT_EQ(town2->act, 1u);
    // An uncounted level carries its own marker instead of 0, because 0 is a real count, that of a
    // level without rooms.
    EXPECT_EQ(town2->roomCount, OBJRGN_ROOMS_UNCOUNTED);
    EXPECT_EQ(town2->ambushClass, -1);
    // Every shrine row of an effect class below 8 is listed once, in row order.
    std::map<int, std::vector<std::uint32_t>> expected;
    // The expected lists are built from the loaded shrine table, so a change of the table's rows
    // changes both sides alike.
    for (std::int32_t i = 0; i < DataTblsGetShrineCount(); ++i)
        if (DataTblsGetShrineRecord(i)->nEffectClass < OBJRGN_SHRINE_CLASSES)
            expected[DataTblsGetShrineRecord(i)->nEffectClass].push_back(std::uint32_t(i));
    for (int c = 0; c < OBJRGN_SHRINE_CLASSES; ++c)
    {
        // The sizes have to agree before the inner loop runs, since it indexes the expected list
        // up to the region's count. A class without rows gets an empty list from the map and must
        // count 0.
        ASSERT_EQ(region->shrineCounts[c], expected[c].size()) << c;
        for (std::uint32_t k = 0; k < region->shrineCounts[c]; ++k)
            EXPECT_EQ(region->shrineLists[c][k], expected[c][k]);
    }
}

// The counters of the level record are written by hand, which lets each rule be checked without
// populating rooms.
TEST_F(ObjectsTest, ShrineAndWellSpacingAndLimitsPerLevel)
{
    SGAMEDATA* game = Game();
    ObjectRegionLevel* level = ObjRgnGetLevel(game, 2);
    EXPECT_FALSE(ObjRgnShrineForced(game, 2)) << "rooms not counted yet";
    // The share of populated rooms is taken by dividing by roomCount, so a count of 0 must be
    // answered before the division.
    level->roomCount = 0;
    EXPECT_FALSE(ObjRgnShrineForced(game, 2)) << "a level without rooms";
    level->roomCount = 24;
    level->roomsPopulated = 19; // 19 * 128 / 24 = 101
    EXPECT_TRUE(ObjRgnShrineForced(game, 2));
    // The room counters stay as they were, so it is the counted shrine alone that turns the answer
    // round.
    ObjRgnCountShrine2(game, 2);
    EXPECT_FALSE(ObjRgnShrineForced(game, 2)) << "a number-2 shrine stands";

    // Distance on one axis is enough: (110,150) is near in x but 50 away in y and is free, while
    // (120,120) is only 20 away on both axes and is refused.
    ObjRgnAddShrine(game, 2, 100, 100);
    EXPECT_TRUE(ObjRgnShrineSpotFree(game, 2, 110, 150)) << "10 apart in x, 50 in y";
    EXPECT_FALSE(ObjRgnShrineSpotFree(game, 2, 120, 120));
    // The check runs with one, two and three shrines standing. The limit is 24 / 8 = 3 and must be
    // exceeded, so three still leave room and the fourth fills the level.
    for (int i = 1; i < 4; ++i)
    {
        EXPECT_FALSE(ObjRgnShrinesFull(game, 2)) << i;
        ObjRgnAddShrine(game, 2, 1000 * i, 0);
    }
    EXPECT_TRUE(ObjRgnShrinesFull(game, 2)) << "4 > 24 / 8";
    EXPECT_TRUE(ObjRgnWellSpotFree(game, 2, 500, 500));
    // Wells keep a wider distance: 50 and 99 apart is too near, but 100 apart in x frees the spot
    // although y is still 99 away.
    ObjRgnAddWell(game, 2, 500, 500);
    EXPECT_FALSE(ObjRgnWellSpotFree(game, 2, 450, 599));
    EXPECT_TRUE(ObjRgnWellSpotFree(game, 2, 400, 599));
    // Adding does not ask whether the level is full. With 4 shrines stored, 20 more calls take the
    // count to 10, where it stays.
    for (int i = 0; i < 20; ++i)
        ObjRgnAddShrine(game, 2, 1000 * i, 0);
    EXPECT_EQ(level->shrinesPlaced, OBJRGN_MAX_SHRINES) << "stored positions stop at 10";
}

TEST_F(ObjectsTest, ClassesAndModesOutsideTheTableAreRefused)
{
    // 574 is refused here although ObjectsCreateSpecialPreset accepts it: preset numbers are not
    // classes. The last value is what -1 becomes when unsigned.
    for (std::uint32_t cls : {573u, 574u, 9999u, 0xFFFFFFFFu})
        EXPECT_EQ(Make(cls, 10, 10), nullptr) << cls;
    EXPECT_EQ(Make(kChest, 10, 10, 8), nullptr) << "objects have modes 0-7";
    EXPECT_EQ(Game()->unitHash[UNIT_OBJECT][0], nullptr);
    // A refusal must leave no half-made unit behind, so every bucket of the object hash is looked
    // through.
    for (int b = 0; b < GAME_UNIT_BUCKETS; ++b)
        EXPECT_EQ(Game()->unitHash[UNIT_OBJECT][b], nullptr);
}

TEST_F(ObjectsTest, EveryNewObjectGetsItsStateSelectableBitAndIdList)
{
    InLevel(0, 8);
    Unit* chest = Make(kChest, 10, 10);
    ASSERT_NE(chest, nullptr);
    EXPECT_TRUE(chest->flags & OBJFLAG_SELECTABLE);
    EXPECT_EQ(chest->seed.high, 666u) << "a chest seeds its own seed";
    EXPECT_GE(chest->seed.low, 1u);
    EXPECT_LE(chest->seed.low, 65534u);
    EXPECT_EQ(ObjectsGetLinkedObjectId(chest), OBJECT_NO_ID);
    // The id list exists from creation on, with the no-id value in its first entry, so reading
    // before any link is set gives OBJECT_NO_ID.
    ASSERT_NE(chest->objectList, nullptr);
    EXPECT_EQ(chest->objectList->first->value, OBJECT_NO_ID);
    ObjectsSetLinkedObjectId(chest, 77);
    EXPECT_EQ(ObjectsGetLinkedObjectId(chest), 77u);

    Unit* well = Make(kWell, 60, 10);
    ASSERT_NE(well, nullptr);
    EXPECT_EQ(ObjectsGetState(well), 2 * ObjectsGetRow(well)->dwParm[2]) << "a well starts full";
    Unit* opened = Make(kChest, 20, 30, 1);
    ASSERT_NE(opened, nullptr);
    EXPECT_FALSE(opened->flags & OBJFLAG_SELECTABLE) << "selectable by the mode it was made in";

    // A unit that never went through creation has a null objectList; the getter must answer for it
    // without following the pointer.
    Unit bare{};
    bare.unitType = UNIT_OBJECT;
    EXPECT_EQ(ObjectsGetLinkedObjectId(&bare), OBJECT_NO_ID) << "no id list";
}

TEST_F(ObjectsTest, ChestTrapsAndLocksFollowTheLevelsMonsterLevel)
{
    // Trapped with MonLvl1 / 8 + 5 percent, locked with MonLvl1 / 2 + 8.
    InLevel(0, 8);
    int trapped = 0, locked = 0;
    constexpr int kChests = 4000;
    for (int i = 0; i < kChests; ++i)
    {
        Unit* chest = Make(kChest, 10, 10);
        ASSERT_NE(chest, nullptr);
        // The low seven bits hold the trap, 0 for none and 8 at the most; the lock is a separate
        // flag in the same byte, so a chest can have both.
        const std::uint8_t state = ObjectsGetState(chest);
        trapped += (state & 0x7F) != 0;
        locked += (state & OBJECT_STATE_LOCKED) != 0;
        EXPECT_LE(state & 0x7F, 8);
        SUnitRemoveUnit(Game(), chest);
    }
    // The margins are 80 chests for traps and 100 for locks. A monster level of 16, for example,
    // would give 16 / 8 + 5 = 7 percent or 280 trapped, and 16 / 2 + 8 = 16 percent or 640 locked.
    const std::int32_t monLvl = static_cast<std::int16_t>(DataTblsGetLevelRecord(8)->wMonLvl[0]);
    EXPECT_NEAR(trapped, kChests * (monLvl / 8 + 5) / 100, kChests / 50);
    EXPECT_NEAR(locked, kChests * (monLvl / 2 + 8) / 100, kChests / 40);
}

TEST_F(ObjectsTest, ShrinePresetsDrawTheirNumbersFromTheirRanges)
{
    InLevel(0, 8);
    struct Case
    {
        std::uint32_t preset;
        // Maps a shrine number to the part of the draws it should get.
        std::map<int, double> share;
    };
    const Case cases[] = {{574, {{2, 0.75}, {3, 0.25}}},
                          {575, {{7, 1.0}}},
                          {578, {{1, 0.25}, {2, 0.5}, {3, 0.25}}},
                          {579, {{14, 1.0}}}};
    // With 2000 draws a share of 0.75 means 1500, give or take 100.
    constexpr int kDraws = 2000;
    for (const Case& c : cases)
    {
        std::map<int, int> seen;
        for (int i = 0; i < kDraws; ++i)
        {
            Unit* shrine = ObjectsCreateSpecialPreset(Game(), rooms_[0], c.preset, 10, 10, 0);
            ASSERT_NE(shrine, nullptr);
            EXPECT_EQ(shrine->classId, kShrine);
            ++seen[ObjectsGetState(shrine)];
            // The object's state is the row number of its shrine record, so both must name the
            // same row.
            EXPECT_EQ(UnitsGetShrineRecord(shrine), DataTblsGetShrineRecord(ObjectsGetState(shrine)));
            SUnitRemoveUnit(Game(), shrine);
        }
        for (const auto& [n, share] : c.share)
            EXPECT_NEAR(seen[n], kDraws * share, kDraws * 0.05) << c.preset << " number " << n;
        // The margin above could hide a few stray draws; one number outside the range makes the
        // map larger and fails here.
        EXPECT_EQ(seen.size(), c.share.size()) << c.preset;
    }
    EXPECT_EQ(ObjectsCreateSpecialPreset(Game(), rooms_[0], 573, 10, 10, 0), nullptr);
    EXPECT_EQ(ObjectsCreateSpecialPreset(Game(), rooms_[0], 583, 10, 10, 0), nullptr);
}

TEST_F(ObjectsTest, RoomsOfALevelPopulateFromItsGroupsAndTownsAndLevelZeroDoNot)
{
    // Level 2's one group places chests, barrels and urns; over many fresh rooms some appear.
    std::map<std::uint32_t, int> placed;
    int rounds = 0;
    for (; rounds < 200; ++rounds)
    {
        // InLevel gives the same room a new generator record each round, which makes it count as
        // fresh, while the region's record for level 2 lives on and adds up the rounds.
        DungeonRoom* room = InLevel(0, 2);
        ObjectsPopulateRoom(Game(), room);
        // ObjectsIn returns a copy of the list, so removing a unit inside the loop does not
        // disturb the walk.
        for (Unit* o : ObjectsIn(room))
        {
            ++placed[o->classId];
            const DrlgRect& r = room->subtileRect;
            EXPECT_TRUE(UnitsGetX(o) > r.x && UnitsGetX(o) < r.x + r.width && UnitsGetY(o) > r.y &&
                        UnitsGetY(o) < r.y + r.height)
                << "inside the room";
            SUnitRemoveUnit(Game(), o);
        }
    }
    EXPECT_GT(placed[5] + placed[7] + placed[11] + placed[3] + placed[28], 20) << "the group's members";
    // Class 103 may also appear, but is left out of the sum above.
    for (const auto& [cls, n] : placed)
        EXPECT_TRUE(cls == 5 || cls == 7 || cls == 11 || cls == 3 || cls == 28 || cls == 103) << cls;
    EXPECT_EQ(ObjRgnGetLevel(Game(), 2)->roomsPopulated, rounds);
    EXPECT_EQ(ObjRgnGetLevel(Game(), 2)->roomCount, 1) << "counted once, the first time";

    for (std::int32_t level : {1, 40, 0})
    {
        DungeonRoom* room = InLevel(1, level);
        // Fifty tries, so that an empty room is not just the luck of one draw.
        for (int i = 0; i < 50; ++i)
            ObjectsPopulateRoom(Game(), room);
        EXPECT_TRUE(ObjectsIn(room).empty()) << "level " << level;
    }
}

TEST_F(ObjectsTest, PresetObjectsOfARoomAppearWhenItFirstComesToLife)
{
    DungeonRoom* room = InLevel(0, 1);
    DrlgRoomRecord* drlg = room->drlgRoom;
    // Presets only wait on the generator record; GamePopulateRoom turns them into units. Of these
    // five, three come to life, 574 among them as a shrine.
    PresetUnitNew(drlg, 0, UNIT_OBJECT, kWaypoint, 0, 10, 10);
    PresetUnitNew(drlg, 0, UNIT_OBJECT, kWell, 0, 25, 25);
    PresetUnitNew(drlg, 0, UNIT_OBJECT, 574, 0, 30, 10);
    PresetUnitNew(drlg, 0, UNIT_OBJECT, 573, 0, 5, 30);   // makes nothing
    PresetUnitNew(drlg, 0, UNIT_OBJECT, 5000, 0, 12, 30); // no such class: refused
    GamePopulateRoom(Game(), room);
    std::map<std::uint32_t, Unit*> byClass;
    for (Unit* o : ObjectsIn(room))
        byClass[o->classId] = o;
    ASSERT_EQ(byClass.size(), 3u);
    // Indexing the map with a missing class would insert a null unit, which the lines below would
    // then follow.
    ASSERT_TRUE(byClass.count(kWaypoint));
    EXPECT_EQ(byClass[kWaypoint]->mode, 2u) << "a town waypoint starts open";
    EXPECT_EQ(UnitsGetX(byClass[kWaypoint]), 10);
    EXPECT_TRUE(byClass[kWaypoint]->flags & OBJFLAG_FROM_PRESET);
    EXPECT_TRUE(byClass.count(kWell));
    EXPECT_TRUE(byClass.count(kShrine));
    GamePopulateRoom(Game(), room);
    EXPECT_EQ(ObjectsIn(room).size(), 3u) << "a room populates once";
}

TEST_F(ObjectsTest, FixedPortalsLeadToTheirPairedLevel)
{
    struct Case
    {
        std::int32_t level, destination;
    };
    // The state holds the destination level. Levels 1 and 39 lead to each other, and level 8,
    // which has no pair, gives 0.
    for (const Case c : {Case{1, 39}, Case{39, 1}, Case{4, 38}, Case{121, 109}, Case{8, 0}})
    {
        InLevel(0, c.level);
        Unit* portal = Make(kPortal, 10, 10);
        ASSERT_NE(portal, nullptr);
        EXPECT_EQ(ObjectsGetState(portal), c.destination) << c.level;
        EXPECT_EQ(portal->mode, 1u) << "it opens as it is made";
        SUnitRemoveUnit(Game(), portal);
    }
}
} // namespace
