// Wearing what is picked up, the exchange into a hand that sends the other hand's item to
// the grid, re-equipping from the grid, the weapon switch's hand skills and message, and
// the rules that keep a player from taking an item.
#include <gtest/gtest.h>

#include "item_ops_fixture.h"
#include "model/items/item_sockets.h"
#include "model/players/player_data.h"
#include "platform/byte_order.h"
#include "server/items/equip.h"
#include "server/items/item_move.h"
#include "server/message_blocks.h"
#include "server/stat_messages.h"
#include "server/unit_messages.h"
#include "model/skills/skill_list.h"
#include "server/players/client_commands.h"
#include "tables/items/item_affixes.h"

namespace
{
constexpr std::int32_t kHead = 1, kRightHand = 4, kLeftHand = 5;

std::vector<std::uint8_t> sSwapB(std::uint32_t id, std::uint32_t loc)
{
    std::vector<std::uint8_t> b(9, 0);
    b[0] = 0x1E;
    WriteLe32(b.data() + 1, id);
    WriteLe32(b.data() + 5, loc);
    return b;
}

int sRun(SGAMEDATA* game, Unit* player, const std::vector<std::uint8_t>& b)
{
    return PlrMsgCommandTable[b[0]].handler(game, player, b.data(), static_cast<int>(b.size()));
}
} // namespace

class EquipTest : public ItemOpsTest
{
  protected:
    Unit* WornActive(Unit* p, const char* code, std::int32_t loc)
    {
        Unit* item = Worn(p, code, loc);
        ItemModeRefreshItems(Game(), p, 0); // its effects, as if it had been put on
        return item;
    }
    static Unit* At(Unit* p, std::int32_t loc) { return InventoryGetItemAtBodyLoc(p->inventory, loc); }
    static Unit* CursorOf(Unit* p) { return InventoryGetCursorItem(p->inventory); }
    // Fills the main grid with rings until nothing more fits.
    void FillGrid(Unit* p)
    {
        while (Stored(p, "rin"))
        {
        }
    }
};

TEST_F(EquipTest, PickingUpWearsArmourWhereItFitsAndStoresEverythingElse)
{
    struct Case
    {
        const char* floor;
        const char* worn; // at wornAt first, or null
        std::int32_t wornAt;
        bool identified;
        std::int32_t expected; // the location it is worn at, 0 for the grid
    };
    const Case cases[] = {
        {"cap", nullptr, 0, true, kHead},            // a free head
        {"cap", "hlm", kHead, true, 0},              // the head is taken
        {"cap", nullptr, 0, false, 0},               // unidentified items are never worn at once
        {"buc", "hax", kRightHand, true, kLeftHand}, // a one-handed weapon takes a shield beside it
        {"buc", "lax", kRightHand, true, 0},         // a two-handed one does not
        {"hax", nullptr, 0, true, 0},                // weapons are never put on by a pick-up
        {"rin", nullptr, 0, true, 0},
    };
    int x = 20;
    std::vector<Unit*> players;
    for (const Case& c : cases)
    {
        Unit* p = MakeHolder(x);
        players.push_back(p);
        if (c.worn)
        {
            ASSERT_NE(WornActive(p, c.worn, c.wornAt), nullptr);
        }
        Unit* item = OnFloor(p, c.floor, x + 1, 20);
        ASSERT_NE(item, nullptr);
        ItemsSetFlag(item, ITEMFLAG_IDENTIFIED, c.identified ? 1 : 0);
        int reason = -1;
        EXPECT_EQ(ItemModePickupItem(Game(), p, item->unitId, &reason), 1) << c.floor;
        EXPECT_EQ(reason, 0);
        if (c.expected)
        {
            EXPECT_EQ(At(p, c.expected), item) << c.floor;
            EXPECT_EQ(item->mode, ITEM_MODE_WORN);
            EXPECT_EQ(ItemsGetBodyLoc(item), static_cast<std::uint32_t>(c.expected));
        }
        else
        {
            EXPECT_EQ(item->mode, ITEM_MODE_STORED) << c.floor;
            EXPECT_EQ(ItemsGetInvPage(item), 0);
        }
        EXPECT_EQ(CursorOf(p), nullptr);
        Tally t;
        EXPECT_TRUE(CheckPlaces(players, &t)) << c.floor;
        x += 3;
    }
}

