// The client's game frame without drawing: GameUpdate over a store of 1,008 units (300
// monsters, 200 objects, 500 items, 8 players walking to and fro) and the dispatch of one frame's 500 server messages aimed
// at them (modes held on the units and replayed at their update, positions, removals that
// find nothing). The reference is the store's bare walk over the same units.
#include <benchmark/benchmark.h>

#include <vector>

#include "base/startup.h"
#include "client/core/dispatch.h"
#include "client/game/game_session.h"
#include "client/units/unit_modes.h"
#include "client/units/unit_store.h"
#include "platform/byte_order.h"

namespace
{
constexpr int kMonsters = 300, kObjects = 200, kItems = 500, kPlayers = 8;
constexpr int kMessages = 500;
constexpr int kBufferMax = 512;

void sFill()
{
    GameSessionInit();
    for (int i = 0; i < kMonsters; ++i)
        CUnitCreateMonsterUnit(static_cast<std::uint32_t>(i + 1), 5, 100 + i % 20, 100 + i / 20, 1, false);
    for (int i = 0; i < kObjects; ++i)
        CUnitCreateEx(static_cast<std::uint32_t>(i + 1), 30, 120 + i % 20, 100 + i / 20, CUNIT_OBJECT, 0, 0, 0);
    for (int i = 0; i < kItems; ++i)
        CUnitCreate(static_cast<std::uint32_t>(i + 1), 7, 140 + i % 25, 100 + i / 25, CUNIT_ITEM, 0);
    for (int i = 0; i < kPlayers; ++i)
        CUnitCreateSimple(static_cast<std::uint32_t>(i + 1), static_cast<std::uint32_t>(i % 7), 100, 130 + i, "P");
}

// A player that has stood still walks again, to the other end of its lane.
void sKeepPlayersWalking()
{
    for (int i = 0; i < kPlayers; ++i)
    {
        CUnit* p = FindUnit(static_cast<std::uint32_t>(i + 1), CUNIT_PLAYER);
        if (p && (p->mode == 1 || p->mode == 5))
        {
            ModeEventParams params;
            params.word[0] = p->x < 110 ? 120 : 100;
            params.word[1] = static_cast<std::uint32_t>(p->y);
            DispatchUnitModeEvent(1, p, params, 1);
        }
    }
}

std::vector<std::vector<std::uint8_t>> sFrame()
{
    std::vector<std::vector<std::uint8_t>> buffers(1);
    for (int i = 0; i < kMessages; ++i)
    {
        std::vector<std::uint8_t> m;
        const std::uint32_t id = static_cast<std::uint32_t>(i % kMonsters + 1);
        switch (i % 4)
        {
        case 0: // a monster walks (held)
            m.assign(12, 0), m[0] = 0x69, WriteLe32(&m[1], id), m[5] = 1, WriteLe16(&m[6], 130),
                             WriteLe16(&m[8], 110);
            break;
        case 1: // a monster's mode with a resync (held)
            m.assign(16, 0), m[0] = 0x6B, WriteLe32(&m[1], id), m[5] = 2, WriteLe16(&m[12], 101),
                             WriteLe16(&m[14], 102);
            break;
        case 2: // a position
            m.assign(11, 0), m[0] = 0x15, m[1] = CUNIT_MONSTER, WriteLe32(&m[2], id), WriteLe16(&m[6], 105),
                             WriteLe16(&m[8], 106);
            break;
        default: // a removal of a unit the client does not have
            m.assign(6, 0), m[0] = 0x0A, m[1] = CUNIT_ITEM, WriteLe32(&m[2], 100000 + id);
            break;
        }
        if (buffers.back().size() + m.size() > kBufferMax)
            buffers.emplace_back();
        buffers.back().insert(buffers.back().end(), m.begin(), m.end());
    }
    return buffers;
}

void BM_GameUpdateWithFrameMessages(benchmark::State& state)
{
    MacStartupTouch();
    sFill();
    const auto buffers = sFrame();
    for (auto _ : state)
    {
        for (const auto& b : buffers)
            DispatchServerMessages(b.data(), static_cast<int>(b.size()));
        sKeepPlayersWalking();
        GameUpdate();
    }
    state.counters["units"] = kMonsters + kObjects + kItems + kPlayers;
    GameSessionShutdown();
}
BENCHMARK(BM_GameUpdateWithFrameMessages)->Unit(benchmark::kMicrosecond);

void BM_StoreWalkReference(benchmark::State& state)
{
    MacStartupTouch();
    sFill();
    for (auto _ : state)
    {
        int count = 0;
        CUnitForEachMain(
            CUNIT_TYPES, [](CUnit*, void* c) { ++*static_cast<int*>(c); }, &count);
        benchmark::DoNotOptimize(count);
    }
    GameSessionShutdown();
}
BENCHMARK(BM_StoreWalkReference)->Unit(benchmark::kMicrosecond);
} // namespace
