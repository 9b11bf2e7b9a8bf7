// Operating objects and what follows in time: chests, doors, shrines, wells, traps, object
// damage and waypoints.
#include "objects_fixture.h"
#include "model/collision_map.h"
#include "model/players/player_data.h"
#include "model/units/unit_search.h"
#include "server/items/floor_items.h"
#include "server/objects/object_init.h"
#include "server/objects/object_traps.h"
#include "server/objects/object_travel.h"
#include "tables/chat_text.h"
#include "platform/byte_order.h"
#include "tables/waypoint.h"
#include "model/units/unit_states.h"
#include "server/server_env.h"
#include "server/social/relations.h"

namespace
{
// Class ids for Make. Timings, charges and drink sizes are mostly read from the rows of these
// classes, so those expectations follow the table; the trap classes and damage bounds are written
// out as numbers.
constexpr std::uint32_t kChest = 5, kDoor = 13, kWell = 130, kShrine = 136, kWaypoint = 119;
constexpr std::uint32_t kExplodingBarrel = 11;

TEST_F(ObjectsTest, AChestOpensWhenOperatedInReachAndFinishesOpeningOnTime)
{
    InLevel(0, 8);
    Unit* chest = Make(kChest, 10, 10);
    // State 0 means neither locked nor trapped, so nothing but the opening itself is tested.
    ObjectsSetState(chest, 0);
    Unit* player = MakePlayer(12, 10);
    const std::uint32_t start = Game()->frameCount;
    EXPECT_EQ(ObjModeOperateObject(Game(), player, UNIT_OBJECT, chest->unitId), 1);
    EXPECT_EQ(chest->mode, 1u);
    EXPECT_FALSE(chest->flags & OBJFLAG_SELECTABLE);
    // The frame count is kept in 256ths, hence the shift; a value of 2560 would give 10 + 1 = 11
    // frames.
    const std::uint32_t opening = (ObjectsGetRow(chest)->dwFrameCnt[1] >> 8) + 1;
    EXPECT_EQ(EventGetUnitEventFrame(Game(), chest, OBJEVENT_OPENED), start + opening);
    // Stopping one frame short shows that the opening does not end early.
    Frames(static_cast<int>(opening) - 1);
    EXPECT_EQ(chest->mode, 1u);
    Frames(1);
    EXPECT_EQ(chest->mode, 2u) << "the opening ends in mode 2";
    EXPECT_EQ(Operate(player, chest), 0) << "an open chest does nothing more";
    EXPECT_EQ(chest->mode, 2u);
}

TEST_F(ObjectsTest, ChestsDropFromTheActsChestTreasureClassAndAChestOpenedFromItsLockDropsTwice)
{
    InLevel(0, 8);
    Unit* player = MakePlayer(20, 20);
    // Counts the items of the whole game by walking every hash chain, so what one chest dropped is
    // the difference before and after it is operated.
    auto items = [&]
    {
        int n = 0;
        for (Unit* head : Game()->unitHash[UNIT_ITEM])
            for (Unit* u = head; u; u = u->nextInHash)
                ++n;
        return n;
    };
    // The game's seed is drawn per game: a failure names it.
    const Seed seed = Game()->seed;
    int plainDrops = 0, lockedDrops = 0;
    constexpr int kChests = 200;
    for (int i = 0; i < kChests; ++i)
    {
        Unit* chest = Make(kChest, 20, 18);
        // Every fourth chest is locked: 50 of the 200, against 150 plain ones.
        const bool wasLocked = i % 4 == 0;
        ObjectsSetState(chest, wasLocked ? OBJECT_STATE_LOCKED : 0);
        // A player of class 6 opens a locked chest without a key, so no key has to be made for
        // each round.
        Unit* opener = wasLocked ? MakePlayer(21, 20, nullptr, 6) : player;
        const int before = items();
        ASSERT_EQ(Operate(opener, chest), 1);
        // Only whether a chest dropped anything goes into the totals, not how many items it gave.
        const int made = items() - before;
        (wasLocked ? lockedDrops : plainDrops) += made > 0;
        // Each item lies at the free spot nearest to two across and three down from the chest,
        // searched ring by ring: every spot of the rings inside its own is taken.
        const int sx = 20 + 2, sy = 18 + 3;
        for (Unit* head : Game()->unitHash[UNIT_ITEM])
            for (Unit* u = head; u; u = u->nextInHash)
            {
                EXPECT_EQ(u->mode, 3u) << "on the floor";
                // The ring is the larger of the two axis distances. An item at (24, 22) is on ring
                // 2 around (22, 21), so x 21 to 23 and y 20 to 22 must be taken. On ring 0 the
                // loops below do not run and the count stays 0.
                const int ring = std::max(std::abs(UnitsGetX(u) - sx), std::abs(UnitsGetY(u) - sy));
                int freeInside = 0;
                for (int y = sy - ring + 1; y < sy + ring; ++y)
                    for (int x = sx - ring + 1; x < sx + ring; ++x)
                        freeInside += CollisnGetMaskForSize(RoomAt(x), x, y, 1, ITEM_FLOOR_SPOT_MASK) == 0;
                EXPECT_EQ(freeInside, 0)
                    << "an item at " << UnitsGetX(u) << "," << UnitsGetY(u) << " of chest " << i
                    << " passed a free spot nearer (game seed " << seed.low << ", " << seed.high << ")";
            }
        // The head is held by reference because removing a unit changes the bucket itself; a
        // copied pointer would never reach null. Clearing the floor also frees the spots for the
        // next chest.
        for (Unit*& head : Game()->unitHash[UNIT_ITEM])
            while (head)
                SUnitRemoveUnit(Game(), head);
        SUnitRemoveUnit(Game(), chest);
        if (opener != player)
            SUnitRemoveUnit(Game(), opener);
    }
    // A plain chest is empty a quarter of the time before its treasure class is asked; one
    // opened from its lock always asks it, twice.
    EXPECT_GT(plainDrops, 0);
    // Three times 50 locked chests makes the totals comparable with 150 plain ones: 45 locked
    // drops pass against at most 134 plain ones.
    EXPECT_GT(lockedDrops * 3, plainDrops) << lockedDrops << " of 50 against " << plainDrops << " of 150";
}

TEST_F(ObjectsTest, OperateRequestsAreRefusedOutOfReachBusyOrForNoObject)
{
    InLevel(0, 8);
    Unit* chest = Make(kChest, 10, 10);
    ObjectsSetState(chest, 0);
    Unit* far = MakePlayer(30, 30);
    // The 1 only says that the request named a real object; the unchanged mode shows that the
    // chest was not operated.
    EXPECT_EQ(ObjModeOperateObject(Game(), far, UNIT_OBJECT, chest->unitId), 1);
    EXPECT_EQ(chest->mode, 0u) << "out of reach";

    Unit* busy = MakePlayer(12, 10);
    // The pending request names another object, 999: any open request blocks the player, not just
    // one for this chest.
    SUnitSetOperateRequest(busy, UNIT_OBJECT, 999);
    EXPECT_EQ(Operate(busy, chest), 0);
    EXPECT_EQ(chest->mode, 0u) << "a pending request";
    // The same player opens the chest at the end of the test, which the pending request would
    // prevent.
    SUnitClearOperateRequest(busy);

    EXPECT_EQ(ObjModeOperateObject(Game(), busy, UNIT_OBJECT, chest->unitId + 1000), 0) << "no such object";
    EXPECT_EQ(ObjModeOperateObject(Game(), busy, UNIT_ITEM, chest->unitId), 0) << "not an object";
    // Starts at 0 so that the 1 checked below must have been written by the call, even though no
    // object was found.
    int out = 0;
    EXPECT_EQ(ObjModeRunOperateFunc(Game(), busy, UNIT_OBJECT, 0xFFFFFFFF, &out), 0u);
    EXPECT_EQ(out, 1);

    // The interact command of a client reaches the object through the same checks.
    EXPECT_EQ(Run(busy, Target(0x13, UNIT_OBJECT, chest->unitId)), CCMD_DONE);
    EXPECT_EQ(chest->mode, 1u);
}

// A spot near enough by distance can lie outside an object's operating range (its
// corners): the interact command then approaches the object instead of doing nothing.
TEST_F(ObjectsTest, AnInteractOutsideTheOperatingRangeApproachesTheObject)
{
    InLevel(0, 8);
    Unit* chest = Make(kChest, 10, 10);
    ObjectsSetState(chest, 0);
    Unit* player = nullptr;
    // Tries the spots around the chest row by row until one passes both tests; the condition on
    // player ends both loops. Players made at rejected spots stay in the room.
    for (int dy = -4; dy <= 4 && !player; ++dy)
        for (int dx = -4; dx <= 4 && !player; ++dx)
        {
            Unit* p = MakePlayer(10 + dx, 10 + dy);
            if (UnitsGetDistanceToPoint(p, 10, 10) < 5 && !UnitsIsInObjectRange(p, chest))
                player = p;
        }
    ASSERT_NE(player, nullptr) << "no spot near the chest lies outside its range";
    EXPECT_EQ(Run(player, Target(0x13, UNIT_OBJECT, chest->unitId)), CCMD_DONE);
    EXPECT_EQ(chest->mode, 0u) << "not operated from outside its range";
    EXPECT_EQ(player->mode, static_cast<std::uint32_t>(PLRMODE_RUN));
    const PlayerData* data = UnitsGetTypeData(player);
    // The run keeps the type and id of the chest as a pending action, so the approach still knows
    // its target.
    EXPECT_EQ(data->modePending, 1u);
    EXPECT_EQ(data->pendingArg2, static_cast<std::uint32_t>(UNIT_OBJECT));
    EXPECT_EQ(data->pendingArg3, chest->unitId);
}

TEST_F(ObjectsTest, ALockedChestNeedsAKeyExceptForTheKeylessClass)
{
    InLevel(0, 8);
    Unit* chest = Make(kChest, 10, 10);
    ObjectsSetState(chest, OBJECT_STATE_LOCKED);
    Unit* player = MakePlayer(12, 10);
    EXPECT_EQ(Operate(player, chest), 0);
    EXPECT_EQ(chest->mode, 0u) << "no key: it stays shut";
    // Same chest, still locked, and again no key: only the class differs from the player refused
    // above.
    Unit* keyless = MakePlayer(12, 11, nullptr, 6);
    EXPECT_EQ(Operate(keyless, chest), 1);
    EXPECT_EQ(chest->mode, 1u);
}

TEST_F(ObjectsTest, ADoorOpensClosesAndStaysOpenWhileSomeoneStandsInIt)
{
    InLevel(1, 8);
    Unit* door = Make(kDoor, 50, 10);
    ASSERT_NE(door, nullptr);
    Unit* player = MakePlayer(52, 10);
    EXPECT_EQ(Operate(player, door), 1);
    // Unlike the chest, the door is in mode 2 straight after the call, with no frames run in
    // between.
    EXPECT_EQ(door->mode, 2u);
    EXPECT_EQ(Operate(player, door), 0) << "within 500 ms of the last change";
    // sTicks is the clock the door reads. Every further change by operating needs this step first,
    // or it is refused like the second attempt above.
    sTicks += OBJECT_DOOR_CHANGE_MS;
    CollisnSetMaskAt(rooms_[1], 50, 10, 0x100); // a monster in the doorway
    EXPECT_EQ(Operate(player, door), 1);
    EXPECT_EQ(door->mode, 5u) << "blocked open";
    CollisnClearMaskAt(rooms_[1], 50, 10, 0x100);
    sTicks += OBJECT_DOOR_CHANGE_MS;
    // With the doorway free again, operating a door that was blocked open shuts it.
    EXPECT_EQ(Operate(player, door), 1);
    EXPECT_EQ(door->mode, 0u) << "shut";

    // Pointing at a door: open with a unit in it becomes blocked open, and back again.
    sTicks += OBJECT_DOOR_CHANGE_MS;
    ASSERT_EQ(Operate(player, door), 1);
    // The clock is not moved on from here: pointing at the door changes its mode even within the
    // waiting time that holds back operating it.
    CollisnSetMaskAt(rooms_[1], 50, 11, 0x100);
    EXPECT_EQ(Run(player, Target(0x3D, 0, 0)), CCMD_REFUSED) << "a short command";
    // The accepted form is five bytes: the command, then the door's id in the four bytes after it.
    std::vector<std::uint8_t> point(5, 0);
    point[0] = 0x3D;
    Put32(point, 1, door->unitId);
    EXPECT_EQ(Run(player, point), CCMD_DONE);
    EXPECT_EQ(door->mode, 5u);
    CollisnClearMaskAt(rooms_[1], 50, 11, 0x100);
    EXPECT_EQ(ObjModeTargetObject(Game(), player, door->unitId), 1);
    EXPECT_EQ(door->mode, 2u);
    EXPECT_EQ(ObjModeTargetObject(Game(), player, 0xDEAD), 0) << "no such object: refused";
}

TEST_F(ObjectsTest, AShrineGivesItsEffectOnceShowsItsNameAndResetsOnTime)
{
    InLevel(0, 8);
    Unit* shrine = Make(kShrine, 10, 10);
    ObjectsSetShrine(shrine, 2); // health
    Unit* player = MakePlayer(12, 10);
    // Stat 6 is life in 256ths of a point, so 30 << 8 is 30 points out of a maximum of 100.
    StatsSetUnitStat(player, 6, 30 << 8, 0);
    const std::uint32_t start = Game()->frameCount;
    EXPECT_EQ(Operate(player, shrine), 1);
    EXPECT_EQ(StatsGetUnitStat(player, 6, 0), 100 << 8) << "life to its maximum";
    // The user is stored as id plus one, which leaves 0 to mean unused, even for a player with id
    // 0.
    EXPECT_EQ(ObjectsGetData(shrine)->userWord, player->unitId + 1);
    ASSERT_NE(shrine->chatText, nullptr);
    char text[CHAT_TEXT_SIZE];
    // The text holds a number written as digits, not the name itself.
    EXPECT_STREQ(ChatCopyText(reinterpret_cast<ChatText*>(shrine->chatText), text), "3685");
    Unit* other = MakePlayer(12, 11);
    // A second player is refused as well, so the lock belongs to the shrine and not to the player
    // who used it.
    EXPECT_EQ(Operate(other, shrine), 0) << "used until it resets";
    // The product is even, so | 1 adds exactly one frame: 5 minutes give 6000 | 1 = 6001.
    const std::uint32_t reset = DataTblsGetShrineRecord(2)->nResetTimeInMinutes * 1200u | 1;
    EXPECT_EQ(EventGetUnitEventFrame(Game(), shrine, OBJEVENT_SHRINE_RESET), start + reset);
    Frames(static_cast<int>(reset));
    EXPECT_EQ(shrine->mode, 0u);
    EXPECT_EQ(ObjectsGetData(shrine)->userWord, 0u);
    EXPECT_EQ(shrine->chatText, nullptr) << "the name has expired";
    EXPECT_EQ(Operate(other, shrine), 1);
}

TEST_F(ObjectsTest, AWellSpendsAChargePerUsefulDrinkAndRefillsOnTime)
{
    InLevel(0, 8);
    Unit* well = Make(kWell, 10, 10);
    const ObjectsRecord* row = ObjectsGetRow(well);
    // The number of charges that moves the well on by one mode; a full well holds two such steps.
    const std::int32_t perStep = row->dwParm[2];
    ASSERT_EQ(ObjectsGetState(well), 2 * perStep);
    Unit* player = MakePlayer(12, 10);
    // The new player has full life, so the well has nothing to give.
    EXPECT_EQ(Operate(player, well), 0);
    EXPECT_EQ(ObjectsGetState(well), 2 * perStep) << "nothing to restore costs no charge";
    for (int use = 1; use <= 2 * perStep; ++use)
    {
        // Life is set back before each drink; otherwise a player who had filled up would stop
        // using charges.
        StatsSetUnitStat(player, 6, 10 << 8, 0);
        Operate(player, well);
        // dwParm[1] is a share of maximum life in 256ths: 64 would restore 64 * 25600 / 256 =
        // 6400, or 25 points, taking 10 points to 35.
        EXPECT_EQ(StatsGetUnitStat(player, 6, 0), (10 << 8) + row->dwParm[1] * (100 << 8) / 256) << use;
        EXPECT_EQ(ObjectsGetState(well), 2 * perStep - use);
        // Integer division makes the mode change only on a full step: with 2 charges per step, the
        // uses 1 to 4 show modes 0, 1, 1 and 2.
        EXPECT_EQ(well->mode, static_cast<std::uint32_t>(use / perStep)) << use;
    }
    StatsSetUnitStat(player, 6, 10 << 8, 0);
    Operate(player, well);
    EXPECT_EQ(StatsGetUnitStat(player, 6, 0), 10 << 8) << "an empty well";
    Frames(row->dwParm[0] + 1);
    EXPECT_GE(ObjectsGetState(well), 1) << "charges come back";
    // This wait depends only on the number of charges: dwParm[0] is waited for once, not again for
    // each charge.
    Frames(2 * perStep + 2);
    EXPECT_EQ(ObjectsGetState(well), 2 * perStep);
    EXPECT_EQ(well->mode, 0u);
}

TEST_F(ObjectsTest, ATrappedChestReleasesItsTrapObjects35FramesAfterOpening)
{
    InLevel(0, 8);
    Unit* chest = Make(kChest, 10, 10);
    // State 5 is a trapped chest; it opens like a plain one, and at first the room still holds
    // nothing but the chest.
    ObjectsSetState(chest, 5);
    Unit* player = MakePlayer(12, 10);
    ASSERT_EQ(Operate(player, chest), 1);
    EXPECT_EQ(ObjectsIn(rooms_[0]).size(), 1u);
    Frames(35);
    std::vector<std::uint32_t> classes;
    for (Unit* o : ObjectsIn(rooms_[0]))
        if (o != chest)
        {
            classes.push_back(o->classId);
            EXPECT_EQ(o->interactType, 2);
        }
    // Sorted so that the order in which the room lists its objects does not matter.
    std::sort(classes.begin(), classes.end());
    EXPECT_EQ(classes, (std::vector<std::uint32_t>{160, 162}));
}

TEST_F(ObjectsTest, ObjectDamageComesFromTheTargetsLifeScaledByTheRow)
{
    InLevel(0, 8);
    Unit* barrel = Make(kExplodingBarrel, 10, 10);
    ASSERT_EQ(ObjectsGetRow(barrel)->nDamage, 50);
    Unit* player = MakePlayer(20, 20);
    StatsSetUnitStat(player, 6, 1000 << 8, 0);
    int hits = 0;
    const std::int32_t full = 1000 << 8;
    // Damage is a share of the target's life, so life is refilled each round; without that the
    // amounts would shrink below the lower bound. A result of 0 counts as a miss.
    for (int i = 0; i < 400; ++i)
        if (StatsSetUnitStat(player, 6, full, 0);
            const std::int32_t v = ObjDamageUnit(Game(), barrel, player, OBJDAMAGE_FIRE))
        {
            EXPECT_LT(StatsGetUnitStat(player, 6, 0), full) << "the damage is applied";
            ++hits;
            EXPECT_GE(v, 4000);
            EXPECT_LE(v, 16127);
        }
    EXPECT_EQ(hits, 400) << "a target without defence is always hit";
    // Stat 31 is defence, set high enough here to push the hit chance down to its floor.
    StatsSetUnitStat(player, 31, 500, 0);
    hits = 0;
    for (int i = 0; i < 2000; ++i)
    {
        StatsSetUnitStat(player, 6, full, 0);
        hits += ObjDamageUnit(Game(), barrel, player, OBJDAMAGE_PHYSICAL) != 0;
    }
    // 65 percent of 2000 is 1300. The standard deviation is about 21, so a margin of 100 leaves
    // more than four of them for chance.
    EXPECT_NEAR(hits, 1300, 100) << "the hit chance never drops below 65 percent";
    // The barrel stays in level 8 and only the target stands in town, so it is the target's place
    // that rules out damage.
    InLevel(1, 1);
    Unit* townie = MakePlayer(60, 20);
    EXPECT_EQ(ObjDamageUnit(Game(), barrel, townie, OBJDAMAGE_FIRE), 0) << "nobody is hurt in town";
}

TEST_F(ObjectsTest, ExplodingBarrelsSetOffTheirNeighboursOnce)
{
    InLevel(0, 8);
    // The neighbours stand 2 and 20 subtiles from the first barrel, one inside the reach of the
    // blast and one outside.
    Unit* first = Make(kExplodingBarrel, 10, 20);
    Unit* near = Make(kExplodingBarrel, 12, 20);
    Unit* far = Make(kExplodingBarrel, 30, 20);
    Unit* player = MakePlayer(9, 20);
    EXPECT_EQ(Operate(player, first), 1);
    EXPECT_EQ(first->mode, 1u);
    // No frames have run, so the chain happens within the same call.
    EXPECT_EQ(near->mode, 1u) << "the chain";
    EXPECT_EQ(far->mode, 0u);
    // The player never touched this barrel: being set off by the chain uses it up just the same.
    EXPECT_EQ(Operate(player, near), 0) << "an exploded barrel is not set off again";
}

TEST_F(ObjectsTest, AWaypointRecordsItsLevelAndOffersOnlyLevelsThePlayerKnows)
{
    constexpr std::int32_t kCave = 9;
    InLevel(0, kCave);
    Unit* waypoint = Make(kWaypoint, 10, 10);
    ASSERT_EQ(waypoint->mode, 0u) << "outside town a waypoint starts closed";
    GameClient* client = Client(1);
    Unit* player = MakePlayer(12, 10, client);
    WaypointRecord* record = UnitsGetTypeData(player)->waypoints[0];
    std::uint16_t index = 0;
    // Waypoint flags are numbered by their own index, not by level id, so the level has to be
    // translated first.
    ASSERT_TRUE(WaypointGetIndexOfLevel(kCave, &index));
    EXPECT_FALSE(WaypointTestFlag(record, index));
    EXPECT_EQ(Operate(player, waypoint), 1);
    EXPECT_TRUE(WaypointTestFlag(record, index)) << "touching it activates its level";
    EXPECT_EQ(waypoint->mode, 1u) << "the first touch opens it";
    std::uint32_t type = 0, id = 0;
    EXPECT_FALSE(SUnitGetOperateRequest(player, &type, &id)) << "and shows no menu";
    // The menu is available only once the opening has ended, timed with the same sum as for the
    // chest.
    Frames(static_cast<int>(ObjectsGetRow(waypoint)->dwFrameCnt[1] >> 8) + 1);
    EXPECT_EQ(waypoint->mode, 2u);
    // The second touch finds the waypoint open: it records the operate request and queues the menu
    // for the client.
    EXPECT_EQ(Operate(player, waypoint), 1);
    EXPECT_TRUE(SUnitGetOperateRequest(player, &type, &id));
    EXPECT_EQ(id, waypoint->unitId);
    bool menu = false;
    for (const auto& m : Queued(client))
        if (m[0] == SCMD_WAYPOINT_MENU)
        {
            ASSERT_EQ(m.size(), SCMD_WAYPOINT_MENU_SIZE);
            // The message is the command byte, the waypoint's id in little-endian order, and from
            // byte 5 the image of the player's waypoint record.
            EXPECT_EQ(ReadLe32(m.data() + 1), waypoint->unitId);
            std::uint8_t image[WAYPOINT_IMAGE_SIZE];
            WaypointWriteImage(record, image);
            EXPECT_TRUE(std::equal(image, image + WAYPOINT_IMAGE_SIZE, m.begin() + 5));
            menu = true;
        }
    // Without this flag the test would pass even if no menu message had been queued.
    EXPECT_TRUE(menu);

    // Travel to the waypoint's own level, to level 0 or to a level not activated does
    // nothing but clear the request.
    for (std::uint32_t level : {std::uint32_t(kCave), 0u, 3u, 5000u})
    {
        // Set anew for each level, because every refused journey clears it.
        SUnitSetOperateRequest(player, UNIT_OBJECT, waypoint->unitId);
        EXPECT_EQ(ObjModeUseWaypoint(Game(), player, waypoint->unitId, level), 0) << level;
        EXPECT_FALSE(SUnitGetOperateRequest(player, &type, &id)) << level;
    }
    // The travel command is nine bytes: the command, the waypoint's id from byte 1 and the level
    // from byte 5.
    std::vector<std::uint8_t> travel(9, 0);
    travel[0] = 0x49;
    Put32(travel, 1, waypoint->unitId);
    Put32(travel, 5, 3);
    EXPECT_NE(Run(player, travel), CCMD_DONE) << "an unknown level is refused";
    EXPECT_EQ(UnitsGetX(player), 12) << "the player stays";
}

TEST_F(ObjectsTest, AnotherPlayersPortalTakesOnlyItsOwnersParty)
{
    InLevel(0, 8);
    Unit* portal = Make(59, 10, 10);
    ASSERT_NE(portal, nullptr);
    // A portal's state is the level it leads to; 0 means none.
    ObjectsSetState(portal, 1);
    Unit* owner = MakePlayer(30, 30);
    Unit* stranger = MakePlayer(12, 10);
    // The linked id names the player who owns the portal.
    ObjectsSetLinkedObjectId(portal, owner->unitId);
    EXPECT_EQ(Operate(stranger, portal), 0u);
    EXPECT_EQ(UnitsGetX(stranger), 12) << "refused: not in the owner's party";
    EXPECT_EQ(UnitsGetObjectFlags(portal), 0) << "and the portal is left as it was";
    ObjectsSetState(portal, 0);
    // Without an owner the party rule no longer applies, so the missing level alone must cause the
    // refusal.
    ObjectsSetLinkedObjectId(portal, OBJECT_NO_ID);
    EXPECT_EQ(Operate(stranger, portal), 0u);
    EXPECT_EQ(UnitsGetObjectFlags(portal), 0) << "a portal to no level takes nobody";
}

TEST_F(ObjectsTest, ATorchFollowsTheTimeOfDayAndRenewsItsEvent)
{
    InLevel(0, 8);
    // A chest can stand in for a torch because the event is run directly and works on the object's
    // mode.
    Unit* torch = Make(kChest, 10, 10);
    ObjectsSetState(torch, 0);
    // Removes events left from making the object, so the one read below was set by the handler.
    EventClearUnitEvents(Game(), torch);
    // The hand-made act has no environment: its day period reads 0 (night). A closed object
    // stays closed and asks again 1000 frames later.
    ObjModeRunEvent(Game(), torch, OBJEVENT_TIME_OF_DAY, 0, 0);
    EXPECT_EQ(torch->mode, 0u);
    EXPECT_EQ(EventGetUnitEventFrame(Game(), torch, OBJEVENT_TIME_OF_DAY), Game()->frameCount + 1000);
    // Mode 2 counts as lit for this event, the same mode that means open for a chest.
    ObjectsSetMode(torch, 2);
    ObjModeRunEvent(Game(), torch, OBJEVENT_TIME_OF_DAY, 0, 0);
    EXPECT_EQ(torch->mode, 0u) << "night puts a lit one out";
    ObjModeRunEvent(Game(), torch, 12, 0, 0); // no handler: nothing
    EXPECT_EQ(torch->mode, 0u);
}
} // namespace

