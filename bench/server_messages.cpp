// A frame's worth of server messages for one client: queued into output blocks and
// handed to a transport that only counts, against appending the same bytes to one
// growing buffer (the least any queue must do). The counter "ratio" is server / reference.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "server/clients.h"
#include "server/game_table.h"
#include "server/message_blocks.h"
#include "server/server_env.h"

namespace
{
std::uint64_t sBytesSent = 0;

int sCountingSend(int, std::int32_t, const std::uint8_t*, int length)
{
    sBytesSent += static_cast<std::uint64_t>(length);
    return length;
}
void sNoHack(std::int32_t, const char*, int) {}
void sNoClose(std::int32_t) {}
void sNoData(std::int32_t, std::uint32_t) {}
std::uint32_t sNoGet(std::int32_t) { return 0; }

// Sizes of a typical frame's messages: unit refs, stats, positions, pongs, item actions.
constexpr std::uint32_t kSizes[] = {6, 7, 10, 5, 13, 33, 26, 1, 11, 6, 9, 40};
} // namespace

static void BM_QueueAndSendMessages(benchmark::State& state)
{
    static const ServerTransport transport{sCountingSend, sNoHack, sNoClose, sNoData, sNoGet};
    ServerSetTransport(&transport);
    ServerLimits limits;
    limits.maxQueuedBlocks = 1u << 20;
    ServerSetLimits(limits);
    SGAMEDATA game{};
    game.gameType = GAME_TYPE_OTHER; // the queue empties each upkeep
    GameClient client{};
    client.clientId = 1;
    const auto count = static_cast<std::size_t>(state.range(0));
    std::uint8_t message[64] = {0x0A};
    std::vector<std::uint8_t> reference;
    double serverNs = 0, referenceNs = 0;
    for (auto _ : state)
    {
        auto t0 = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < count; ++i)
            SCmdQueueMessage(&client, message, kSizes[i % std::size(kSizes)]);
        SCmdSendQueuedBlocks(&game, &client);
        auto t1 = std::chrono::steady_clock::now();
        reference.clear();
        for (std::size_t i = 0; i < count; ++i)
            reference.insert(reference.end(), message, message + kSizes[i % std::size(kSizes)]);
        benchmark::DoNotOptimize(reference.data());
        auto t2 = std::chrono::steady_clock::now();
        serverNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        referenceNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    SCmdFreeBlocks(&client);
    ServerSetTransport(nullptr);
    benchmark::DoNotOptimize(sBytesSent);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
    state.counters["ratio"] = referenceNs > 0 ? serverNs / referenceNs : 0;
}
BENCHMARK(BM_QueueAndSendMessages)->Arg(64)->Arg(1024);
