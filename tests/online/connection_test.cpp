// The online client's connection against a loopback service of the test's own: the stages,
// the selector and the client information, pings and keep-alives, every builder's bytes, the
// fan-out over several addresses, the search that finds nothing, waits, and a hostile service.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "online/online_peer.h"
#include "online/vg_client.h"
#include "online/vg_connection.h"
#include "online/vg_log.h"
#include "online/vg_messages.h"
#include "online/vg_queue.h"
#include "platform/byte_order.h"
#include "platform/clock.h"
#include "platform/thread.h"
#include "support/socket_waits.h"
#include "support/tool_run.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;

// The stage is read from the return value; s only gives the call somewhere to write.
std::uint32_t Stage()
{
    std::uint32_t s = 0;
    return VgGetConnectStage(&s);
}

// VgDisconnect is called again until it returns 1, so another value counts as still closing. False
// means the time ran out first.
bool Disconnect(std::uint32_t ms = 2000)
{
    return WaitUntil([] { return VgDisconnect() == 1; }, ms);
}

// The + 1 keeps the closing NUL, which the messages carry with their strings: Text("") is one zero
// byte, not an empty vector.
Bytes Text(const char* t) { return Bytes(t, t + std::strlen(t) + 1); }

// Each word becomes four bytes, lowest first: Le({7, 1}) is 07 00 00 00 01 00 00 00.
Bytes Le(std::initializer_list<std::uint32_t> words)
{
    Bytes b;
    for (std::uint32_t w : words)
        PutLe32(b, w);
    return b;
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A test holds its peer as a local, so the peer is already destroyed when TearDown disconnects:
// the disconnect has to succeed with nobody left at the other end.
class OnlineConnection : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        vg = VgClientGetInterface();
        VgSetSearchPassMs(1000);
    }
    void TearDown() override
    {
        EXPECT_TRUE(Disconnect());
        // Pumps reach a test's local peer through a static pointer, so none may stay installed for
        // the next test.
        VgSetWaitPump(nullptr);
    }
    // Connects to the peer and waits for stage 4.
    void ConnectTo(OnlinePeer& peer)
    {
        // An ASSERT_ leaves only this helper: after a failure here the test is marked failed, but
        // its body still runs on.
        ASSERT_TRUE(peer.ok());
        // The override has to be in place before VgConnect, as the search takes its address from
        // it.
        ASSERT_TRUE(VgSetAddressOverride(peer.address().c_str()));
        ASSERT_NE(VgConnect(), 0);
        ASSERT_TRUE(WaitUntil([] { return Stage() == VG_STAGE_READY; })) << Stage();
        // The system completes a TCP connect from the listen queue, so the client can be at stage
        // 4 before the peer has accepted.
        ASSERT_TRUE(peer.WaitAccepted());
    }
    VgClientInterface* vg = nullptr;
};

