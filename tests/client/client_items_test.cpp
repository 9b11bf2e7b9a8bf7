// The client's copy of items against the project's own server in process: the server moves
// items with its own item code, its builders write the messages, the client's dispatch reads
// them, and the client's copy must then equal the server's inventory. Messages a host bends
// are refused without a change to the copy.
#include "client_items_fixture.h"

#include "client/looks/unit_gfx_info.h"
#include "client/looks/unit_overlay.h"
#include "client/skills/client_skills.h"
#include "client/units/client_effects.h"
#include "client/units/client_looks.h"
#include "client/units/monster.h"
#include "client/units/player.h"
#include "client/units/unit_data.h"
#include "client/effects/unit_sounds.h"
#include "model/items/item_data.h"
#include "tables/items/item_affixes.h"
#include "model/items/equipment_rules.h"
#include "model/items/inventory.h"
#include "model/items/item_queries.h"
#include "model/skills/skill_usable.h"
#include "model/stats/stat_list.h"
#include "tables/composit.h"
#include "tables/items/items.h"
#include "tables/skills.h"


// The server's own moves, each followed by its messages: the copy follows every one.
TEST_F(ClientItems, TheCopyFollowsTheServersMovesOfCursorGridBodyAndBelt)
{
    int reason = 0;
    Unit* cap = OnCursor("cap");
    ASSERT_NE(cap, nullptr);
    Deliver();
    ExpectSameCopy("a cap given on the cursor");

    ASSERT_EQ(ItemModeEquipItem(game_, owner_, cap->unitId, 1, 1, &reason), 1);
    Deliver();
    ExpectSameCopy("the cap put on the head");

    Unit* sword = OnCursor("lsd");
    ASSERT_NE(sword, nullptr);
    ASSERT_EQ(PlaceInGrid(sword, 2, 0), 1);
    Deliver();
    ExpectSameCopy("a sword into the grid");

    ASSERT_EQ(ItemModeTakeToCursor(game_, owner_, sword->unitId, &reason, 1, 0, nullptr, 0), 1);
    Deliver();
    ExpectSameCopy("the sword back to the cursor");
    ASSERT_EQ(ItemModeEquipItem(game_, owner_, sword->unitId, 4, 1, &reason), 1);
    Deliver();
    ExpectSameCopy("the sword into the right hand");

    ASSERT_EQ(ItemModeUnequipToCursor(game_, owner_, 1, 0, &reason), 1);
    Deliver();
    ExpectSameCopy("the cap off the head");
    ASSERT_EQ(PlaceInGrid(cap, 0, 2), 1);
    Deliver();
    ExpectSameCopy("the cap into the grid");

    Unit* potion = OnCursor("hp1");
    ASSERT_NE(potion, nullptr);
    Deliver();
    ASSERT_EQ(ItemModePlaceInBelt(game_, owner_, potion->unitId, 2, 0, &reason), 1);
    Deliver();
    ExpectSameCopy("a potion into belt slot 2");
    ASSERT_EQ(ItemModeTakeItemFromBelt(game_, owner_, potion->unitId, &reason), 1);
    Deliver();
    ExpectSameCopy("the potion off the belt");

    // Dropped: the copy lets go, and the item lies falling where it was dropped.
    ASSERT_EQ(ItemModeDropCursorItem(game_, owner_, potion->unitId), 1);
    potion->flags &= ~UNITFLAG_NEW;         // as the frame's end leaves it
    ItemModeSendFloorItem(potion, client_); // what the room's update tells its viewers
    Deliver();
    ExpectSameCopy("the potion dropped");
    CUnit* lying = FindUnit(potion->unitId, CUNIT_ITEM);
    ASSERT_NE(lying, nullptr);
    EXPECT_EQ(lying->mode, 5);
    EXPECT_EQ(lying->x, static_cast<std::int32_t>(UnitsGetStaticX(potion)));
    EXPECT_EQ(lying->y, static_cast<std::int32_t>(UnitsGetStaticY(potion)));
    EXPECT_EQ(CItemsGetStats().refused, 0u) << CItemsGetStats().lastRefusal;
}

