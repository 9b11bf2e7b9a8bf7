// Costs of the region operations that invalidation and clipping repeat:
// setting a rectangle, and combining many-band regions.
#include <benchmark/benchmark.h>

#include "platform/win32/region.h"

namespace
{
// A comb of n bands of n spans, the worst shape a window's update region reaches.
RGNHANDLE sComb(int n, LONG offset)
{
    RGNHANDLE result = RgnNewEmpty(), cell = RgnNewEmpty();
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            RgnRect rc{offset + x * 10, offset + y * 10, offset + x * 10 + 6, offset + y * 10 + 6};
            RgnSetRect(cell, &rc);
            RgnUnion(result, result, cell);
        }
    RgnDispose(cell);
    return result;
}
} // namespace

static void BM_RgnSetRect(benchmark::State& state)
{
    RGNHANDLE r = RgnNewEmpty();
    RgnRect rc{0, 0, 640, 480};
    for (auto _ : state)
        RgnSetRect(r, &rc);
    RgnDispose(r);
}
BENCHMARK(BM_RgnSetRect);

static void BM_RgnCombine(benchmark::State& state)
{
    int n = static_cast<int>(state.range(0));
    RGNHANDLE a = sComb(n, 0), b = sComb(n, 3), d = RgnNewEmpty();
    int op = static_cast<int>(state.range(1));
    for (auto _ : state)
    {
        (op == 0 ? RgnUnion : op == 1 ? RgnIntersect : RgnDiff)(d, a, b);
        benchmark::DoNotOptimize(RgnGetRectCount(d));
    }
    RgnDispose(a);
    RgnDispose(b);
    RgnDispose(d);
}
BENCHMARK(BM_RgnCombine)->ArgsProduct({{2, 8, 32}, {0, 1, 2}});
