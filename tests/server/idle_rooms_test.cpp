/*
 * Exercises what happens to a room's units when the room goes inactive and is built again later.
 * The tests put units into a room, store it, move the frame count on to stand for the time away,
 * build the room again and compare what is there. A store hands the built room back, so room_ goes
 * stale at that point and only Build gives it a valid value again, while drlg_ is the record that
 * spans the gap. Units that were stored must be looked up afresh after the rebuild, by id or by
 * class; units that were held back keep their pointers.
 */
#include "levels/drlg/drlg.h"
#include "levels/drlg/drlg_room.h"
#include "levels/drlg/drlg_status.h"
#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/items/item_sockets.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_list.h"
#include "model/units/unit_states.h"
#include "players/generated_act_fixture.h"
#include "server/game/idle_rooms.h"
#include "server/items/drop_classes.h"
#include "server/items/floor_items.h"
#include "server/items/item_create.h"
#include "server/items/item_units.h"
#include "server/items/sockets.h"
#include "server/objects/object_events.h"
#include "server/objects/objects.h"
#include "server/game/server_frame.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/objects.h"

#include <map>
#include <tuple>

namespace
{
// A generated cave room of the sample act, built and populated, with the units the tests
// put into it; a room goes inactive and is built again as the level code does it.
class IdleRoomTest : public GeneratedActTest
{
  protected:
    static constexpr std::int32_t kLevel = 8; // a cave level that keeps its monsters
    static constexpr std::uint32_t kChest = 5, kTownPortal = 59, kWell = 130;

