#include "collect/walk/poolsize.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace namfex {
namespace {

// A listing that waits this many times as long as it computes is bound by the file system
// (a share, a cold disk): then more listings under way at once pay off.
constexpr double WaitingRatio = 3.0;
// A listing too short to measure its CPU time counts as this many nanoseconds of it.
constexpr double LeastCpu = 1000.0;

} // namespace

std::optional<PoolSize> poolSize(std::span<const ListingTime> samples, unsigned cores, int maxListings)
{
    const std::size_t count = std::min(samples.size(), PoolSamples);
    if (count < SamplesBeforeSizing)
        return std::nullopt;
    std::array<double, PoolSamples> ratios{};
    for (std::size_t i = 0; i < count; ++i)
        ratios[i] = samples[i].wall / std::max(samples[i].cpu, LeastCpu);
    std::nth_element(ratios.begin(), ratios.begin() + count / 2, ratios.begin() + count);
    const double ratio = ratios[count / 2];
    const bool waiting = ratio >= WaitingRatio;
    // Waiting listings: about one processor's worth of them under way, each costing 1/ratio
    // of one. Computing ones: one worker beside the walk's thread, on more than one core.
    const int wanted = waiting ? static_cast<int>(std::ceil(std::min(ratio, double(MaxWorkers)))) *
                                     std::max(1, static_cast<int>(cores) / 2)
                               : (cores > 1 ? 1 : 0);
    return PoolSize{waiting, std::min({wanted, MaxWorkers, maxListings - 1})};
}

} // namespace namfex
