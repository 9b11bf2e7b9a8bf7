// The client joined to the project's own host through a relay of ours that, once the hero
// stands in the game, adds frames of unit state messages with every state id for the hero and
// the units near it, game events of every code, event notices of every number 0 to 255, event
// state arrays and cinematics 0 to 255, as a hostile host could. The client refuses or ignores
// what it must, shows the states it is given (the poison's overlay on the hero), keeps running
// and leaves cleanly.
#include "relay_join.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "client/looks/unit_overlay.h"
#include "client/game/event_effects.h"
#include "client/units/unit_data.h"
#include "net/huffman.h"
#include "net/net_core.h"
#include "net/net_server.h"
#include "platform/byte_order.h"
#include "proto/message_lengths.h"
#include "proto/server_messages.h"
#include "tables/seed.h"
#include "tables/states.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;

constexpr int kNear = 8;
constexpr std::uint8_t kMovieLast = 7; // the expansion's last movie ends the game: sent apart
RelayJoinState sLine;
struct Relay
{
    std::atomic<std::uint32_t> heroId{0};
    std::atomic<std::uint32_t> near[kNear] = {};
    // Each kind's numbers are named in turn, so every value comes up.
    std::atomic<std::uint32_t> nextState{0}, nextCode{0}, nextNotify{0}, nextMovie{0};
} sRelay;

std::uint32_t sDraw(std::uint32_t n) { return sLine.Draw(n); }

// One packet of state and event messages, each measured whole by the client's rules.
Bytes sEventPacket()
{
    Bytes packet;
    auto add = [&](const Bytes& m) { RelayAppend(&packet, m); };
    for (int k = 0; k < 6; ++k)
    {
        // The hero or a unit near it (a player or a monster), or nobody.
        const std::uint32_t pick = sDraw(4);
        const std::uint32_t id = pick == 0   ? sRelay.heroId.load()
                                 : pick == 1 ? sDraw(1u << 30)
                                             : sRelay.near[sDraw(kNear)].load();
        const std::uint8_t type = pick == 0 ? 0 : static_cast<std::uint8_t>(sDraw(2));
        const auto state = static_cast<std::uint8_t>(sRelay.nextState++ % 256);
        Bytes m = {SCMD_UNIT_STATE_SET, type, 0, 0, 0, 0, state};
        if (sDraw(3) == 0)
            m[0] = SCMD_UNIT_STATE_END;
        else if (sDraw(3) == 0)
        {
            m = {sDraw(2) ? SCMD_UNIT_STATE_WITH_STATS : SCMD_UNIT_STATE_LIST, type, 0, 0, 0, 0, 13, state};
            for (int b = 0; b < 5; ++b)
                m.push_back(static_cast<std::uint8_t>(sDraw(256)));
        }
        WriteLe32(&m[2], id);
        add(m);
    }
    // The poison stays on the hero, so its look can be seen.
    Bytes poison = {SCMD_UNIT_STATE_SET, 0, 0, 0, 0, 0, 2};
    WriteLe32(&poison[2], sRelay.heroId);
    add(poison);
    Bytes event(15);
    for (auto& b : event)
        b = static_cast<std::uint8_t>(sDraw(256));
    event[0] = SCMD_GAME_EVENT;
    event[1] = static_cast<std::uint8_t>(sRelay.nextCode++ % 256);
    if (event[1] == 23)
        event[1] = 22; // leaving the game is the one code that ends it as it should
    add(event);
    add({0x89, static_cast<std::uint8_t>(sRelay.nextNotify++ % 256)});
    Bytes states(38);
    for (auto& b : states)
        b = static_cast<std::uint8_t>(sDraw(256));
    states[0] = 0x5E;
    add(states);
    const auto movie = static_cast<std::uint8_t>(sRelay.nextMovie++ % 256);
    add({0x61, movie == kMovieLast ? std::uint8_t{kMovieLast + 1} : movie});
    return packet;
}

