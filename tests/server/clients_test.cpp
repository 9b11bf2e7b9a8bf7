/*
 * Drives the server's client bookkeeping directly and reads the results from the client and game
 * fields: lookup and removal, ping averages, pickup stamps, the checks on joining and the roster
 * message on leaving. Each test makes its own game, which already holds client 1. The join tests
 * put their own function in place of the player loader; that setting is not tied to a game, so
 * they set it back to null at the end.
 */
#include "server/game_flow_messages.h"
#include "server/server_units.h"
#include "server/game/game_lifecycle.h"
#include "server_fixture.h"

namespace
{
using ClientsTest = ServerTest;

TEST_F(ClientsTest, FoundByIdAndNameAndRemoved)
{
    CreateGame(1);
    SGAMEDATA* game = Game();
    // Client 1 came with the game, so ids 2 to 8 bring it to eight and the ninth is refused. Id 5
    // gets the letter 'a' + 5, hence "Namef" below.
    for (int i = 2; i <= 8; ++i)
        ASSERT_NE(ClientsNewClient(game, i, 0, ("Name" + std::string(1, char('a' + i))).c_str(), "", 0, 0),
                  nullptr);
    EXPECT_EQ(ClientsNewClient(game, 9, 0, "Ninth", "", 0, 0), nullptr);
    EXPECT_EQ(game->clientCount, 8u);

    GameClient* c = ClientsFindById(5);
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->charName, "Namef");
    // Follows the successful find by id, once the client's name has been read and before the name
    // lookups.
    ClientsReleaseIdTable();
    char name[16] = {};
    // The name is matched without regard to case, and the buffer receives the stored spelling, not
    // the one asked for. 0 means taken.
    EXPECT_EQ(ClientsIsNewName("NAMEF", name), 0);
    EXPECT_STREQ(name, "Namef");
    EXPECT_EQ(ClientsIsNewId(5, nullptr), 0);

    ClientsRemoveClient(game, 5, 0);
    EXPECT_EQ(ClientsFindById(5), nullptr);
    EXPECT_EQ(ClientsIsNewName("Namef", nullptr), 1);
    EXPECT_EQ(game->clientCount, 7u);
    EXPECT_EQ(ClientsFindInGame(game, 4)->clientId, 4);
    ASSERT_NE(ClientsNewClient(game, 9, 0, "Ninth", "", 0, 0), nullptr);
}

TEST_F(ClientsTest, PingRecordsRoundTripAndAnswers)
{
    CreateGame(1);
    net_.now = 1100;
    // The round trip is now less the send time less the third argument: 1100 - 1000 - 20 = 80. The
    // average is also 80, so slots not yet filled do not pull it down.
    ClientsRecordPing(1, 1000, 20);
    GameClient* c = Client(1);
    EXPECT_EQ(c->pingRing[0], 80u);
    EXPECT_EQ(c->pingAverage, 80u);
    EXPECT_EQ(c->lastPacket, 1100u);
    // Sixteen samples are just enough to push out the 80. After fifteen the average would be (80 +
    // 15 * 40) / 16 = 42.
    for (std::uint32_t i = 0; i < 16; ++i)
        ClientsRecordPing(1, 1100 - 40 - 20, 20); // 40 ms each
    EXPECT_EQ(c->pingAverage, 40u);               // the ring holds the last 16 only
    ASSERT_NE(c->lastBlock, nullptr);
    EXPECT_EQ(c->lastBlock->data[c->lastBlock->used - 33], SCMD_PONG);
}

TEST_F(ClientsTest, FrameStampsAgeOut)
{
    CreateGame(1);
    SGAMEDATA* game = Game();
    GameClient* c = Client(1);
    for (std::uint32_t f = 100; f <= 104; ++f)
    {
        game->frameCount = f;
        ClientsNoteItemPickup(game, c);
    }
    // Frames 100 to 104 filled the five slots. At 2350 the oldest stamp is 2250 frames old and
    // still counts, so the next pickup is not recorded. At 2351 it is 2251 old and its slot is
    // reused, while the stamp of 101 is only now 2250 old.
    game->frameCount = 2350;
    EXPECT_TRUE(ClientsItemSlotsBusy(game, c));
    ClientsNoteItemPickup(game, c);
    EXPECT_EQ(c->frameStamps[0], 100u);
    game->frameCount = 2351;
    EXPECT_FALSE(ClientsItemSlotsBusy(game, c));
    ClientsNoteItemPickup(game, c);
    EXPECT_EQ(c->frameStamps[0], 2351u);
}

