/*
 * Feeds host messages to the server and checks what it accepts, refuses and answers, from names
 * and create requests through joining and character upload to leaving and timeouts. Host handles a
 * message at once, while replies show up in net_.sent, net_.closed or a client's output blocks. An
 * upload runs in order: join, chunks until the announced total is reached, then player ready,
 * which reads the image. The refusal tests spoil one thing at a time where they can, so that each
 * case meets its own check.
 */
#include "server/game_flow_messages.h"
#include "server_fixture.h"

namespace
{
using HostMessagesTest = ServerTest;

TEST_F(HostMessagesTest, CharacterNameRule)
{
    // A name may hold one mark, neither first nor last, so "One'Two-Three" fails for having two.
    // Both long names have 15 letters, which with the closing zero fill the 16 bytes. "A" passes
    // here, although a join under the one-letter name "B" is refused in
    // JoinRefusalsAnswerAndHackList.
    struct Case
    {
        const char* name;
        bool ok;
    } cases[] = {
        {"Ab", true},          {"O'Neil", true},          {"Half-Elf", true},        {"Under_Score", true},
        {"A", true},           {"'Start", false},         {"End-", false},           {"_x", false},
        {"Two''Marks", false}, {"One'Two-Three", false},  {"Digit7", false},         {"Spa ce", false},
        {"", false},           {"Fifteenletterss", true}, {"Sixteenletterss", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CCmdIsValidCharName(c.name, 16), c.ok) << c.name;
    // Spelled out letter by letter, as a string literal would add a closing zero. With no zero
    // inside the 16 bytes the name is refused.
    const char sixteen[16] = {'A', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p'};
    EXPECT_FALSE(CCmdIsValidCharName(sixteen, 16));
    // Game names may hold a space, but not as the first character, and unlike character names they
    // are not limited to letters and single marks.
    EXPECT_TRUE(CCmdIsValidGameName("My Game", 16));
    EXPECT_FALSE(CCmdIsValidGameName(" lead", 16));
    EXPECT_FALSE(CCmdIsValidGameName("tab\tname", 16));
    EXPECT_FALSE(CCmdIsValidGameName("", 16));
}

TEST_F(HostMessagesTest, BadCreateRequestsAreIgnored)
{
    std::vector<std::vector<std::uint8_t>> bad;
    CreateFields f;
    f.charClass = 7;
    bad.push_back(CreateMessage(f));
    // Going back to the defaults before each change leaves one wrong field per message.
    f = {};
    f.locale = 15;
    bad.push_back(CreateMessage(f));
    f = {};
    f.options = 0x100000; // neither bit 1 nor bit 2
    bad.push_back(CreateMessage(f));
    f = {};
    f.charName = "../../etc";
    bad.push_back(CreateMessage(f));
    f = {};
    f.gameName = "bad\x01name";
    bad.push_back(CreateMessage(f));
    auto unterminated = CreateMessage({});
    // Overwrites 16 bytes from offset 21, so no closing zero is left among them.
    std::memset(&unterminated[21], 'x', 16);
    bad.push_back(unterminated);
    auto shortened = CreateMessage({});
    shortened.pop_back();
    bad.push_back(shortened);
    for (const auto& m : bad)
    {
        Host(1, m);
        EXPECT_EQ(Game(), nullptr);
    }
    EXPECT_TRUE(net_.sent.empty());
    // Each of the seven requests must be counted as refused, not just dropped.
    EXPECT_EQ(ServerGetCounters().messagesRefused, bad.size());
}

TEST_F(HostMessagesTest, JoinRefusalsAnswerAndHackList)
{
    CreateGame(1);
    // The fields are game number, class, version, locale and name. Version 13 in place of 14 has
    // its own answer; the other faults share JOIN_ERROR_BAD_GAME.
    struct Case
    {
        JoinFields fields;
        std::uint32_t code;
    } cases[] = {
        {{2, 2, 14, 0, "Berit"}, JOIN_ERROR_BAD_GAME},  {{1, 2, 13, 0, "Berit"}, JOIN_ERROR_VERSION},
        {{1, 2, 14, 0, "ALDRIC"}, JOIN_ERROR_BAD_GAME}, // the creator's name in another case
        {{1, 2, 14, 0, "B"}, JOIN_ERROR_BAD_GAME},      {{1, 7, 14, 0, "Berit"}, JOIN_ERROR_BAD_GAME},
        {{1, 2, 14, 0, "Be2rit"}, JOIN_ERROR_BAD_GAME}, {{1, 2, 14, 14, "Berit"}, JOIN_ERROR_BAD_GAME},
    };
    // Each case gets a new id, so JoinErrors(id) holds that case's answer alone and the hack list
    // entry can be tied to it.
    std::int32_t id = 10;
    for (const Case& c : cases)
    {
        Host(id, JoinMessage(c.fields));
        EXPECT_EQ(JoinErrors(id), std::vector<std::uint32_t>{c.code}) << c.fields.charName;
        EXPECT_TRUE(net_.hackListed.count(id));
        EXPECT_EQ(Client(id), nullptr);
        ++id;
    }
    // The owner and seven joiners make eight, a full game. The names end in a to g because a name
    // in use and a name with a digit are both refused.
    for (int i = 0; i < 7; ++i)
        Host(20 + i, JoinMessage({1, 0, 14, 0, "Joiner" + std::string(1, char('a' + i))}));
    EXPECT_EQ(Game()->clientCount, 8u);
    Host(30, JoinMessage({1, 0, 14, 0, "Ninth"}));
    EXPECT_EQ(JoinErrors(30), std::vector<std::uint32_t>{JOIN_ERROR_GAME_FULL});
}

TEST_F(HostMessagesTest, GoodJoinStartsTheClient)
{
    CreateGame(1);
    Host(2, JoinMessage({}));
    GameClient* c = Client(2);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->state, CLIENT_JOINED);
    EXPECT_FALSE(ClientsIsOwner(c));
    net_.sent.clear();
    GameRunLocalFrame();
    std::vector<std::uint8_t> toJoiner;
    // The owner is sent packets in the same frame, so the joiner's is picked out by client id.
    for (const SentPacket& p : net_.sent)
        if (p.clientId == 2)
            toJoiner = p.bytes;
    const std::vector<std::uint8_t> expected = {0x01, 0, 0x04, 0, 0, 0, 0, 0, 0x00, 0x02};
    EXPECT_EQ(toJoiner, expected);
}

// Starts each test with client 1 as owner of a game and a 600-byte image under the name "Aldric".
// Owner() looks the client up at each call, so it shows a dropped client as null instead of
// keeping an old pointer.
class UploadTest : public ServerTest
{
  protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        CreateGame(1);
        image_ = CharImage(600, "Aldric");
    }
    GameClient* Owner() { return Client(1); }
    std::vector<std::uint8_t> image_;
};

TEST_F(UploadTest, ChunksCompleteTheImageWithTheLastOne)
{
    // A chunk's length is one byte, so 600 bytes take 255 + 255 + 90. The complete flag may appear
    // only with the last 90.
    Host(1, ChunkMessage(image_.data(), 255, 600));
    Host(1, ChunkMessage(image_.data() + 255, 255, 600));
    EXPECT_FALSE(Owner()->recordFlags & CLIENT_FLAG_SAVE_COMPLETE);
    Host(1, ChunkMessage(image_.data() + 510, 90, 600));
    EXPECT_TRUE(Owner()->recordFlags & CLIENT_FLAG_SAVE_COMPLETE);
    EXPECT_EQ(std::vector<std::uint8_t>(Owner()->saveBuffer, Owner()->saveBuffer + 600), image_);
    // Once complete, further chunks change nothing.
    const std::uint8_t junk[10] = {1, 2, 3};
    Host(1, ChunkMessage(junk, 10, 600));
    EXPECT_EQ(std::vector<std::uint8_t>(Owner()->saveBuffer, Owner()->saveBuffer + 600), image_);
}

TEST_F(UploadTest, RefusedChunksLeaveTheUploadAsItWas)
{
    const std::uint8_t data[255] = {};
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> message;
    } cases[] =
        {
            {"total past the limit", ChunkMessage(data, 100, CHAR_SAVE_MAX + 1)},
            {"total below the header", ChunkMessage(data, 100, CHAR_SAVE_HEADER_SIZE - 1)},
            {"empty chunk", ChunkMessage(data, 0, 600)},
            {"truncated chunk", [&]
             {
        // The chunk announces 100 data bytes, but the whole message is cut to 50.
        auto m = ChunkMessage(data, 100, 600);
        m.resize(50);
        return m;
             }()},
            {"header cut", {CCMD_SYS_SAVE_CHUNK, 5, 0}},
    };
    for (const Case& c : cases)
    {
        Host(1, c.message);
        // A refused first chunk must not even create the save buffer.
        EXPECT_EQ(Owner()->saveBuffer, nullptr) << c.what;
    }
    // After a good first chunk: another total, and a chunk running past the end.
    Host(1, ChunkMessage(image_.data(), 255, 600));
    // The total was fixed at 600 by the first chunk, so a chunk that announces 700 is refused.
    Host(1, ChunkMessage(data, 255, 700));
    Host(1, ChunkMessage(image_.data() + 255, 255, 600));
    Host(1, ChunkMessage(data, 255, 600)); // 510 + 255 > 600
    EXPECT_EQ(Owner()->saveReceived, 510u);
    // The upload goes on from 510 and ends at exactly 600. The comparison below also shows that no
    // zero bytes of the refused chunks were written into the buffer.
    Host(1, ChunkMessage(image_.data() + 510, 90, 600));
    EXPECT_TRUE(Owner()->recordFlags & CLIENT_FLAG_SAVE_COMPLETE);
    EXPECT_EQ(std::vector<std::uint8_t>(Owner()->saveBuffer, Owner()->saveBuffer + 600), image_);
}