TEST_F(EquipTest, ExchangeIntoAHandSendsTheOtherHandToTheGridOrMovesNothing)
{
    Unit* p = MakeHolder(20);
    Unit* axe = WornActive(p, "hax", kRightHand);
    Unit* shield = WornActive(p, "buc", kLeftHand);
    Unit* big = Cursor(p, "lax"); // two-handed: the shield cannot stay
    ASSERT_TRUE(axe && shield && big);
    struct Refusal
    {
        std::uint32_t id, loc;
        int status;
    };
    const Refusal refusals[] = {
        {big->unitId, 3, CCMD_REFUSED},       // not a hand
        {big->unitId, 11, CCMD_OUT_OF_RANGE}, // beyond the command's locations
        {axe->unitId, kRightHand, CCMD_NOT_FOUND},
    };
    for (const Refusal& r : refusals)
    {
        EXPECT_EQ(sRun(Game(), p, sSwapB(r.id, r.loc)), r.status) << r.loc;
        EXPECT_EQ(At(p, kRightHand), axe);
        EXPECT_EQ(At(p, kLeftHand), shield);
        EXPECT_EQ(CursorOf(p), big);
    }
    // An empty hand has nothing to exchange.
    Unit* q = MakeHolder(24);
    Unit* qBig = Cursor(q, "lax");
    WornActive(q, "buc", kLeftHand);
    EXPECT_EQ(sRun(Game(), q, sSwapB(qBig->unitId, kRightHand)), CCMD_NOT_FOUND);

    // With the grid full the shield has nowhere to go: nothing moves.
    Unit* full = MakeHolder(28);
    Unit* fAxe = WornActive(full, "hax", kRightHand);
    Unit* fShield = WornActive(full, "buc", kLeftHand);
    Unit* fBig = Cursor(full, "lax");
    FillGrid(full);
    EXPECT_EQ(sRun(Game(), full, sSwapB(fBig->unitId, kRightHand)), CCMD_DONE);
    EXPECT_EQ(At(full, kRightHand), fAxe);
    EXPECT_EQ(At(full, kLeftHand), fShield);
    EXPECT_EQ(CursorOf(full), fBig);

    EXPECT_EQ(sRun(Game(), p, sSwapB(big->unitId, kRightHand)), CCMD_DONE);
    EXPECT_EQ(At(p, kRightHand), big);
    EXPECT_EQ(At(p, kLeftHand), nullptr);
    EXPECT_EQ(CursorOf(p), axe);
    EXPECT_EQ(axe->mode, ITEM_MODE_CURSOR);
    EXPECT_EQ(shield->mode, ITEM_MODE_STORED);
    EXPECT_EQ(ItemsGetInvPage(shield), 0);
    Tally t;
    EXPECT_TRUE(CheckPlaces({p, q, full}, &t));
}

TEST_F(EquipTest, ExchangeWhoseNewItemNeedsTheLeavingItemsBonusIsUndone)
{
    // The two-handed axe needs strength 10; the player has 5 and the worn shield gives 5 more.
    Unit* p = MakeHolder(20);
    StatsSetUnitStat(p, 0, 5, 0);
    Unit* shield = MakeItem("buc", p);
    ASSERT_NE(shield, nullptr);
    StatsSetUnitStat(shield, 0, 5, 0);
    Wear(p, shield, kLeftHand);
    Unit* axe = WornActive(p, "hax", kRightHand);
    ASSERT_EQ(Stat(p, 0), 10);
    Unit* big = Cursor(p, "lax");
    ASSERT_EQ(ItemModeMeetsRequirements(p, big), 1);
    int reason = -1;
    EXPECT_EQ(ItemModeSwapEquippedItemB(Game(), p, big->unitId, kRightHand, &reason), 0);
    EXPECT_EQ(reason, 0);
    EXPECT_EQ(At(p, kRightHand), axe);
    EXPECT_EQ(At(p, kLeftHand), shield);
    EXPECT_EQ(CursorOf(p), big);
    EXPECT_EQ(Stat(p, 0), 10); // the axe's bonus is back
    Tally t;
    EXPECT_TRUE(CheckPlaces({p}, &t));
}

