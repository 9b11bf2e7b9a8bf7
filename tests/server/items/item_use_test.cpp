// Using items: potions from the grid and the belt, identification by scroll and tome,
// scrolls into tomes with their skill uses, keys, quest items and charge refills.
#include <gtest/gtest.h>

#include <algorithm>

#include "item_use_fixture.h"
#include "model/items/item_props.h"
#include "server/combat/combat_hooks.h"
#include "server/items/belt.h"
#include "server/item_messages.h"
#include "server/items/item_use.h"
#include "server/message_blocks.h"
#include "server/objects/object_placeholders.h"
#include "tables/items/item_stats.h"
#include "tables/quest_record.h"

namespace
{
// Stat numbers. The values are kept in 256ths of a point, so 100 << 8 means 100 points.
constexpr std::int32_t kLife = 6, kMaxLife = 7, kMana = 8, kMaxMana = 9;
}

// Each case gets a new player, so one potion's gain never carries into the next case.
TEST_F(ItemUseTest, PotionsRaiseTheirStatsUpToTheMaximumAndAreUsedUpAfterwards)
{
    struct Case
    {
        const char* code;
        std::int32_t life, mana; // expected, in 256ths
    };
    // The sample life and mana potions give more than any maximum; rejuvenation gives a
    // percent of the maximum.
    const Case cases[] = {{"hp1", 100 << 8, 0},
                          {"mp1", 10 << 8, 50 << 8},
                          {"rvs", 45 << 8, 50 * 256 * 35 / 100},
                          {"rvl", 100 << 8, 50 << 8}};
    for (const Case& c : cases)
    {
        Unit* p = MakeUser(20);
        StatsSetUnitStat(p, kMaxMana, 50 << 8, 0);
        // Each player starts at 10 life and no mana, with 50 as the mana maximum. For rvs, 35
        // percent of 100 life gives 10 + 35 = 45 points, and 35 percent of 50 mana gives 4480,
        // which is 17.5 points and would lose its half if kept in whole points.
        StatsSetUnitStat(p, kLife, 10 << 8, 0);
        StatsSetUnitStat(p, kMana, 0, 0);
        Unit* potion = Stored(p, c.code);
        ASSERT_NE(potion, nullptr);
        // The id is copied first because the use destroys the unit, after which the pointer must
        // not be read.
        const std::uint32_t id = potion->unitId;
        // Starting from -1 shows that the call itself wrote the 0.
        int reason = -1;
        EXPECT_EQ(ItemModeUseInventoryItem(Game(), p, id, 20, 20, &reason), 1) << c.code;
        EXPECT_EQ(reason, 0);
        EXPECT_EQ(Stat(p, kLife), c.life) << c.code;
        EXPECT_EQ(Stat(p, kMana), c.mana) << c.code;
        EXPECT_LE(Stat(p, kLife), Stat(p, kMaxLife));
        EXPECT_FALSE(Alive(id)) << c.code;
        EXPECT_TRUE(InventoryCheck(p->inventory));
    }
}

