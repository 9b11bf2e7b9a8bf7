// What a client hears of a player it sees (the per-frame refresh and the whole player), the
// item-move check and the cancelling of a player's interaction.
// The player units header first: a fixture helper shares the name of its image type.
#include "server/players/player_units.h"

#include "commands_fixture.h"

#include "model/units/unit_states.h"
#include "platform/byte_order.h"
#include "server/game_flow_messages.h"
#include "server/move_messages.h"
#include "server/objects/objects.h"
#include "server/stat_messages.h"
#include "server/unit_messages.h"
#include "tables/monsters/monsters.h"

namespace
{
class RefreshTest : public CommandTest
{
  protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        // The fixture's bare player data, with the player code's own senders.
        SUnitTypeHooks hooks = SUnitGetTypeHooks(UNIT_PLAYER);
        PlayerInstallUnitHooks();
        hooks.sendWhole = SUnitGetTypeHooks(UNIT_PLAYER).sendWhole;
        hooks.sendUpdate = SUnitGetTypeHooks(UNIT_PLAYER).sendUpdate;
        SUnitSetTypeHooks(UNIT_PLAYER, &hooks);
        Host(2, JoinMessage({1, 1, 14, 0, "Viewer"}));
        ASSERT_NE(Client(2), nullptr);
    }
    std::vector<std::vector<std::uint8_t>> Take(GameClient* c)
    {
        auto out = Queued(c);
        SCmdFreeBlocks(c);
        return out;
    }
    static int Count(const std::vector<std::vector<std::uint8_t>>& all, std::uint8_t id)
    {
        int n = 0;
        for (const auto& m : all)
            n += m[0] == id;
        return n;
    }
    static const std::vector<std::uint8_t>* Find(const std::vector<std::vector<std::uint8_t>>& all,
                                                 std::uint8_t id)
    {
        for (const auto& m : all)
            if (m[0] == id)
                return &m;
        return nullptr;
    }
};

TEST_F(RefreshTest, PositionsSoundsAndStatsReachTheRightClients)
{
    GameClient* own = Client(1);
    GameClient* view = Client(2);
    Unit* p = MakePlayer(5, 10, own);
    MakePlayer(8, 10, view);
    SUnitEndFrameUpdate(Game(), p); // the set-up's changes are not news
    Take(own);
    Take(view);

    // A teleport shows to others only; a reset position to everyone, with flag 1.
    p->flagsEx |= PLAYER_UNITFLAGEX_TELEPORTED;
    PlrModesSendUnitRefresh(Game(), p, own, 0);
    PlrModesSendUnitRefresh(Game(), p, view, 0);
    EXPECT_EQ(Count(Take(own), SCMD_UNIT_SET_POSITION), 0);
    auto got = Take(view);
    ASSERT_NE(Find(got, SCMD_UNIT_SET_POSITION), nullptr);
    EXPECT_EQ((*Find(got, SCMD_UNIT_SET_POSITION))[10], 0);
    p->flagsEx = (p->flagsEx & ~PLAYER_UNITFLAGEX_TELEPORTED) | UNITFLAGEX_RESEND_POSITION;
    PlrModesSendUnitRefresh(Game(), p, own, 0);
    got = Take(own);
    ASSERT_NE(Find(got, SCMD_UNIT_SET_POSITION), nullptr);
    EXPECT_EQ((*Find(got, SCMD_UNIT_SET_POSITION))[10], 1);
    SUnitEndFrameUpdate(Game(), p);

    // A sound the player plays for itself goes to its own client, whoever is refreshed.
    SUnitQueueSound(p, 19, p);
    PlrModesSendUnitRefresh(Game(), p, view, 0);
    EXPECT_EQ(Count(Take(view), SCMD_UNIT_PLAY_SOUND), 0);
    got = Take(own);
    ASSERT_NE(Find(got, SCMD_UNIT_PLAY_SOUND), nullptr);
    EXPECT_EQ(ReadLe16(Find(got, SCMD_UNIT_PLAY_SOUND)->data() + 6), 19);
    SUnitEndFrameUpdate(Game(), p);
    // Without a source every client it is sent to hears it.
    SUnitQueueSound(p, 7, nullptr);
    PlrModesSendUnitRefresh(Game(), p, view, 0);
    EXPECT_EQ(Count(Take(view), SCMD_UNIT_PLAY_SOUND), 1);
    SUnitEndFrameUpdate(Game(), p);
    PlrModesSendUnitRefresh(Game(), p, view, 0);
    EXPECT_EQ(Count(Take(view), SCMD_UNIT_PLAY_SOUND), 0) << "the frame's end clears the sound";

    // A changed level: 0x20 about the player to the viewer, the own form to its own client,
    // once per change.
    StatsSetUnitStat(p, 12, 9, 0);
    PlrModesSendUnitRefresh(Game(), p, view, 0);
    PlrModesSendUnitRefresh(Game(), p, own, 0);
    got = Take(view);
    const auto* set = Find(got, SCMD_SET_PLAYER_STAT);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(ReadLe32(set->data() + 1), p->unitId);
    EXPECT_EQ((*set)[5], 12);
    EXPECT_EQ(ReadLe32(set->data() + 6), 9u);
    got = Take(own);
    ASSERT_NE(Find(got, SCMD_PLAYER_STAT_BYTE), nullptr);
    EXPECT_EQ((*Find(got, SCMD_PLAYER_STAT_BYTE))[1], 12);
    SUnitEndFrameUpdate(Game(), p);
    PlrModesSendUnitRefresh(Game(), p, view, 0);
    EXPECT_EQ(Count(Take(view), SCMD_SET_PLAYER_STAT), 0);
}

