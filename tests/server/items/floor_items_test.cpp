// Floor items: the expiry table, the clean-up that removes what expired (also from the
// server frame's every-1,500-frames step), and the look-ups and removals of items.
#include <gtest/gtest.h>

#include <cmath>

#include "drop_fixture.h"
#include "server/items/floor_items.h"
#include "server/items/item_effects.h"
#include "server/game/server_frame.h"

namespace
{
// Looks the item up by id in the game's own records, so the tests can ask whether it still exists
// without touching a pointer that a removal may have made stale.
Unit* sFloorUnit(SGAMEDATA* game, std::uint32_t id) { return SUnitFindUnit(game, UNIT_ITEM, id); }
} // namespace

TEST_F(DropTest, FloorExpiryFollowsTheItemKind)
{
    Unit* player = MakeOwner(10, 10);
    // A start other than zero shows that the result is an absolute frame and not a duration: a
    // normal helm gives 1000 + 15000 = 16000.
    Game()->frameCount = 1000;
    struct Case
    {
        const char* code;
        std::uint32_t quality;
        std::int32_t gold;
        std::uint32_t after; // frames; 0 for never
    };
    // The two gold rows sit on either side of a limit: 10000 still gets the short time, 10001 the
    // long one.
    const Case cases[] = {
        {"box", ITEM_QUALITY_UNIQUE, 0, 0}, // quest items stay
        {"hlm", ITEM_QUALITY_UNIQUE, 0, 45000},     {"hlm", ITEM_QUALITY_SET, 0, 45000},
        {"hlm", ITEM_QUALITY_TEMPERED, 0, 45000},   {"hlm", ITEM_QUALITY_MAGIC, 0, 30000},
        {"hlm", ITEM_QUALITY_NORMAL, 0, 15000},     {"gld", ITEM_QUALITY_NORMAL, 10000, 15000},
        {"gld", ITEM_QUALITY_NORMAL, 10001, 45000}, {"gcv", ITEM_QUALITY_NORMAL, 0, 30000}, // socket filler
    };
    for (const Case& c : cases)
    {
        Unit* item = MakeItem(c.code, player);
        ASSERT_NE(item, nullptr);
        ItemsSetQuality(item, c.quality);
        if (c.gold)
            StatsSetUnitStat(item, 14, c.gold, 0);
        // An item that never expires must give plain 0, not the current frame plus 0.
        EXPECT_EQ(ItemsGetFloorExpiryFrame(Game(), item), c.after ? 1000 + c.after : 0u)
            << c.code << " quality " << c.quality << " gold " << c.gold;
        ItemsRemoveItem(Game(), item);
    }
}

TEST_F(DropTest, CleanUpRemovesExpiredFloorItemsAndLeavesAReferenceForTheClients)
{
    Unit* player = MakeOwner(10, 10);
    Game()->frameCount = 100;
    Unit* plain = MakeItem("hlm", player);
    Unit* unique = MakeItem("hlm", player);
    ItemsSetQuality(unique, ITEM_QUALITY_UNIQUE);
    Unit* quest = MakeItem("box", player);
    // The return value is the expiry frame, counted from frame 100: 100 + 15000 here, 100 + 45000
    // for the unique.
    EXPECT_EQ(ItemsPlaceItemOnFloor(Game(), player, plain, rooms_[0], 12, 12), 15100u);
    EXPECT_EQ(ItemsPlaceItemOnFloor(Game(), player, unique, rooms_[0], 14, 12), 45100u);
    EXPECT_EQ(ItemsPlaceItemOnFloor(Game(), player, quest, rooms_[1], 44, 12), 0u);
    EXPECT_EQ(plain->mode, ITEM_MODE_FLOOR);
    EXPECT_EQ(UnitsGetRoom(plain), rooms_[0]);
    EXPECT_EQ(ItemsPlaceItemOnFloor(Game(), player, MakeItem("hlm", player), nullptr, 1, 1), 0u) << "no room";
    // The ids are read while all three items still exist; after a clean-up the pointers may no
    // longer be followed.
    const std::uint32_t plainId = plain->unitId, uniqueId = unique->unitId, questId = quest->unitId;

    // The limit is inclusive: an item due at 15100 survives a clean-up at 15099 and goes at 15100
    // itself.
    Game()->frameCount = 15099;
    ItemsCleanupActRooms(Game(), 0);
    EXPECT_NE(sFloorUnit(Game(), plainId), nullptr) << "a frame early";
    Game()->frameCount = 15100;
    ItemsCleanupActRooms(Game(), 0);
    EXPECT_EQ(sFloorUnit(Game(), plainId), nullptr);
    EXPECT_NE(sFloorUnit(Game(), uniqueId), nullptr);
    bool referenced = false;
    // The room's reference holds only type and id, so it can outlive the unit it names.
    for (RoomUnitRef* r = rooms_[0]->removedUnits; r; r = r->next)
        referenced |= r->unitType == UNIT_ITEM && r->unitId == plainId;
    EXPECT_TRUE(referenced);

    // The server frame runs the clean-up every 1,500 frames.
    Game()->frameCount = 46499;
    // One frame on from 46499 is 46500, which is 31 * 1500 and past the unique's expiry at 45100.
    GameRunFrame(Game());
    EXPECT_EQ(sFloorUnit(Game(), uniqueId), nullptr);
    EXPECT_NE(sFloorUnit(Game(), questId), nullptr) << "quest items never expire";
}