TEST_F(ItemUseTest, ABeltPotionIsUsedUpAndItsColumnCloses)
{
    Unit* p = MakeUser(20);
    StatsSetUnitStat(p, kLife, 10 << 8, 0);
    // Slots 0, 4 and 8 form one column, four slots to a row. Using the lowest item moves the
    // others down by one row: 4 to 0 and 8 to 4, which leaves 8 empty.
    Unit* first = InBelt(p, "hp1", 0);
    Unit* second = InBelt(p, "mp1", 4);
    Unit* third = InBelt(p, "hp1", 8);
    ASSERT_TRUE(first && second && third);
    const std::uint32_t id = first->unitId;
    int reason = -1;
    EXPECT_EQ(ItemModeUseBeltItem(Game(), p, id, 20, 20, &reason, 0), 1);
    EXPECT_FALSE(Alive(id));
    EXPECT_EQ(Stat(p, kLife), Stat(p, kMaxLife));
    EXPECT_EQ(InventoryGetBeltItem(p->inventory, 0), second);
    EXPECT_EQ(InventoryGetBeltItem(p->inventory, 4), third);
    EXPECT_EQ(InventoryGetBeltItem(p->inventory, 8), nullptr);
    // On the hireling without one: the potion is the player's; a scroll is not for hirelings.
    Game()->expansion = 1;
    // The potion now in slot 0 restores mana, so the player needs a maximum above the current
    // value for the gain to show.
    StatsSetUnitStat(p, kMaxMana, 50 << 8, 0);
    StatsSetUnitStat(p, kMana, 0, 0);
    EXPECT_EQ(ItemModeUseBeltItem(Game(), p, second->unitId, 20, 20, &reason, 1), 1);
    EXPECT_EQ(Stat(p, kMana), 50 << 8);
    // Slot 1 belongs to another column, apart from the potions that moved down.
    Unit* scroll = InBelt(p, "isc", 1);
    EXPECT_EQ(ItemModeUseBeltItem(Game(), p, scroll->unitId, 20, 20, &reason, 1), 0);
    // The return value cannot settle this, since using an identify scroll from the grid also
    // returns 0 while arming it. Only the flag tells a refusal from an arming.
    EXPECT_FALSE(ItemsTestFlag(scroll, ITEMFLAG_IN_USE)) << "not even armed";
    EXPECT_TRUE(InventoryCheck(p->inventory));
}

TEST_F(ItemUseTest, RefusedUsesLeaveEveryItemWhereItWas)
{
    Unit* p = MakeUser(20);
    Unit* other = MakeUser(24);
    Unit* theirs = Stored(other, "hp1");
    Unit* axe = Stored(p, "hax");
    Unit* belt = InBelt(p, "hp1", 1);
    Unit* empty = Stored(p, "tbk");
    Unit* portal = Stored(p, "tsc");
    ASSERT_TRUE(theirs && axe && belt && empty && portal);
    // The tome's uses are cleared by hand so that its row tests an empty tome, whatever count it
    // was made with.
    StatsSetUnitStat(empty, 70, 0, 0);
    struct Case
    {
        const char* what;
        std::uint32_t id;
        int reason;
    };
    // Both reasons come with a return of 0. Reason 1 marks an item the player cannot use this way:
    // not theirs, not there, not usable or not in the grid. Reason 0 marks a proper item whose use
    // had no effect.
    const Case cases[] = {{"another player's potion", theirs->unitId, 1},
                          {"an id naming nothing", 0x7FFF0000u, 1},
                          {"an item that is not usable", axe->unitId, 1},
                          {"a belt item", belt->unitId, 1},
                          {"a tome without uses", empty->unitId, 0},
                          {"a portal scroll (the portal is not built)", portal->unitId, 0}};
    // Made before the tally so that it is counted. It would work on its own, so the cursor item
    // explains its refusal further down.
    Unit* potion = Stored(p, "hp1");
    ASSERT_NE(potion, nullptr);
    Tally before;
    ASSERT_TRUE(CheckPlaces({p, other}, &before));
    for (const Case& c : cases)
    {
        int reason = -1;
        EXPECT_EQ(ItemModeUseInventoryItem(Game(), p, c.id, 20, 20, &reason), 0) << c.what;
        EXPECT_EQ(reason, c.reason) << c.what;
    }
    // Placed only after the table, because a held item could refuse those rows for a cause other
    // than their own.
    Cursor(p, "cap");
    int reason = -1;
    EXPECT_EQ(ItemModeUseInventoryItem(Game(), p, potion->unitId, 20, 20, &reason), 0) << "a cursor item is held";
    Tally after;
    ASSERT_TRUE(CheckPlaces({p, other}, &after));
    EXPECT_EQ(after.items, before.items + 1) << "only the cap is new";
    // The cap does not stack, so it raises the item count without adding a quantity.
    EXPECT_EQ(after.quantities, before.quantities);
    EXPECT_TRUE(Alive(potion->unitId));
}

