// What a client that sees a monster is told: the message of each mode in its point and unit
// forms, and the per-frame news (position, life, attributes).
#include <gtest/gtest.h>

#include <algorithm>

#include "model/stats/stat_ids.h"
#include "monster_fixture.h"
#include "monsters/monster_msg.h"
#include "monsters/monster_npc.h"
#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "platform/byte_order.h"
#include "proto/message_fields.h"
#include "server/items/drop_classes.h"
#include "server/items/item_create.h"
#include "server/items/item_events.h"
#include "server/items/item_units.h"
#include "server/town/npc_services.h"
#include "server/town/npc_store.h"
#include "server/town/store_stock.h"
#include "proto/server_messages.h"
#include "server/clients.h"
#include "server/message_blocks.h"
#include "server/move_messages.h"

namespace
{
class MonsterMsgTest : public MonsterTest
{
  protected:
    void SetUp() override
    {
        MonsterTest::SetUp();
        client_ = Client(1);
        ASSERT_NE(client_, nullptr);
        client_->state = CLIENT_IN_GAME;
        viewer_ = Player(12, 12);
        client_->playerUnit = viewer_;
        SeeRoom(0);
    }
    void TearDown() override
    {
        for (DungeonRoom* r : rooms_)
            r->clients = nullptr, r->clientCount = 0;
        MonsterTest::TearDown();
    }
    void SeeRoom(int i)
    {
        seen_[i] = client_;
        rooms_[i]->clients = &seen_[i];
        rooms_[i]->clientCount = 1;
    }
    // A monster standing in mode M with no skill in use, its messages so far dropped.
    Unit* InMode(std::uint32_t mode, int x = 10, int y = 10)
    {
        Unit* m = Spawn(0, x, y);
        EXPECT_NE(m, nullptr);
        UnitsSetUsedSkill(m, nullptr);
        m->mode = mode;
        Drop();
        return m;
    }
    void Drop() { SCmdFreeBlocks(client_); }
    std::vector<std::uint8_t> Only()
    {
        auto q = Queued(client_);
        EXPECT_EQ(q.size(), 1u);
        Drop();
        return q.empty() ? std::vector<std::uint8_t>{} : q[0];
    }
    static std::uint32_t U32(const std::vector<std::uint8_t>& m, int at)
    {
        return m[at] | m[at + 1] << 8 | m[at + 2] << 16 | static_cast<std::uint32_t>(m[at + 3]) << 24;
    }
    static int U16(const std::vector<std::uint8_t>& m, int at) { return m[at] | m[at + 1] << 8; }