TEST_F(EquipTest, ReequippingFromTheGridWearsOnlyAFittingStoredItem)
{
    Unit* p = MakeHolder(20);
    Unit* axe = Stored(p, "hax");
    Unit* helm = Stored(p, "hlm");
    Unit* held = Cursor(p, "cap");
    ASSERT_TRUE(axe && helm && held);
    EXPECT_EQ(ItemModeEquipFromInventory(Game(), p, helm->unitId, kRightHand), 0); // not a hand item
    EXPECT_EQ(ItemModeEquipFromInventory(Game(), p, held->unitId, kHead), 0);      // the cursor is not the grid
    EXPECT_EQ(ItemModeEquipFromInventory(Game(), p, axe->unitId, 11), 0);          // nor the second set
    EXPECT_EQ(ItemModeEquipFromInventory(Game(), p, axe->unitId, kRightHand), 1);
    EXPECT_EQ(At(p, kRightHand), axe);
    EXPECT_EQ(axe->mode, ITEM_MODE_WORN);
    EXPECT_EQ(CursorOf(p), held);
    Unit* second = Stored(p, "hax");
    EXPECT_EQ(ItemModeEquipFromInventory(Game(), p, second->unitId, kRightHand), 0); // taken
    EXPECT_EQ(second->mode, ITEM_MODE_STORED);
    Tally t;
    EXPECT_TRUE(CheckPlaces({p}, &t));
}

TEST_F(EquipTest, WeaponSwitchTradesTheSavedHandSkillsAndTellsTheClient)
{
    Game()->expansion = 1;
    GameClient* client = Client(1);
    ASSERT_NE(client, nullptr);
    Unit* p = MakeOwner(20, 20, client);
    SCmdFreeBlocks(client);
    UnitsSetSavedLeftSkillAlt(p, 7, 1234);
    UnitsSetSavedRightSkillAlt(p, 9, 1235);
    // Both sets empty: the switch still happens and is sent.
    ASSERT_EQ(ItemModeSwitchWeapons(Game(), p, nullptr), 1);
    EXPECT_EQ(client->weaponSwitch, 1);
    int switches = 0;
    for (const auto& m : Queued(client))
        switches += m[0] == SCMD_WEAPON_SWITCH && m.size() == 1;
    EXPECT_EQ(switches, 1);
    // The other set's skills were taken back; the current ones (none) wait in their place.
    std::int32_t id = -1;
    std::uint32_t owner = 0;
    UnitsGetSavedLeftSkillAlt(p, &id, &owner);
    EXPECT_NE(id, 7);
    UnitsGetSavedRightSkillAlt(p, &id, &owner);
    EXPECT_NE(id, 9);
    ASSERT_EQ(ItemModeSwitchWeapons(Game(), p, nullptr), 1);
    EXPECT_EQ(client->weaponSwitch, 0);
}