TEST_F(OnlineConnection, ReachesStageFourAndAnswersTheService)
{
    OnlinePeer peer;
    ConnectTo(peer);
    EXPECT_EQ(peer.selector.load(), 1);
    PeerFrame info;
    ASSERT_TRUE(peer.Take(0x50, &info));
    // Stops the test before the fixed offsets are read: they reach index 39, and at least one more
    // byte, the closing NUL, must follow.
    ASSERT_GE(info.payload.size(), 41u);
    const std::uint8_t* p = info.payload.data();
    EXPECT_EQ(ReadLe32(p), 0u);
    // The same four bytes as the word 0x584D4143 in the advertisement messages, stored lowest byte
    // first: 43 41 4D 58.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + 4), 4), "CAMX");
    EXPECT_EQ(ReadLe32(p + 8), VgProductCode());
    EXPECT_EQ(ReadLe32(p + 12), 14u);
    EXPECT_EQ(p[20], 127); // the local address, as the socket address holds it
    EXPECT_EQ(p[39], 0);   // the country abbreviation's NUL
    EXPECT_EQ(info.payload.back(), 0);
    EXPECT_EQ(VgServerToken(), 0x1234u);

    // The service's gateway list is asked for at stage 4.
    PeerFrame fileTime;
    ASSERT_TRUE(peer.Take(0x33, &fileTime));
    EXPECT_EQ(fileTime.payload, Cat({Le({0x80000004u, 0}), Text("vgserver-VRCL.ini")}));

    // A ping comes back with its payload.
    peer.SendFrame(0x25, {9, 8, 7, 6});
    PeerFrame ping;
    ASSERT_TRUE(peer.Take(0x25, &ping));
    EXPECT_EQ(ping.payload, (Bytes{9, 8, 7, 6}));

    // The keep-alive goes out once 180 s have passed on the client's clock, not before.
    EXPECT_EQ(peer.Count(0x00), 0u);
    // Moves the client's clock instead of sleeping, so the interval passes without a real wait.
    // The count above has to come first, since from here on a keep-alive is due.
    VgClockAdvance(VG_KEEPALIVE_MS);
    PeerFrame keep;
    ASSERT_TRUE(peer.Take(0x00, &keep));
    EXPECT_TRUE(keep.payload.empty());

    // Connecting again while connected does nothing.
    EXPECT_EQ(VgConnect(), 0);
    EXPECT_EQ(Stage(), VG_STAGE_READY);
    EXPECT_EQ(vg->isConnected(), 1);

    // Nothing that went before, the refused second connect included, may have left a status
    // behind.
    VgStatusRecord status{};
    EXPECT_EQ(VgPeekStatus(&status), 0u);
    ASSERT_TRUE(Disconnect());
    EXPECT_TRUE(peer.WaitClosed());
    EXPECT_EQ(vg->isConnected(), 0);
}