TEST_F(UploadTest, ChunksOutOfStateAreRefused)
{
    Host(7, ChunkMessage(image_.data(), 255, 600)); // no client
    // One obstacle at a time: the state is wrong here, then it is put back before the game type is
    // changed.
    Owner()->state = CLIENT_IN_GAME;
    Host(1, ChunkMessage(image_.data(), 255, 600));
    EXPECT_EQ(Owner()->saveBuffer, nullptr);
    Owner()->state = CLIENT_JOINED;
    Game()->gameType = GAME_TYPE_SINGLE; // such a game reads its own files
    Host(1, ChunkMessage(image_.data(), 255, 600));
    EXPECT_EQ(Owner()->saveBuffer, nullptr);
}

TEST_F(UploadTest, AnImageOfExactlyTheLimitIsTaken)
{
    // The limit itself is allowed, while RefusedChunksLeaveTheUploadAsItWas shows that
    // CHAR_SAVE_MAX + 1 is not.
    const std::vector<std::uint8_t> image = CharImage(CHAR_SAVE_MAX, "Aldric");
    Upload(1, image);
    ASSERT_TRUE(Owner()->recordFlags & CLIENT_FLAG_SAVE_COMPLETE);
    EXPECT_EQ(Owner()->saveSize, CHAR_SAVE_MAX);
    EXPECT_EQ(ClientsCheckImageHeader(Owner(), image.data(), CHAR_SAVE_MAX), 0u);
    ClientsReplaceSaveData(Owner(), image.data(), CHAR_SAVE_MAX);
    EXPECT_EQ(Owner()->saveSize, CHAR_SAVE_MAX);
}