TEST_F(DropTest, LookUpsAndRemovalFindItemsWhereverThePlayerHoldsThem)
{
    Unit* player = MakeOwner(10, 10);
    Unit* helm = MakeItem("hlm", player);
    Unit* key = MakeItem("key", player);
    Wear(player, helm, 1);
    InventorySetCursorItem(player->inventory, key);
    EXPECT_EQ(ItemsInventoryHasItem(player, helm, nullptr), 1);
    EXPECT_EQ(ItemsInventoryHasItem(player, key, nullptr), 1);
    EXPECT_EQ(ItemsFindUnitItemByCode(Game(), player, ExcelMakeCode("hlm")), helm);
    EXPECT_EQ(ItemsFindUnitItemByCode(Game(), player, ExcelMakeCode("key")), key);
    EXPECT_EQ(ItemsFindUnitItemByCode(Game(), player, ExcelMakeCode("amu")), nullptr);

    // A floor item's footprint goes with it, so the spot is free for the next drop.
    Unit* floor = MakeItem("hlm", player);
    ItemsPlaceItemOnFloor(Game(), player, floor, rooms_[0], 30, 30);
    // Read while the helm still lies there; without a nonzero mark here, the zero after the
    // removal would prove nothing.
    const std::uint16_t marked = CollisnGetMaskAt(rooms_[0], 30, 30, 0xFFFF);
    ItemsRemoveItem(Game(), floor);
    EXPECT_NE(marked, 0);
    EXPECT_EQ(CollisnGetMaskAt(rooms_[0], 30, 30, 0xFFFF), 0);

    const std::uint32_t keyId = key->unitId;
    // Removing a held item must also empty the cursor, or the inventory would keep a pointer to a
    // unit that is gone.
    ItemsRemoveItem(Game(), key);
    EXPECT_EQ(InventoryGetCursorItem(player->inventory), nullptr);
    EXPECT_EQ(sFloorUnit(Game(), keyId), nullptr);
    ItemsFreeAllItems(Game());
    EXPECT_EQ(InventoryGetFirstItem(player->inventory), nullptr);
    // Every bucket of the item hash has to be empty, which also covers items that no inventory
    // holds.
    for (Unit* head : Game()->unitHash[UNIT_ITEM])
        EXPECT_EQ(head, nullptr);
}

TEST_F(DropTest, WearTakesDurabilityAndAWornOutArmourStopsCounting)
{
    Unit* player = MakeOwner(10, 10);
    // Stat 0 is strength, set high so that a strength requirement does not decide whether the helm
    // counts.
    StatsSetUnitStat(player, 0, 50, 0);
    Unit* helm = MakeItem("hlm", player);
    Wear(player, helm, 1);
    // Armour wears on one hit in ten.
    constexpr int kHits = 4000;
    // One point more than there are hits: even if each hit wore the helm, 1 would remain, so it
    // cannot break during the count.
    StatsSetUnitStat(helm, 73, kHits + 1, 0);
    StatsSetUnitStat(helm, 72, kHits + 1, 0);
    for (int i = 0; i < kHits; ++i)
        ItemsWearDurability(Game(), player, helm);
    const double worn = kHits + 1 - StatsGetUnitStat(helm, 72, 0);
    // With 4000 hits at one in ten, the mean is 400 and the standard deviation about 19; five
    // deviations allow roughly 305 to 495, so a chance failure is very unlikely.
    EXPECT_NEAR(worn, kHits * 0.1, 5 * std::sqrt(kHits * 0.1 * 0.9));

    StatsSetUnitStat(helm, 72, 1, 0);
    ItemModeRefreshItems(Game(), player, 0);
    // The helm must count before it breaks, otherwise the later check that it stopped counting
    // would pass for nothing.
    ASSERT_EQ(StatsGetOwnerUnitOfList(helm, nullptr), player);
    // With one point left, the first wearing hit breaks it; the chance that 400 hits all miss is
    // 0.9^400, practically zero.
    for (int i = 0; i < 400 && !ItemsTestFlag(helm, ITEMFLAG_BROKEN); ++i)
        ItemsWearDurability(Game(), player, helm);
    EXPECT_TRUE(ItemsTestFlag(helm, ITEMFLAG_BROKEN));
    EXPECT_EQ(StatsGetUnitStat(helm, 72, 0), 0);
    EXPECT_NE(StatsGetOwnerUnitOfList(helm, nullptr), player) << "a worn-out armour stops counting";
    ItemsWearDurability(Game(), player, MakeItem("amu", player)); // no durability: nothing
}