    GameClient* client_ = nullptr;
    GameClient* seen_[3] = {};
    Unit* viewer_ = nullptr;
};

TEST_F(MonsterMsgTest, EveryModeSendsItsFormAndCode)
{
    struct Case
    {
        std::uint32_t mode;
        std::uint8_t pointId, pointCode, unitId, unitCode;
    };
    // Modes that aim at nothing send the point form even with a target.
    const Case cases[] = {
        {MONMODE_DEATH, SCMD_MONSTER_MODE_TO_XY, 8, SCMD_MONSTER_MODE_TO_XY, 8},
        {MONMODE_WALK, SCMD_MONSTER_PATH_TO_XY, 1, SCMD_MONSTER_PATH_TO_UNIT, 0},
        {MONMODE_GET_HIT, SCMD_MONSTER_MODE_TO_XY, 6, SCMD_MONSTER_MODE_TO_XY, 6},
        {MONMODE_ATTACK1, SCMD_MONSTER_MODE_TO_XY_RESYNC, 11, SCMD_MONSTER_MODE_TO_UNIT_RESYNC, 10},
        {MONMODE_ATTACK2, SCMD_MONSTER_MODE_TO_XY_RESYNC, 17, SCMD_MONSTER_MODE_TO_UNIT_RESYNC, 16},
        {MONMODE_BLOCK, SCMD_MONSTER_MODE_TO_XY, 18, SCMD_MONSTER_MODE_TO_UNIT, 18},
        {MONMODE_CAST, SCMD_MONSTER_MODE_TO_XY_RESYNC, 4, SCMD_MONSTER_MODE_TO_UNIT_RESYNC, 5},
        {MONMODE_SKILL1, SCMD_MONSTER_MODE_TO_XY_RESYNC, 12, SCMD_MONSTER_MODE_TO_UNIT_RESYNC, 13},
        {MONMODE_SKILL2, SCMD_MONSTER_MODE_TO_XY_RESYNC, 14, SCMD_MONSTER_MODE_TO_UNIT_RESYNC, 15},
        {MONMODE_SKILL3, SCMD_MONSTER_MODE_TO_XY_RESYNC, 26, SCMD_MONSTER_MODE_TO_UNIT_RESYNC, 27},
        {MONMODE_SKILL4, SCMD_MONSTER_MODE_TO_XY_RESYNC, 28, SCMD_MONSTER_MODE_TO_UNIT_RESYNC, 29},
        {MONMODE_DEAD, SCMD_MONSTER_MODE_TO_XY, 9, SCMD_MONSTER_MODE_TO_XY, 9},
        {MONMODE_KNOCKBACK, SCMD_MONSTER_PATH_TO_XY, 20, SCMD_MONSTER_PATH_TO_XY, 20},
        {MONMODE_RUN, SCMD_MONSTER_PATH_TO_XY, 23, SCMD_MONSTER_PATH_TO_UNIT, 24},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        Unit* m = InMode(c.mode);
        MonsterMsgSendModeMessages(Game(), m, client_);
        auto msg = Only();
        ASSERT_GE(msg.size(), 6u);
        EXPECT_EQ(msg[0], c.pointId);
        EXPECT_EQ(U32(msg, 1), m->unitId);
        EXPECT_EQ(msg[5], c.pointCode);

        PathSetTargetUnit(UnitsGetPath(m), viewer_);
        MonsterMsgSendModeMessages(Game(), m, client_);
        msg = Only();
        ASSERT_GE(msg.size(), 6u);
        EXPECT_EQ(msg[0], c.unitId);
        EXPECT_EQ(msg[5], c.unitCode);
        if (c.unitId == SCMD_MONSTER_MODE_TO_UNIT || c.unitId == SCMD_MONSTER_MODE_TO_UNIT_RESYNC)
        {
            EXPECT_EQ(msg[6], UNIT_PLAYER);
            EXPECT_EQ(U32(msg, 7), viewer_->unitId);
        }
        SUnitRemoveUnit(Game(), m);
    }
}

TEST_F(MonsterMsgTest, PointFormsCarryTheirPlaceAndValues)
{
    // A block without a target aims at (0, -1).
    Unit* m = InMode(MONMODE_BLOCK);
    MonsterMsgSendModeMessages(Game(), m, client_);
    auto msg = Only();
    ASSERT_EQ(msg.size(), 12u);
    EXPECT_EQ(U16(msg, 6), 0);
    EXPECT_EQ(U16(msg, 8), 0xFFFF);

    // Get-hit stands where it is and carries the life byte over the get-hit value.
    m->mode = MONMODE_GET_HIT;
    m->hitClass = 33;
    StatsSetUnitStat(m, kStatMaxLife, 100 << 8, 0);
    StatsSetUnitStat(m, kStatLife, 50 << 8, 0);
    MonsterMsgSendModeMessages(Game(), m, client_);
    msg = Only();
    ASSERT_EQ(msg.size(), 12u);
    EXPECT_EQ(U16(msg, 6), UnitsGetX(m));
    EXPECT_EQ(U16(msg, 8), UnitsGetY(m));
    EXPECT_EQ(msg[10], MonsterMsgLifeByte(m));
    EXPECT_EQ(msg[11], 33);
    EXPECT_EQ(MonsterMsgLifeByte(m), 63) << "64 128ths less 1";

    // Neutral sends one message and counts it.
    m->mode = MONMODE_NEUTRAL;
    for (int i = 1; i <= 3; ++i)
    {
        MonsterMsgSendModeMessages(Game(), m, client_);
        msg = Only();
        EXPECT_EQ(msg[0], SCMD_MONSTER_MODE7);
        EXPECT_EQ(StatsGetUnitBaseStat(m, kStatShotCount, 0), i);
    }
}

TEST_F(MonsterMsgTest, TargetsTheClientCannotSeeOrSidestepsGoAsPoints)
{
    // A walk toward a unit along a sidestep path aims at the path's end with the walk point code.
    Unit* m = InMode(MONMODE_WALK);
    PathSetTargetUnit(UnitsGetPath(m), viewer_);
    PathSetType(UnitsGetPath(m), 5);
    MonsterMsgSendModeMessages(Game(), m, client_);
    auto msg = Only();
    EXPECT_EQ(msg[0], SCMD_MONSTER_PATH_TO_XY);
    EXPECT_EQ(msg[5], 1);

    // An attack on a player in a room this client does not see aims at a point.
    Unit* far = Player(kRoomSize + 5, 10);
    Unit* a = InMode(MONMODE_ATTACK1);
    PathSetTargetUnit(UnitsGetPath(a), far);
    MonsterMsgSendModeMessages(Game(), a, client_);
    msg = Only();
    EXPECT_EQ(msg[0], SCMD_MONSTER_MODE_TO_XY_RESYNC);
    EXPECT_EQ(msg[5], 11);
    SeeRoom(1);
    MonsterMsgSendModeMessages(Game(), a, client_);
    msg = Only();
    EXPECT_EQ(msg[0], SCMD_MONSTER_MODE_TO_UNIT_RESYNC);
}

TEST_F(MonsterMsgTest, TheStateMessageTellsPositionLifeAndAttributes)
{
    Unit* m = InMode(MONMODE_ATTACK1);
    m->flags &= ~static_cast<std::uint32_t>(UNITFLAG_MODE_CHANGED);
    m->flagsEx |= UNITFLAGEX_RESEND_POSITION;
    m->flags |= UNITFLAG_HIT;
    MonsterMsgSendMonsterState(Game(), m, client_, 1);
    auto q = Queued(client_);
    Drop();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0][0], SCMD_UNIT_SET_POSITION);
    EXPECT_EQ(q[1][0], SCMD_UNIT_MODE_BYTES);
    EXPECT_EQ(q[1][1], UNIT_MONSTER);
    EXPECT_EQ(q[1][6], MONSTER_LIFE_EVENT);
    EXPECT_EQ(q[1][8], 127) << "full life is 127";
    EXPECT_EQ(StatsGetUnitStat(m, kStatLastLifeFraction, 0), 128);

    // The mode message goes when the mode changed; attributes with the monster's flag.
    m->flagsEx &= ~UNITFLAGEX_RESEND_POSITION;
    m->flags &= ~static_cast<std::uint32_t>(UNITFLAG_HIT);
    m->flags |= UNITFLAG_MODE_CHANGED | 0x800;
    MonsterGetData(m)->flagWord2 |= 1;
    MonsterGetData(m)->modifierIds[0] = 5;
    MonsterGetData(m)->modifierIds[1] = 7;
    MonsterGetData(m)->modifierIds[2] = 9;
    MonsterGetData(m)->typeFlags |= 0x4;
    MonsterMsgSendMonsterState(Game(), m, client_, 1);
    q = Queued(client_);
    Drop();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0][0], SCMD_MONSTER_MODE_TO_XY_RESYNC);
    ASSERT_EQ(q[1].size(), 14u);
    EXPECT_EQ(q[1][0], SCMD_MONSTER_ATTRIBUTES);
    EXPECT_EQ(q[1][5], 1);
    EXPECT_EQ(U16(q[1], 8), 7 << 8 | 5);
    EXPECT_EQ(U16(q[1], 10), 9);
    EXPECT_EQ(U16(q[1], 12), 1);
}

