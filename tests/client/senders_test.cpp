// The senders' bytes as a real TCP peer receives them, the repeat gate on the fixed clock,
// and the character upload's chunks.
#include "client_fixture.h"

#include <filesystem>
#include <fstream>

#include "client/core/client_env.h"
#include "proto/client_messages.h"
#include "support/temp_dir.h"

namespace
{
// Connects the client to a raw TCP peer, calls its senders and compares the bytes that arrive with
// literal layouts. Time stands still unless a test moves it, because the repeat gate, the ping
// period and the connect and leave timeouts all compare clock readings. Senders connects in SetUp,
// and Upload adds a temporary data folder on top of that connection. ConnectWaits leaves
// connecting to the state function under test and advances the clock from a hook. Each TearDown
// puts the real clock back.
class Senders : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ClockSetManual(100000);
        settings_.GAMETYPE = GAME_JOIN_TCP;
        ClientFreshState(settings_);
        ASSERT_TRUE(peer_.ConnectClient());
    }
    void TearDown() override { ClockSetReal(); }

    // Moves the clock well past every repeat window, so the next send is never a repeat.
    static void Later() { ClockAdvance(1000); }

    LaunchSettings settings_{};
    RawPeer peer_;
};

TEST_F(Senders, EverySenderWritesItsLayout)
{
    struct Case
    {
        const char* what;
        // A plain function pointer is enough because no lambda in the table captures anything.
        void (*send)();
        Bytes expected;
    };
    // Words and dwords travel low byte first: 0x1234 arrives as 34 12. Chat ends its text and its
    // target with a zero each and adds one more zero, so an empty target leaves three in a row.
    // The party relation's second argument, 7, arrives as 1.
    const Case cases[] =
        {
            {"id", [] { MsgSendId(0x48); }, {0x48}},
            {"word", [] { MsgSendIdWord(0x3C, 0x1234); }, {0x3C, 0x34, 0x12}},
            {"two words", [] { MsgSendIdTwoWords(0x01, 0x0102, 0x0304); }, {0x01, 0x02, 0x01, 0x04, 0x03}},
            {"three words", [] { MsgSendIdThreeWords(0x27, 1, 2, 3); }, {0x27, 1, 0, 2, 0, 3, 0}},
            {"dword", [] { MsgSendIdDword(0x13, 0xA1B2C3D4); }, {0x13, 0xD4, 0xC3, 0xB2, 0xA1}},
            {"two dwords", [] { MsgSendIdTwoDwords(0x02, 1, 0x01000000); }, {0x02, 1, 0, 0, 0, 0, 0, 0, 1}},
            {"three dwords",
             [] { MsgSendIdThreeDwords(0x20, 7, 8, 9); },
             {0x20, 7, 0, 0, 0, 8, 0, 0, 0, 9, 0, 0, 0}},
            {"four dwords",
             [] { MsgSendIdFourDwords(0x18, 1, 2, 3, 4); },
             {0x18, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0}},
            {"party relation", [] { MsgSendPartyRelation(3, 7, 0x01020304); }, {0x5D, 3, 1, 4, 3, 2, 1}},
            {"party action", [] { MsgSendPartyAction(2, 0x0A0B0C0D); }, {0x5E, 2, 0x0D, 0x0C, 0x0B, 0x0A}},
            {"chat without target",
             []
             {
        ChatRecord r{0x15, 1, 0, "hi", ""};
        MsgSendChatText(r);
             },
             {0x15, 1, 0, 'h', 'i', 0, 0, 0}},
            {"chat to a name",
             []
             {
        ChatRecord r{0x15, 2, 0, "yo", "Ann"};
        MsgSendChatText(r);
             },
             {0x15, 2, 0, 'y', 'o', 0, 'A', 'n', 'n', 0, 0}},
               {"leave", [] { MsgSendLeaveGame(); }, {CCMD_SYS_LEAVE_GAME}},
               {"player ready", [] { MsgSendPlayerReady(); }, {CCMD_SYS_PLAYER_READY}},
               };
    for (const Case& c : cases)
    {
        Later();
        c.send();
        // Reads just the expected length, so a surplus byte from one sender would turn up at the
        // front of the next case's read.
        EXPECT_EQ(peer_.Read(c.expected.size()), c.expected) << c.what;
    }
}