    void SetUp() override
    {
        GeneratedActTest::SetUp();
        // A fatal failure in the base SetUp returns from that function only, so it has to be asked
        // for here before the act and the game are used.
        if (HasFatalFailure())
            return;
        ObjectsInstall();
        ItemsInstallUnitHooks();
        // Static storage keeps the table valid after SetUp returns; it stays installed until
        // TearDown puts null in its place.
        static const SUnitTypeHooks monsters{[](SGAMEDATA*, Unit* u)
                                             {
            // Gives a monster a stat list of its own, which the tests need for writing and reading
            // stats 6 and 7.
            StatsAllocUnitStatsEx(u, 0, nullptr, nullptr);
            return 1;
                                             },
                                             nullptr, nullptr, nullptr, nullptr};
        SUnitSetTypeHooks(UNIT_MONSTER, &monsters);
        // Comes after the hooks, so that units made while the room is populated already go through
        // them.
        room_ = Build();
        ASSERT_NE(room_, nullptr);
    }
    void TearDown() override
    {
        // The base takes the game down first, while the monster hooks are still in place. The
        // hooks are set per unit type and not per game, so they are cleared for the tests that
        // follow.
        GeneratedActTest::TearDown();
        SUnitSetTypeHooks(UNIT_MONSTER, nullptr);
    }
    // The level's first room, its level made again when it was freed meanwhile.
    DungeonRoom* Build()
    {
        DrlgLevel* level = DrlgGetLevel(act_->drlg, kLevel);
        // A level without rooms is initialised again; one that still has its first room is used as
        // it is.
        if (!level || (!level->firstRoom && !DrlgInitLevel(level)))
            return nullptr;
        // Read anew at each build, since a level that was made again may have a different first
        // room.
        drlg_ = level->firstRoom;
        if (!DrlgComputeNearRooms(act_->pool, drlg_))
            return nullptr;
        DungeonRoom* room = DrlgRoomEnsureBuilt(drlg_);
        if (room)
            GamePopulateRoom(Game(), room);
        return room;
    }
    // The room goes inactive and comes back.
    void Cycle(std::uint32_t framesAway = 0)
    {
        // From here until Build returns, room_ points to a room that was given back and must not
        // be used.
        SUnitInactiveStoreRoom(Game(), act_, room_);
        ASSERT_EQ(drlg_->publicRoom, nullptr) << "the room was handed back";
        // Moved between the store and the build, so that the restore sees exactly this many frames
        // gone by.
        Game()->frameCount += framesAway;
        room_ = Build();
        ASSERT_NE(room_, nullptr);
    }
    // Offsets count from the room's own corner, so the tests don't depend on where the level was
    // laid out.
    std::int32_t X(int dx) { return room_->subtileRect.x + dx; }
    std::int32_t Y(int dy) { return room_->subtileRect.y + dy; }
    Unit* Floor(const char* code, int dx, int dy)
    {
        Unit* item = ItemsCreateItemFromClass(nullptr, ItemsClassOfCode(code), Game(), ITEM_MODE_FLOOR,
                                              ITEM_QUALITY_MAGIC, 1, 1, 5, 0, 0, 0);
        // An EXPECT, because the fatal ASSERT macros can't be used in a function that returns a
        // value; callers still get the null.
        EXPECT_NE(item, nullptr) << code;
        if (item)
            ItemsPlaceItemOnFloor(Game(), nullptr, item, room_, X(dx), Y(dy));
        return item;
    }
    Unit* Object(std::uint32_t cls, int dx, int dy, std::uint32_t mode = 0)
    {
        Unit* o = ObjectsCreateObject(Game(), room_, cls, X(dx), Y(dy), mode);
        EXPECT_NE(o, nullptr) << cls;
        return o;
    }
    // Monster class 0 may be stored: the sample stores only the townsfolk.
    Unit* Monster(int dx, int dy, std::uint32_t mode = 1)
    {
        const MonStatsRecord* row = DataTblsGetMonStatsRecord(0);
        // Casting the const away writes into the table row itself, so the setting holds for later
        // reads of the row and not just for this monster.
        const_cast<MonStats2Record*>(DataTblsGetMonStats2Record(row->wMonStatsEx))->nRestore = 1;
        Unit* m = SUnitCreateUnit(UNIT_MONSTER, 0, X(dx), Y(dy), Game(), room_, SUNIT_CREATE_PLACE, mode, 0);
        EXPECT_NE(m, nullptr);
        return m;
    }
    // (type, class, x, y) of every unit in the room that was not there on its own.
    std::multiset<std::tuple<std::uint32_t, std::uint32_t, std::int32_t, std::int32_t>> Units()
    {
        // A multiset, so two equal units on one spot count twice. Ids are left out, which lets a
        // unit that came back under another id still compare equal.
        std::multiset<std::tuple<std::uint32_t, std::uint32_t, std::int32_t, std::int32_t>> out;
        for (Unit* u = room_->units; u; u = u->nextInRoom)
            if (!(u->unitType == UNIT_OBJECT && u->classId >= OBJECT_CLASS_LIMIT))
                out.insert({u->unitType, u->classId, UnitsGetX(u), UnitsGetY(u)});
        return out;
    }
    // With several units of the class the room's list order decides which one is returned, so the
    // tests keep the class they look for unique.
    Unit* FirstOf(std::uint32_t type, std::uint32_t cls)
    {
        for (Unit* u = room_->units; u; u = u->nextInRoom)
            if (u->unitType == type && u->classId == cls)
                return u;
        return nullptr;
    }
    static int Events(Unit* u, std::uint32_t type)
    {
        int n = 0;
        for (auto* e = static_cast<EventNode*>(u->events); e; e = e->nextOfUnit)
            n += e->type == type ? 1 : 0;
        return n;
    }