// The image's size and checksum fields made right, so that each case meets its own check.
std::vector<std::uint8_t> Sealed(std::vector<std::uint8_t> image, std::uint32_t sizeField = 0)
{
    // A sizeField other than 0 is written as given and still covered by a matching checksum, so
    // the size check alone can object.
    Put32(image, 8, sizeField ? sizeField : static_cast<std::uint32_t>(image.size()));
    // The checksum is taken with its own field at zero, so the field must be cleared before the
    // sum and filled after it.
    Put32(image, 12, 0);
    std::uint32_t sum = 0;
    for (std::uint8_t b : image)
        sum = ((sum << 1) | (sum >> 31)) + b;
    Put32(image, 12, sum);
    return image;
}

TEST_F(UploadTest, PlayerReadyRefusesShortDamagedAndUnreadableImages)
{
    auto badMagic = image_;
    badMagic[0] ^= 1;
    // The order of the server's checks shows here. The "bad magic" image is not sealed either, yet
    // it gets JOIN_ERROR_BAD_IMAGE, so the magic is tested before the checksum. The last two cases
    // are sealed to get past the checksum and fail on the name and on the missing sections.
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> upload; // the chunks sent (possibly short of the total)
        std::uint32_t total;
        std::uint32_t code;
    } cases[] = {
        {"short", std::vector<std::uint8_t>(image_.begin(), image_.begin() + 510), 600, 14},
        {"bad magic", badMagic, 600, JOIN_ERROR_BAD_IMAGE},
        {"checksum", image_, 600, 14},
        {"size field", Sealed(image_, 601), 600, 14},
        {"other name", Sealed(CharImage(600, "Somebody")), 600, 1},
        {"header without its sections", Sealed(image_), 600, 2},
    };
    std::int32_t id = 1;
    for (const Case& c : cases)
    {
        // The first case uses the owner from SetUp. Later ones can join as "Aldric" again because
        // the refusal before them dropped the client who held that name.
        if (id != 1)
            Host(id, JoinMessage({1, 1, 14, 0, "Aldric"}));
        ASSERT_NE(Client(id), nullptr) << c.what;
        // Sends at most 255 bytes at a time: the short image goes as 255 + 255, a full one as 255
        // + 255 + 90.
        for (std::size_t at = 0; at < c.upload.size(); at += 255)
            Host(id, ChunkMessage(c.upload.data() + at,
                                  static_cast<std::uint8_t>(std::min<std::size_t>(255, c.upload.size() - at)),
                                  c.total));
        Host(id, {CCMD_SYS_PLAYER_READY});
        EXPECT_EQ(JoinErrors(id), std::vector<std::uint32_t>{c.code}) << c.what;
        EXPECT_EQ(Client(id), nullptr) << c.what;
        EXPECT_TRUE(net_.hackListed.count(id)) << c.what;
        const auto& players = Game()->unitHash[UNIT_PLAYER];
        // A refused image must not leave a player unit behind in the game.
        EXPECT_TRUE(std::all_of(std::begin(players), std::end(players), [](Unit* u) { return !u; })) << c.what;
        ++id;
    }
}

