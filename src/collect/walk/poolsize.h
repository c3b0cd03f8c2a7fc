#pragma once

#include <cstddef>
#include <optional>
#include <span>

namespace namfex {

// The most listings a walk has under way at once besides its own thread's.
constexpr int MaxWorkers = 64;
// How many of the last timed listings the pool's size is taken from, and how many are timed
// before the pool's size changes at all.
constexpr std::size_t PoolSamples = 15;
constexpr std::size_t SamplesBeforeSizing = 5;

// One timed listing: the time that passed and the part of it the listing's thread computed
// (waiting for a processor counts as computing), in nanoseconds.
struct ListingTime
{
    double wall = 0;
    double cpu = 0;
};

struct PoolSize
{
    bool waiting = false; // the listings wait on the file system more than they compute
    int workers = 0;      // listing threads besides the walk's own
    friend bool operator==(const PoolSize&, const PoolSize&) = default;
};

// The pool's size for the last listings timed (in any order, at most PoolSamples of them), on a
// machine of `cores` processors where at most `maxListings` listings may be under way at once,
// the walk's own thread's included (at least 1). Taken from the median of their wall to CPU
// time, so that one listing that was held up changes nothing; none while fewer than
// SamplesBeforeSizing were timed, as a slow first listing (a cold start) says little. Reads no
// clock and fails in no way.
std::optional<PoolSize> poolSize(std::span<const ListingTime> samples, unsigned cores, int maxListings);

} // namespace namfex