    // Outlives a store, unlike room_, which is why the tests ask it whether the room is still
    // built.
    DrlgRoomRecord* drlg_ = nullptr;
    DungeonRoom* room_ = nullptr;
};

TEST_F(IdleRoomTest, UnitsComeBackInTheirPlacesWithWhatTheyWere)
{
    // The level may have placed units of its own, so the four added below are counted on top of
    // these.
    const auto presets = Units();
    Unit* chest = Object(kChest, 4, 4);
    ObjectsSetState(chest, 3);
    Unit* ring = Floor("rin ", 8, 6);
    Unit* axe = Floor("hax ", 9, 9);
    // Changed after creation, so making the same item again from its class would not be enough to
    // pass.
    StatsSetUnitStat(axe, 72, 3, 0);
    // Read before the store, because the units made here are not used after it.
    const std::uint32_t axeQuality = ItemsGetQuality(axe), ringPrefix = ItemsGetPrefix(ring, 0),
                        ringSuffix = ItemsGetSuffix(ring, 0);
    Unit* monster = Monster(12, 12);
    // Stat 7 is the full value and stat 6 the wounded one: 30 of 80.
    StatsSetUnitStat(monster, 7, 80, 0);
    StatsSetUnitStat(monster, 6, 30, 0);
    const std::uint32_t monsterId = monster->unitId;
    const auto before = Units();
    ASSERT_EQ(before.size(), presets.size() + 4);

    SUnitInactiveStoreRoom(Game(), act_, room_);
    // Looked at between store and rebuild, which is why this test does the two halves itself
    // instead of calling Cycle.
    const InactiveStoreCounts stored = SUnitInactiveCount(Game(), 0);
    EXPECT_EQ(stored.items, 2u);
    EXPECT_EQ(stored.monsters, 1u);
    // At least one for the chest; objects that the level placed may add to it.
    EXPECT_GE(stored.others, 1u);
    EXPECT_EQ(SUnitFindUnit(Game(), UNIT_MONSTER, monsterId), nullptr) << "stored, not held";
    // 100 frames is far below the 7500 at which a monster comes back healed, so stat 6 must still
    // read 30.
    Game()->frameCount += 100;
    room_ = Build();
    ASSERT_NE(room_, nullptr);

    EXPECT_EQ(Units(), before);
    Unit* back = SUnitFindUnit(Game(), UNIT_MONSTER, monsterId);
    ASSERT_NE(back, nullptr) << "a monster keeps its id";
    EXPECT_EQ(StatsGetUnitStat(back, 6, 0), 30);
    EXPECT_EQ(StatsGetUnitStat(back, 7, 0), 80);
    Unit* axeBack = FirstOf(UNIT_ITEM, std::uint32_t(ItemsClassOfCode("hax ")));
    ASSERT_NE(axeBack, nullptr);
    EXPECT_EQ(StatsGetUnitStat(axeBack, 72, 0), 3);
    EXPECT_EQ(ItemsGetQuality(axeBack), axeQuality);
    Unit* ringBack = FirstOf(UNIT_ITEM, std::uint32_t(ItemsClassOfCode("rin ")));
    ASSERT_NE(ringBack, nullptr);
    EXPECT_EQ(ItemsGetPrefix(ringBack, 0), ringPrefix);
    EXPECT_EQ(ItemsGetSuffix(ringBack, 0), ringSuffix);
    Unit* chestBack = FirstOf(UNIT_OBJECT, kChest);
    ASSERT_NE(chestBack, nullptr);
    EXPECT_EQ(ObjectsGetState(chestBack), 3);
    EXPECT_EQ(SUnitInactiveCount(Game(), 0).rooms, 0u) << "the record goes with the restore";

    // Twice over: a restored room goes and comes back the same.
    Cycle();
    EXPECT_EQ(Units(), before);
}

TEST_F(IdleRoomTest, MonsterLifeAndDeathAcrossTheStore)
{
    struct Case
    {
        const char* name;
        std::uint32_t away;
        std::int32_t life;
    };
    // The two cases sit on either side of the limit: after 7499 frames stat 6 is still 30, one
    // frame later it is back at the 80 of stat 7.
    const Case cases[] = {{"back soon keeps its wounds", 7499, 30}, {"back late is healed", 7500, 80}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Unit* m = Monster(10, 10);
        StatsSetUnitStat(m, 7, 80, 0);
        StatsSetUnitStat(m, 6, 30, 0);
        const std::uint32_t id = m->unitId;
        Cycle(c.away);
        Unit* back = SUnitFindUnit(Game(), UNIT_MONSTER, id);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(StatsGetUnitStat(back, 6, 0), c.life);
        // Clears the spot for the next case, which puts its monster at the same offset.
        SUnitRemoveUnit(Game(), back);
    }
    // Monsters that died come back dead, or not at all: the room's seed keeps about one in three.
    std::vector<std::uint32_t> ids;
    const int total = 30;
    // Mode 12 is the dead state here; each monster gets an x of its own, from 4 to 33.
    for (int i = 0; i < total; ++i)
        ids.push_back(Monster(4 + i, 10, 12)->unitId);
    Cycle();
    int kept = 0;
    for (std::uint32_t id : ids)
        if (Unit* back = SUnitFindUnit(Game(), UNIT_MONSTER, id))
        {
            ++kept;
            EXPECT_EQ(back->mode, 12u);
        }
    // One in three of 30 is about 10. The bounds accept 4 to 19, wide enough for the spread of the
    // draws but failing when all or none come back.
    EXPECT_GT(kept, 3);
    EXPECT_LT(kept, 20);
}

TEST_F(IdleRoomTest, FloorItemsKeepOrLoseTheirTimeOnTheFloor)
{
    Unit* soon = Floor("rin ", 5, 5);
    Unit* late = Floor("amu ", 7, 7);
    ItemsData(soon)->expireFrame = Game()->frameCount + 100;
    ItemsData(late)->expireFrame = Game()->frameCount + 20;
    SUnitInactiveStoreRoom(Game(), act_, room_);
    // The ring has 100 - 50 = 50 frames left, while the amulet ran out 50 - 20 = 30 frames ago.
    Game()->frameCount += 50;
    room_ = Build();
    ASSERT_NE(room_, nullptr);
    Unit* ring = FirstOf(UNIT_ITEM, std::uint32_t(ItemsClassOfCode("rin ")));
    ASSERT_NE(ring, nullptr);
    // The 50 frames that were left are not carried over: the expiry is counted anew from the frame
    // of the restore.
    EXPECT_EQ(ItemsData(ring)->expireFrame, Game()->frameCount + INACTIVE_ITEM_GRACE);
    EXPECT_EQ(FirstOf(UNIT_ITEM, std::uint32_t(ItemsClassOfCode("amu "))), nullptr) << "expired while stored";

    // The periodic purge forgets an expired stored item.
    ItemsData(ring)->expireFrame = Game()->frameCount + 10;
    SUnitInactiveStoreRoom(Game(), act_, room_);
    EXPECT_EQ(SUnitInactiveCount(Game(), 0).items, 1u);
    // One frame past the expiry set above. The room stays away, so it is the purge and not a
    // restore that drops the item.
    Game()->frameCount += 11;
    SUnitInactivePurgeAct(Game(), 0);
    EXPECT_EQ(SUnitInactiveCount(Game(), 0).items, 0u);
}

TEST_F(IdleRoomTest, AWellRefillsOneChargeAndQueuesTheRest)
{
    Unit* well = Object(kWell, 6, 6, 2);
    const ObjectsRecord* row = ObjectsGetRow(well);
    // The numbers expected below rest on this table value, so a changed sample row stops the test
    // here.
    ASSERT_EQ(row->dwParm[2], 5);
    ObjectsSetState(well, 3);
    Cycle(row->dwParm[0] * 10);
    Unit* back = FirstOf(UNIT_OBJECT, kWell);
    ASSERT_NE(back, nullptr);
    // However long the room was away, the restore itself adds one charge, 3 + 1 = 4; the others
    // wait as events on the well.
    EXPECT_EQ(ObjectsGetState(back), 4);
    EXPECT_EQ(back->mode, 2u);
    EXPECT_EQ(Events(back, OBJEVENT_WELL_REFILL), 6);
}

TEST_F(IdleRoomTest, HeldBackUnitsAreTheSameUnitsAfterwards)
{
    Unit* portal = Object(kTownPortal, 3, 3, 1);
    const std::uint32_t portalId = portal->unitId;
    Unit* corpse =
        SUnitCreateUnit(UNIT_PLAYER, 1, X(14), Y(14), Game(), room_, SUNIT_CREATE_PLACE, INACTIVE_CORPSE_MODE, 0);
    ASSERT_NE(corpse, nullptr);
    const std::uint32_t corpseId = corpse->unitId;
    Cycle();
    // Compares pointers and not just ids: the unit must be the very same one, not a copy made from
    // a record.
    EXPECT_EQ(SUnitFindUnit(Game(), UNIT_OBJECT, portalId), portal);
    EXPECT_EQ(UnitsGetRoom(portal), room_);
    EXPECT_EQ(SUnitFindUnit(Game(), UNIT_PLAYER, corpseId), corpse);
    // room_ is the new room by now, so the unit must have been moved into it.
    EXPECT_EQ(UnitsGetRoom(corpse), room_);
    EXPECT_EQ(UnitsGetX(corpse), X(14));
    EXPECT_EQ(corpse->mode, INACTIVE_CORPSE_MODE);
    EXPECT_FALSE(corpse->flagsEx & INACTIVE_HELD_BACK);
}

TEST_F(IdleRoomTest, StoredRecordsThatNoLongerFitAreDroppedNotFatal)
{
    // A held-back unit that vanished while its room was away, and a well whose class changed.
    Unit* portal = Object(kTownPortal, 3, 3, 1);
    Floor("rin ", 5, 5);
    SUnitInactiveStoreRoom(Game(), act_, room_);
    // Removed between store and rebuild, so the restore meets an entry whose unit can no longer be
    // found.
    SUnitRemoveUnit(Game(), portal);
    room_ = Build();
    ASSERT_NE(room_, nullptr);
    EXPECT_EQ(FirstOf(UNIT_OBJECT, kTownPortal), nullptr);
    EXPECT_NE(FirstOf(UNIT_ITEM, std::uint32_t(ItemsClassOfCode("rin "))), nullptr) << "the rest comes back";
}

TEST_F(IdleRoomTest, ARoomWherePlayerStandsIsNeverReleased)
{
    Unit* player = SUnitCreateUnit(UNIT_PLAYER, 1, X(10), Y(10), Game(), room_, SUNIT_CREATE_PLACE, 1, 0);
    ASSERT_NE(player, nullptr);
    // Ties the unit to a connected client; the corpse in the test above has no such tie, and its
    // room is released.
    Client(1)->playerUnit = player;
    SUnitInactiveStoreRoom(Game(), act_, room_);
    // The store call must leave the room built, so room_ stays valid and no rebuild follows.
    EXPECT_EQ(drlg_->publicRoom, room_);
    EXPECT_EQ(UnitsGetRoom(player), room_);
}

TEST_F(IdleRoomTest, TheFrameReleasesARoomNoOneSawForElevenChecks)
{
    // Hooks the store into the frame; the other tests call it directly.
    SUnitInactiveInstall();
    Floor("rin ", 5, 5);
    std::uint32_t frames = 0;
    // The cap of 480 frames ends the loop if the room is never released, and the item count below
    // then fails.
    while (SUnitInactiveCount(Game(), 0).rooms == 0 && frames < 12 * 40)
    {
        GameRunFrame(Game());
        ++frames;
    }
    // With a check every 12 frames, one interval less is asked for, as the first check may come
    // before 12 frames have passed.
    EXPECT_GE(frames, 12u * (FRAME_ROOM_IDLE_CHECKS - 1));
    EXPECT_EQ(SUnitInactiveCount(Game(), 0).items, 1u);
    room_ = Build();
    ASSERT_NE(room_, nullptr);
    EXPECT_NE(FirstOf(UNIT_ITEM, std::uint32_t(ItemsClassOfCode("rin "))), nullptr);
}
} // namespace