// A join sends worn items as 6, stored ones as 4 and belted ones as 14.
TEST_F(ClientItems, TheJoinsItemsArriveWhereTheServerHasThem)
{
    int reason = 0;
    Unit* cap = OnCursor("cap");
    ASSERT_EQ(ItemModeEquipItem(game_, owner_, cap->unitId, 1, 1, &reason), 1);
    Unit* sword = OnCursor("lsd");
    ASSERT_EQ(PlaceInGrid(sword, 4, 1), 1);
    Unit* potion = OnCursor("hp1");
    ASSERT_EQ(ItemModePlaceInBelt(game_, owner_, potion->unitId, 1, 0, &reason), 1);
    InvModeResetChangedItems(game_, owner_);
    SCmdFreeBlocks(client_);

    PlayerSendItemsToClient(owner_, client_);
    Message all;
    for (SCmdOutputBlock* b = client_->firstBlock; b; b = b->next)
        all.insert(all.end(), b->data, b->data + b->used);
    SCmdFreeBlocks(client_);
    DispatchServerMessages(all.data(), static_cast<int>(all.size()));
    ExpectSameCopy("the join");
    EXPECT_EQ(ClientRows().size(), 3u);
}

// A dropped item falls with game sound 216 and its own drop sound at its frame, then lies on
// the ground with overlay 70; a unique's own drop sound stands for the base item's.
TEST_F(ClientItems, ADroppedItemFallsThenLiesWithItsOverlayAndDropSounds)
{
    UnitSoundRequest drop[256];
    UnitSndTakeRequests(drop, 256);
    Unit* potion = OnCursor("hp1");
    ASSERT_NE(potion, nullptr);
    Deliver();
    ASSERT_EQ(ItemModeDropCursorItem(game_, owner_, potion->unitId), 1);
    potion->flags &= ~UNITFLAG_NEW;
    ItemModeSendFloorItem(potion, client_);
    Deliver();
    CUnit* lying = FindUnit(potion->unitId, CUNIT_ITEM);
    ASSERT_NE(lying, nullptr);
    EXPECT_EQ(lying->mode, 5);
    std::int32_t frame = 0;
    const std::int32_t sound = CItemGetDropSoundAndFrame(lying, &frame);
    const ItemsRecord* base = ItemsGetBaseRecord(potion);
    EXPECT_EQ(sound, std::max<std::int32_t>(0, static_cast<std::int16_t>(base->wDropSound)));
    EXPECT_EQ(frame, base->nDropSfxFrame ? base->nDropSfxFrame : 12);
    UnitSoundRequest heard[256];
    const int n = UnitSndTakeRequests(heard, 256);
    bool fall = false, own = sound == 0;
    for (int i = 0; i < n; ++i)
    {
        fall |= heard[i].id == 216 && heard[i].unitId == potion->unitId;
        own |= heard[i].id == sound && heard[i].delay == static_cast<std::uint32_t>(frame);
    }
    EXPECT_TRUE(fall);
    EXPECT_TRUE(own);
    for (int i = 0; i + 1 < CITEM_FALL_FRAMES; ++i)
        CItemUpdateFrame(lying);
    EXPECT_EQ(lying->mode, 5) << "still falling";
    EXPECT_FALSE(GfxHasUnitOverlay(lying, 70));
    CItemUpdateFrame(lying);
    EXPECT_EQ(lying->mode, 3);
    EXPECT_TRUE(GfxHasUnitOverlay(lying, 70));
    EXPECT_TRUE(lying->flags1 & 0x2);
    GfxRemoveAllUnitOverlays(lying);
    CItemUpdateFrame(lying);
    EXPECT_TRUE(GfxHasUnitOverlay(lying, 70)) << "the overlay comes back while it lies";

    // A unique row with its own drop sound and frame takes the base's place; one of 0 does not.
    auto* unique = const_cast<UniqueItemsRecord*>(DataTblsGetUniqueItemsRecord(0));
    ASSERT_NE(unique, nullptr);
    ItemsSetQuality(CItemRecord(lying), 7);
    ItemsSetQualityIndex(CItemRecord(lying), 0);
    unique->wDropSound = 777, unique->nDropSfxFrame = 5;
    EXPECT_EQ(CItemGetDropSoundAndFrame(lying, &frame), 777);
    EXPECT_EQ(frame, 5);
    unique->wDropSound = 0;
    EXPECT_EQ(CItemGetDropSoundAndFrame(lying, &frame), sound);
    GfxRemoveAllUnitOverlays(lying);
}

