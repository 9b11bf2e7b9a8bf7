// The online client without a connection: frame parsing and dispatch, the handlers' length
// rules and what they store, the message queue's bounds and the status word.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/archive/archive.h"
#include "base/registry.h"
#include "host_path.h"
#include "online/gateway_list.h"
#include "support/tool_run.h"
#include "platform/byte_order.h"
#include "online/online_peer.h"
#include "online/vg_client.h"
#include "online/vg_connection.h"
#include "online/vg_log.h"
#include "online/vg_messages.h"
#include "online/vg_queue.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Parses the bytes in the given cuts, as reads of the receive loop would hand them over; the
// buffer keeps what a cut left unread. Returns false when a length ended the connection.
bool Feed(const Bytes& stream, const std::vector<std::size_t>& cuts, int* left = nullptr)
{
    std::uint8_t buffer[VG_FRAME_MAX];
    int fill = 0;
    std::size_t at = 0;
    std::vector<std::size_t> ends = cuts;
    ends.push_back(stream.size());
    for (std::size_t end : ends)
    {
        std::memcpy(buffer + fill, stream.data() + at, end - at);
        bool bad = false;
        fill = VgParseFrames(buffer, fill + static_cast<int>(end - at), &bad);
        at = end;
        if (bad)
            return false;
    }
    if (left)
        *left = fill;
    return true;
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::vector<std::string> sLog;
void sCollect(const char* line) { sLog.emplace_back(line); }

class OnlineMessages : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        VgClientGetInterface();
        VgResetAnswers();
        VgFreeAllStored();
        sLog.clear();
        VgLogSetSink(sCollect);
    }
    void TearDown() override
    {
        VgLogSetSink(nullptr);
        VgClearQueue();
        VgFreeAllStored();
    }
};

TEST_F(OnlineMessages, FramesAreSplitJoinedAndDispatchedOnce)
{
    const Bytes chat = Frame(0x0F, {1, 2, 3, 4, 5});
    const Bytes keep = Frame(0x00, {});
    // Two frames in one read, then garbage before a frame.
    ASSERT_TRUE(Feed(Join({chat, keep}), {}));
    EXPECT_EQ(VgAnswerCount(0x0F), 1u);
    EXPECT_EQ(VgAnswerCount(0x00), 1u);
    ASSERT_TRUE(Feed(Join({{1, 2, 3}, chat}), {}));
    EXPECT_EQ(VgAnswerCount(0x0F), 2u);
    // One frame in two reads: nothing after the first, once after the second.
    int left = 0;
    ASSERT_TRUE(Feed(chat, {3}, &left));
    EXPECT_EQ(left, 0);
    EXPECT_EQ(VgAnswerCount(0x0F), 3u);
    std::uint8_t buffer[VG_FRAME_MAX];
    std::memcpy(buffer, chat.data(), 3);
    EXPECT_EQ(VgParseFrames(buffer, 3, nullptr), 3);
    EXPECT_EQ(VgAnswerCount(0x0F), 3u);
    EXPECT_EQ(VgQueueCount(), 3u);
}

TEST_F(OnlineMessages, IdsAboveTheTableAndBareKeepAlivesDoNothingElse)
{
    ASSERT_TRUE(Feed(Join({Frame(94, {9, 9}), Frame(0xFE, {}), Frame(0x00, {})}), {}));
    for (int id = 1; id < VG_MESSAGE_IDS; ++id)
        EXPECT_EQ(VgAnswerArrived(id), 0) << id;
    EXPECT_EQ(VgAnswerArrived(0), 1);
    EXPECT_EQ(VgQueueCount(), 0u);
    VgStatusRecord status{};
    EXPECT_EQ(VgPeekStatus(&status), 0u);
}

TEST_F(OnlineMessages, LengthsTheParserCannotAdvanceOnEndTheConnection)
{
    EXPECT_FALSE(Feed({0xFF, 0x0F, 0x03, 0x00, 0xFF, 0x00, 0x04, 0x00}, {}));
    EXPECT_FALSE(Feed({0xFF, 0x0F, 0x00, 0x00}, {}));
    // Announced past the receive buffer: refused at the header, not after 8 KB of waiting.
    EXPECT_FALSE(Feed({0xFF, 0x0F, 0x01, 0x20}, {}));
    EXPECT_EQ(VgAnswerCount(0x0F), 0u);
    // The largest frame that fits is still taken.
    Bytes big(VG_FRAME_MAX - 4, 7);
    ASSERT_TRUE(Feed(Frame(0x0F, big), {100, 4000}));
    EXPECT_EQ(VgAnswerCount(0x0F), 1u);
}