TEST_F(ClientsTest, ExpansionClassInAClassicGameIsRefusedBeforeAnyLoad)
{
    static int loads = 0;
    ClientsSetPlayerLoader(
        [](SGAMEDATA*, GameClient*, Unit**) -> std::uint32_t
        {
        // The loader's own error differs from the expected one, so a load made too early would
        // show in both the count and the code.
        ++loads;
        return JOIN_ERROR_BAD_IMAGE;
        });
    CreateFields f;
    f.charClass = 5;
    CreateGame(1, f);
    EXPECT_EQ(ClientAddPlayerToGame(Client(1), Game(), 1), JOIN_ERROR_EXPANSION_CHAR);
    EXPECT_EQ(loads, 0);
    ClientsSetPlayerLoader(nullptr);
}

TEST_F(ClientsTest, EditionAndHardcoreChecksAfterTheLoad)
{
    static Unit* loaded = nullptr;
    static std::uint32_t loadedId = 0;
    static std::uint16_t flags = 0;
    ClientsSetPlayerLoader(
        [](SGAMEDATA* game, GameClient* client, Unit** out) -> std::uint32_t
        {
        client->flagWord = flags;
        loaded = SUnitCreateUnit(UNIT_PLAYER, 1, 0, 0, game, nullptr, 0, 1, 0);
        // The id is kept beside the pointer because a refused join removes the unit: the lookup
        // afterwards goes by id and never touches the old pointer.
        loadedId = loaded->unitId;
        *out = loaded;
        return 0;
        });
    // The last and the third last rows share their options and differ only in the dead flag. The
    // last two share the character and differ only in 0x800 of the options, which turns the
    // refusal into a join.
    struct Case
    {
        std::uint32_t options;
        std::uint16_t flags;
        std::uint32_t code;
    } cases[] = {
        {0x4, CLIENT_CHAR_EXPANSION, JOIN_ERROR_EXPANSION_CHAR},
        {0x100004, 0, JOIN_ERROR_CLASSIC_IN_EXPANSION},
        {0x804, 0, JOIN_ERROR_NOT_HARDCORE},
        {0x804, CLIENT_CHAR_HARDCORE | CLIENT_CHAR_DEAD, JOIN_ERROR_DEAD_HARDCORE},
        {0x4, CLIENT_CHAR_HARDCORE, JOIN_ERROR_HARDCORE_ONLY_THERE},
        {0x804, CLIENT_CHAR_HARDCORE, 0},
    };
    for (const Case& c : cases)
    {
        CreateFields f;
        f.options = c.options;
        CreateGame(1, f);
        // The loader reads this during the join, so it has to be set before the call.
        flags = c.flags;
        GameClient* client = Client(1);
        EXPECT_EQ(ClientAddPlayerToGame(client, Game(), 1), c.code) << std::hex << c.options << " " << c.flags;
        EXPECT_EQ(client->playerUnit, c.code ? nullptr : loaded);
        // A refused join leaves no player unit behind.
        EXPECT_EQ(SUnitFindUnit(Game(), UNIT_PLAYER, loadedId) != nullptr, c.code == 0);
        client->playerUnit = nullptr;
        GameCloseGame(Game()->handle);
    }
    ClientsSetPlayerLoader(nullptr);
}
} // namespace

namespace
{
TEST_F(ClientsTest, RemovingAPlayerTellsTheOthersInGame)
{
    CreateGame(1);
    SGAMEDATA* game = Game();
    GameClient* other = ClientsNewClient(game, 2, 0, "Berit", "", 0, 0);
    GameClient* loading = ClientsNewClient(game, 3, 0, "Cato", "", 0, 0);
    other->state = CLIENT_IN_GAME;
    SCmdFreeBlocks(Client(1));
    Unit* player = UnitsAlloc(0, UNIT_PLAYER);
    Client(1)->playerUnit = player;
    Client(1)->playerUnitId = 7;
    ClientsRemoveClient(game, 1, 0);
    ASSERT_NE(other->firstBlock, nullptr);
    // The whole block is compared, so nothing else may be queued: the command byte, then the id 7
    // in four bytes, lowest first.
    EXPECT_EQ(
        std::vector<std::uint8_t>(other->firstBlock->data, other->firstBlock->data + other->firstBlock->used),
        (std::vector<std::uint8_t>{SCMD_ROSTER_REMOVE_PLAYER, 7, 0, 0, 0}));
    EXPECT_EQ(loading->firstBlock, nullptr); // not in the game yet
    (void)player;                            // removed with its client
}
} // namespace