// The figure's looks come from the copy: the hand weapon's class, each component's item and the
// torso piece's armour tiers equal what the server's own inventory gives.
TEST_F(ClientItems, TheFiguresLooksFollowTheEquipment)
{
    CItemsInstallUnitLooks();
    const GfxUnitLooks& looks = GfxGetUnitLooks();
    std::uint8_t tiers[6] = {};
    GfxUnitItem item;
    EXPECT_EQ(looks.weaponClass(player_, 1), 0u) << "bare hands";
    EXPECT_FALSE(looks.item(player_, COMPONENT_RIGHT_HAND, &item));
    EXPECT_FALSE(looks.armorTiers(player_, tiers));

    int reason = 0;
    struct Piece
    {
        const char* code;
        std::int32_t bodyLoc;
    };
    for (const Piece& p : {Piece{"lsd", 4}, Piece{"buc", 5}, Piece{"chn", 3}})
    {
        Unit* piece = OnCursor(p.code);
        ASSERT_NE(piece, nullptr) << p.code;
        ASSERT_EQ(ItemModeEquipItem(game_, owner_, piece->unitId, p.bodyLoc, 1, &reason), 1) << p.code;
        Deliver();
    }
    ExpectSameCopy("a sword, a shield and a mail");
    EXPECT_EQ(looks.weaponClass(player_, 1),
              CompositGetWeaponClass(owner_, owner_->inventory, nullptr, -1, false));
    EXPECT_NE(looks.weaponClass(player_, 1), 0u);
    // Every component's item as the server's inventory gives it.
    auto sameItems = [&](const char* when)
    {
        for (std::int32_t component = 0; component < COMPONENT_COUNT; ++component)
        {
            Unit* server = InventoryGetItemByComponent(owner_->inventory, component);
            GfxUnitItem got;
            ASSERT_EQ(looks.item(player_, component, &got), server != nullptr) << when << " " << component;
            if (!server)
                continue;
            const ItemsRecord* base = ItemsGetBaseRecord(server);
            EXPECT_EQ(got.code, base->dwAlternateGfx ? base->dwAlternateGfx : base->dwCode)
                << when << " " << component;
        }
    };
    sameItems("equipped");
    // The hero cannot use the sword yet, so it is not the weapon in use and draws in the left hand.
    ASSERT_TRUE(looks.item(player_, COMPONENT_LEFT_HAND, &item));
    // Nor the mail, which is drawn in the plainest tiers until it can be worn.
    ASSERT_TRUE(looks.armorTiers(player_, tiers));
    EXPECT_EQ(tiers[2], 0);
    ItemsSetFlag(InventoryGetItemAtBodyLoc(CItemsInventory(player_, false), 3), ITEMFLAG_REQS_UNMET, 0);
    ASSERT_TRUE(looks.armorTiers(player_, tiers));
    const ItemsRecord* mail = ItemsGetBaseRecord(InventoryGetItemAtBodyLoc(owner_->inventory, 3));
    EXPECT_EQ(tiers[0], mail->nRArm);
    EXPECT_EQ(tiers[2], mail->nTorso);
    EXPECT_EQ(tiers[5], mail->nLSpad);

    // The sword off again: the class of bare hands, and the shield alone in the hands.
    ASSERT_EQ(ItemModeUnequipToCursor(game_, owner_, 4, 0, &reason), 1);
    Deliver();
    EXPECT_EQ(looks.weaponClass(player_, 1),
              CompositGetWeaponClass(owner_, owner_->inventory, nullptr, -1, false));
    sameItems("the sword off");
    GfxSetUnitLooks(GfxUnitLooks{});
}