TEST_F(OnlineConnection, EveryBuilderSendsItsLayout)
{
    OnlinePeer peer;
    ConnectTo(peer);
    // Take removes the frame it finds. Left in place, this one would be found by the "file time"
    // case below, which also looks for 0x33, and its payload would not match.
    ASSERT_TRUE(peer.Take(0x33)); // the gateway list's, at stage 4
    const std::uint32_t product = VgProductCode();
    const bool expansion = VgIsExpansion() != 0;
    // The longest chat text that is accepted; one character more is refused at the end of this
    // test.
    const std::string chat510(510, 'c');
    const char* keys[] = {"k1", "k2"};
    const char* values[] = {"v1", ""};
    // Longer than a channel name may be: the "join named" case expects the first 255 characters
    // and a NUL.
    std::string longName(300, 'n');
    Bytes twenty(20), salt(32), verifier(32);
    // The three patterns share no value: twenty runs A0 to B3, salt 00 to 1F and verifier FF down
    // to E0. Fields sent in the wrong order or cut at the wrong length therefore show in the
    // comparison.
    for (std::size_t i = 0; i < 32; ++i)
    {
        if (i < 20)
            twenty[i] = static_cast<std::uint8_t>(0xA0 + i);
        salt[i] = static_cast<std::uint8_t>(i);
        verifier[i] = static_cast<std::uint8_t>(0xFF - i);
    }
    // The payloads are built with the table, before anything is sent, so VgLastAdId() in them is
    // the id from before the first case. The send functions run later and hold the locals above by
    // reference. In "chat 1252" the bytes E9 and 80 are expected as UTF-8, C3 A9 and E2 82 AC.
    struct Case
    {
        const char* what;
        std::uint8_t id;
        std::function<int()> send;
        Bytes payload;
    } cases[] =
        {
            {"notify 02", 0x02, [&] { return vg->sendNotify02(); }, {}},
            {"join default", 0x0C, [&] { return vg->joinChannel("", 0, 0); },
             Cat({Le({expansion ? 5u : 1u}), Text("Morvex II")})},
            {"join classic", 0x0C, [&] { return vg->joinChannel(nullptr, 0, 1); },
             Cat({Le({1}), Text("Morvex II")})},
            {"join forced", 0x0C, [&] { return vg->joinChannel("Town", 1, 0); }, Cat({Le({2}), Text("Town")})},
            {"join named", 0x0C, [&] { return vg->joinChannel(longName.c_str(), 0, 0); },
             Cat({Le({0}), Text(std::string(255, 'n').c_str())})},
            {"chat 510", 0x0E, [&] { return vg->sendChatCommand(chat510.c_str()); }, Text(chat510.c_str())},
            {"chat 1252", 0x0E, [&] { return vg->sendChatCommand("caf\xe9 \x80"); },
             Bytes{'c', 'a', 'f', 0xC3, 0xA9, ' ', 0xE2, 0x82, 0xAC, 0}},
            {"leave chat", 0x10, [&] { return vg->leaveChat(); }, {}},
            {"ad click", 0x16, [&] { return vg->sendAdClick(7, 3); }, Le({7, 1})},
            {"create game", 0x1C,
             [&]
             {
        // The call's own result is not looked at. The fixed 1 satisfies the loop's check, so only
        // the arriving frame proves this case; the null text is expected as a lone NUL.
        vg->createGame("g", "pw", nullptr, 0x10);
        return 1;
             },
             Cat({Le({1, 0, 0x10, 0, 0}), Text("g"), Text("pw"), Text("")})},
            {"leave game", 0x1F, [&] { return vg->notifyLeaveGame(); }, {}},
            {"join game", 0x22, [&] { return vg->notifyJoinGame("g", "p"); },
             Cat({Le({product, 14}), Text("g"), Text("p")})},
            {"read user data", 0x26, [&] { return vg->requestUserData("acc", 2, 9, keys); },
             Cat({Le({1, 2, 9}), Text("acc"), Text("k1"), Text("k2")})},
            {"write user data", 0x27, [&] { return vg->writeUserData("acc", 2, keys, values); },
             Cat({Le({1, 2}), Text("acc"), Text("k1"), Text("k2"), Text("v1"), Text("")})},
            {"file time", 0x33, [&] { return vg->requestFileTime("news.txt", 0x80000001u); },
             Cat({Le({0x80000001u, 0}), Text("news.txt")})},
            {"logon", 0x3A, [&] { return VgSendLogon(1, 2, twenty.data(), "acc"); },
             Cat({Le({1, 2}), twenty, Text("acc")})},
            {"create account", 0x3D, [&] { return VgSendCreateAccount(twenty.data(), "acc"); },
             Cat({twenty, Text("acc")})},
            {"change password", 0x31,
             [&] { return VgSendChangePassword(3, 4, twenty.data(), twenty.data(), "acc"); },
             Cat({Le({3, 4}), twenty, twenty, Text("acc")})},
            {"realm logon", 0x3E, [&] { return VgSendRealmLogon(0, twenty.data(), "Test"); },
             Cat({Le({0}), twenty, Text("Test")})},
            {"srp create", 0x52, [&] { return VgSendSrpCreateAccount(salt.data(), verifier.data(), "acc"); },
             Cat({salt, verifier, Text("acc")})},
            {"srp logon", 0x53, [&] { return VgSendSrpLogon(salt.data(), "acc"); }, Cat({salt, Text("acc")})},
            {"srp proof", 0x54, [&] { return VgSendSrpLogonProof(twenty.data()); }, twenty},
            {"srp change", 0x55, [&] { return VgSendSrpChangePassword(verifier.data(), "acc"); },
             Cat({verifier, Text("acc")})},
            {"srp change proof", 0x56,
             [&] { return VgSendSrpChangePasswordProof(twenty.data(), salt.data(), verifier.data()); },
             Cat({twenty, salt, verifier})},
            {"srp upgrade", 0x57, [&] { return VgSendSrpUpgrade(); }, {}},
            {"srp upgrade proof", 0x58,
             [&] { return VgSendSrpUpgradeProof(5, twenty.data(), salt.data(), verifier.data()); },
             Cat({Le({5}), twenty, salt, verifier})},
            {"ad displayed", 0x21, [&] { return VgSendAdDisplayed(); },
             Cat({Le({0x584D4143u, product, VgLastAdId()}), Bytes{0, 0}})},
            {"news", 0x46, [&] { return VgSendNewsInfo(0x12345678); }, Le({0x12345678})},
            {"set e-mail", 0x59, [&] { return vg->setEmail("a@b"); }, Text("a@b")},
            {"account e-mail", 0x5A, [&] { return vg->sendAccountEmail("acc", "a@b"); },
             Cat({Text("acc"), Text("a@b")})},
            {"change e-mail", 0x5B, [&] { return vg->changeEmail("acc", "a@b", "c@d"); },
             Cat({Text("acc"), Text("a@b"), Text("c@d")})},
    };
    // One case at a time: each frame is taken before the next send, so cases that share an id,
    // such as the four joins, cannot be mixed up.
    for (const Case& c : cases)
    {
        EXPECT_GT(c.send(), 0) << c.what;
        PeerFrame f;
        ASSERT_TRUE(peer.Take(c.id, &f)) << c.what;
        EXPECT_EQ(f.payload, c.payload) << c.what;
    }
    // The advertisement request: platform, product, last id, and the time of day.
    ASSERT_GT(vg->requestAd(), 0);
    PeerFrame ad;
    ASSERT_TRUE(peer.Take(0x15, &ad));
    ASSERT_EQ(ad.payload.size(), 16u);
    // Three words make the first 12 bytes. The last four are the time, which the test cannot know
    // beforehand, so only their presence is checked through the size.
    EXPECT_EQ(Bytes(ad.payload.begin(), ad.payload.begin() + 12), Le({0x584D4143u, product, VgLastAdId()}));
    // What is refused is not sent at all.
    const std::string chat511(511, 'c');
    EXPECT_EQ(vg->sendChatCommand(chat511.c_str()), 0);
    EXPECT_EQ(vg->sendChatCommand(""), 0);
    EXPECT_EQ(vg->sendAccountEmail("acc", ""), 0);
    EXPECT_EQ(vg->changeEmail("acc", "a@b", nullptr), 0);
    // A marker for the refusals above: frames arrive in the order they were sent, so once this one
    // is here a wrongly sent chat or e-mail frame would be here too. The loop has already taken
    // the legitimate ones, so the counts must be zero.
    ASSERT_GT(vg->sendNotify02(), 0);
    ASSERT_TRUE(peer.Take(0x02));
    EXPECT_EQ(peer.Count(0x0E) + peer.Count(0x5A) + peer.Count(0x5B), 0u);
}

