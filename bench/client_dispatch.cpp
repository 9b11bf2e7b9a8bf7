// One frame's worth of server messages through the client's dispatch: 500 mixed messages (unit
// modes and positions, stats, objects, sounds, a pong), packed into list buffers as the
// transport hands them over, through the handlers and with held messages replayed. The
// reference is the walk over the same buffers by the transport's length rule alone, which any
// dispatch has to do; the ratio is what the table, the checks and the held queues add.
#include <benchmark/benchmark.h>

#include <vector>

#include "base/startup.h"
#include "client/units/unit_store.h"
#include "client/core/dispatch.h"
#include "net/net_core.h"
#include "platform/byte_order.h"


namespace
{
constexpr int kMessages = 500;
constexpr int kBufferMax = 512;

CUnit sUnits[16];
CUnit* sFind(std::uint32_t type, std::uint32_t id) { return type <= 1 && id < 16 ? &sUnits[id] : nullptr; }
UnitMsgQueue* sGet(CUnit* u) { return u->held; }
void sSet(CUnit* u, UnitMsgQueue* q) { u->held = q; }

std::vector<std::vector<std::uint8_t>> sFrame()
{
    struct Kind
    {
        std::uint8_t id;
        int length;
    };
    constexpr Kind kinds[] = {{0x0D, 13}, {0x15, 11}, {0x1D, 3}, {0x0A, 6}, {0x69, 12},
                              {0x51, 14}, {0x9E, 7},  {0x2C, 8}, {0x0C, 9}, {0x8F, 33}};
    std::vector<std::vector<std::uint8_t>> buffers(1);
    for (int i = 0; i < kMessages; ++i)
    {
        const Kind& k = kinds[i % (sizeof kinds / sizeof kinds[0])];
        std::vector<std::uint8_t> m(static_cast<std::size_t>(k.length), 0);
        m[0] = k.id;
        if (k.id == 0x69)
            WriteLe32(&m[1], static_cast<std::uint32_t>(i % 16));
        else if (k.length >= 6)
            m[1] = 0, WriteLe32(&m[2], static_cast<std::uint32_t>(i % 16));
        if (buffers.back().size() + m.size() > kBufferMax)
            buffers.emplace_back();
        buffers.back().insert(buffers.back().end(), m.begin(), m.end());
    }
    return buffers;
}

void BM_DispatchFrame(benchmark::State& state)
{
    MacStartupTouch();
    DispatchSetUnitHooks({sFind, sGet, sSet});
    const auto buffers = sFrame();
    for (auto _ : state)
    {
        for (const auto& b : buffers)
            DispatchServerMessages(b.data(), static_cast<int>(b.size()));
        for (CUnit& u : sUnits)
            ReplayUnitMessages(&u);
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
    CUnitFreeAllUnits(); // what the object messages made
}
BENCHMARK(BM_DispatchFrame)->Unit(benchmark::kMicrosecond);

void BM_LengthWalkReference(benchmark::State& state)
{
    const auto buffers = sFrame();
    for (auto _ : state)
    {
        int total = 0;
        for (const auto& b : buffers)
            for (std::size_t at = 0; at < b.size();)
            {
                int length = 0;
                NetServerPacketLength(b.data() + at, b.size() - at, &length);
                at += static_cast<std::size_t>(length);
                total += length;
            }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_LengthWalkReference)->Unit(benchmark::kMicrosecond);
} // namespace
