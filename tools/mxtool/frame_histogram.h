// Frame times in a fixed histogram: a host that runs for days keeps the same few kilobytes
// for its percentiles instead of a sample for every frame. Microsecond bins up to 10 ms,
// 100-microsecond bins up to 1 s, and one bin for longer frames (counted as 1 s).
#pragma once

#include <array>
#include <cstdint>

class FrameHistogram
{
  public:
    void Add(double ms)
    {
        const double us = ms < 0 ? 0 : ms * 1000.0;
        std::size_t bin = kBins - 1;
        if (us < kFineLimitUs)
            bin = static_cast<std::size_t>(us);
        else if (us < kCoarseLimitUs)
            bin = kFineBins + static_cast<std::size_t>((us - kFineLimitUs) / kCoarseStepUs);
        ++counts_[bin];
        ++total_;
    }

    std::uint64_t Count() const { return total_; }

    // The p-quantile (0 to 1) in ms, nearest rank as a sorted list of the samples gives it,
    // to the resolution of its bin (the bin's lower edge); 0 without samples.
    double Percentile(double p) const
    {
        if (total_ == 0)
            return 0;
        const auto rank = static_cast<std::uint64_t>(p * static_cast<double>(total_ - 1) + 0.5);
        std::uint64_t seen = 0;
        for (std::size_t bin = 0; bin < kBins; ++bin)
        {
            seen += counts_[bin];
            if (seen > rank)
                return LowerEdgeUs(bin) / 1000.0;
        }
        return LowerEdgeUs(kBins - 1) / 1000.0;
    }

  private:
    static constexpr double kFineLimitUs = 10000, kCoarseLimitUs = 1000000, kCoarseStepUs = 100;
    static constexpr std::size_t kFineBins = 10000;
    static constexpr std::size_t kBins = kFineBins + 9900 + 1;

    static double LowerEdgeUs(std::size_t bin)
    {
        return bin < kFineBins ? static_cast<double>(bin)
                               : kFineLimitUs + static_cast<double>(bin - kFineBins) * kCoarseStepUs;
    }

    std::array<std::uint32_t, kBins> counts_{};
    std::uint64_t total_ = 0;
};