TEST_F(Senders, CreateJoinAndPingCarryTheSettings)
{
    std::strcpy(settings_.GAMENAME, "Room");
    std::strcpy(settings_.NAME, "Tester");
    settings_.WARDEN = 1;
    settings_.JOINID = 0x0102;
    settings_.StartValue553 = 0xCAFEF00D;
    settings_.ExpansionInstalled = 1;
    settings_.StartGameByte528 = 2;
    settings_.ARENA = 0x0304;
    // SetUp already ran this, but before the fields above were filled in.
    ClientFreshState(settings_);
    Later();
    MsgSendJoinGame();
    const Bytes join = peer_.Read(CCMD_SYS_JOIN_GAME_SIZE);
    ASSERT_EQ(join.size(), std::size_t(CCMD_SYS_JOIN_GAME_SIZE));
    EXPECT_EQ(join[0], CCMD_SYS_JOIN_GAME);
    EXPECT_EQ(ReadLe32(&join[1]), 0xCAFEF00Du);
    EXPECT_EQ(ReadLe16(&join[5]), 0x0102);
    EXPECT_EQ(join[7], 3); // the warden's class
    EXPECT_EQ(ReadLe32(&join[8]), CLIENT_VERSION);
    EXPECT_EQ(ReadLe32(&join[12]), CLIENT_JOIN_CHECK_EXPANSION);
    EXPECT_EQ(ReadLe32(&join[16]), CLIENT_JOIN_CHECK_FIXED);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&join[21])), "Tester");

    SetGameType(GAME_HOST_TCP);
    MsgSendCreateGame();
    const Bytes create = peer_.Read(CCMD_SYS_CREATE_GAME_SIZE);
    ASSERT_EQ(create.size(), std::size_t(CCMD_SYS_CREATE_GAME_SIZE));
    // The name fields are 16 bytes wide (1 to 16 here, 21 to 36 below) and are read as C strings,
    // so the check relies on a zero inside the field.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&create[1])), "Room");
    EXPECT_EQ(create[17], 2); // hosting over TCP/IP
    EXPECT_EQ(create[18], 3);
    EXPECT_EQ(create[20], 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&create[21])), "Tester");
    EXPECT_EQ(ReadLe16(&create[37]), 0x0304);
    // The test never sets StartGameFlags and settings_ starts zeroed, so the sender meets 0 and
    // must write the default to both the message and the settings.
    EXPECT_EQ(ReadLe32(&create[39]), 0x100004u) << "an empty flag word is replaced";
    EXPECT_EQ(settings_.StartGameFlags, 0x100004u) << "in the settings too";

    MsgSendPing();
    MsgSendPing(); // within 5 s: not sent
    // Exactly one period is enough: the third ping goes out, and the stamps at byte 1 differ by
    // exactly that period.
    ClockAdvance(PING_PERIOD_MS);
    MsgSendPing();
    const std::vector<Bytes> pings = SplitClientMessages(peer_.Drain());
    ASSERT_EQ(pings.size(), 2u);
    EXPECT_EQ(pings[0].size(), std::size_t(CCMD_SYS_PING_SIZE));
    EXPECT_EQ(ReadLe32(&pings[1][1]) - ReadLe32(&pings[0][1]), PING_PERIOD_MS);
    EXPECT_EQ(ReadLe32(&pings[0][9]), 0u) << "no pong asked for the answer";
}