TEST_F(ItemUseTest, AQuestItemWaitsForItsQuestFlag)
{
    Unit* p = MakeUser(20);
    Unit* item = Stored(p, "xyz");
    ASSERT_NE(item, nullptr);
    const std::uint32_t id = item->unitId;
    const std::int32_t maxLife = Stat(p, kMaxLife);
    int reason = -1;
    // The use returns 1 although the item is kept, so the return value alone does not say that an
    // item was used up.
    EXPECT_EQ(ItemModeUseInventoryItem(Game(), p, id, 20, 20, &reason), 1);
    EXPECT_TRUE(Alive(id)) << "kept without the flag";
    QuestRecord* q = UnitsGetTypeData(p)->quests[Game()->difficulty];
    // The flag goes into the record of the game's current difficulty; the player has one record
    // for each.
    QuestRecordSetFlag(q, 20, 5);
    EXPECT_EQ(ItemModeUseInventoryItem(Game(), p, id, 20, 20, &reason), 1);
    EXPECT_FALSE(Alive(id));
    // 5120 is 20 << 8, a gain of 20 points.
    EXPECT_EQ(Stat(p, kMaxLife), maxLife + 5120);
    // The use clears the flag along with the item, so one flag pays for one use.
    EXPECT_FALSE(QuestRecordTestFlag(q, 20, 5));
}

TEST_F(ItemUseTest, AnIdentifyScrollIsArmedThenIdentifiesItsTargetAndIsUsedUp)
{
    GiveBooksSkills();
    Unit* p = MakeUser(20);
    Unit* ring = Stored(p, "rin");
    Unit* scroll = Stored(p, "isc");
    Unit* tome = Stored(p, "ibk");
    Unit* beltScroll = InBelt(p, "isc", 2);
    ASSERT_TRUE(ring && scroll && tome && beltScroll);
    // The ring must be unidentified, as a target already identified leaves the scroll unspent.
    ItemsSetFlag(ring, ITEMFLAG_IDENTIFIED, 0);
    int reason = -1;
    // Used on its own the scroll only arms; the use comes with the target.
    EXPECT_EQ(ItemModeUseInventoryItem(Game(), p, scroll->unitId, 20, 20, &reason), 0);
    EXPECT_TRUE(ItemsTestFlag(scroll, ITEMFLAG_IN_USE));
    const std::uint32_t scrollId = scroll->unitId;
    // The target comes first here and the scroll second, the reverse of the 0x27 packet, which
    // carries the scroll's id first.
    EXPECT_EQ(ItemModeApplyItemToItem(Game(), p, ring->unitId, scrollId, &reason), 1);
    EXPECT_TRUE(ItemsTestFlag(ring, ITEMFLAG_IDENTIFIED));
    EXPECT_FALSE(Alive(scrollId));

    // A tome counts uses: one goes per identification, the tome stays.
    ItemsSetFlag(ring, ITEMFLAG_IDENTIFIED, 0);
    // The count is set before it is added to the skill; in the other order the skill would hold
    // the number the tome was made with instead of 3.
    StatsSetUnitStat(tome, 70, 3, 0);
    ItemModeAddItemSkillQuantity(p, tome);
    EXPECT_EQ(Quantity(p, kBookSkill), 3);
    // Arming through an apply returns 1 as well, so the ring's flag is checked after each of the
    // two calls to tell arming from identifying.
    EXPECT_EQ(ItemModeApplyItemToItem(Game(), p, ring->unitId, tome->unitId, &reason), 1) << "arms";
    EXPECT_FALSE(ItemsTestFlag(ring, ITEMFLAG_IDENTIFIED));
    EXPECT_EQ(ItemModeApplyItemToItem(Game(), p, ring->unitId, tome->unitId, &reason), 1);
    EXPECT_TRUE(ItemsTestFlag(ring, ITEMFLAG_IDENTIFIED));
    EXPECT_EQ(Stat(tome, 70), 2);
    // The tome's own quantity and the player's skill count are separate values, and one
    // identification has to lower both.
    EXPECT_EQ(Quantity(p, kBookSkill), 2);
    EXPECT_TRUE(Alive(tome->unitId));

    // A belt scroll on an item already identified does nothing and stays.
    const std::uint32_t beltId = beltScroll->unitId;
    EXPECT_EQ(ItemModeApplyItemToItem(Game(), p, ring->unitId, beltId, &reason), 1) << "arms";
    // A return of 1 again does not mean the scroll was spent; that shows only in the unit still
    // being there.
    EXPECT_EQ(ItemModeApplyItemToItem(Game(), p, ring->unitId, beltId, &reason), 1) << "not taken";
    EXPECT_TRUE(Alive(beltId));
    // On a target outside the grid and the body (the belt) nothing is used up.
    EXPECT_EQ(ItemModeApplyItemToItem(Game(), p, beltId, tome->unitId, &reason), 0);
    EXPECT_EQ(Stat(tome, 70), 2);
    // A tome without uses tells the client it is spent and identifies nothing.
    ItemsSetFlag(ring, ITEMFLAG_IDENTIFIED, 0);
    // Only the tome's quantity is cleared; the skill count was left at 2. The 0 returned below
    // also differs from the 1 that arming a tome with uses gives.
    StatsSetUnitStat(tome, 70, 0, 0);
    EXPECT_EQ(ItemModeApplyItemToItem(Game(), p, ring->unitId, tome->unitId, &reason), 0);
    EXPECT_FALSE(ItemsTestFlag(ring, ITEMFLAG_IDENTIFIED));
    EXPECT_TRUE(InventoryCheck(p->inventory));
}