// A merchant with its store table: the visitors talk, and a trading one opens the store
// through the menu as the real service does.
class StoreMsgTest : public MonsterMsgTest
{
  protected:
    static constexpr std::uint32_t kMerchant = 148;
    void SetUp() override
    {
        MonsterMsgTest::SetUp();
        ItemsInstallUnitHooks();
        ItemModeInstallEvents();
        if (!Game()->npcStores)
            NpcStoreCreateTable(Game());
        npc_ = Spawn(kMerchant, 14, 12);
        ASSERT_NE(npc_, nullptr);
    }
    void TearDown() override
    {
        client_->playerUnit = viewer_;
        NpcStoreFreeTable(Game());
        SUnitSetTypeHooks(UNIT_ITEM, nullptr);
        MonsterMsgTest::TearDown();
    }
    void Visit(Unit* p, bool trade)
    {
        NpcVisitorList* list = MonsterAIGetVisitorList(npc_);
        StatsSetUnitStat(p, 12, 10, 0);
        ASSERT_EQ(MonsterAIStartNpcTalk(Game(), p, npc_, list, 0), 1);
        if (trade)
        {
            MonsterAINpcInit(Game(), p, npc_, list);
            NpcRunService(Game(), p, 1, npc_->unitId, 0);
        }
    }
    Inventory* Stock() { return NpcStoreGetSharedInventory(Game(), kMerchant); }
    // The wares the NPC's update tells the client of.
    std::vector<std::uint32_t> SentWares()
    {
        MonsterMsgSendMonsterState(Game(), npc_, client_, 1);
        std::vector<std::uint32_t> ids;
        for (const auto& m : Queued(client_))
            if (m[0] == SCMD_ITEM_ACTION_WORLD && m[1] == ITEM_ACTION_STORE && m.size() >= 8)
                ids.push_back(ReadLe32(&m[4]));
        Drop();
        return ids;
    }
    Unit* npc_ = nullptr;
};