// Messages a host bends change nothing of the copy and are answered with one refusal each.
TEST_F(ClientItems, BentMessagesAreRefusedAndLeaveTheCopyAsItWas)
{
    Unit* ring = OnCursor("rin");
    ASSERT_NE(ring, nullptr);
    ASSERT_EQ(PlaceInGrid(ring, 0, 0), 1);
    Deliver();
    const std::string before = Show(ClientRows());
    ASSERT_FALSE(before.empty());

    const Message placed = Built(ring, ITEM_ACTION_PLACED, false);
    ASSERT_FALSE(placed.empty());
    const Message owned = Built(ring, ITEM_ACTION_UNEQUIPPED, true);
    struct Case
    {
        const char* what;
        Message bytes;
        int length; // -1: the whole message
        bool refused;
    };
    auto withAction = [](Message m, std::uint8_t action)
    {
        m[1] = action;
        return m;
    };
    Message cut = placed;
    cut.resize(ITEM_ACTION_WORLD_HEAD + 3);
    cut[2] = static_cast<std::uint8_t>(cut.size());
    Message garbage = placed;
    for (std::size_t i = ITEM_ACTION_WORLD_HEAD; i < garbage.size(); ++i)
        garbage[i] = static_cast<std::uint8_t>(i * 37 + 11);
    const std::vector<Case> cases = {
        {"an owned action in the world message", withAction(placed, ITEM_ACTION_EQUIPPED), -1, false},
        {"a world action in the owned message", withAction(owned, ITEM_ACTION_PLACED), -1, false},
        {"an action above 23", withAction(placed, 200), -1, false},
        {"a stream cut after three bytes", cut, -1, true},
        {"a head shorter than the world head", placed, 5, true},
        {"a length beyond any item message", placed, 300, true},
        {"random stream bytes", garbage, -1, true},
    };
    for (const Case& c : cases)
    {
        const CItemsStats was = CItemsGetStats();
        Message bytes = c.bytes;
        const int length = c.length < 0 ? static_cast<int>(bytes.size()) : c.length;
        bytes.resize(std::max<std::size_t>(bytes.size(), static_cast<std::size_t>(length)), 0);
        if (bytes[0] == 0x9C)
            ItemMsgActionWorld(bytes.data(), length);
        else
            ItemMsgActionOwned(bytes.data(), length);
        EXPECT_EQ(Show(ClientRows()), before) << c.what;
        EXPECT_EQ(CItemsGetStats().refused - was.refused, c.refused ? 1u : 0u) << c.what;
        EXPECT_EQ(CItemsGetStats().ignored - was.ignored, c.refused ? 0u : 1u) << c.what;
    }
    // A length byte beyond the message makes the dispatch drop the rest, never read past it.
    Message longer = placed;
    longer[2] = static_cast<std::uint8_t>(longer.size() + 20);
    DispatchServerMessages(longer.data(), static_cast<int>(longer.size()));
    EXPECT_EQ(Show(ClientRows()), before);
}