TEST_F(Senders, RepeatGateDropsOnlyQuickCopiesOfTheLastMessage)
{
    struct Case
    {
        std::uint8_t id;
        DWORD gap;
        std::size_t sent;
    };
    // The gap that lets a copy through is inclusive: at 49 ms a skill's copy is dropped and one
    // message arrives, at 50 ms both do. The other ids turn at 200 ms in the same way.
    const Case cases[] = {
        {0x05, 49, 1},  {0x05, 50, 2},  {0x11, 49, 1},  {0x0C, 50, 2}, // skills
        {0x01, 199, 1}, {0x01, 200, 2}, {0x0B, 199, 1},                // everything else
        {0x3A, 0, 2},                                                  // a stat point: never dropped
    };
    for (const Case& c : cases)
    {
        // Neighbouring rows send identical bytes, so without this jump a row's first message could
        // itself be dropped as a repeat.
        Later();
        const std::uint8_t m[5] = {c.id, 1, 2, 3, 4};
        SendGameMessage(m, sizeof m);
        ClockAdvance(c.gap);
        SendGameMessage(m, sizeof m);
        // TCP keeps no message boundaries, so bytes are counted: two messages of 5 give 10.
        EXPECT_EQ(peer_.Drain(100).size(), c.sent * sizeof m) << "id " << int(c.id) << " after " << c.gap;
    }
    // Only the last sent message is compared: one in between lets the first through again.
    Later();
    const std::uint8_t a[3] = {0x01, 5, 5}, b[3] = {0x03, 5, 5};
    SendGameMessage(a, 3);
    SendGameMessage(b, 3);
    SendGameMessage(a, 3);
    EXPECT_EQ(peer_.Drain(100).size(), 9u);
    // A shorter message matching the head of the last one is a repeat as well.
    Later();
    const std::uint8_t longer[5] = {0x13, 9, 9, 9, 9};
    SendGameMessage(longer, 5);
    // Only the new message's own length is compared: its 3 bytes equal the first 3 sent before, so
    // 5 bytes arrive and not 8.
    SendGameMessage(longer, 3);
    EXPECT_EQ(peer_.Drain(100).size(), 5u);
}

TEST(SendersDeath, OversizedGameMessageIsOurBug)
{
    // The limit is exclusive: a message of exactly GAME_MESSAGE_MAX bytes is already too long.
    std::vector<std::uint8_t> m(GAME_MESSAGE_MAX, 1);
    EXPECT_DEATH(SendGameMessage(m.data(), GAME_MESSAGE_MAX), "Unrecoverable internal error");
}

class Upload : public Senders
{
  protected:
    void SetUp() override
    {
        Senders::SetUp();
        std::strcpy(ClientPlayerName(), "Tester");
    }
    void WriteCharacter(std::size_t size)
    {
        char path[1200];
        ASSERT_TRUE(ClientCharFilePath("Tester", path, sizeof path));
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        Bytes image(size);
        // The pattern repeats every 256 bytes while a full chunk holds 255, so the second chunk
        // starts with 249 and not 0, and swapped chunks would show.
        for (std::size_t i = 0; i < size; ++i)
            image[i] = static_cast<std::uint8_t>(i * 7);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the sender opens it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(size));
        image_ = image;
    }
    TempDir dir_;
    // Must stay below dir_: it needs that path when built, and being destroyed first it lets go of
    // the folder before the folder is removed.
    ScopedDataHome home_{dir_.path().string()};
    Bytes image_;
};

TEST_F(Upload, ChunksAreFullAndTheLastMayBeEmpty)
{
    // A message is 6 header bytes, up to 255 of data and one closing byte, 262 at most. A chunk
    // with less than 255 ends the upload, so 510 = 255 + 255 needs an empty third one of 7 bytes.
    const std::pair<std::size_t, std::vector<std::size_t>> cases[] = {
        {510, {262, 262, 7}}, {254, {261}}, {256, {262, 8}}, {0, {7}}};
    for (const auto& [size, lengths] : cases)
    {
        WriteCharacter(size);
        ASSERT_TRUE(MsgSendCharFile(true));
        const std::vector<Bytes> messages = SplitClientMessages(peer_.Drain());
        ASSERT_EQ(messages.size(), lengths.size()) << size;
        Bytes joined;
        for (std::size_t i = 0; i < messages.size(); ++i)
        {
            EXPECT_EQ(messages[i].size(), lengths[i]) << size;
            EXPECT_EQ(messages[i][0], CCMD_SYS_SAVE_CHUNK);
            EXPECT_EQ(messages[i][1], lengths[i] - 7);
            EXPECT_EQ(ReadLe32(&messages[i][2]), size);
            joined.insert(joined.end(), messages[i].begin() + 6, messages[i].end() - 1);
        }
        EXPECT_EQ(joined, image_) << size;
        // A file too short to fill one chunk leaves the progress at 0 even though its upload
        // succeeded.
        EXPECT_EQ(GetUploadProgress(), size >= 255 ? 256u : 0u);
    }
}