TEST_F(UploadTest, PlayerReadyOnlyOnceJoined)
{
    // In this state a ready message is ignored: no error goes out and the client stays.
    Owner()->state = CLIENT_PLACED;
    Host(1, {CCMD_SYS_PLAYER_READY});
    EXPECT_TRUE(JoinErrors(1).empty());
    EXPECT_NE(Owner(), nullptr);
}

TEST_F(HostMessagesTest, OwnersLeaveRemovesEveryClientAndClosesTheLastConnection)
{
    CreateGame(1);
    Host(2, JoinMessage({}));
    Host(3, JoinMessage({1, 0, 14, 0, "Cato"}));
    for (std::int32_t id : {1, 2, 3})
        Client(id)->state = CLIENT_IN_GAME;
    net_.sent.clear();
    Host(1, {CCMD_SYS_LEAVE_GAME});
    // The game record is still there with no clients in it, since no housekeeping has run to close
    // it.
    EXPECT_EQ(Game()->clientCount, 0u);
    std::set<std::int32_t> closing;
    // All three clients get the one-byte 0xB0 message, but the server closes just one connection
    // itself.
    for (const SentPacket& p : net_.sent)
        if (p.mode == 0 && p.bytes == std::vector<std::uint8_t>{0xB0})
            closing.insert(p.clientId);
    EXPECT_EQ(closing, (std::set<std::int32_t>{1, 2, 3}));
    ASSERT_EQ(net_.closed.size(), 1u);
}