struct Watch
{
    bool loaded = false;
    DWORD injectAt = 0;
    bool poisoned = false, poisonShown = false;
    std::uint32_t heroStates = 0; // states seen on the hero at once, the most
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
// second, the hero's states and overlays watched, and the leave after fifteen seconds of them.
void sRelayPump()
{
    Sleep(2);
    CUnit* hero = GetPlayerUnit();
    if (ClientGetCurrentState() != CLIENT_STATE_PLAY || !sWatch.loaded || !hero)
        return;
    sRelay.heroId = hero->id;
    int n = 0;
    for (std::uint32_t type : {CUNIT_MONSTER, CUNIT_PLAYER})
        CUnitForEachMain(type, sNote, &n);
    const DWORD now = GetTickCount();
    if (!sWatch.injectAt)
        sWatch.injectAt = now + 1000;
    if (now < sWatch.injectAt)
        return;
    sLine.inject = true;
    std::uint32_t states = 0;
    for (std::int32_t s = 0; s < 256; ++s)
        states += CUnitHasState(hero, s) ? 1u : 0u;
    sWatch.heroStates = std::max(sWatch.heroStates, states);
    if (CUnitHasState(hero, 2))
    {
        sWatch.poisoned = true;
        const StatesRecord* row = DataTblsGetStatesRecord(2);
        sWatch.poisonShown = sWatch.poisonShown || (row && GfxHasUnitOverlay(hero, row->wOverlay[0]));
    }
    if (now - sWatch.injectAt > 15000 || sRelay.nextNotify >= 600)
    {
        sLine.inject = false;
        GameLeave();
    }
}

class EventRelayJoin : public RelayJoinTest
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

TEST_F(EventRelayJoin, StateAndEventMessagesOfEveryNumberAfterARealJoinAreShownOrIgnored)
{
    ASSERT_NO_FATAL_FAILURE(NewTester("war", GAME_JOIN_TCP));
    hostExtra_ = "--start-level 2";
    sRelay.heroId = 0;
    sRelay.nextState = sRelay.nextCode = sRelay.nextNotify = sRelay.nextMovie = 0;
    sWatch = Watch{};
    settings_.WARDEN = 1;
    const RelayJoinRun run = JoinThroughRelay(&sLine, 67, sEventPacket, sRelayPump, "ran");
    ASSERT_TRUE(run.botJoined);
    EXPECT_EQ(run.result, MODULE_LAUNCHER);
    const long long seconds = run.seconds;

    EXPECT_LT(seconds, 90) << "the run ended on time";
    EXPECT_EQ(GetGameExitState(), EXIT_REASON_NONE) << "a clean leave sets no exit reason";
    EXPECT_GT(sLine.injected.load(), 100u) << "frames of ours reached the client";
    EXPECT_GE(sRelay.nextState.load(), 256u) << "every state id was named";
    EXPECT_GE(sRelay.nextCode.load(), 256u) << "every game event code was named";
    EXPECT_GE(sRelay.nextNotify.load(), 256u) << "every event number was named";
    EXPECT_GE(sRelay.nextMovie.load(), 256u) << "every cinematic number was named";
    EXPECT_GT(EventEffectsGetView().ignoredNotifies, 0u) << "numbers of 20 or more were ignored";
    EXPECT_TRUE(sWatch.poisoned) << "the state the host set is on the hero";
    EXPECT_TRUE(sWatch.poisonShown) << "with its overlay";
    std::printf("relay: %llu frames passed, %llu of ours; states %u ids, codes %u, notices %u, movies %u; "
                "hero states at once %u\n",
                static_cast<unsigned long long>(sLine.forwarded.load()),
                static_cast<unsigned long long>(sLine.injected.load()), sRelay.nextState.load(),
                sRelay.nextCode.load(), sRelay.nextNotify.load(), sRelay.nextMovie.load(), sWatch.heroStates);
}