namespace
{
// Kept outside the test so that the clock lambda can read it without a capture.
std::uint32_t sPortalNow = 100000;
}

TEST_F(ObjectsTest, APortalTakesAPlayerToItsPartnerUnlessHostilityForbidsIt)
{
    // Set again here because the test leaves it at 200000, which would matter when tests are
    // repeated in one run.
    sPortalNow = 100000;
    ServerSetClock([] { return sPortalNow; });
    InLevel(0, 8);
    InLevel(1, 8);
    Unit* portal = Make(59, 10, 10);
    Unit* partner = Make(59, 50, 10);
    ASSERT_TRUE(portal && partner);
    ObjectsSetState(portal, 8);
    // The owner fields name the partner portal, the other end of the journey. The player who owns
    // the portal is set separately, through the linked object id.
    portal->ownerType = UNIT_OBJECT;
    portal->ownerId = partner->unitId;
    portal->flagsEx |= UNITFLAGEX_HAS_OWNER;
    Unit* a = MakePlayer(12, 10);
    Unit* b = MakePlayer(14, 10);
    ASSERT_TRUE(a && b);
    // Arrival may be a few subtiles off the partner at x 50; the starting spot at x 12 is far
    // outside that margin.
    auto through = [&](Unit* p) { return std::abs(UnitsGetX(p) - 50) <= 6; };

    // Just after declaring hostility, and for 5,000 ms, no portal takes the player.
    PlayerListSetValue(a, nullptr, 0);
    // The two ends of the waiting time: the moment of the declaration and its last millisecond.
    for (std::uint32_t wait : {0u, 4999u})
    {
        sPortalNow = 100000 + wait;
        // Cleared so that the sound checked below comes from this attempt and not from the one
        // before.
        a->pendingSound = 0;
        Operate(a, portal);
        EXPECT_FALSE(through(a)) << wait;
        EXPECT_EQ(a->pendingSound, 19) << wait;
    }
    // Someone hostile to the player: only its own portal takes it.
    sPortalNow = 200000;
    PlayerListAddRelation(Game(), b, a);
    // The flag is set from b towards a: a is held back although it is the other player who is
    // hostile.
    PlayerListChangeFlags(Game(), b, a, 8, 1);
    Operate(a, portal);
    EXPECT_FALSE(through(a)) << "a portal of nobody's";
    ObjectsSetLinkedObjectId(portal, a->unitId);
    Operate(a, portal);
    EXPECT_TRUE(through(a));
    EXPECT_EQ(a->pendingSound, 8);
    EXPECT_TRUE(StatesHasState(a, 102)) << "a moment before the next portal";
    Frames(76);
    EXPECT_FALSE(StatesHasState(a, 102));
    // Puts the default clock back, or later tests would go on reading this frozen time.
    ServerSetClock(nullptr);
}