TEST_F(ItemUseTest, ScrollsGoIntoATomeOfTheirKindUpToItsMaximum)
{
    GiveBooksSkills();
    Unit* p = MakeUser(20);
    Unit* tome = Stored(p, "tbk");
    ASSERT_NE(tome, nullptr);
    const std::int32_t max = ItemsGetMaxStack(tome);
    // Two places are left: the cursor scroll takes one, the floor scroll the other, and the third
    // scroll meets a full tome.
    StatsSetUnitStat(tome, 70, max - 2, 0);
    ItemModeAddItemSkillQuantity(p, tome);
    EXPECT_EQ(Quantity(p, kBookSkill), max - 2);
    int reason = -1;
    // An identify scroll offered to the portal tome has to stay on the cursor, not be lost on
    // refusal.
    Unit* wrongKind = Cursor(p, "isc");
    EXPECT_EQ(ItemModeAddScrollToTome(Game(), p, wrongKind->unitId, tome->unitId, &reason), 0);
    EXPECT_EQ(InventoryGetCursorItem(p->inventory), wrongKind);
    // The cursor holds one item and the Cursor helper sets it without looking, so the refused
    // scroll must go before the next is made.
    ItemModeDestroyCursorItem(Game(), p, wrongKind);

    Unit* scroll = Cursor(p, "tsc");
    const std::uint32_t scrollId = scroll->unitId;
    EXPECT_EQ(ItemModeAddScrollToTome(Game(), p, scrollId, tome->unitId, &reason), 1);
    EXPECT_FALSE(Alive(scrollId));
    EXPECT_EQ(InventoryGetCursorItem(p->inventory), nullptr);
    EXPECT_EQ(Stat(tome, 70), max - 1);
    EXPECT_EQ(Quantity(p, kBookSkill), max - 1);

    // From the floor within reach through the command; a scroll out of reach stays.
    Unit* near = OnFloor(p, "tsc", 21, 20);
    // Six units past the range, measured from the player at x 20.
    Unit* far = OnFloor(p, "tsc", 21 + CCMD_ITEM_RANGE + 5, 20);
    ASSERT_TRUE(near && far);
    // Sent while the tome still has a free place, so the distance is what refuses it and not a
    // full tome.
    EXPECT_EQ(Send(p, Cmd(0x29, {far->unitId, tome->unitId})), CCMD_NOT_FOUND);
    EXPECT_EQ(Send(p, Cmd(0x29, {near->unitId, tome->unitId})), CCMD_DONE);
    EXPECT_EQ(Stat(tome, 70), max);
    Unit* full = Cursor(p, "tsc");
    EXPECT_EQ(ItemModeAddScrollToTome(Game(), p, full->unitId, tome->unitId, &reason), 0) << "the tome is full";
    EXPECT_EQ(InventoryGetCursorItem(p->inventory), full);
    EXPECT_TRUE(Alive(far->unitId));
    // Removing takes off the tome's whole count. The skill stays in the player's list with 0,
    // where an absent skill would read -1. The recount then rebuilds the number from the items
    // held.
    ItemModeRemoveItemSkillQuantity(p, tome);
    EXPECT_EQ(Quantity(p, kBookSkill), 0);
    ItemModeRecountItemSkillQuantities(Game(), p);
    EXPECT_EQ(Quantity(p, kBookSkill), max);
}

