// The host's frame histogram gives the percentiles a sorted list of every sample gives,
// to its bins' resolution.
#include "frame_histogram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{
double sSortedPercentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5)];
}

TEST(FrameHistogram, PercentilesMatchTheSortedSamplesToTheirBin)
{
    std::mt19937 random(7);
    // Mostly short frames, a tail of slow ones, a few past a second.
    std::lognormal_distribution<double> frames(-1.5, 1.2);
    for (int n : {1, 2, 999, 20000})
    {
        FrameHistogram h;
        std::vector<double> samples;
        for (int i = 0; i < n; ++i)
        {
            const double ms = i % 997 == 5 ? 1500.0 : frames(random);
            samples.push_back(ms);
            h.Add(ms);
        }
        EXPECT_EQ(h.Count(), static_cast<std::uint64_t>(n));
        for (double p : {0.0, 0.5, 0.9, 0.99, 1.0})
        {
            const double want = std::min(sSortedPercentile(samples, p), 1000.0);
            const double resolution = want < 10 ? 0.001 : 0.1;
            EXPECT_LE(h.Percentile(p), want) << n << " samples, p " << p;
            EXPECT_GT(h.Percentile(p), want - resolution) << n << " samples, p " << p;
        }
    }
    EXPECT_EQ(FrameHistogram().Percentile(0.5), 0);
}
} // namespace