// An item put into its own sockets, or into an item it holds, is refused: the socket walks
// would never end.
TEST_F(ClientItems, AnItemNeverGoesIntoItsOwnSockets)
{
    Unit* shield = Make("lsd", 10, ITEM_QUALITY_NORMAL);
    Unit* gem = Make("rin", 5, ITEM_QUALITY_NORMAL);
    ASSERT_NE(shield, nullptr);
    ASSERT_NE(gem, nullptr);
    DispatchServerMessages(nullptr, 0);
    Message first = Built(shield, ITEM_ACTION_IN_VIEW, false);
    ItemMsgActionWorld(first.data(), static_cast<int>(first.size()));
    Message second = Built(gem, ITEM_ACTION_IN_VIEW, false);
    ItemMsgActionWorld(second.data(), static_cast<int>(second.size()));
    ASSERT_NE(CItemRecord(FindUnit(shield->unitId, CUNIT_ITEM)), nullptr) << CItemsGetStats().lastRefusal;
    ASSERT_NE(CItemRecord(FindUnit(gem->unitId, CUNIT_ITEM)), nullptr);

    // The gem into the sword: accepted.
    Message in = Built(gem, ITEM_ACTION_SOCKETED, true, shield);
    ASSERT_EQ(in[8], UNIT_ITEM);
    ItemMsgActionOwned(in.data(), static_cast<int>(in.size()));
    EXPECT_EQ(CItemsGetStats().refused, 0u) << CItemsGetStats().lastRefusal;
    EXPECT_EQ(FindUnit(gem->unitId, CUNIT_ITEM)->mode, ITEM_MODE_SOCKETED);

    // The sword into the gem it holds, and the sword into itself: both refused.
    const CItemsStats was = CItemsGetStats();
    Message loop = Built(shield, ITEM_ACTION_SOCKETED, true, gem);
    ItemMsgActionOwned(loop.data(), static_cast<int>(loop.size()));
    Message self = Built(shield, ITEM_ACTION_SOCKETED, true, shield);
    ItemMsgActionOwned(self.data(), static_cast<int>(self.size()));
    EXPECT_EQ(CItemsGetStats().refused - was.refused, 2u);
    EXPECT_NE(FindUnit(shield->unitId, CUNIT_ITEM)->mode, ITEM_MODE_SOCKETED);

    // A new cursor copy whose owner is the item it replaces: refused, not freed under its holder.
    Message own = Built(shield, ITEM_ACTION_NEW_OWNED, true, shield);
    ItemMsgActionOwned(own.data(), static_cast<int>(own.size()));
    EXPECT_EQ(CItemsGetStats().refused - was.refused, 3u) << CItemsGetStats().lastRefusal;
    EXPECT_NE(FindUnit(shield->unitId, CUNIT_ITEM), nullptr);

    // Every action that takes from or gives to a player's grids, body or cursor, with the
    // sword named as the owner of the gem it holds or of itself: the sword and its gem stay.
    for (const std::uint8_t action :
         {ITEM_ACTION_TAKEN, ITEM_ACTION_EQUIPPED, ITEM_ACTION_SWAPPED_ON, ITEM_ACTION_UNEQUIPPED,
          ITEM_ACTION_SWAPPED_OFF, ITEM_ACTION_REQS, ITEM_ACTION_AUTO_EQUIP, ITEM_ACTION_REFRESH,
          ITEM_ACTION_NEW_OWNED, ITEM_ACTION_MERCENARY})
        for (Unit* item : {gem, shield})
        {
            SCOPED_TRACE(testing::Message()
                         << "action " << int{action} << (item == gem ? " of the gem" : " of itself"));
            Message bent = Built(item, ITEM_ACTION_SOCKETED, true, shield);
            bent[1] = action;
            ItemMsgActionOwned(bent.data(), static_cast<int>(bent.size()));
            CUnit* sword = FindUnit(shield->unitId, CUNIT_ITEM);
            ASSERT_NE(sword, nullptr);
            ASSERT_NE(FindUnit(gem->unitId, CUNIT_ITEM), nullptr);
            EXPECT_EQ(FindUnit(gem->unitId, CUNIT_ITEM)->mode, ITEM_MODE_SOCKETED);
            Inventory* inv = CItemsInventory(sword, false);
            ASSERT_NE(inv, nullptr);
            EXPECT_TRUE(InventoryCheck(inv));
            EXPECT_EQ(InventoryGetCursorItem(inv), nullptr);
        }
}

// A re-check of the worn items after a change tells the owner of every item whose "requirements
// unmet" mark it changed: a bow is usable once its quiver is worn and unusable once it is taken
// off, and the item the client holds on its cursor meanwhile stays there.
TEST_F(ClientItems, AReCheckThatChangesAnItemsUsableMarkTellsTheClient)
{
    StatsSetUnitStat(owner_, 0, 200, 0); // strength
    StatsSetUnitStat(owner_, 2, 200, 0); // dexterity
    // What the server's stat messages tell the client of its player.
    CStatsSetUnitStat(player_, 0, 200);
    CStatsSetUnitStat(player_, 2, 200);
    CStatsSetUnitStat(player_, 12, std::max(1, StatsGetUnitStat(owner_, 12, 0)));
    auto clientUnmet = [&](Unit* item)
    {
        const CUnit* u = FindUnit(item->unitId, CUNIT_ITEM);
        return u && u->model ? ItemsTestFlag(u->model, ITEMFLAG_REQS_UNMET) != 0 : false;
    };
    int reason = 0;
    Unit* bow = OnCursor("sbw");
    ASSERT_NE(bow, nullptr);
    ASSERT_EQ(ItemModeEquipItem(game_, owner_, bow->unitId, 4, 1, &reason), 1) << reason;
    Deliver();
    ASSERT_TRUE(ItemsTestFlag(bow, ITEMFLAG_REQS_UNMET)) << "a bow without its quiver";
    EXPECT_TRUE(clientUnmet(bow));

    Unit* quiver = OnCursor("aqv");
    ASSERT_NE(quiver, nullptr);
    ASSERT_EQ(ItemModeEquipItem(game_, owner_, quiver->unitId, 5, 1, &reason), 1) << reason;
    Deliver();
    ASSERT_FALSE(ItemsTestFlag(bow, ITEMFLAG_REQS_UNMET));
    EXPECT_FALSE(clientUnmet(bow)) << "the quiver worn makes the bow usable on the client too";
    ExpectSameCopy("the quiver worn");

    ASSERT_EQ(ItemModeUnequipToCursor(game_, owner_, 5, 0, &reason), 1) << reason;
    Deliver();
    ASSERT_TRUE(ItemsTestFlag(bow, ITEMFLAG_REQS_UNMET));
    EXPECT_TRUE(clientUnmet(bow));
    ExpectSameCopy("the quiver taken off to the cursor");
    EXPECT_EQ(CItemsGetStats().refused, 0u) << CItemsGetStats().lastRefusal;
}