TEST_F(ItemUseTest, KeysCountDownAndTheLastOneIsRemoved)
{
    Unit* p = MakeUser(20);
    EXPECT_EQ(ItemModeUseKey(Game(), p), 0) << "no key";
    Unit* keys = Stored(p, "key");
    ASSERT_NE(keys, nullptr);
    StatsSetUnitStat(keys, 70, 2, 0);
    const std::uint32_t id = keys->unitId;
    // Both calls draw on the same stack: this one takes it from 2 to 1, and the next removes the
    // unit instead of leaving a stack of 0.
    EXPECT_EQ(ObjPlaceholderUseKey(Game(), p), 1) << "locked objects use the same key";
    EXPECT_EQ(Stat(keys, 70), 1);
    EXPECT_EQ(ItemModeUseKey(Game(), p), 1);
    EXPECT_FALSE(Alive(id));
    EXPECT_EQ(ItemModeUseKey(Game(), p), 0);
}

TEST_F(ItemUseTest, ChargesRefillOnlyLayersBelowTheirMaximum)
{
    Unit* p = MakeUser(20);
    Unit* axe = Stored(p, "hax");
    ASSERT_NE(axe, nullptr);
    const int bits = DataTblsGetStatParamBits();
    // A layer holds the skill above the level. If the table gave 6 bits, skill 2 at level 3 would
    // be 2 * 64 + 3 = 131.
    const auto layer = [bits](std::int32_t skill, std::int32_t level)
    { return static_cast<std::uint16_t>((skill << bits) | level); };
    // Charges live in the item's property list, as its affixes put them.
    StatList* props = ItemModsGetTargetList(nullptr, axe, 0, STATLIST_ITEM_PROPERTIES);
    ASSERT_NE(props, nullptr);
    // 4 charges left of 10, so this layer needs a refill; the next one is already at 5 of 5 and
    // has to stay so.
    StatsSetStatInList(props, ITEM_STAT_CHARGED_SKILL, (10 << 8) | 4, layer(2, 3));
    StatsSetStatInList(props, ITEM_STAT_CHARGED_SKILL, (5 << 8) | 5, layer(3, 1));
    // One layer below its maximum is enough for a 1. Once both are full the same call returns 0,
    // as it does for an item that has no charges.
    EXPECT_EQ(ItemModeRefillItemCharges(Game(), p, axe), 1);
    std::int32_t charges = -1;
    EXPECT_TRUE(ItemModsFindSkillStat(axe, 2, 3, &charges, nullptr));
    EXPECT_EQ(charges, 10);
    EXPECT_TRUE(ItemModsFindSkillStat(axe, 3, 1, &charges, nullptr));
    EXPECT_EQ(charges, 5);
    EXPECT_EQ(ItemModeRefillItemCharges(Game(), p, axe), 0) << "all full";
    Unit* plain = Stored(p, "cap");
    EXPECT_EQ(ItemModeRefillItemCharges(Game(), p, plain), 0) << "no charges";
}

