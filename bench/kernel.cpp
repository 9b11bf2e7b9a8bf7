// Costs of the calls every frame makes: the tick count, handle lookup,
// a wait on a signalled event, and an uncontended critical section.
#include <benchmark/benchmark.h>

#include "platform/clock.h"
#include "platform/win32/kernel_object.h"
#include "platform/sync.h"

static void BM_GetTickCount(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(GetTickCount());
}
BENCHMARK(BM_GetTickCount);

static void BM_HandleLookup(benchmark::State& state)
{
    HANDLE event = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(KernelObjectLookup(event));
    CloseHandle(event);
}
BENCHMARK(BM_HandleLookup);

static void BM_WaitSignalled(benchmark::State& state)
{
    HANDLE event = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(WaitForSingleObject(event, 0));
    CloseHandle(event);
}
BENCHMARK(BM_WaitSignalled);

static void BM_CriticalSection(benchmark::State& state)
{
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    for (auto _ : state)
    {
        EnterCriticalSection(&cs);
        LeaveCriticalSection(&cs);
    }
    DeleteCriticalSection(&cs);
}
BENCHMARK(BM_CriticalSection);