// The actions the server's moves above do not send, each from the server's own message for an
// item where the server has it: taken and none refused.
TEST_F(ClientItems, EveryOtherActionFromTheServersOwnMessage)
{
    int reason = 0;
    std::uint32_t handled[24] = {};
    auto send = [&](Unit* item, std::uint8_t action, bool owned)
    {
        SCOPED_TRACE(int{action});
        const std::uint32_t refused = CItemsGetStats().refused;
        const Message m = Built(item, action, owned);
        DispatchServerMessages(m.data(), static_cast<int>(m.size()));
        EXPECT_EQ(CItemsGetStats().refused, refused) << CItemsGetStats().lastRefusal;
        EXPECT_GT(CItemsGetStats().byAction[action], handled[action]) << "action " << int{action};
        handled[action] = CItemsGetStats().byAction[action];
    };
    DispatchServerMessages(nullptr, 0);

    // 1: an item new to the client, straight onto its cursor; 13 quietly again; 22 a one-piece
    // copy in its place.
    Unit* cap = OnCursor("cap");
    ASSERT_NE(cap, nullptr);
    SCmdFreeBlocks(client_);
    send(cap, ITEM_ACTION_DROP_SELF, false);
    ExpectSameCopy("a cap straight onto the cursor");
    send(cap, ITEM_ACTION_QUIET, false);
    send(cap, ITEM_ACTION_NEW_OWNED, true);
    ExpectSameCopy("a one-piece copy on the cursor");

    // 20: put on from the cursor; 23: a whole new one where it is worn; 17: off the head into
    // page 0.
    ASSERT_EQ(ItemModeEquipItem(game_, owner_, cap->unitId, 1, 1, &reason), 1);
    SCmdFreeBlocks(client_);
    send(cap, ITEM_ACTION_AUTO_EQUIP, true);
    ExpectSameCopy("the cap put on");
    ItemsSetFlag(cap, 0x1, 1);
    send(cap, ITEM_ACTION_MERCENARY, true);
    ItemsSetFlag(cap, 0x1, 0);
    ExpectSameCopy("the cap worn anew");
    send(cap, ITEM_ACTION_REQS, true);
    EXPECT_EQ(FindUnit(cap->unitId, CUNIT_ITEM)->mode, ITEM_MODE_STORED);
    // 10: an item's own update answered.
    send(cap, ITEM_ACTION_CURSOR_DROP, false);

    // 3: an item lying on the ground made anew where it lies.
    Unit* potion = OnCursor("hp1");
    ASSERT_NE(potion, nullptr);
    Deliver();
    ASSERT_TRUE(DropCursor(potion));
    send(potion, ITEM_ACTION_ON_FLOOR, false);
    CUnit* lying = FindUnit(potion->unitId, CUNIT_ITEM);
    ASSERT_NE(lying, nullptr);
    EXPECT_EQ(lying->x, static_cast<std::int32_t>(UnitsGetStaticX(potion)));

    // 12: a store's item leaving the store's page.
    static std::uint32_t npcId = 0;
    CMonsterCreateRecord r;
    r.id = npcId = 900, r.x = 12, r.y = 12;
    ASSERT_NE(CUnitCreateMonster(r, nullptr, nullptr, 0, 0, false), nullptr);
    CItemsSetActiveNpcSource([] { return npcId; });
    Unit* ware = Make("lsd", 10, ITEM_QUALITY_NORMAL);
    ASSERT_NE(ware, nullptr);
    ItemsSetInvPage(ware, 0);
    send(ware, ITEM_ACTION_STORE, false);
    send(ware, ITEM_ACTION_STORE_PAGE, false);
    EXPECT_EQ(FindUnit(ware->unitId, CUNIT_ITEM), nullptr) << "gone with the store's page";
    CItemsSetActiveNpcSource(nullptr);
}