TEST_F(Upload, AnUnreadableFileOrBadNameEndsTheGameBeforeItStarts)
{
    EXPECT_FALSE(MsgSendCharFile(true)) << "no file";
    EXPECT_EQ(GetGameExitState(), EXIT_REASON_CONNECT_FAILED);
    for (const char* name : {"", "../Tester", "Te.ster", "a/b", "Two-marks-", "_Tester"})
    {
        // Without the reset, the exit reason left by the previous failure would satisfy the check
        // below.
        GameSessionReset();
        std::strcpy(ClientPlayerName(), name);
        EXPECT_FALSE(MsgSendCharFile(false)) << name;
        EXPECT_EQ(GetGameExitState(), EXIT_REASON_CONNECT_FAILED) << name;
    }
    EXPECT_TRUE(peer_.Drain(100).empty());
}
} // namespace

namespace
{
// The connect and leave waits on the fixed clock: every pass of their loop is a 40 ms frame.
DWORD sClockStart = 0;
// The manual clock stands still by itself, so this hook is what brings the waits to their
// timeouts.
void sFrameClock() { ClockAdvance(GAME_FRAME_MS); }

class ConnectWaits : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ClockSetManual(sClockStart = 50000);
        // Fetches the whole set and changes one entry, so the other services stay as they were.
        ClientServices services = ClientGetServices();
        services.pumpPlatformEvents = sFrameClock;
        ClientSetServices(services);
        std::snprintf(settings_.SERVERIP, sizeof settings_.SERVERIP, "127.0.0.1:%u", peer_.port());
        settings_.GAMETYPE = GAME_JOIN_TCP;
        ClientFreshState(settings_);
        // ClientStateConnect returns this state even when connecting fails, so the tests ask
        // DidConnectFail for the outcome.
        PushPendingState(CLIENT_STATE_PLAY);
    }
    void TearDown() override
    {
        ClientServices services = ClientGetServices();
        services.pumpPlatformEvents = nullptr;
        ClientSetServices(services);
        NetClientShutdown();
        ClockSetReal();
    }
    LaunchSettings settings_{};
    RawPeer peer_; // listens; the kernel completes the connection without an accept
};

TEST_F(ConnectWaits, ASilentServerTimesOutAfterTenSeconds)
{
    EXPECT_EQ(ClientStateConnect(), CLIENT_STATE_PLAY);
    EXPECT_TRUE(DidConnectFail());
    EXPECT_EQ(GetGameExitState(), EXIT_REASON_CONNECT_FAILED);
    const DWORD waited = GetTickCount() - sClockStart;
    EXPECT_GE(waited, CONNECT_READY_TIMEOUT_MS);
    // Time moves in whole frames, so the wait may overshoot a little; four frames are 160 ms.
    EXPECT_LT(waited, CONNECT_READY_TIMEOUT_MS + 4 * GAME_FRAME_MS);
}

TEST_F(ConnectWaits, TheLeaveWaitEndsAtTheServersCloseOrAfterTenSeconds)
{
    ASSERT_EQ(ClientStateConnect(), CLIENT_STATE_PLAY);
    SetServerReady(true);
    PushPendingState(CLIENT_STATE_CLEANUP);
    // Taken after the connect, which has itself used up its full timeout on this clock.
    const DWORD start = GetTickCount();
    EXPECT_EQ(ClientStateLeave(), CLIENT_STATE_CLEANUP);
    const DWORD waited = GetTickCount() - start;
    // Strictly greater, unlike the connect wait: the leave goes on until more than the timeout has
    // passed.
    EXPECT_GT(waited, LEAVE_TIMEOUT_MS);
    EXPECT_LT(waited, LEAVE_TIMEOUT_MS + 4 * GAME_FRAME_MS);
}

TEST_F(ConnectWaits, BadAddressFailsAtOnce)
{
    // The port is above 65535, the highest TCP allows.
    std::strcpy(settings_.SERVERIP, "127.0.0.1:99999");
    ClientFreshState(settings_);
    PushPendingState(CLIENT_STATE_PLAY);
    EXPECT_EQ(ClientStateConnect(), CLIENT_STATE_PLAY);
    EXPECT_TRUE(DidConnectFail());
    // The clock has not moved, so the failure came before a single frame of waiting.
    EXPECT_EQ(GetTickCount(), sClockStart);
}
} // namespace