TEST_F(HostMessagesTest, LeaveOfAJoinerTellsTheOthers)
{
    CreateGame(1);
    Host(2, JoinMessage({}));
    for (std::int32_t id : {1, 2})
        Client(id)->state = CLIENT_IN_GAME;
    // Empties the owner's queue so that its first block is the news of the leave. No frame runs
    // afterwards, so the message is still in the block and not in net_.sent.
    SCmdFreeBlocks(Client(1));
    Host(2, {CCMD_SYS_LEAVE_GAME});
    EXPECT_EQ(Client(2), nullptr);
    ASSERT_NE(Client(1), nullptr);
    const SCmdOutputBlock* b = Client(1)->firstBlock;
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->data[0], SCMD_PLAYER_EVENT);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b->data + 8)), "Berit");
    EXPECT_EQ(net_.closed, std::vector<std::int32_t>{2});

    // At the end of a game without an in-game owner, the given client leaves, unannounced.
    ClientsFindInGame(Game(), 1)->recordFlags &= static_cast<std::uint8_t>(~CLIENT_FLAG_OWNER);
    Host(3, JoinMessage({1, 0, 14, 0, "Cato"}));
    Client(3)->state = CLIENT_IN_GAME;
    // Client 1 is in the game but no longer flagged as owner, so the client passed in is the one
    // who leaves.
    GameLeaveFirstClient(Game(), Client(3));
    EXPECT_EQ(Client(3), nullptr);
    EXPECT_NE(Client(1), nullptr);
}

TEST_F(HostMessagesTest, GameInfoListsTheGameThenTheEnd)
{
    Host(5, {CCMD_SYS_GAME_INFO_REQUEST});
    // With no game open the reply is the end entry alone, marked by 0xFF at byte 51. With a game
    // there are two packets, and the closing one has an empty name.
    ASSERT_EQ(net_.sent.size(), 1u);
    EXPECT_EQ(net_.sent[0].bytes[51], 0xFF);
    CreateGame(1);
    net_.sent.clear();
    Host(5, {CCMD_SYS_GAME_INFO_REQUEST});
    ASSERT_EQ(net_.sent.size(), 2u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&net_.sent[0].bytes[1])), "Duel");
    EXPECT_EQ(net_.sent[0].bytes[49], 1);
    EXPECT_EQ(net_.sent[0].bytes[51], 1);
    EXPECT_EQ(net_.sent[1].bytes[1], 0);
}

TEST_F(HostMessagesTest, SilentAndLostClientsAreDropped)
{
    ServerLimits limits;
    limits.joinGraceMs = 1000;
    limits.idleTimeoutMs = 5000;
    ServerSetLimits(limits);
    CreateGame(1);
    Host(2, JoinMessage({}));
    Host(3, JoinMessage({1, 0, 14, 0, "Cato"}));
    // Moves the clock to 6001 ms, one past grace and idle time together. Client 2's ping comes
    // after the jump and counts as fresh, while client 1 has sent nothing since.
    net_.now += 1000 + 5001;
    std::vector<std::uint8_t> ping(13, 0);
    ping[0] = CCMD_SYS_PING;
    Host(2, ping);
    Host(3, {CCMD_SYS_CONNECTION_LOST});
    GameHousekeeping(0);
    EXPECT_EQ(Client(1), nullptr) << "silent past grace and idle time";
    EXPECT_NE(Client(2), nullptr);
    EXPECT_EQ(Client(3), nullptr) << "connection lost";
    // The order matters in this comparison: the lost connection is closed before the silent one.
    EXPECT_EQ(net_.closed, (std::vector<std::int32_t>{3, 1}));
}
} // namespace