TEST_F(EquipTest, QuestItemsAndCarryOnceUniquesFollowTheTakingRules)
{
    Unit* p = MakeHolder(20);
    auto* data = static_cast<PlayerData*>(p->typeData);
    ASSERT_NE(data, nullptr);
    QuestRecord* quests = data->quests[Game()->difficulty];
    // The sample table has no quest rows: one row is made a quest row for the test.
    auto* amulet = const_cast<ItemsRecord*>(DataTblsGetItemRecord(static_cast<std::uint32_t>(Class("amu"))));
    const std::int8_t column = amulet->nQuest;
    amulet->nQuest = 4; // refused once flag 0 of quest 3 is set
    Unit* first = OnFloor(p, "amu", 21, 20);
    QuestRecordSetFlag(quests, 3, 0);
    EXPECT_EQ(ItemModeCanTakeItem(Game(), p, first), 0);
    EXPECT_EQ(ItemModePickupItem(Game(), p, first->unitId, nullptr), 0);
    EXPECT_EQ(first->mode, ITEM_MODE_FLOOR);
    EXPECT_NE(UnitsGetRoom(first), nullptr);
    QuestRecordClearFlag(quests, 3, 0);
    EXPECT_EQ(ItemModePickupItem(Game(), p, first->unitId, nullptr), 1);
    // A second one of the same quest is refused while the first is held, also to the cursor.
    Unit* second = OnFloor(p, "amu", 21, 21);
    EXPECT_EQ(ItemModeCanTakeItem(Game(), p, second), 0);
    ItemModePickupToCursor(Game(), p, second->unitId, nullptr);
    EXPECT_EQ(CursorOf(p), nullptr);
    EXPECT_EQ(second->mode, ITEM_MODE_FLOOR);
    amulet->nQuest = column;
    EXPECT_EQ(ItemModeCanTakeItem(Game(), p, second), 1);

    // A unique of a carry-once row: one at a time.
    const std::int32_t row = DataTblsFindUniqueItem("Stormcleaver");
    ASSERT_GE(row, 0);
    auto* unique = const_cast<UniqueItemsRecord*>(DataTblsGetUniqueItemsRecord(row));
    const std::uint32_t flags = unique->dwFlags;
    unique->dwFlags |= UNIQUE_ITEMS_FLAG_CARRY1;
    Unit* held = Stored(p, "hax");
    Unit* floor = OnFloor(p, "hax", 22, 20);
    for (Unit* u : {held, floor})
    {
        ItemsSetQuality(u, ITEM_QUALITY_UNIQUE);
        ItemsSetQualityIndex(u, static_cast<std::uint32_t>(row));
    }
    EXPECT_EQ(ItemModeCanTakeItem(Game(), p, floor), 0);
    ItemsSetQualityIndex(held, static_cast<std::uint32_t>(row == 0 ? 1 : 0));
    EXPECT_EQ(ItemModeCanTakeItem(Game(), p, floor), 1);
    unique->dwFlags = flags;
    Tally t;
    EXPECT_TRUE(CheckPlaces({p}, &t));
}

TEST_F(EquipTest, AnItemWornThroughARingsStrengthStopsActingWhenTheRingComesOff)
{
    // The double axe needs strength 20: the player has 15, the ring gives 10.
    Unit* p = MakeHolder(20);
    StatsSetUnitStat(p, 0, 15, 0);
    Unit* ring = Cursor(p, "rin");
    ASSERT_NE(ring, nullptr);
    StatsSetUnitStat(ring, 0, 10, 0);
    std::int32_t ringLoc = 0, unused = 0;
    ItemsGetTypeBodyLocs(ring, &ringLoc, &unused);
    const auto equip = [&](Unit* item, std::int32_t loc)
    { return ItemModeEquipItem(Game(), p, item->unitId, loc, 0, nullptr); };
    Unit* axe = MakeItem("2ax", p);
    ASSERT_NE(axe, nullptr);
    StatsSetUnitStat(axe, 2, 7, 0); // a dexterity bonus to follow in the totals
    const std::int32_t own = Stat(p, 2);
    ASSERT_EQ(equip(ring, ringLoc), 1);
    InventorySetCursorItem(p->inventory, axe);
    axe->mode = ITEM_MODE_CURSOR;
    ASSERT_EQ(equip(axe, kRightHand), 1);
    const std::int32_t dexterity = Stat(p, 2);
    Tally t;
    EXPECT_TRUE(CheckPlaces({p}, &t));
    // The ring off: the axe stays worn but no longer acts.
    ASSERT_EQ(ItemModeUnequipToCursor(Game(), p, ringLoc, 0, nullptr), 1);
    EXPECT_EQ(At(p, kRightHand), axe);
    EXPECT_NE(ItemsTestFlag(axe, ITEMFLAG_REQS_UNMET), 0u);
    EXPECT_EQ(Stat(p, 2), own); // neither the ring nor the axe counts
    EXPECT_GE(dexterity, own + 7);
    EXPECT_TRUE(CheckPlaces({p}, &t));
    // And on again: the axe acts again.
    ASSERT_EQ(equip(ring, ringLoc), 1);
    EXPECT_EQ(ItemsTestFlag(axe, ITEMFLAG_REQS_UNMET), 0u);
    EXPECT_EQ(Stat(p, 2), dexterity);
    EXPECT_TRUE(CheckPlaces({p}, &t));
}

