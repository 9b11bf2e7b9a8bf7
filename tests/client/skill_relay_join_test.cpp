// The client joined to the project's own host over 127.0.0.1 through a relay of ours: the host's
// frames pass unchanged, and once the hero stands in the game the relay adds frames of the skill
// messages with fields of any value and casts of any skill on the units near the hero, as a
// hostile host could. The client keeps running, ends on time, holds its missiles to their bound
// and its memory flat.
#include "relay_join.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#include "client/missiles/client_missile.h"
#include "net/huffman.h"
#include "net/net_core.h"
#include "net/net_server.h"
#include "platform/byte_order.h"
#include "proto/message_lengths.h"
#include "tables/seed.h"
#include "tables/skills.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;

constexpr int kNear = 8;
RelayJoinState sLine;
struct Relay
{
    std::atomic<std::uint32_t> heroId{0}, heroX{0}, heroY{0};
    std::atomic<std::uint32_t> near[kNear] = {};
    // Skills are named in turn, so every row of the table comes up.
    std::atomic<std::uint32_t> skillCount{400}, nextSkill{0};
} sRelay;

std::uint16_t sNextSkill() { return static_cast<std::uint16_t>(sRelay.nextSkill++ % sRelay.skillCount); }

std::uint32_t sDraw(std::uint32_t n) { return sLine.Draw(n); }
std::uint32_t sNearId()
{
    switch (sDraw(4))
    {
    case 0:
        return sRelay.heroId;
    case 1:
        return sDraw(1u << 30); // nobody
    default:
        return sRelay.near[sDraw(kNear)];
    }
}

// One packet of skill messages and casts, every message measured whole by the client's rules.
Bytes sHostilePacket()
{
    Bytes packet;
    auto add = [&](const Bytes& m) { RelayAppend(&packet, m); };
    constexpr std::pair<std::uint8_t, std::size_t> kSkillMessages[] = {
        {0x93, 8}, {0x99, 16}, {0x9A, 17}, {0xA3, 24}, {0xA5, 8}};
    const std::uint32_t x = sRelay.heroX, y = sRelay.heroY;
    for (int k = 0; k < 15; ++k)
    {
        const auto [id, length] = kSkillMessages[sDraw(5)];
        Bytes m(length);
        for (auto& b : m)
            b = static_cast<std::uint8_t>(sDraw(256));
        m[0] = id;
        if (sDraw(3))
        {
            // A unit the client knows (a player or a monster near the hero), or nobody.
            const std::size_t at = id == 0x93 ? 1 : id == 0xA3 ? 7 : 2;
            if (id != 0x93)
                m[at - 1] = static_cast<std::uint8_t>(sDraw(2));
            WriteLe32(&m[at], id == 0x93 ? sRelay.heroId.load() : sNearId());
        }
        if (sDraw(2))
        {
            // A skill of the table and points beside the hero, so the deeper steps run too.
            const auto skill = sNextSkill();
            if (id == 0x99 || id == 0x9A || id == 0xA5)
                WriteLe16(&m[6], skill);
            if (id == 0xA3)
                WriteLe16(&m[2], skill), WriteLe32(&m[16], x - 8 + sDraw(17)),
                    WriteLe32(&m[20], y - 8 + sDraw(17));
            if (id == 0x9A)
                WriteLe16(&m[11], static_cast<std::uint16_t>(x - 8 + sDraw(17))),
                    WriteLe16(&m[13], static_cast<std::uint16_t>(y - 8 + sDraw(17)));
            if (id == 0x99)
                m[9] = static_cast<std::uint8_t>(sDraw(2)), WriteLe32(&m[10], sNearId());
        }
        add(m);
    }
    // Mode messages starting any skill at any level on the monsters and players near the hero.
    for (int k = 0; k < 6; ++k)
    {
        const bool onUnit = sDraw(2) != 0;
        Bytes cast(onUnit ? 16 : 17, 0);
        cast[0] = onUnit ? 0x4C : 0x4D, cast[1] = static_cast<std::uint8_t>(sDraw(2));
        WriteLe32(&cast[2], sNearId());
        const auto skill = sDraw(4) ? sNextSkill() : static_cast<std::uint16_t>(sDraw(65536));
        if (onUnit)
        {
            WriteLe16(&cast[6], skill), cast[8] = static_cast<std::uint8_t>(sDraw(256));
            cast[9] = static_cast<std::uint8_t>(sDraw(3)), WriteLe32(&cast[10], sNearId());
        }
        else
        {
            WriteLe32(&cast[6], skill), cast[10] = static_cast<std::uint8_t>(sDraw(256));
            WriteLe16(&cast[11], static_cast<std::uint16_t>(sDraw(8) ? x - 10 + sDraw(21) : sDraw(65536)));
            WriteLe16(&cast[13], static_cast<std::uint16_t>(sDraw(8) ? y - 10 + sDraw(21) : sDraw(65536)));
        }
        add(cast);
    }
    return packet;
}