TEST_F(OnlineMessages, HandlersCheckTheirLengths)
{
    // A client id of 15 bytes only logs; 16 bytes write the four preferences.
    ZRegDeleteValue("Configuration", "Client ID", 0);
    VgDispatchMessage(0x05, Bytes(15, 1).data(), 15);
    DWORD value = 0;
    EXPECT_FALSE(ZRegLoadValue("Configuration", "Client ID", 0, &value));
    ASSERT_FALSE(sLog.empty());
    EXPECT_EQ(sLog.back(), "ERROR BDClientId: invalid response");
    Bytes id;
    for (std::uint32_t v : {1u, 2u, 3u, 4u})
        PutLe32(id, v);
    VgDispatchMessage(0x05, id.data(), 16);
    EXPECT_TRUE(ZRegLoadValue("Configuration", "Client ID", 0, &value));
    EXPECT_EQ(value, 3u);
    EXPECT_EQ(sLog.back(), "client acknowledged");

    // The server list from the network is bounded to 255 bytes, NUL or not.
    Bytes list(4, 0);
    list.insert(list.end(), 600, 'a');
    VgDispatchMessage(0x04, list.data(), static_cast<int>(list.size()));
    char text[1024] = {};
    ASSERT_TRUE(ZRegLoadString("Configuration", "Server List", 0, text, sizeof text));
    EXPECT_EQ(std::strlen(text), 255u);

    // The client-information answer needs 22 bytes ending in a NUL.
    Bytes info = ClientInfoAnswer(1, 0xABCD);
    VgDispatchMessage(0x50, info.data(), 21);
    EXPECT_NE(VgServerToken(), 0xABCDu);
    info.back() = 'x';
    VgDispatchMessage(0x50, info.data(), static_cast<int>(info.size()));
    EXPECT_NE(VgServerToken(), 0xABCDu);
    info.back() = 0;
    VgDispatchMessage(0x50, info.data(), static_cast<int>(info.size()));
    EXPECT_EQ(VgServerToken(), 0xABCDu);
    EXPECT_EQ(VgLogonType(), 1u);

    // Short payloads of every id with a length rule are ignored without reading past them.
    for (int id : {0x04, 0x05, 0x15, 0x1C, 0x1D, 0x28, 0x31, 0x33, 0x3A, 0x3D, 0x50, 0x52, 0x53, 0x58})
        for (int n = 0; n < 4; ++n)
        {
            std::vector<std::uint8_t> exact(n, 0xFF);
            VgDispatchMessage(id, n ? exact.data() : nullptr, n);
        }
    VgStatusRecord status{};
    EXPECT_EQ(VgPeekStatus(&status), 0u);
}

TEST_F(OnlineMessages, RealmLogonPortIsConvertedFromSeventyTwoBytes)
{
    for (int n : {71, 72})
    {
        Bytes p(static_cast<std::size_t>(n), 0);
        p[20] = 0x17; // port 6113 in network order
        p[21] = 0xE1;
        p[22] = 0xAA;
        VgDispatchMessage(0x3E, p.data(), n);
        const VgStoredAnswer a = VgGetStored(VG_STORED_REALM_LOGON);
        ASSERT_EQ(a.size, static_cast<std::uint32_t>(n + 4));
        EXPECT_EQ(ReadLe32(a.data), static_cast<std::uint32_t>(n));
        if (n == 71)
            EXPECT_EQ(std::memcmp(a.data + 4, p.data(), 71), 0);
        else
            EXPECT_EQ(ReadLe32(a.data + 24), 6113u);
    }
}

int sDownloads = 0;
std::string sDownloadName, sDownloadLink;
std::uint32_t sDownloadKind = 0, sDownloadFlags = 0;
void sDownload(const VgDownloadRequest& r)
{
    ++sDownloads;
    sDownloadName = r.fileName;
    sDownloadLink = r.link;
    sDownloadKind = r.kind;
    sDownloadFlags = r.flags;
}