TEST_F(OnlineConnection, WaitsReturnTheStoredAnswerOrTheirStatus)
{
    OnlinePeer peer;
    ConnectTo(peer);
    // The answer arrives while the caller's pump runs: the wait ends with it.
    static OnlinePeer* sPeer;
    // The pump is a lambda without captures, so what it needs is kept in statics. They outlive the
    // test and are set again on each run.
    static int sPumps;
    sPeer = &peer;
    sPumps = 0;
    VgSetWaitPump(
        []
        {
        // Equality, not >=, so that the answer is sent once however often the pump runs.
        if (++sPumps == 3)
            sPeer->SendFrame(0x40, {1, 2, 3});
        return 0;
    });
    const std::uint8_t* realms = vg->queryRealms();
    ASSERT_NE(realms, nullptr);
    // The wait hands back the payload itself, without a frame header: index 2 of {1, 2, 3} is 3.
    EXPECT_EQ(realms[2], 3);
    EXPECT_GE(sPumps, 3);
    // The client's own query, which carries the same id as the answer.
    EXPECT_TRUE(peer.Take(0x40));

    // Cancel ends a wait at once, with no status.
    VgSetWaitPump([] { return 1; });
    // A pump result other than 0 is the cancel: the call returns null although the connection is
    // still up.
    EXPECT_EQ(vg->requestChannelList(0), nullptr);
    VgStatusRecord s{};
    EXPECT_EQ(VgPeekStatus(&s), 0u);

    // No answer within 45 s on the client's clock: status 17; a second failure keeps it.
    VgSetWaitPump(
        []
        {
        // One pump call uses up the whole answer time, so the wait runs out without 45 real
        // seconds passing.
        VgClockAdvance(VG_ANSWER_WAIT_MS);
        return 0;
    });
    EXPECT_EQ(vg->requestGameList(nullptr, nullptr), nullptr);
    VgSetWaitPump(nullptr);
    PeerFrame list;
    ASSERT_TRUE(peer.Take(0x09, &list));
    // The null arguments are sent as empty strings, each a single NUL, and not left out.
    EXPECT_EQ(list.payload, Cat({Le({0, 0, 0, 25}), Text(""), Text(""), Text("")}));
    peer.CloseClient();
    ASSERT_TRUE(WaitUntil([] { return VgIsDisconnected() == 1; }));
    // This fails because the connection is gone, a different cause from the timeout. The 17
    // recorded first must still be the one reported.
    EXPECT_EQ(vg->queryAdLink(4), nullptr);
    EXPECT_EQ(VgTakeStatus(&s), 17u);
    // Taking a status clears it, whereas VgPeekStatus leaves it in place.
    EXPECT_EQ(VgTakeStatus(&s), 0u);
}