TEST_F(EquipTest, StrippingTakesEveryItemOutAndCopyingSocketsMakesNewItems)
{
    Unit* p = MakeHolder(20);
    const std::int32_t own = Stat(p, 2);
    Unit* helm = MakeItem("cap", p);
    ASSERT_NE(helm, nullptr);
    StatsSetUnitStat(helm, 2, 4, 0);
    InventorySetCursorItem(p->inventory, helm);
    helm->mode = ITEM_MODE_CURSOR;
    ASSERT_EQ(ItemModeEquipItem(Game(), p, helm->unitId, kHead, 0, nullptr), 1);
    ASSERT_EQ(Stat(p, 2), own + 4);
    Unit* axe = Stored(p, "hax");
    ASSERT_NE(axe, nullptr);
    // A gem in the axe's socket, then a copy of the socket into another axe.
    ItemsSetSocketCount(axe, 2);
    Unit* gem = MakeItem("gcv", p);
    ASSERT_NE(gem, nullptr);
    if (!axe->inventory)
        axe->inventory = InventoryAlloc(axe->pool, axe);
    ASSERT_EQ(InventoryAddSocketedItem(axe->inventory, gem), 1);
    gem->mode = ITEM_MODE_SOCKETED;
    Unit* other = Stored(p, "hax");
    ASSERT_NE(other, nullptr);
    ItemsSetSocketCount(other, 2);
    ASSERT_EQ(ItemModeCopySocketedItems(Game(), p, axe, other, 0), 1);
    ASSERT_NE(other->inventory, nullptr);
    Unit* copy = InventoryGetFirstItem(other->inventory);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->unitId, gem->unitId);
    EXPECT_EQ(ItemsGetCode(copy), ItemsGetCode(gem));
    EXPECT_EQ(InventoryGetFirstItem(axe->inventory), gem); // the source keeps its own
    Tally t;
    EXPECT_TRUE(CheckPlaces({p}, &t));

    ItemModeStripInventory(Game(), p);
    EXPECT_EQ(InventoryGetFirstItem(p->inventory), nullptr);
    EXPECT_EQ(Stat(p, 2), own); // the helm acts no more
    for (Unit* u : {helm, axe, other})
    {
        EXPECT_EQ(ItemsData(u)->holder, nullptr);
        EXPECT_EQ(StatsGetOwnerUnitOfList(u, nullptr), nullptr);
        // The caller places what it stripped: here the floor.
        ItemsPlaceItemOnFloor(Game(), p, u, RoomAt(21), 21, 20);
    }
    EXPECT_TRUE(CheckPlaces({p}, &t));
}

TEST_F(EquipTest, WeaponSwitchBringsBackTheHandSkillsOfTheOtherSet)
{
    Game()->expansion = 1;
    Unit* p = MakeHolder(20);
    p->skills = SkillsAllocList(0);
    for (std::int32_t skill : {0, 1, 3})
        ASSERT_NE(SkillsAddSkillRecord(p, skill), nullptr) << skill;
    ASSERT_NE(SkillsSetLeftSkill(p, 1, SKILLS_OWN), nullptr);
    UnitsSetSavedLeftSkillAlt(p, 3, SKILLS_OWN);
    SUnitMsgFreeQueued(p);
    ASSERT_EQ(ItemModeSwitchWeapons(Game(), p, nullptr), 1);
    ASSERT_NE(UnitsGetLeftSkill(p), nullptr);
    EXPECT_EQ(SkillsGetSkillId(UnitsGetLeftSkill(p)), 3);
    // The client learns both hands' skills.
    int left = 0, right = 0;
    for (const SUnitMsgRecord* r = p->queuedMsgs; r; r = r->next)
        if (r->kind == SCMD_SET_ACTIVE_SKILL)
        {
            left += r->extra == 1 && r->skill == 3;
            right += r->extra == 0;
        }
    EXPECT_EQ(left, 1);
    EXPECT_EQ(right, 1);
    // And back: the skill chosen with the first set returns with it.
    ASSERT_EQ(ItemModeSwitchWeapons(Game(), p, nullptr), 1);
    EXPECT_EQ(SkillsGetSkillId(UnitsGetLeftSkill(p)), 1);
    SUnitMsgFreeQueued(p);
    SkillsFreeList(p);
}
