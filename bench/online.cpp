// The online client: frames parsed and dispatched per second (64-byte chat events, each queued
// for the lobby, which drains the queue), the connect to stage 4 against a loopback service, and
// the cache archive's write and read of a 1 MiB file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "online/online_peer.h"
#include "online/vg_cache.h"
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

// The cache's write and read of a 1 MiB file in an archive of the benchmark's own.
void BM_CacheWriteReadOneMiB(benchmark::State& state)
{
    const std::string path = (std::filesystem::temp_directory_path() / "mx_bench_cache").string();
    std::filesystem::remove(path);
    VgCacheOpenPath(path.c_str());
    const std::vector<char> data(1u << 20, 'c');
    const bool write = state.range(0) == 0;
    VgCacheWrite("file.bin", data.data(), static_cast<std::uint32_t>(data.size()), 1, 1000, 1000);
    for (auto _ : state)
    {
        if (write)
            benchmark::DoNotOptimize(
                VgCacheWrite("file.bin", data.data(), static_cast<std::uint32_t>(data.size()), 1, 1000, 1000));
        else
        {
            std::uint64_t time = 0;
            void* buffer = nullptr;
            std::uint32_t size = 0;
            benchmark::DoNotOptimize(VgCacheRead("file.bin", &time, &buffer, &size));
            VgFreeBuffer(buffer);
        }
    }
    VgCacheClose();
    std::filesystem::remove(path);
}
BENCHMARK(BM_CacheWriteReadOneMiB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace
