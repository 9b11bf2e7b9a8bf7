/*
 * Takes players into a hosted game and out of it again, and checks the packets sent, the saves
 * asked for and the state left behind. A join runs in steps: the test places a unit, ties it to
 * its client and sets the placed state, and the next frame brings the client into the game. The
 * saver and leave hooks record their calls in two vectors at namespace scope, which are emptied
 * for each test. Other cases cover a refused join, a refused act change, a dropped client, the
 * character file sent back in chunks and the end of the local game.
 */
#include "frame_fixture.h"
#include "model/units/unit_position.h"
#include "server/client_join_leave.h"
#include "server/game_flow_messages.h"
#include "server/game/host_messages.h"
#include "server/unit_messages.h"
#include "server/game/player_entry.h"
#include "server/objects/object_travel.h"

namespace
{
// The hooks are lambdas without captures, so they cannot reach the fixture and write here. The
// number is the saver's final argument: 1 for a client that leaves, 0 for one that stays.
std::vector<std::pair<std::string, int>> gSaves;
std::vector<std::string> gLeaving;

class JoinLeaveTest : public FrameTest
{
  protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        gSaves.clear();
        gLeaving.clear();
        ClientsSetPlayerSaver(
            [](SGAMEDATA*, GameClient* c, int final)
            {
            gSaves.emplace_back(c->charName, final);
            return 1;
        });
        ClientsAddLeaveHook([](SGAMEDATA*, GameClient* c, Unit*) { gLeaving.push_back(c->charName); });
        MakeRooms(3);
    }
    void TearDown() override
    {
        // The hooks go before the base class takes the game down, so clients that leave then add
        // nothing to the vectors.
        ClientsSetPlayerSaver(nullptr);
        ClientsClearLeaveHooks();
        FrameTest::TearDown();
    }
    Unit* NewPlayer() { return SUnitCreateUnit(UNIT_PLAYER, 1, 0, 0, Game(), nullptr, 0, 1, 0); }
    std::vector<std::uint8_t> Ids(std::int32_t id)
    {
        std::vector<std::uint8_t> ids;
        for (const auto& m : MessagesTo(id))
            ids.push_back(m[0]);
        return ids;
    }
};

TEST_F(JoinLeaveTest, APlacedPlayerEntersWhenItsRoomsAreReadyAndOthersHearOfIt)
{
    GameClient* owner = Client(1);
    Unit* ownerPlayer = NewPlayer();
    ASSERT_TRUE(ClientsPlacePlayer(owner, ownerPlayer, Game(), rooms_[0], 5, 5));
    owner->playerUnit = ownerPlayer;
    owner->state = CLIENT_PLACED;
    GameRunLocalFrame();
    EXPECT_EQ(owner->state, CLIENT_IN_GAME);

    GameClient* joiner = ClientsNewClient(Game(), 2, 2, "Berit", "acct", 0, 0);
    Unit* player = NewPlayer();
    net_.sent.clear();
    ASSERT_TRUE(ClientsPlacePlayer(joiner, player, Game(), rooms_[1], 45, 5));
    joiner->playerUnit = player;
    joiner->state = CLIENT_PLACED;
    GameRunLocalFrame();
    EXPECT_EQ(joiner->state, CLIENT_IN_GAME);
    const std::vector<std::uint8_t> toJoiner = Ids(2);
    // Placed in a room of the caller's choice: its position and the act's graphics, then its
    // rooms (with the owner's player in room 0), then the load completes.
    auto at = [&](std::uint8_t id) { return std::find(toJoiner.begin(), toJoiner.end(), id) - toJoiner.begin(); };
    EXPECT_LT(at(0x15), at(SCMD_RELOAD_ACT_GFX));
    EXPECT_LT(at(SCMD_RELOAD_ACT_GFX), at(SCMD_ADD_ROOM));
    EXPECT_LT(at(SCMD_ADD_ROOM), at(SCMD_LOAD_COMPLETE));
    EXPECT_LT(at(SCMD_LOAD_COMPLETE), at(SCMD_ROSTER_ADD_PLAYER));
    const std::vector<std::uint8_t> toOwner = Ids(1);
    EXPECT_NE(std::find(toOwner.begin(), toOwner.end(), SCMD_ROSTER_ADD_PLAYER), toOwner.end());
    bool joinedEvent = false;
    // Event 2 is the join, with the name at byte 8 and the account at byte 24, so a name has
    // sixteen bytes with its closing zero.
    for (const auto& m : MessagesTo(1))
        if (m[0] == SCMD_PLAYER_EVENT && m[1] == 2)
            joinedEvent = std::string(reinterpret_cast<const char*>(&m[8])) == "Berit" &&
                          std::string(reinterpret_cast<const char*>(&m[24])) == "acct";
    EXPECT_TRUE(joinedEvent);

    // Leaving with its save: the leaver first and final, then the others; hooks ran, the
    // unit is gone and the owner is told it left the room.
    const std::uint32_t id = player->unitId;
    net_.sent.clear();
    ClientsRemoveClient(Game(), 2, 1);
    EXPECT_EQ(gSaves, (std::vector<std::pair<std::string, int>>{{"Berit", 1}, {"Aldric", 0}}));
    EXPECT_EQ(gLeaving, std::vector<std::string>{"Berit"});
    EXPECT_EQ(SUnitFindUnit(Game(), UNIT_PLAYER, id), nullptr);
    EXPECT_EQ(rooms_[1]->clientCount, 1u); // only the owner knows room 1 now
    GameRunLocalFrame();
    bool removed = false;
    // The message carries the id low byte first from byte 2; comparing two bytes is enough while
    // the id is below 65536.
    for (const auto& m : MessagesTo(1))
        removed |= m[0] == SCMD_REMOVE_UNIT && (m[2] | m[3] << 8) == static_cast<int>(id);
    EXPECT_TRUE(removed);
}

