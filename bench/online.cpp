// The online client: frames parsed and dispatched per second (64-byte chat events, each queued
// for the lobby, which drains the queue), the connect to stage 4 against a loopback service, and
// a whole SRP logon (connect to the logon answer) against our test service on loopback, and
// the cache archive's write and read of a 1 MiB file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "online_service.h"

#include "online/online_peer.h"
#include "online/vg_account.h"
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

// What the player waits for after the login button, less the screens: the connection, the SRP
// exchange (A, the challenge, both proofs) and the logon answer.
void BM_WholeLogonOnLoopback(benchmark::State& state)
{
    char folder[] = "/tmp/bench_online_XXXXXX";
    if (!mkdtemp(folder))
    {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string accounts = std::string(folder) + "/accounts.txt";
    const std::string listening = std::string(folder) + "/out.txt";
    std::ofstream(accounts) << "Bench srp-password=Bench1\n";
    static OnlineServiceConfig config;
    config.seconds = 60;
    config.logonType = 1;
    config.accountsFile = accounts;
    config.journalFile = std::string(folder) + "/journal.txt";
    std::FILE* out = std::fopen(listening.c_str(), "w+");
    std::thread([out] { OnlineServiceRun(config, out, stderr); }).detach();
    int port = 0;
    for (int tries = 0; tries < 2000 && port <= 0; ++tries)
    {
        Sleep(1);
        std::ifstream in(listening);
        std::string word;
        while (in >> word)
            if (word.rfind("127.0.0.1:", 0) == 0)
                port = std::atoi(word.c_str() + 10);
    }
    if (port <= 0)
    {
        state.SkipWithError("the test service did not start");
        return;
    }
    VgClientInterface* vg = VgClientGetInterface();
    VgSetAddressOverride(("127.0.0.1:" + std::to_string(port)).c_str());
    for (auto _ : state)
    {
        vg->connect();
        std::uint32_t stage = 0;
        while (vg->getConnectStage(&stage) != VG_STAGE_READY)
            Sleep(1);
        vg->logon("Bench", "Bench1");
        while (!vg->getLogonResult() && !VgStatusPending())
            Sleep(0);
        state.PauseTiming();
        VgStatusRecord status{};
        if (vg->takeStatus(&status))
            state.SkipWithError("the logon failed");
        while (!vg->disconnect())
        {
        }
        state.ResumeTiming();
    }
    VgAccountForgetSrp();
}
BENCHMARK(BM_WholeLogonOnLoopback)->Unit(benchmark::kMillisecond)->Iterations(20);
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