// The weapon types a skill names are judged on the client's copy of the hands, as the server
// judges its own; with the basic attack as its fallback the client's permission takes it.
TEST_F(ClientItems, TheSkillsWeaponTypesAreJudgedOnTheCopyOfTheHands)
{
    constexpr std::int32_t kSkill = 319;
    constexpr std::uint16_t kSword = 30, kNone = 0xFFFF;
    auto* row = const_cast<SkillsRecord*>(DataTblsGetSkillsRecord(kSkill));
    ASSERT_NE(row, nullptr);
    const SkillsRecord saved = *row;
    row->wItypea[0] = kSword;
    row->wItypeb[0] = kNone;
    row->wEtypea[0] = kNone;
    StatsSetUnitStat(owner_, 0, 200, 0);
    StatsSetUnitStat(owner_, 2, 200, 0);
    int reason = 0;
    auto expectCode = [&](const char* step, int code)
    {
        SCOPED_TRACE(step);
        EXPECT_EQ(SkillsHandsHoldItemTypes(owner_->inventory, row), code == 0) << "the server's hands";
        EXPECT_EQ(GetSkillUseRefusal(player_, kSkill), code) << "the client's copy";
        EXPECT_EQ(GetSkillUseRefusal(player_, 0), 0) << "the basic attack names no weapon";
    };
    expectCode("empty hands", SKILL_BAD_HANDS);
    Unit* axe = OnCursor("hax");
    ASSERT_NE(axe, nullptr);
    ASSERT_EQ(ItemModeEquipItem(game_, owner_, axe->unitId, 4, 1, &reason), 1) << reason;
    Deliver();
    expectCode("an axe", SKILL_BAD_HANDS);
    ASSERT_EQ(ItemModeSwitchWeapons(game_, owner_, &reason), 1) << reason;
    Deliver();
    Unit* sword = OnCursor("ssd");
    ASSERT_NE(sword, nullptr);
    ASSERT_EQ(ItemModeEquipItem(game_, owner_, sword->unitId, 4, 1, &reason), 1) << reason;
    Deliver();
    expectCode("a sword on the second set, in use", 0);
    ASSERT_EQ(ItemModeSwitchWeapons(game_, owner_, &reason), 1) << reason;
    Deliver();
    expectCode("back to the axe's set", SKILL_BAD_HANDS);
    SetSkillReadyFrame(ClientSkillsFrame() + 50);
    EXPECT_EQ(GetSkillUseRefusal(player_, kSkill), SKILL_BAD_HANDS) << "the hands before the delay";
    EXPECT_EQ(GetSkillUseRefusal(player_, 0), 8);
    SetSkillReadyFrame(0);

    CSkillsSetBaseLevel(player_, kSkill, 1, 0);
    CSkillsSetBaseLevel(player_, 0, 1, 0);
    std::int32_t skill = kSkill;
    EXPECT_FALSE(PlayerCanUseSkill(player_, &skill, nullptr)) << "no fallback";
    EXPECT_EQ(skill, kSkill);
    row->flags[SKILLS_FLAG_ATTACK_NO_MANA / 8] |=
        static_cast<std::uint8_t>(1u << (SKILLS_FLAG_ATTACK_NO_MANA % 8));
    EXPECT_TRUE(PlayerCanUseSkill(player_, &skill, nullptr));
    EXPECT_EQ(skill, 0) << "the basic attack in its place";
    *row = saved;
}