TEST_F(RefreshTest, ACorpseIsLinkedToItsOwnerInsteadOfShowingItems)
{
    GameClient* view = Client(2);
    MakePlayer(8, 10, view);
    Unit* p = MakePlayer(5, 10, Client(1));
    Take(view);
    p->mode = PLRMODE_DEAD;
    StatesSetUnitState(p, 7, 1);
    p->flagsEx |= 0x1000;
    InventorySetOwnerId(p->inventory, 0x77);
    SUnitMsgSendUnit(Game(), p, view);
    auto got = Take(view);
    const auto* link = Find(got, SCMD_LINK_UNITS);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ((*link)[1], 1);
    EXPECT_EQ(ReadLe32(link->data() + 2), 0x77u);
    EXPECT_EQ(ReadLe32(link->data() + 6), p->unitId);
    EXPECT_NE(Find(got, SCMD_ADD_PLAYER), nullptr);
    EXPECT_EQ(Count(got, SCMD_SET_PLAYER_STAT), 5) << "its base stats: speed, level, strength, energy";
    // Alive it is sent with its items, never a link.
    p->mode = PLRMODE_STAND;
    SUnitMsgSendUnit(Game(), p, view);
    EXPECT_EQ(Count(Take(view), SCMD_LINK_UNITS), 0);
}

TEST_F(RefreshTest, WhenAPlayerMayMoveItems)
{
    Unit* p = MakePlayer(5, 10, Client(1));
    EXPECT_EQ(PlayerMayMoveItems(Game(), p, nullptr), 1);
    UnitsGetTypeData(p)->busy = 1;
    EXPECT_EQ(PlayerMayMoveItems(Game(), p, nullptr), 0) << "busy in an exchange";
    UnitsGetTypeData(p)->busy = 0;
    // A request whose target is gone is dropped and refuses the move.
    SUnitSetOperateRequest(p, UNIT_OBJECT, 0x4444);
    EXPECT_EQ(PlayerMayMoveItems(Game(), p, nullptr), 0);
    std::uint32_t type = 0, id = 0;
    EXPECT_EQ(SUnitGetOperateRequest(p, &type, &id), 0u);
    // The trade code's rule decides last.
    PlayerSetItemMoveTradeRule([](SGAMEDATA*, Unit*, Unit*) { return 0; });
    EXPECT_EQ(PlayerMayMoveItems(Game(), p, nullptr), 0);
    PlayerSetItemMoveTradeRule(nullptr);
    EXPECT_EQ(PlayerMayMoveItems(Game(), nullptr, nullptr), 0);
    EXPECT_EQ(PlayerMayMoveItems(Game(), p, nullptr), 1);
}

TEST_F(RefreshTest, CancellingAnInteractionClosesItsMenu)
{
    GameClient* own = Client(1);
    Unit* p = MakePlayer(5, 10, own);
    Take(own);
    auto menu = [&]() -> std::vector<std::uint8_t>
    {
        const auto got = Take(own);
        const auto* m = Find(got, SCMD_NPC_MENU_OPEN);
        return m ? *m : std::vector<std::uint8_t>{};
    };
    // Nothing to cancel: kind 6 and no id.
    PlayerCancelInteraction(Game(), p);
    auto m = menu();
    ASSERT_EQ(m.size(), 7u);
    EXPECT_EQ(m[1], 6);
    EXPECT_EQ(ReadLe32(m.data() + 2), 0u);

    // An object: the use ends, the request with it.
    Unit* object = ObjectsCreateObject(Game(), RoomAt(12), 1, 12, 10, 0);
    ASSERT_NE(object, nullptr);
    SUnitSetOperateRequest(p, UNIT_OBJECT, object->unitId);
    PlayerCancelInteraction(Game(), p);
    m = menu();
    ASSERT_EQ(m.size(), 7u);
    EXPECT_EQ(m[1], 2);
    EXPECT_EQ(ReadLe32(m.data() + 2), object->unitId);
    std::uint32_t type = 0, id = 0;
    EXPECT_EQ(SUnitGetOperateRequest(p, &type, &id), 0u);

    // An NPC.
    Unit* npc = nullptr;
    for (std::int32_t c = 0; c < DataTblsGetMonStatsCount() && !npc; ++c)
        if (const MonStatsRecord* row = DataTblsGetMonStatsRecord(c);
            row && (row->dwFlags & MONSTATS_FLAG_ENABLED))
            npc = SUnitCreateUnit(UNIT_MONSTER, static_cast<std::uint32_t>(c), 14, 10, Game(), RoomAt(14),
                                  SUNIT_CREATE_PLACE, 1, 0);
    ASSERT_NE(npc, nullptr);
    SUnitSetOperateRequest(p, UNIT_MONSTER, npc->unitId);
    EXPECT_EQ(PlayerMayMoveItems(Game(), p, nullptr), 1) << "trading with an NPC moves items";
    PlayerCancelInteraction(Game(), p);
    m = menu();
    ASSERT_EQ(m.size(), 7u);
    EXPECT_EQ(m[1], 1);
    EXPECT_EQ(ReadLe32(m.data() + 2), npc->unitId);
    EXPECT_EQ(SUnitGetOperateRequest(p, &type, &id), 0u);

    // Another player: the trade ends through the trade code, which tells them; no menu closes.
    Unit* other = MakePlayer(16, 10);
    SUnitSetOperateRequest(p, UNIT_PLAYER, other->unitId);
    PlayerCancelInteraction(Game(), p);
    EXPECT_TRUE(menu().empty());
    EXPECT_EQ(SUnitGetOperateRequest(p, &type, &id), 0u);
}
} // namespace
