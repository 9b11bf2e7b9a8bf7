// The realm client against the test realm over a real loopback socket: the realm is written
// apart from the client, so what it journals and keeps is the check of what the client sent.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "online/realm_client.h"
#include "platform/sync.h"
#include "platform/thread.h"
#include "realm_server/realm_server.h"
#include "support/temp_dir.h"

namespace
{
// Waits on a state, never on a time: the limit only stops a broken run.
bool WaitFor(const std::function<bool()>& done, int limitMs = 20000)
{
    for (int waited = 0; waited < limitMs; ++waited)
    {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

DWORD ThreadResult()
{
    DWORD code = STILL_ACTIVE;
    EXPECT_TRUE(WaitFor([&] { return GetExitCodeThread(McpGetThread(), &code) && code != STILL_ACTIVE; }));
    return code;
}

std::atomic<DWORD> sTestNow{1000};
DWORD TestClock() { return sTestNow.load(); }

struct Counts
{
    int motd = 0, begin = 0, sections = 0, empty = 0;
    std::vector<std::uint32_t> firsts;
    std::vector<std::string> names;
};
Counts sSeen;

void OnMotd(std::uint8_t, std::uint32_t, const char*) { ++sSeen.motd; }
void OnBegin() { ++sSeen.begin; }
void OnSection(std::uint32_t first, std::uint32_t count, std::uint32_t width, std::uint8_t, const std::uint8_t* e)
{
    if (!e)
    {
        ++sSeen.empty;
        return;
    }
    ++sSeen.sections;
    sSeen.firsts.push_back(first);
    for (std::uint32_t i = 0; i < count; ++i)
        sSeen.names.emplace_back(reinterpret_cast<const char*>(e + i * (width + 12) + 12),
                                 strnlen(reinterpret_cast<const char*>(e + i * (width + 12) + 12), width));
}

class RealmTest : public ::testing::Test
{
  protected:
    std::unique_ptr<RealmServer> realm;
    TempDir dir;
    std::string store;

    void StartRealm(RealmServerOptions options = {})
    {
        realm = std::make_unique<RealmServer>(options);
        std::string why;
        ASSERT_TRUE(realm->Start(&why)) << why;
    }

    void SetUp() override
    {
        McpShutdown();
        McpStoreCharacterList(nullptr, 0);
        McpClearGameRecord();
        McpSetStatus(0);
        McpSetClock(nullptr);
        McpSetMotdCallback(OnMotd);
        McpSetLadderCallbacks(OnSection, OnBegin);
        sSeen = {};
    }

    void TearDown() override
    {
        McpShutdown();
        McpSetClock(nullptr);
        if (realm)
            realm->Stop();
    }

    DWORD Connect(const std::string& account)
    {
        const std::vector<std::uint8_t> p = RealmServerMakeParams(account, realm->Port());
        EXPECT_TRUE(McpConnectFromLogonAnswer(p.data(), static_cast<int>(p.size())));
        return ThreadResult();
    }

    bool JournalHas(const std::string& text) const
    {
        for (const std::string& line : realm->Journal())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    // Polls until the realm's answer to a later MOTD request is in: every answer before it
    // has been dispatched by then.
    void Drain()
    {
        const int before = sSeen.motd;
        ASSERT_GT(McpSendMotdRequest(), 0);
        ASSERT_TRUE(WaitFor(
            [&]
            {
            McpPollMessages();
            return sSeen.motd > before;
        }));
    }

    template <typename Done>
    void PollUntil(Done done)
    {
        ASSERT_TRUE(WaitFor([&] { return McpPollMessages() && done(); }));
    }
};

TEST_F(RealmTest, ConnectsAndIdentifiesWithTheEchoedParameters)
{
    StartRealm();
    EXPECT_EQ(Connect("alice"), 1u);
    EXPECT_EQ(McpGetStatus(), 0u);
    EXPECT_TRUE(McpIsConnected());
    EXPECT_TRUE(JournalHas("0x01 startup account=alice status=0"));
}

TEST_F(RealmTest, ConnectParametersAreABoundedCopyOfTheAnswer)
{
    StartRealm();
    // Shorter than the fixed fields: a failed realm logon, nothing started.
    std::vector<std::uint8_t> p = RealmServerMakeParams("", realm->Port());
    EXPECT_FALSE(McpConnectFromLogonAnswer(p.data(), 71));
    EXPECT_EQ(McpGetThread(), 0u);
    // Exactly the fixed fields: the text is the zeroes of the copy.
    EXPECT_TRUE(McpConnectFromLogonAnswer(p.data(), 72));
    EXPECT_EQ(ThreadResult(), 1u);
    EXPECT_TRUE(JournalHas("startup account= status=0"));
    McpShutdown();
    // A text without its NUL is cut at the block's last byte.
    const std::string account(255, 'A');
    p = RealmServerMakeParams(account, realm->Port());
    p[327] = 'A';
    p.resize(400, 'B');
    EXPECT_TRUE(McpConnectFromLogonAnswer(p.data(), static_cast<int>(p.size())));
    EXPECT_EQ(ThreadResult(), 1u);
    EXPECT_TRUE(JournalHas("account=" + account + " status=0"));
}

TEST_F(RealmTest, StartupOutcomes)
{
    StartRealm();
    // A second connect while the handle is held does nothing, though the thread has ended.
    EXPECT_EQ(Connect("alice"), 1u);
    const HANDLE first = McpGetThread();
    std::vector<std::uint8_t> other = RealmServerMakeParams("bob", 1);
    McpStartConnect(other.data());
    EXPECT_EQ(McpGetThread(), first);
    EXPECT_TRUE(McpIsConnected());
    McpShutdown();
    McpShutdown(); // nothing left to end: harmless
    EXPECT_EQ(McpPollMessages(), 0);

    // A ticket that does not match the account is the realm's refusal, its code kept.
    other = RealmServerMakeParams("bob", realm->Port());
    other[72] = 'c';
    McpStartConnect(other.data());
    EXPECT_EQ(ThreadResult(), 0u);
    EXPECT_EQ(McpGetStatus(), 12u);
    McpShutdown();

    realm->SetHostile("startup-code=13", true);
    EXPECT_EQ(Connect("carol"), 0u);
    EXPECT_EQ(McpGetStatus(), 13u);
    McpShutdown();
    realm->SetHostile("startup-code=13", false);

    // An answer sent before the request, before the thread waits: the event stays signalled.
    realm->SetHostile("early-startup", true);
    EXPECT_EQ(Connect("dave"), 1u);
    EXPECT_EQ(McpGetStatus(), 0u);
    McpShutdown();
    realm->SetHostile("early-startup", false);

    // A shutdown straight after the start ends the attempt, whatever step it is at.
    realm->SetHostile("silent-startup", true);
    other = RealmServerMakeParams("fay", realm->Port());
    McpStartConnect(other.data());
    McpShutdown();
    EXPECT_EQ(McpGetThread(), 0u);
    EXPECT_FALSE(McpIsConnected());
    EXPECT_EQ(McpPollMessages(), 0);
    realm->SetHostile("silent-startup", false);

    // Nobody listening: status 2.
    std::vector<std::uint8_t> closed = RealmServerMakeParams("erin", realm->Port());
    realm->Stop();
    McpStartConnect(closed.data());
    EXPECT_EQ(ThreadResult(), 0u);
    EXPECT_EQ(McpGetStatus(), 2u);
}

TEST_F(RealmTest, NoStartupAnswerTimesOutOnTheClock)
{
    StartRealm();
    realm->SetHostile("silent-startup", true);
    McpSetClock(TestClock);
    const std::vector<std::uint8_t> p = RealmServerMakeParams("alice", realm->Port());
    McpStartConnect(p.data());
    ASSERT_TRUE(WaitFor([&] { return JournalHas("startup account=alice"); }));
    // The connection stays open: only the clock ends the wait.
    DWORD code = STILL_ACTIVE;
    ASSERT_TRUE(WaitFor(
        [&]
        {
        sTestNow += 500;
        return GetExitCodeThread(McpGetThread(), &code) && code != STILL_ACTIVE;
    }));
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(McpGetStatus(), 2u);
    EXPECT_TRUE(McpIsConnected());
}

TEST_F(RealmTest, OneMessagePerPoll)
{
    StartRealm();
    ASSERT_EQ(Connect("alice"), 1u);
    ASSERT_GT(McpSendMotdRequest(), 0);
    ASSERT_GT(McpSendMotdRequest(), 0);
    ASSERT_GT(McpSendMotdRequest(), 0);
    ASSERT_TRUE(WaitFor([&] { return realm->Journal().size() >= 4; }));
    int polls = 0;
    ASSERT_TRUE(WaitFor(
        [&]
        {
        const int before = sSeen.motd;
        EXPECT_EQ(McpPollMessages(), 1);
        ++polls;
        EXPECT_LE(sSeen.motd - before, 1);
        return sSeen.motd == 3;
    }));
    EXPECT_GE(polls, 3);
    EXPECT_EQ(McpPollMessages(), 1); // the queue is empty now
}

TEST_F(RealmTest, CharactersOnTheRealm)
{
    store = dir.file("realm_chars.txt");
    RealmServerOptions options;
    options.store = store;
    StartRealm(options);
    ASSERT_EQ(Connect("alice"), 1u);

    McpSetCharCreateDone(1);
    ASSERT_GT(McpSendCharacterCreate("Wren", 3, 32), 0);
    EXPECT_EQ(McpGetCharCreateDone(), 0u); // the request clears it
    PollUntil([] { return McpGetCharCreateDone() == 1; });
    EXPECT_EQ(McpGetStatus(), 0u);
    ASSERT_GT(McpSendCharacterCreate("Wren", 1, 0), 0);
    PollUntil([] { return McpGetCharCreateDone() == 1; });
    EXPECT_EQ(McpGetStatus(), 0x14u); // the realm's own code for a taken name
    ASSERT_GT(McpSendCharacterCreate("Oak", 0, 4), 0);
    Drain();
    EXPECT_EQ(realm->Characters("alice"), (std::vector<std::string>{"Wren 3 1 32", "Oak 0 1 4"}));

    ASSERT_GT(McpSendCharacterListRequest(), 0);
    PollUntil([] { return McpGetCharacterList() != nullptr; });
    int length = 0;
    const std::uint8_t* answer = McpGetCharacterList(&length);
    McpCharList list;
    ASSERT_TRUE(McpReadCharacterList(answer, length, &list));
    ASSERT_EQ(list.count, 2);
    EXPECT_STREQ(list.entries[0].name, "Wren");
    EXPECT_EQ(list.entries[0].previewSize, 33);
    EXPECT_EQ(list.entries[0].preview[13], 4); // class + 1
    EXPECT_EQ(list.entries[1].preview[26] & 0x7F, 4);

    ASSERT_GT(McpSendCharacterLogon("Oak"), 0);
    PollUntil([] { return McpGetCharLogonDone() == 1; });
    EXPECT_EQ(McpGetStatus(), 0u);
    ASSERT_GT(McpSendCharacterUpgrade("Oak"), 0);
    PollUntil([] { return McpGetCharUpgradeDone() == 1; });
    ASSERT_GT(McpSendCharacterDelete("Wren", 7), 0);
    PollUntil([] { return McpGetCharDeleteDone() == 1; });
    EXPECT_EQ(McpGetStatus(), 0u);
    EXPECT_EQ(realm->Characters("alice"), (std::vector<std::string>{"Oak 0 1 36"}));

    // The store outlives the realm: a new one on the same file lists what is left.
    McpShutdown();
    realm->Stop();
    StartRealm(options);
    EXPECT_EQ(realm->Characters("alice"), (std::vector<std::string>{"Oak 0 1 36"}));
}

TEST_F(RealmTest, CharacterListsAreReadByTheirOwnCounts)
{
    StartRealm();
    ASSERT_EQ(Connect("alice"), 1u);
    ASSERT_GT(McpSendCharacterCreate("Wren", 3, 0), 0);
    Drain();

    // One entry more promised than the bytes hold: the list stops at the whole ones.
    realm->SetHostile("short-list", true);
    ASSERT_GT(McpSendCharacterListRequest(), 0);
    PollUntil([] { return McpGetCharacterList() != nullptr; });
    int length = 0;
    const std::uint8_t* answer = McpGetCharacterList(&length);
    McpCharList list;
    ASSERT_TRUE(McpReadCharacterList(answer, length, &list));
    EXPECT_EQ(list.listed, 2);
    EXPECT_EQ(list.count, 1);
    realm->SetHostile("short-list", false);

    // A header field of 256 or more breaks the protocol: dropped, the stored one kept.
    realm->SetHostile("big-header", true);
    ASSERT_GT(McpSendCharacterListRequest(), 0);
    Drain();
    int after = 0;
    EXPECT_EQ(McpGetCharacterList(&after), answer);
    EXPECT_EQ(after, length);
}

TEST_F(RealmTest, RequestsWhoseTextsReachTheLimitAreRefused)
{
    StartRealm();
    ASSERT_EQ(Connect("alice"), 1u);
    struct Case
    {
        std::size_t size;
        int expect; // payload bytes, -1 refused
    };
    // The name's NUL counts: 1,023 bytes of text in all is the largest that goes.
    for (const Case c : {Case{1022, 1 + 1023}, Case{1023, -1}, Case{5000, -1}})
    {
        McpSetStatus(99);
        const std::string name(c.size, 'n');
        EXPECT_EQ(McpSendCharacterLogon(name.c_str()), c.expect) << c.size;
        EXPECT_EQ(McpSendCharacterUpgrade(name.c_str()), c.expect) << c.size;
        EXPECT_EQ(McpGetStatus(), 0u);
    }
    // Three texts of a game together.
    const std::string part(340, 'g');
    McpGameSettings g{part.c_str(), part.c_str(), part.c_str(), 0, 1, 255, 8};
    EXPECT_EQ(McpSendCreateGame(g, 1), 10 + 3 * 341);
    const std::string more(341, 'g');
    g.description = more.c_str();
    EXPECT_EQ(McpSendCreateGame(g, 2), -1);
    Drain();
    EXPECT_TRUE(McpIsConnected());
    McpShutdown();
    EXPECT_EQ(McpSendMotdRequest(), -1); // no connection
}

TEST_F(RealmTest, GamesCreateJoinListAndDetails)
{
    StartRealm();
    ASSERT_EQ(Connect("alice"), 1u);
    ASSERT_GT(McpSendCharacterCreate("Wren", 2, 0), 0);
    ASSERT_GT(McpSendCharacterLogon("Wren"), 0);
    Drain();

    // An answer for another request id changes nothing.
    realm->SetHostile("wrong-id", true);
    McpGameSettings g{"Skip", "", "", 0x1000, 1, 255, 8};
    ASSERT_GT(McpSendCreateGame(g, 5), 0);
    Drain();
    EXPECT_EQ(McpGetGameToken(), 0u);
    EXPECT_EQ(McpGetAnsweredRequestId(), 0u);
    EXPECT_EQ(McpGetStatus(), 0u);
    realm->SetHostile("wrong-id", false);

    McpGameSettings colour{"ab\xFF"
                           "c1cd",
                           "pw",
                           "a long description of it",
                           0x1000,
                           1,
                           255,
                           8};
    ASSERT_GT(McpSendCreateGame(colour, 6), 0);
    PollUntil([] { return McpGetAnsweredRequestId() == 6; });
    EXPECT_EQ(McpGetStatus(), 0u);
    const std::uint32_t token = McpGetGameToken();
    EXPECT_NE(token, 0u);

    ASSERT_GT(McpSendJoinGame("nothere", "", 7), 0);
    PollUntil([] { return McpGetAnsweredRequestId() == 7; });
    EXPECT_EQ(McpGetStatus(), 0x29u);
    ASSERT_GT(McpSendJoinGame(colour.name, "pw", 8), 0);
    PollUntil([] { return McpGetAnsweredRequestId() == 8; });
    EXPECT_EQ(McpGetStatus(), 0u);
    EXPECT_EQ(McpGetGameToken(), token);
    EXPECT_NE(McpGetGameKey(), 0u);
    EXPECT_STREQ(McpGetGameHost(), "127.0.0.1");

    // The list: the entry, the escape and its selector gone, then the end marker.
    McpClearGameRecord();
    ASSERT_GT(McpSendGameListRequest("cd", 0, 9), 0); // leaves out the game of the wrong id
    PollUntil([] { return McpGetGameRecord()->requestId == 9; });
    const McpGameRecord entry = *McpGetGameRecord();
    EXPECT_STREQ(entry.gameName, "abcd");
    EXPECT_STREQ(entry.description, "a long descript");
    EXPECT_EQ(entry.playerCount, 1u);
    EXPECT_EQ(entry.gameToken, token);
    EXPECT_EQ(entry.moreData, 0u); // the description ends the message
    PollUntil([] { return McpGetStatus() == MCP_STATUS_LIST_END; });

    ASSERT_GT(McpSendGameInfoRequest(colour.name, 10), 0);
    PollUntil([] { return McpGetGameRecord()->elapsedSeconds == 60; });
    const McpGameRecord* details = McpGetGameRecord();
    EXPECT_EQ(details->playerCount, 1u);
    EXPECT_STREQ(details->playerNames[0], "Wren");
    EXPECT_EQ(details->playerClasses[0], 2);
    EXPECT_STREQ(details->description, "a long description of it");

    // More than 16 players: 16 kept.
    realm->SetHostile("many-players", true);
    McpClearGameRecord();
    ASSERT_GT(McpSendGameInfoRequest(colour.name, 11), 0);
    PollUntil([] { return McpGetGameRecord()->requestId == 11; });
    EXPECT_EQ(McpGetGameRecord()->playerCount, 16u);
    EXPECT_STREQ(McpGetGameRecord()->playerNames[15], "P15");
    realm->SetHostile("many-players", false);

    // An unterminated description or a 500-character name: the entry is dropped.
    for (const char* hostile : {"unterminated", "long-name"})
    {
        realm->SetHostile(hostile, true);
        McpClearGameRecord();
        ASSERT_GT(McpSendGameListRequest("", 0, 12), 0);
        PollUntil([] { return McpGetStatus() == MCP_STATUS_LIST_END; });
        EXPECT_STREQ(McpGetGameRecord()->gameName, "") << hostile; // only the end marker landed
        realm->SetHostile(hostile, false);
    }
}

TEST_F(RealmTest, GameRecordFromCraftedAnswers)
{
    // Bytes after the description set the more-data flag; an address-less join gives 40.
    const std::uint8_t entry[] = {0x05, 3, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 'g', 0, 'd', 0, 'x'};
    McpSendGameListRequest("", 0, 3); // not connected: only the request id is taken
    McpDispatchMessage(entry, sizeof entry);
    EXPECT_EQ(McpGetGameRecord()->moreData, 1u);
    EXPECT_STREQ(McpGetGameRecord()->gameName, "g");
    EXPECT_EQ(McpGetGameRecord()->playerCount, 2u);
    const std::uint8_t full[] = {0x05, 3, 0, 1, 0, 0, 0, 2, 0xFE, 0xFF, 0xFF, 0xFF};
    McpDispatchMessage(full, sizeof full);
    EXPECT_EQ(McpGetStatus(), MCP_STATUS_LIST_FULL);

    McpSendJoinGame("g", "", 4);
    const std::uint8_t join[] = {0x04, 4, 0, 9, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0};
    McpDispatchMessage(join, sizeof join);
    EXPECT_EQ(McpGetStatus(), MCP_STATUS_NO_ADDRESS);
    EXPECT_EQ(McpGetGameToken(), 9u);
    EXPECT_EQ(McpGetAnsweredRequestId(), 4u);
    const std::uint8_t address[] = {0x10, 1, 0, 0, 0, 2, 0, 0, 0, 10, 0, 0, 7, 0, 0, 0, 0};
    McpDispatchMessage(address, sizeof address);
    EXPECT_STREQ(McpGetGameHost(), "10.0.0.7");
    EXPECT_EQ(McpGetStatus(), 0u);

    // Too short for their fields: no effect.
    McpSetStatus(77);
    const std::uint8_t shortStatus[] = {0x0B, 1, 2};
    McpDispatchMessage(shortStatus, sizeof shortStatus);
    const std::uint8_t unknown[] = {0x1A, 0, 0, 0, 0};
    McpDispatchMessage(unknown, sizeof unknown);
    EXPECT_EQ(McpGetStatus(), 77u);
    const std::uint8_t wait[] = {0x14, 3, 0, 0, 0};
    McpDispatchMessage(wait, sizeof wait);
    EXPECT_EQ(McpGetCreateWaitFlag(), 1u);
    EXPECT_EQ(McpGetCreateWaitValue(), 3u);
}

TEST(RealmGameName, Cleaning)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    for (const Case c : {Case{"ab\xFF"
                              "c1cd",
                              "abcd"},
                         Case{"ab\xFF"
                              "c",
                              "ab\xFF"
                              "c"},
                         Case{"\xFF"
                              "c1\xFF"
                              "c2x",
                              "x"},
                         Case{"abcdefghijklmnopqrst", "abcdefghijklmno"}})
    {
        char out[16];
        McpCleanGameName(c.in, out);
        EXPECT_STREQ(out, c.out) << c.in;
    }
}

class RealmLadderTest : public RealmTest
{
  protected:
    void SetUp() override
    {
        RealmTest::SetUp();
        store = dir.file("realm_ladder.txt");
        std::ofstream f(store, std::ios::trunc);
        // 20 characters of 28-byte entries: more than one chunk of ladder data.
        for (int i = 0; i < 20; ++i)
            f << "acct" << i / 8 << " Hero" << static_cast<char>('A' + i) << ' ' << i % 7 << " 0 " << 10 + i
              << '\n';
        f.close();
        RealmServerOptions options;
        options.store = store;
        StartRealm(options);
        ASSERT_EQ(Connect("acct0"), 1u);
    }
};

TEST_F(RealmLadderTest, ChunksAreJoinedByTheBytesThatArrived)
{
    ASSERT_GT(McpSendLadderRequest(1, 0), 0);
    PollUntil([] { return sSeen.sections == 2; });
    EXPECT_EQ(sSeen.begin, 1);
    EXPECT_EQ(sSeen.firsts, (std::vector<std::uint32_t>{1, 11}));
    ASSERT_EQ(sSeen.names.size(), 20u);
    EXPECT_EQ(sSeen.names.front(), "HeroT"); // the highest level first
    EXPECT_EQ(sSeen.names.back(), "HeroA");

    // A lone last chunk after a complete ladder does not complete it again from stale bytes.
    sSeen = {};
    realm->SetHostile("ladder-tail", true);
    ASSERT_GT(McpSendLadderRequest(1, 0), 0);
    Drain();
    EXPECT_EQ(sSeen.begin, 0);
    EXPECT_EQ(sSeen.sections, 0);
    realm->SetHostile("ladder-tail", false);

    // A chunk of another total first: the reassembly starts again for the real one.
    sSeen = {};
    realm->SetHostile("ladder-newtotal", true);
    ASSERT_GT(McpSendLadderLookup("HeroA", 1, 1), 0);
    PollUntil([] { return sSeen.sections == 2; });
    EXPECT_EQ(sSeen.begin, 1);
    EXPECT_EQ(sSeen.names.size(), 20u);
    EXPECT_TRUE(JournalHas("ladder-lookup account=acct0 name=HeroA words=1,1"));
    realm->SetHostile("ladder-newtotal", false);

    sSeen = {};
    realm->SetHostile("zero-ladder", true);
    ASSERT_GT(McpSendLadderRequest(1, 0), 0);
    PollUntil([] { return sSeen.empty == 1; });
    EXPECT_EQ(sSeen.begin, 0);
}

TEST(RealmLadder, TheEmptyAnswerIsNotJoinedWithEarlierChunks)
{
    static McpLadder ladder;
    McpLadderReset(&ladder);
    sSeen = {};
    const McpLadderCallbacks cb{OnSection, OnBegin};
    // One section of one 28-byte entry, 40 bytes in two chunks.
    std::uint8_t data[40] = {1, 0, 0, 0, 1, 0, 0, 0, 16, 0, 0, 0};
    std::memcpy(data + 24, "Solo", 4);
    auto chunk = [&](int offset, int size)
    {
        std::vector<std::uint8_t> m = {
            0x11, 3, 40, 0, static_cast<std::uint8_t>(size), 0, static_cast<std::uint8_t>(offset), 0};
        m.insert(m.end(), data + offset, data + offset + size);
        McpLadderChunk(&ladder, m.data(), static_cast<int>(m.size()), cb);
    };
    chunk(0, 20);
    const std::uint8_t zero[8] = {0x11};
    McpLadderChunk(&ladder, zero, sizeof zero, cb);
    EXPECT_EQ(sSeen.empty, 1);
    chunk(20, 20);
    EXPECT_EQ(sSeen.begin, 0);
    chunk(0, 20);
    EXPECT_EQ(sSeen.begin, 1);
    ASSERT_EQ(sSeen.names.size(), 1u);
    EXPECT_EQ(sSeen.names[0], "Solo");
    // A chunk past its total, or longer than its message, is left out.
    sSeen = {};
    std::vector<std::uint8_t> bad = {0x11, 3, 40, 0, 30, 0, 20, 0};
    bad.resize(38);
    McpLadderChunk(&ladder, bad.data(), static_cast<int>(bad.size()), cb);
    bad = {0x11, 3, 40, 0, 20, 0, 20, 0};
    bad.resize(8 + 10);
    McpLadderChunk(&ladder, bad.data(), static_cast<int>(bad.size()), cb);
    EXPECT_EQ(ladder.arrived, 0u);
}
} // namespace
