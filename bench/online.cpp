// The online client: frames parsed and dispatched per second (64-byte chat events, each queued
// for the lobby, which drains the queue), and the connect to stage 4 against a loopback service.
#include <benchmark/benchmark.h>

#include <vector>

#include "online/online_peer.h"
#include "online/vg_client.h"
#include "online/vg_connection.h"
#include "online/vg_queue.h"
#include "platform/thread.h"

namespace
{
void BM_ParseChatFrames(benchmark::State& state)
{
    VgClientInterface* vg = VgClientGetInterface();
    constexpr int kFrames = VG_FRAME_MAX / 64;
    std::vector<std::uint8_t> stream;
    for (int i = 0; i < kFrames; ++i)
    {
        const std::vector<std::uint8_t> f =
            Frame(0x0F, std::vector<std::uint8_t>(60, static_cast<std::uint8_t>(i)));
        stream.insert(stream.end(), f.begin(), f.end());
    }
    std::uint8_t buffer[VG_FRAME_MAX];
    std::uint8_t message[VG_QUEUE_DATA_SIZE];
    std::uint32_t type = 0;
    for (auto _ : state)
    {
        std::memcpy(buffer, stream.data(), stream.size());
        bool bad = false;
        benchmark::DoNotOptimize(VgParseFrames(buffer, static_cast<int>(stream.size()), &bad));
        while (vg->getMessage(&type, message))
            benchmark::DoNotOptimize(message);
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_ParseChatFrames);

void BM_ConnectToStageFour(benchmark::State& state)
{
    VgClientInterface* vg = VgClientGetInterface();
    OnlinePeer peer;
    VgSetAddressOverride(peer.address().c_str());
    for (auto _ : state)
    {
        vg->connect();
        std::uint32_t stage = 0;
        while (vg->getConnectStage(&stage) != VG_STAGE_READY)
            Sleep(1);
        state.PauseTiming();
        while (!vg->disconnect())
        {
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ConnectToStageFour)->Unit(benchmark::kMillisecond)->Iterations(20);
} // namespace
