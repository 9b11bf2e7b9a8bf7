// A hostile service cannot crash or hang the client: random frames, frames announced past the
// receive buffer, lengths below 4, ids above the table, short payloads of every id with a length
// rule, and a flood of chat events nobody drains. After each the client still disconnects
// within 2 s, and its memory stays small. MX_ONLINE_HOSTILE_SECONDS repeats the rounds that long.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "online/online_peer.h"
#include "online/vg_client.h"
#include "online/vg_connection.h"
#include "online/vg_queue.h"
#include "platform/clock.h"
#include "support/socket_waits.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;

long ResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

std::uint32_t Stage()
{
    std::uint32_t s = 0;
    return VgGetConnectStage(&s);
}

// Whether the client has handled everything sent before: a ping with a marker comes back.
bool Drained(OnlinePeer& peer, std::uint32_t marker)
{
    Bytes m;
    PutLe32(m, marker);
    peer.SendFrame(0x25, m);
    PeerFrame f;
    while (peer.Take(0x25, &f))
        if (f.payload == m)
            return true;
    return false;
}

struct Round
{
    const char* name;
    bool ends; // the connection is dropped by the client
    Bytes (*stream)(std::mt19937& random);
};

Bytes RandomFrames(std::mt19937& random)
{
    Bytes out;
    for (int i = 0; i < 20000; ++i)
    {
        Bytes payload(random() % 64);
        for (auto& b : payload)
            b = static_cast<std::uint8_t>(random());
        const Bytes f = Frame(static_cast<std::uint8_t>(random() % 256), payload);
        out.insert(out.end(), f.begin(), f.end());
        if (random() % 8 == 0)
            out.push_back(static_cast<std::uint8_t>(random() % 255)); // garbage between frames
    }
    return out;
}

Bytes PastTheBuffer(std::mt19937&)
{
    Bytes f(9216, 'x');
    f[0] = 0xFF;
    f[1] = 0x0F;
    f[2] = 0x00;
    f[3] = 0x24;
    return f;
}

Bytes ShortLength(std::mt19937&) { return {0xFF, 0x0F, 0x02, 0x00, 0xFF, 0x0F, 0x02, 0x00}; }

Bytes HighIds(std::mt19937& random)
{
    Bytes out;
    for (int id = 94; id < 256; ++id)
    {
        const Bytes f = Frame(static_cast<std::uint8_t>(id), Bytes(random() % 32, 1));
        out.insert(out.end(), f.begin(), f.end());
    }
    return out;
}

Bytes ShortPayloads(std::mt19937&)
{
    Bytes out;
    for (int id : {0x04, 0x05, 0x0A, 0x15, 0x1C, 0x1D, 0x28, 0x31, 0x33, 0x3A, 0x3D,
                   0x3E, 0x41, 0x50, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58})
        for (int n = 0; n < 24; ++n)
        {
            // Texts without their NUL, numbers cut short.
            const Bytes f = Frame(static_cast<std::uint8_t>(id), Bytes(static_cast<std::size_t>(n), 'a'));
            out.insert(out.end(), f.begin(), f.end());
        }
    return out;
}

Bytes ChatFlood(std::mt19937&)
{
    Bytes out;
    const Bytes f = Frame(0x0F, Bytes(60, 'c'));
    for (std::uint32_t i = 0; i < VG_QUEUE_MAX_MESSAGES * 8; ++i)
        out.insert(out.end(), f.begin(), f.end());
    return out;
}

TEST(OnlineHostile, TheClientSurvivesAndDisconnectsCleanly)
{
    VgClientInterface* vg = VgClientGetInterface();
    const Round rounds[] = {
        {"random frames", false, RandomFrames},   {"past the buffer", true, PastTheBuffer},
        {"length below 4", true, ShortLength},    {"ids above 93", false, HighIds},
        {"short payloads", false, ShortPayloads}, {"chat flood", false, ChatFlood},
    };
    const char* seconds = std::getenv("MX_ONLINE_HOSTILE_SECONDS");
    const std::uint32_t runMs = seconds ? static_cast<std::uint32_t>(std::atoi(seconds)) * 1000u : 0u;
    const std::uint32_t start = GetTickCount();
    std::mt19937 random(7);
    std::uint32_t marker = 0x4D000000;
    do
    {
        for (const Round& r : rounds)
        {
            OnlinePeer peer;
            ASSERT_TRUE(peer.ok());
            ASSERT_TRUE(VgSetAddressOverride(peer.address().c_str()));
            ASSERT_NE(vg->connect(), 0) << r.name;
            ASSERT_TRUE(WaitUntil([] { return Stage() == VG_STAGE_READY; })) << r.name;
            ASSERT_TRUE(peer.WaitAccepted());
            peer.Send(r.stream(random));
            if (r.ends)
            {
                EXPECT_TRUE(WaitUntil([] { return VgIsDisconnected() == 1; })) << r.name;
            }
            else
            {
                EXPECT_TRUE(Drained(peer, ++marker)) << r.name;
                EXPECT_LE(VgQueueCount(), VG_QUEUE_MAX_MESSAGES) << r.name;
            }
            const std::uint32_t before = GetTickCount();
            EXPECT_TRUE(WaitUntil([&] { return vg->disconnect() == 1; }, 2000)) << r.name;
            EXPECT_LT(GetTickCount() - before, 2000u) << r.name;
            EXPECT_TRUE(peer.WaitClosed()) << r.name;
            VgStatusRecord s{};
            vg->takeStatus(&s);
        }
    } while (GetTickCount() - start < runMs);
    EXPECT_LT(ResidentKb(), 200 * 1024);
}
} // namespace