TEST_F(JoinLeaveTest, AJoinWithoutAStartPositionIsRefusedAndLeavesNothing)
{
    Host(2, JoinMessage({}));
    ASSERT_NE(Client(2), nullptr);
    static std::uint32_t loadedId = 0;
    ClientsSetPlayerLoader(
        [](SGAMEDATA* game, GameClient*, Unit** out) -> std::uint32_t
        {
        *out = SUnitCreateUnit(UNIT_PLAYER, 2, 0, 0, game, nullptr, 0, 1, 0);
        loadedId = (*out)->unitId;
        return 0;
        });
    Upload(2, CharImage(600, "Berit"));
    Host(2, {CCMD_SYS_PLAYER_READY});
    // Taken out here because TearDown removes only the saver and the leave hooks.
    ClientsSetPlayerLoader(nullptr);
    EXPECT_EQ(Client(2), nullptr);
    EXPECT_EQ(JoinErrors(2), std::vector<std::uint32_t>{JOIN_ERROR_BAD_GAME});
    // The loader had made the unit before the join was refused, so this shows that the refusal
    // took it away again.
    EXPECT_EQ(SUnitFindUnit(Game(), UNIT_PLAYER, loadedId), nullptr);
}

TEST_F(JoinLeaveTest, AnActChangeWithNoStartIsRefusedAndTheClientStaysInGame)
{
    GameClient* owner = Client(1);
    Unit* player = NewPlayer();
    ASSERT_TRUE(ClientsPlacePlayer(owner, player, Game(), rooms_[0], 5, 5));
    owner->playerUnit = player;
    owner->state = CLIENT_IN_GAME;
    DungeonAct second{};
    // The act lives on this test's stack, so the pointer must be cleared before the test ends.
    Game()->acts[1] = &second;
    net_.sent.clear();
    EXPECT_EQ(LevelChangeAct(Game(), owner, 40, 0), 0);
    EXPECT_EQ(owner->state, CLIENT_IN_GAME);
    EXPECT_EQ(owner->act, 0);
    EXPECT_EQ(UnitsGetRoom(player), rooms_[0]);
    GameRunLocalFrame();
    for (std::uint8_t id : Ids(1))
        EXPECT_NE(id, SCMD_UNLOAD_GAME);
    Game()->acts[1] = nullptr;
}
} // namespace