TEST_F(ItemUseTest, TransmogrifyingMakesTheNewItemBeforeTheOldOneGoes)
{
    Unit* p = MakeUser(20);
    // A fixed cell, so that the replacement can be looked for in the same place afterwards.
    Unit* old = InGrid(p, "hp1", 3, 1);
    ASSERT_NE(old, nullptr);
    // This is the shared table record, not a copy, so each write below changes what the next call
    // reads. The first call must therefore run before them.
    auto* record = const_cast<ItemsRecord*>(ItemsGetBaseRecord(old));
    EXPECT_EQ(ItemModeTransmogrifyItem(Game(), p, old), 0) << "the sample potion does not transmogrify";
    record->nTransmogrify = 1;
    record->dwTMogType = 0x20202020; // names no item
    EXPECT_EQ(ItemModeTransmogrifyItem(Game(), p, old), 0);
    // With no new item to put in its place, the old one is left alone.
    EXPECT_TRUE(Alive(old->unitId));
    record->dwTMogType = Code(Class("mp1"));
    record->nTMogMin = 2;
    record->nTMogMax = 5;
    const std::uint32_t oldId = old->unitId;
    EXPECT_EQ(ItemModeTransmogrifyItem(Game(), p, old), 1);
    EXPECT_FALSE(Alive(oldId));
    std::int32_t cx = -1, cy = -1;
    // The new item takes over the cell of the old one, which also shows that the old item's cells
    // were freed.
    Unit* made = InventoryGetItemAtCell(p->inventory, 3, 1, &cx, &cy, UnitsGetInventoryRecordIndex(p, 0, 1), 0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->classId, static_cast<std::uint32_t>(Class("mp1")));
    EXPECT_GE(Stat(made, 70), 2);
    // The upper bound is exclusive: a range of 2 to 5 gives 2, 3 or 4.
    EXPECT_LT(Stat(made, 70), 5);
    Tally tally;
    EXPECT_TRUE(CheckPlaces({p}, &tally));
}