// A store's changed wares ride on the NPC's update only to a visitor who opened the store
// through the menu; talking, leaving or trading elsewhere does not show them.
TEST_F(StoreMsgTest, StoreWaresGoOnlyToAVisitorTrading)
{
    struct Case
    {
        const char* name;
        bool viewerTalks, viewerTrades, viewerLeaves, otherTrades, sees;
    };
    const Case cases[] = {
        {"trading", true, true, false, false, true},
        {"talking only", true, false, false, true, false},
        {"another player trades", false, false, false, true, false},
        {"stopped trading", true, true, true, true, false},
    };
    int row = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Unit* viewer = Player(12, 13 + row);
        Unit* other = Player(16, 13 + row++);
        client_->playerUnit = viewer;
        if (c.otherTrades)
            Visit(other, true);
        if (c.viewerTalks)
            Visit(viewer, c.viewerTrades);
        if (c.viewerLeaves)
            MonsterAIEndNpcTalk(Game(), viewer, npc_, MonsterAIGetVisitorList(npc_));
        Drop();

        Inventory* stock = Stock();
        Unit* ware = stock ? InventoryGetFirstItem(stock) : nullptr;
        ASSERT_NE(ware, nullptr);
        InventoryFreeChangedList(stock);
        InventoryAddChangedItem(stock, ware);
        UnitsSetInventoryChanged(npc_, 1);
        EXPECT_EQ(SentWares(), c.sees ? std::vector<std::uint32_t>{ware->unitId} : std::vector<std::uint32_t>{});
        if (c.sees)
        {
            EXPECT_TRUE(SentWares().empty()) << "the mark of a sent ware is cleared";
        }
        InventoryFreeChangedList(stock);
        MonsterAIEndNpcInteractions(Game(), npc_, nullptr, 0);
    }
}

// An item sold to the store joins its wares: the NPC's next update tells the trading seller's
// client of the copy, and of nothing else.
TEST_F(StoreMsgTest, ASoldItemJoinsTheWaresOnTheNextUpdate)
{
    Unit* seller = Player(12, 13);
    client_->playerUnit = seller;
    Visit(seller, true);
    Drop();
    // The frame's end clears what opening marked (the opener was sent the wares at once).
    InventoryFreeChangedList(Stock());
    UnitsSetInventoryChanged(npc_, 0);
    ASSERT_TRUE(SentWares().empty());

    Unit* item = ItemsCreateItemFromClass(seller, ItemsClassOfCode("hax"), Game(), ITEM_MODE_CURSOR,
                                          ITEM_QUALITY_NORMAL, 1, 1, 1, 0, 0, 0);
    ASSERT_NE(item, nullptr);
    InventorySetCursorItem(seller->inventory, item);
    std::vector<Unit*> before;
    for (Unit* i = InventoryGetFirstItem(Stock()); i; i = InventoryGetNextItem(i))
        before.push_back(i);
    ASSERT_EQ(NpcSellItem(Game(), seller, npc_->unitId, item->unitId, ITEM_MODE_CURSOR), 0);
    Unit* copy = nullptr;
    for (Unit* i = InventoryGetFirstItem(Stock()); i; i = InventoryGetNextItem(i))
        if (std::find(before.begin(), before.end(), i) == before.end())
            copy = i;
    ASSERT_NE(copy, nullptr) << "the sold hand axe is offered again";
    Drop();
    EXPECT_EQ(SentWares(), std::vector<std::uint32_t>{copy->unitId});
}
} // namespace