namespace
{
TEST_F(JoinLeaveTest, ADroppedClientIsSavedAndTheOthersHearReasonZero)
{
    GameClient* other = ClientsNewClient(Game(), 2, 2, "Berit", "", 0, 0);
    other->state = CLIENT_IN_GAME;
    Unit* player = NewPlayer();
    Client(1)->playerUnit = player;
    // Empties what the join queued, so the block read below holds only what the drop caused.
    SCmdFreeBlocks(other);
    GameDropClient(Game(), Client(1));
    EXPECT_EQ(Client(1), nullptr);
    EXPECT_EQ(gSaves.front(), (std::pair<std::string, int>{"Aldric", 1}));
    ASSERT_NE(other->firstBlock, nullptr);
    const std::uint8_t* d = other->firstBlock->data;
    const std::uint8_t* end = d + other->firstBlock->used;
    bool heard = false;
    // Steps by the transport's own message length. A length that cannot be read becomes 1000, more
    // than the 512 bytes a block holds, so the walk ends and does not stand still.
    for (; d < end; d +=
                    [&]
                    {
        int n = 0;
        NetServerPacketLength(d, end - d, &n);
        return n > 0 ? n : 1000;
         }())
        heard |= d[0] == SCMD_PLAYER_EVENT && d[1] == 0 &&
                 std::string(reinterpret_cast<const char*>(d + 8)) == "Aldric";
    EXPECT_TRUE(heard);
    EXPECT_EQ(net_.closed, std::vector<std::int32_t>{1});
}

TEST_F(JoinLeaveTest, TheCharacterFileGoesBackInChunksEverySixthUpkeep)
{
    GameClient* c = Client(1);
    const std::vector<std::uint8_t> image = CharImage(600, "Aldric");
    ClientsReplaceSaveData(c, image.data(), 600);
    ClientsStartCharFile(c);
    std::vector<std::vector<std::uint8_t>> chunks;
    // A chunk goes out on each sixth call, so eighteen calls send the three chunks that 600 bytes
    // need: 255, 255 and 90.
    for (int call = 0; call < 18; ++call)
    {
        net_.sent.clear();
        GameClientUpkeep(Game(), c);
        for (const SentPacket& p : net_.sent)
            if (p.mode == 0 && p.bytes[0] == SCMD_SYS_CHAR_FILE_CHUNK)
                chunks.push_back(p.bytes);
        // After call 4 the division gives 5 / 6 = 0, after call 5 it gives 1.
        EXPECT_EQ(chunks.size(), static_cast<std::size_t>((call + 1) / 6)) << call;
    }
    ASSERT_EQ(chunks.size(), 3u);
    std::vector<std::uint8_t> joined;
    for (std::size_t i = 0; i < 3; ++i)
    {
        // Seven header bytes come before the data: byte 1 is the chunk's length, byte 2 marks the
        // first chunk and bytes 3 and 4 hold the whole size.
        EXPECT_EQ(chunks[i][1], i < 2 ? 255 : 90);
        EXPECT_EQ(chunks[i][2], i == 0 ? 1 : 0);
        EXPECT_EQ(chunks[i][3] | chunks[i][4] << 8, 600);
        int length = 0;
        ASSERT_EQ(NetServerPacketLength(chunks[i].data(), chunks[i].size(), &length), 1);
        EXPECT_EQ(static_cast<std::size_t>(length), chunks[i].size());
        joined.insert(joined.end(), chunks[i].begin() + 7, chunks[i].end());
    }
    EXPECT_EQ(joined, image);
    EXPECT_EQ(c->saveBuffer, nullptr);
    EXPECT_FALSE(ClientsIsSendingCharFile(c));
}

TEST_F(JoinLeaveTest, EndingTheLocalGameSavesEveryPlayerFinallyAndClosesIt)
{
    ClientsNewClient(Game(), 2, 2, "Berit", "", 0, 0)->playerUnit = NewPlayer();
    Client(1)->playerUnit = NewPlayer();
    for (GameClient* c = Game()->clientList; c; c = c->nextInGame)
        ClientsChangeRooms(Game(), c, nullptr);
    Game()->acts[0] = nullptr;
    GameEndLocalGame();
    EXPECT_EQ(Game(), nullptr);
    ASSERT_EQ(gSaves.size(), 2u);
    // No player stays behind here, so both saves are final, unlike the 0 the owner gets when only
    // another client leaves.
    for (const auto& s : gSaves)
        EXPECT_EQ(s.second, 1) << s.first;
}
} // namespace
