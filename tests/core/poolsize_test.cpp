#include "collect/walk/poolsize.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace namfex {
namespace {

// `count` listings that each waited `ratio` times as long as they computed (1 ms each).
std::vector<ListingTime> listings(std::size_t count, double ratio)
{
    return std::vector<ListingTime>(count, ListingTime{ratio * 1e6, 1e6});
}

std::vector<ListingTime> operator+(std::vector<ListingTime> a, const std::vector<ListingTime>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The pool's size from the timings of the last listings: what the thread that times them
// feeds in, and what the pool grows or shrinks to.
TEST(PoolSizeTest, FromListingTimes)
{
    struct Case
    {
        const char* name;
        std::vector<ListingTime> samples;
        unsigned cores;
        int maxListings;
        std::optional<PoolSize> expected;
    };
    const Case cases[] = {
        {"NothingTimedYet", {}, 2, 65, std::nullopt},
        {"TooFewTimedToSay", listings(4, 50), 2, 65, std::nullopt},
        {"ComputingOnTwoCoresOneWorker", listings(5, 1), 2, 65, PoolSize{false, 1}},
        {"ComputingOnOneCoreNoWorker", listings(5, 1), 1, 65, PoolSize{false, 0}},
        {"ComputingOnEightCoresStillOneWorker", listings(15, 2), 8, 65, PoolSize{false, 1}},
        {"JustBelowWaiting", listings(5, 2.99), 2, 65, PoolSize{false, 1}},
        {"WaitingThreeTimesAsLong", listings(5, 3), 2, 65, PoolSize{true, 3}},
        {"WaitingRoundsUp", listings(5, 4.2), 2, 65, PoolSize{true, 5}},
        {"WaitingTenTimesOnTwoCores", listings(5, 10), 2, 65, PoolSize{true, 10}},
        {"WaitingOnOneCore", listings(5, 10), 1, 65, PoolSize{true, 10}},
        {"WaitingTenTimesOnEightCores", listings(5, 10), 8, 65, PoolSize{true, 40}},
        {"ShareAtMostSixtyFour", listings(5, 1000), 2, 65, PoolSize{true, 64}},
        {"ShareAtMostSixtyFourOnEightCores", listings(5, 30), 8, 65, PoolSize{true, 64}},
        {"FewHandlesLimitIt", listings(5, 1000), 2, 9, PoolSize{true, 8}},
        {"OneHandleNoWorker", listings(5, 1000), 2, 1, PoolSize{true, 0}},
        {"FewHandlesWhileComputing", listings(5, 1), 2, 1, PoolSize{false, 0}},
        // The median: a few listings held up, or a few fast ones, change nothing.
        {"TwoHeldUpOfFive", listings(3, 1) + listings(2, 100), 2, 65, PoolSize{false, 1}},
        {"ThreeWaitingOfFive", listings(2, 1) + listings(3, 100), 2, 65, PoolSize{true, 64}},
        {"SevenFastOfFifteen", listings(7, 1) + listings(8, 6), 2, 65, PoolSize{true, 6}},
        // A listing too short to have measurable CPU time counts as a microsecond of it.
        {"NoCpuTimeMeasured", std::vector<ListingTime>(5, ListingTime{8000, 0}), 2, 65, PoolSize{true, 8}},
        // Only the first fifteen given are taken.
        {"AtMostFifteen", listings(15, 1) + listings(10, 100), 2, 65, PoolSize{false, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<PoolSize> size = poolSize(c.samples, c.cores, c.maxListings);
        ASSERT_EQ(size.has_value(), c.expected.has_value());
        if (size) {
            EXPECT_EQ(size->waiting, c.expected->waiting);
            EXPECT_EQ(size->workers, c.expected->workers);
        }
    }
}

} // namespace
} // namespace namfex