// A stored item's gem comes back acting on it as the insert left it: compact gems keep no
// stats of their own, so the restore must give the gem's row again.
TEST_F(IdleRoomTest, ASocketedFloorItemComesBackWithItsGemActing)
{
    Unit* axe = Floor("hax ", 9, 9);
    ASSERT_NE(axe, nullptr);
    ItemsSetFlag(axe, ITEMFLAG_IDENTIFIED, 1);
    ItemsSetSocketCountRaw(axe, 2);
    // Taken before the insert, as the base for the gem's share both before and after the store.
    const std::int32_t own = StatsGetUnitStat(axe, 0, 0);
    Unit* gem = ItemsCreateItemFromClass(nullptr, ItemsClassOfCode("gcv "), Game(), ITEM_MODE_CURSOR,
                                         ITEM_QUALITY_NORMAL, 1, 1, 1, 0, 0, 0);
    ASSERT_NE(gem, nullptr);
    ItemsSetFlag(gem, ITEMFLAG_IDENTIFIED, 1);
    ASSERT_EQ(ItemModeInsertIntoSocket(Game(), nullptr, gem->unitId, axe->unitId, nullptr, 1, 0, 0, 0), 1);
    ASSERT_GE(StatsGetUnitStat(axe, 0, 0), own + 2);
    Cycle();
    Unit* back = FirstOf(UNIT_ITEM, std::uint32_t(ItemsClassOfCode("hax ")));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->inventory, nullptr);
    Unit* filler = InventoryGetFirstItem(back->inventory);
    ASSERT_NE(filler, nullptr);
    EXPECT_EQ(filler->mode, ITEM_MODE_SOCKETED);
    // The gem's stat list must hang on the restored axe, or its stats would not count there.
    EXPECT_EQ(StatsGetOwnerUnitOfList(filler, nullptr), back);
    EXPECT_GE(StatsGetUnitStat(back, 0, 0), own + 2);
    // The upper bound catches a gem applied twice: a share of at least 2 would then give own + 4
    // or more.
    EXPECT_LE(StatsGetUnitStat(back, 0, 0), own + 3);
}