TEST_F(ItemUseTest, TheOwnerHearsOfEachItemUsedUpOrCountedDown)
{
    GameClient* client = Client(1);
    ASSERT_NE(client, nullptr);
    GiveBooksSkills();
    Unit* p = MakeUser(20);
    // Links the client to the player made by hand, so that messages about the player's items reach
    // its queue.
    client->playerUnit = p;
    Unit* potion = Stored(p, "hp1");
    Unit* belt = InBelt(p, "hp1", 0);
    Unit* tome = Stored(p, "ibk");
    Unit* ring = Stored(p, "rin");
    Unit* quest = Stored(p, "xyz");
    ASSERT_TRUE(potion && belt && tome && ring && quest);
    StatsSetUnitStat(tome, 70, 4, 0);
    ItemModeAddItemSkillQuantity(p, tome);
    ItemsSetFlag(ring, ITEMFLAG_IDENTIFIED, 0);
    // Set before the quest item is used at the end; without the flag it would be kept.
    QuestRecordSetFlag(UnitsGetTypeData(p)->quests[Game()->difficulty], 20, 5);
    // Drops whatever the setup queued, so that what is read later comes from the uses.
    SCmdFreeBlocks(client);
    // Lists the first byte of each queued message and empties the queue, so each call sees only
    // what was sent since the last one.
    auto ids = [&]
    {
        std::vector<std::uint8_t> out;
        for (const auto& m : Queued(client))
            out.push_back(m[0]);
        SCmdFreeBlocks(client);
        return out;
    };
    int reason = 0;
    StatsSetUnitStat(p, kLife, 10 << 8, 0);
    ASSERT_EQ(ItemModeUseInventoryItem(Game(), p, potion->unitId, 20, 20, &reason), 1);
    // The use ends the item's in-use mark first (a cursor update), then the item leaves.
    auto first = [&](std::uint8_t id)
    {
        // This empties the queue too, so only one message can be looked up after each action. If
        // none has the id the result is empty, which is why the size is checked before the second
        // byte is read.
        std::vector<std::vector<std::uint8_t>> sent = Queued(client);
        SCmdFreeBlocks(client);
        const auto m = std::find_if(sent.begin(), sent.end(), [id](const auto& x) { return x[0] == id; });
        return m == sent.end() ? std::vector<std::uint8_t>{} : *m;
    };
    std::vector<std::uint8_t> sent = first(SCMD_ITEM_ACTION_OWNED);
    ASSERT_GT(sent.size(), 1u);
    EXPECT_EQ(sent[1], ITEM_ACTION_TAKEN);
    ASSERT_EQ(ItemModeUseBeltItem(Game(), p, belt->unitId, 20, 20, &reason, 0), 1);
    sent = first(SCMD_ITEM_ACTION_WORLD);
    ASSERT_GT(sent.size(), 1u);
    EXPECT_EQ(sent[1], ITEM_ACTION_BELT_MOVE);
    ItemModeApplyItemToItem(Game(), p, ring->unitId, tome->unitId, &reason); // arms
    // Throws away the messages of the arming, so that the next list belongs to the identification
    // alone.
    ids();
    ASSERT_EQ(ItemModeApplyItemToItem(Game(), p, ring->unitId, tome->unitId, &reason), 1);
    const std::vector<std::uint8_t> tomeIds = ids();
    // All three must be present, in any order: a tome that is counted down tells the client more
    // than an item that simply leaves.
    for (std::uint8_t id : {SCMD_UPDATE_ITEM_STAT, std::uint8_t(0x22), SCMD_ITEM_CONSUMED})
        EXPECT_NE(std::find(tomeIds.begin(), tomeIds.end(), id), tomeIds.end()) << int(id);
    // The identified ring goes out refreshed with the frame's changed items.
    InvModeSendItemsToClient(Game(), p, client, nullptr);
    sent = first(SCMD_ITEM_ACTION_OWNED);
    ASSERT_GT(sent.size(), 1u);
    EXPECT_EQ(sent[1], ITEM_ACTION_REFRESH);
    InvModeResetChangedItems(Game(), p);
    ASSERT_EQ(ItemModeUseInventoryItem(Game(), p, quest->unitId, 20, 20, &reason), 1);
    EXPECT_EQ((std::vector<std::uint8_t>{0x5D, 18, 2, 0, 0, 0}), first(0x5D));
    // The link was made by hand, so it is undone by hand before the test ends.
    client->playerUnit = nullptr;
}

TEST_F(ItemUseTest, APotionUsedOnTheHirelingHealsTheHireling)
{
    Game()->expansion = 1;
    Unit* p = MakeUser(20);
    // Static because the hook is a plain function pointer: a lambda that captured a local could
    // not be converted to one.
    static Unit* hireling = nullptr;
    hireling = MakeMonster(22, 20);
    ASSERT_NE(hireling, nullptr);
    // The two start at different values, 20 of 200 points for the hireling and 10 for the player,
    // so the result shows which of them drank.
    StatsSetUnitStat(hireling, kMaxLife, 200 << 8, 0);
    StatsSetUnitStat(hireling, kLife, 20 << 8, 0);
    StatsSetUnitStat(p, kLife, 10 << 8, 0);
    CombatHooks hooks{};
    // Only a search for type 7 finds the hireling; other types get null.
    hooks.findPet = [](SGAMEDATA*, Unit*, std::int32_t type) { return type == 7 ? hireling : nullptr; };
    CombatSetHooks(&hooks);
    Unit* potion = InBelt(p, "hp1", 0);
    int reason = -1;
    EXPECT_EQ(ItemModeUseBeltItem(Game(), p, potion->unitId, 20, 20, &reason, 1), 1);
    // Cleared before the local hooks go out of scope. The check above is an EXPECT, which
    // continues after a failure, so this line is still reached.
    CombatSetHooks(nullptr);
    EXPECT_EQ(Stat(hireling, kLife), 200 << 8);
    EXPECT_EQ(Stat(p, kLife), 10 << 8) << "the player drank nothing";
}