TEST_F(OnlineMessages, AnswersThatStartDownloads)
{
    VgSetDownloadStarter(sDownload);
    sDownloads = 0;
    auto ad = [](std::uint32_t id, const char* file, const char* link)
    {
        Bytes p;
        PutLe32(p, id);
        PutLe32(p, 2);
        PutLe32(p, 0);
        PutLe32(p, 0);
        p.insert(p.end(), file, file + std::strlen(file) + 1);
        p.insert(p.end(), link, link + std::strlen(link) + 1);
        VgDispatchMessage(0x15, p.data(), static_cast<int>(p.size()));
    };
    const std::uint32_t first = VgLastAdId() + 1;
    ad(first, "ad.png", "http://a");
    EXPECT_EQ(sDownloads, 1);
    EXPECT_EQ(sDownloadKind, 0x80000003u);
    EXPECT_EQ(sDownloadLink, "http://a");
    ad(first, "ad.png", "http://a"); // the same id again
    ad(first + 1, "ad.png", "");     // no link
    EXPECT_EQ(sDownloads, 1);
    EXPECT_EQ(VgLastAdId(), first + 1);

    for (std::uint32_t kind : {0x80000004u, 0x80000005u})
    {
        Bytes p;
        PutLe32(p, kind);
        PutLe32(p, 0);
        PutLe32(p, 0x11);
        PutLe32(p, 0x22);
        const char name[] = "vgserver-VRCL.ini";
        p.insert(p.end(), name, name + sizeof name);
        VgDispatchMessage(0x33, p.data(), static_cast<int>(p.size()));
        EXPECT_EQ(sDownloadName, name);
        EXPECT_EQ(sDownloadFlags, kind == 0x80000005u ? 3u : 5u);
    }
    VgSetDownloadStarter(nullptr);
}

TEST_F(OnlineMessages, StoredAnswersAreReadWithinTheirLength)
{
    // A game list that promises three entries but holds one and a half.
    Bytes head(32, 0);
    head[0] = 5;
    const Bytes entry = Join({head, {'g', 'a', 'm', 'e', 0, 'a', 0, 'b', 0}});
    const Bytes list = Join({{3, 0, 0, 0}, entry, Bytes(entry.begin(), entry.begin() + 36)});
    VgDispatchMessage(0x09, list.data(), static_cast<int>(list.size()));
    VgGameEntry games[4];
    ASSERT_EQ(VgReadGameList(VgGetStored(VG_STORED_GAME_LIST), games, 4), 1);
    EXPECT_STREQ(games[0].name, "game");
    EXPECT_EQ(games[0].word0, 5u);

    // User data: the request id must match, and values past the end are empty.
    Bytes data;
    PutLe32(data, 1);
    PutLe32(data, 2);
    PutLe32(data, 77);
    data.insert(data.end(), {'h', 'i', 0, 'c', 'u', 't'});
    VgDispatchMessage(0x26, data.data(), static_cast<int>(data.size()));
    char one[8] = "zzzzzzz", two[8] = "zzzzzzz";
    char* out[] = {one, two};
    const std::uint32_t sizes[] = {7, 2};
    EXPECT_EQ(VgGetUserData(2, 78, out, sizes), 0);
    EXPECT_STREQ(one, "zzzzzzz");
    EXPECT_EQ(VgGetUserData(2, 77, out, sizes), 1);
    EXPECT_STREQ(one, "hi");
    EXPECT_STREQ(two, "cu");
}

TEST_F(OnlineMessages, ChatEventsAreCutAndTheQueueKeepsItsBounds)
{
    Bytes event(300, 'x');
    VgDispatchMessage(0x0F, event.data(), 300);
    std::uint32_t type = 9;
    std::uint8_t buffer[VG_QUEUE_DATA_SIZE];
    EXPECT_EQ(VgGetMessage(&type, buffer), 288);
    EXPECT_EQ(type, 0u);
    type = 9;
    EXPECT_EQ(VgGetMessage(&type, buffer), 0);
    EXPECT_EQ(type, 9u);

    // A unique name, then a flood of chat events: the oldest events go, the name stays, and the
    // burst logs one line.
    const Bytes name{'m', 'e', 0};
    VgDispatchMessage(0x0A, name.data(), 3);
    EXPECT_STREQ(VgGetUniqueName(), "me");
    const std::uint32_t dropped = VgQueueDropped();
    for (std::uint32_t i = 0; i < VG_QUEUE_MAX_MESSAGES * 3; ++i)
    {
        Bytes e(200, 0);
        WriteLe32(e.data(), i);
        VgDispatchMessage(0x0F, e.data(), 200);
    }
    EXPECT_LE(VgQueueCount(), VG_QUEUE_MAX_MESSAGES);
    EXPECT_LE(VgQueueBytes(), VG_QUEUE_MAX_BYTES);
    EXPECT_GT(VgQueueDropped(), dropped);
    int lines = 0;
    for (const std::string& l : sLog)
        lines += l.find("message queue full") != std::string::npos;
    EXPECT_EQ(lines, 1);
    ASSERT_EQ(VgGetMessage(&type, buffer), 3);
    EXPECT_EQ(type, 2u);
    EXPECT_STREQ(reinterpret_cast<char*>(buffer), "me");
    // The newest event survived the flood.
    std::uint32_t last = 0;
    while (VgGetMessage(&type, buffer))
        last = ReadLe32(buffer);
    EXPECT_EQ(last, VG_QUEUE_MAX_MESSAGES * 3 - 1);
}

