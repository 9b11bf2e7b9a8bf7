// What the server benchmarks share: the sample tables they need and how frame times are
// reported (median and 99th percentile in microseconds).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "support/sample_tables.h"

inline bool BenchSampleTablesOrSkip(benchmark::State& state)
{
    if (SampleTablesBesideProgram())
        return true;
    state.SkipWithError("no sample tables beside the program");
    return false;
}

inline double BenchPercentile(std::vector<double> us, int percent)
{
    if (us.empty())
        return 0;
    std::sort(us.begin(), us.end());
    return us[std::min(us.size() - 1, us.size() * static_cast<std::size_t>(percent) / 100)];
}

inline void BenchReportFrames(benchmark::State& state, const std::vector<double>& us)
{
    if (us.empty())
        return;
    state.counters["median_us"] = BenchPercentile(us, 50);
    state.counters["p99_us"] = BenchPercentile(us, 99);
}

// The median against a reference timed in the same run.
inline void BenchReportRatio(benchmark::State& state, const std::vector<double>& us,
                             const std::vector<double>& reference)
{
    const double median = BenchPercentile(us, 50), base = BenchPercentile(reference, 50);
    state.counters["median_us"] = median;
    state.counters["reference_us"] = base;
    state.counters["ratio"] = base > 0 ? median / base : 0;
}