struct Watch
{
    bool loaded = false;
    DWORD injectAt = 0;
    std::uint64_t memoryEarly = 0, memoryLate = 0;
    std::uint32_t missilesPeak = 0;
    bool missilesBounded = true;
    int starts = 0; // skill starts the client's skill code made while ours came
} sWatch;

void sObserve(const std::uint8_t* m, int)
{
    if (m[0] == 0x04)
        sWatch.loaded = true;
}

void sNote(CUnit* unit, void* context)
{
    int& n = *static_cast<int*>(context);
    const CUnit* hero = GetPlayerUnit();
    if (n < kNear && hero && unit != hero && std::abs(unit->x - hero->x) + std::abs(unit->y - hero->y) <= 30)
        sRelay.near[n++] = unit->id;
}

// In the game: the hero and the units near it told to the relay, its frames turned on after a
// second, the missiles and the memory watched, and the leave after twenty seconds of them.
void sRelayPump()
{
    Sleep(2);
    const CUnit* hero = GetPlayerUnit();
    if (ClientGetCurrentState() != CLIENT_STATE_PLAY || !sWatch.loaded || !hero)
        return;
    sRelay.heroId = hero->id, sRelay.heroX = static_cast<std::uint32_t>(hero->x);
    sRelay.heroY = static_cast<std::uint32_t>(hero->y);
    int n = 0;
    for (std::uint32_t type : {CUNIT_MONSTER, CUNIT_PLAYER})
        CUnitForEachMain(type, sNote, &n);
    const DWORD now = GetTickCount();
    if (!sWatch.injectAt)
        sWatch.injectAt = now + 1000, sRelay.skillCount = std::max(DataTblsGetSkillsCount(), 1);
    if (now < sWatch.injectAt)
        return;
    if (!sLine.inject)
        ClientSkillsSetTrace([](const char* line) { sWatch.starts += std::strncmp(line, "start ", 6) == 0; });
    sLine.inject = true;
    sWatch.missilesPeak = std::max(sWatch.missilesPeak, ClientMissileCount());
    sWatch.missilesBounded = sWatch.missilesBounded && ClientMissileCount() <= CLIENT_MISSILE_MAX;
    if (!sWatch.memoryEarly && now - sWatch.injectAt > 5000)
        sWatch.memoryEarly = RelayMemoryInUse();
    if (now - sWatch.injectAt > 20000)
    {
        sWatch.memoryLate = RelayMemoryInUse();
        sLine.inject = false;
        ClientSkillsSetTrace(nullptr);
        GameLeave();
    }
}

class SkillRelayJoin : public RelayJoinTest
{
  protected:
    void SetUp() override
    {
        RelayJoinTest::SetUp();
        if (HasFatalFailure())
            return;
        DispatchSetObserver(sObserve);
    }
};
} // namespace

TEST_F(SkillRelayJoin, InjectedSkillMessagesAfterARealJoinNeitherStopNorSwellTheClient)
{
    ASSERT_NO_FATAL_FAILURE(NewTester("ran", GAME_JOIN_TCP));
    hostExtra_ = "--start-level 2"; // a field with monsters about, where skills may start
    sRelay.heroId = 0, sRelay.skillCount = 400, sRelay.nextSkill = 0;
    sWatch = Watch{};
    settings_.WARDEN = 1;
    const RelayJoinRun run = JoinThroughRelay(&sLine, 78, sHostilePacket, sRelayPump);
    ASSERT_TRUE(run.botJoined);
    EXPECT_EQ(run.result, MODULE_LAUNCHER);
    const long long seconds = run.seconds;

    EXPECT_LT(seconds, 90) << "the run ended on time";
    EXPECT_NE(sWatch.memoryLate, 0u) << "the client stayed in the game through the injection";
    EXPECT_GT(sLine.injected.load(), 200u) << "frames of ours reached the client";
    EXPECT_GT(sWatch.starts, 50) << "casts of ours reached the client's skill code";
    EXPECT_TRUE(sWatch.missilesBounded);
    EXPECT_GE(sRelay.nextSkill.load(), sRelay.skillCount.load()) << "every skill of the table was named";
    EXPECT_GT(sWatch.memoryEarly, 0u);
    // Flat: what fifteen seconds more of the same added stays small beside the game's own.
    const std::int64_t grew =
        static_cast<std::int64_t>(sWatch.memoryLate) - static_cast<std::int64_t>(sWatch.memoryEarly);
    EXPECT_LT(grew, 16 << 20) << "from " << sWatch.memoryEarly << " to " << sWatch.memoryLate;
    std::printf(
        "relay: %llu frames passed, %llu of ours; %d skill starts; missiles peak %u; memory %llu then %llu\n",
        static_cast<unsigned long long>(sLine.forwarded.load()),
        static_cast<unsigned long long>(sLine.injected.load()), sWatch.starts, sWatch.missilesPeak,
        static_cast<unsigned long long>(sWatch.memoryEarly), static_cast<unsigned long long>(sWatch.memoryLate));
}