TEST_F(OnlineMessages, TheFirstStatusStaysUntilTaken)
{
    VgSetStatusIfNone(VG_STATUS_TIMEOUT);
    VgSetStatusIfNone(VG_STATUS_LOST);
    VgStatusRecord s{};
    EXPECT_EQ(VgTakeStatus(&s), 17u);
    EXPECT_EQ(VgTakeStatus(&s), 0u);
    // Code 6 of the logon answer carries the service's text with status 27.
    Bytes logon;
    PutLe32(logon, 6);
    const char why[] = "account closed";
    logon.insert(logon.end(), why, why + sizeof why);
    VgDispatchMessage(0x3A, logon.data(), static_cast<int>(logon.size()));
    EXPECT_EQ(VgIsConnected(), 0);
    ASSERT_EQ(VgTakeStatus(&s), 27u);
    EXPECT_STREQ(s.text, "account closed");
    EXPECT_EQ(VgTakeStatus(&s), 0u);
}

TEST(OnlineAddress, HostAndPortForms)
{
    struct Case
    {
        const char* text;
        bool ok;
        const char* host;
        std::uint16_t port;
    } cases[] = {
        {"127.0.0.1", true, "127.0.0.1", 6112},
        {"127.0.0.1:7000", true, "127.0.0.1", 7000},
        {" localhost:1 ", true, "localhost", 1},
        {"127.0.0.1:0", false, "", 0},
        {"127.0.0.1:65536", false, "", 0},
        {":7000", false, "", 0},
        {"a/b:7000", false, "", 0},
        {"127.0.0.1:70x", false, "", 0},
        {"", false, "", 0},
        {"127.0.0.1:", false, "", 0},
    };
    for (const Case& c : cases)
    {
        char host[256] = {};
        std::uint16_t port = 0;
        EXPECT_EQ(VgParseAddress(c.text, host, sizeof host, &port), c.ok) << c.text;
        if (c.ok)
        {
            EXPECT_STREQ(host, c.host) << c.text;
            EXPECT_EQ(port, c.port) << c.text;
        }
    }
}

TEST(OnlineAddress, ThePreferenceAndTheToolArgumentReplaceTheGateway)
{
    const std::string archive = ToolBinDir() + "/Morvex II Game Data";
    HZARCHIVE sample = nullptr;
    ASSERT_TRUE(ZFileOpenArchive(ZoqWinPath(archive).c_str(), 100, 0, &sample)) << archive;
    VgSetAddressOverride("");
    ZRegDeleteValue("Morvex II", "VOSSIP", 0);
    // The selected gateway's host, on the fixed port.
    VossGatewayList* list = VgGetGatewayList();
    ASSERT_GT(list->selected, 0);
    char host[256];
    std::uint16_t port = 0;
    VgGetGatewayHost(host, sizeof host, &port);
    EXPECT_STREQ(host, VossGwGetGatewayHost(list, list->selected));
    EXPECT_EQ(port, 6112);
    ZRegSaveString("Morvex II", "VOSSIP", 0, "127.0.0.9:6200");
    VgGetGatewayHost(host, sizeof host, &port);
    EXPECT_STREQ(host, "127.0.0.9");
    EXPECT_EQ(port, 6200);
    ASSERT_TRUE(VgSetAddressOverride("127.0.0.8"));
    VgGetGatewayHost(host, sizeof host, &port);
    EXPECT_STREQ(host, "127.0.0.8");
    EXPECT_EQ(port, 6112);
    ZRegDeleteValue("Morvex II", "VOSSIP", 0);
    VgSetAddressOverride("");
    list->changed = 0;
    VossGwSaveGatewayList(list);
    ZFileCloseArchive(sample);
}

TEST(OnlineInterface, EverySlotIsFilled)
{
    VgClientInterface* vg = VgClientGetInterface();
    void* slots[VG_INTERFACE_SLOTS];
    std::memcpy(slots, vg, sizeof slots);
    for (std::size_t i = 0; i < VG_INTERFACE_SLOTS; ++i)
        EXPECT_NE(slots[i], nullptr) << i;
    EXPECT_EQ(vg->clientVersion(), 14u);
    EXPECT_EQ(vg->getValue71(), 71u);
    // Without a connection the logon answers that it cannot.
    EXPECT_EQ(vg->logon("a", "b"), 0);
}
} // namespace
