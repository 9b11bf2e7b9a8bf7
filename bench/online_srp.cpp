// The client's share of one SRP logon (A, then K, M1 and the check of the service's
// proof; goal under 2 ms) and the 160-bit hash of a 28-byte logon proof (goal under 1 us).
// The service's answers are made once beforehand: the same seed gives the same A.
#include <benchmark/benchmark.h>

#include <cstring>

#include "online/srp_client.h"
#include "online/vg_hash.h"
#include "online_service/srp_service.h"

namespace
{
void BM_SrpClientLogon(benchmark::State& state)
{
    SrpObject* object = nullptr;
    SrpCreate(&object);
    SrpSetSharedGroup(object);
    std::uint8_t salt[32], verifier[32], seed[20] = {9, 8, 7};
    SrpMakeVerifier(object, "BENCH", "PASSWORD", salt, verifier);

    SrpExchange ex{};
    SrpSeedRandomWith(object, seed);
    SrpStartLogon(object, &ex, "BENCH", "PASSWORD");
    online_service::SrpSession session("BENCH", salt, verifier, ex.A);
    SrpProcessChallenge(object, &ex, salt, session.B());
    std::uint8_t m2[20];
    if (!session.CheckClientProof(ex.M1, m2))
    {
        state.SkipWithError("the service refused the proof");
        return;
    }
    for (auto _ : state)
    {
        SrpSeedRandomWith(object, seed);
        SrpStartLogon(object, &ex, "BENCH", "PASSWORD");
        SrpProcessChallenge(object, &ex, salt, session.B());
        if (!SrpCheckServerProof(object, &ex, m2))
            state.SkipWithError("the service's proof did not match");
    }
    SrpDelete(object);
}
BENCHMARK(BM_SrpClientLogon)->Unit(benchmark::kMicrosecond);

void BM_VgHash160Proof(benchmark::State& state)
{
    std::uint8_t in[28] = {1, 2, 3, 4, 5, 6, 7, 8}, out[20];
    for (auto _ : state)
    {
        VgHash160(out, in, sizeof in);
        benchmark::DoNotOptimize(out);
        in[0] = out[0];
    }
}
BENCHMARK(BM_VgHash160Proof)->Unit(benchmark::kNanosecond);
} // namespace