TEST_F(OnlineConnection, EnteringChatQueuesTheUniqueName)
{
    OnlinePeer peer;
    ConnectTo(peer);
    static OnlinePeer* sPeer;
    sPeer = &peer;
    VgSetWaitPump(
        []
        {
        // The reply goes out only from the pump call that finds the client's 0x0A. Take removes
        // that frame, so one request gets one reply.
        if (sPeer->Take(0x0A, nullptr, 0))
            sPeer->SendFrame(0x0A, {'m', 'e', '#', '2', 0});
        return 0;
    });
    EXPECT_EQ(vg->enterChat("me", "stats", 0, "Town", 2), 1);
    // Starts at a value other than the expected 2, so a getMessage that leaves it alone is
    // noticed.
    std::uint32_t type = 9;
    std::uint8_t data[VG_QUEUE_DATA_SIZE];
    // Five bytes are the four characters of me#2 and the NUL.
    ASSERT_EQ(vg->getMessage(&type, data), 5);
    EXPECT_EQ(type, 2u);
    EXPECT_STREQ(vg->getUniqueName(), "me#2");
    PeerFrame list, join;
    ASSERT_TRUE(peer.Take(0x0B, &list));
    EXPECT_EQ(list.payload, Le({VgProductCode()}));
    ASSERT_TRUE(peer.Take(0x0C, &join));
    EXPECT_EQ(join.payload, Cat({Le({2}), Text("Town")}));
}

TEST_F(OnlineConnection, NoServiceEndsTheSearchWithStatusTwelve)
{
    // A connect to this port is refused, so the attempt fails by itself and does not stay pending.
    RefusingLoopbackPort refused;
    std::vector<std::string> log;
    static std::vector<std::string>* sLog;
    sLog = &log;
    VgLogSetSink([](const char* line) { sLog->emplace_back(line); });
    ASSERT_TRUE(VgSetAddressOverride(("127.0.0.1:" + std::to_string(refused.port())).c_str()));
    ASSERT_NE(VgConnect(), 0);
    VgStatusRecord s{};
    ASSERT_TRUE(WaitUntil([&] { return VgPeekStatus(&s) == VG_STATUS_NO_SERVER; }));
    // The search is brought to its end and the sink removed before the log is read.
    ASSERT_TRUE(Disconnect());
    VgLogSetSink(nullptr);
    const std::vector<std::string> want = {"querying gateway 127.0.0.1", "searching for the fastest server",
                                           "no servers found"};
    // The wanted lines must appear in this order, with others allowed between them. found moves on
    // only at the next wanted line: were "searching" logged before "querying", it would stop at 1.
    // The size check keeps want[found] in range after the last match.
    std::size_t found = 0;
    for (const std::string& line : log)
        if (found < want.size() && line == want[found])
            ++found;
    EXPECT_EQ(found, want.size());
}
} // namespace
