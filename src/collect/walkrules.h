#pragma once

#include "collect/glob.h"
#include "platform/filesystem.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace namfex {

// What a walk leaves out beyond its own rules. The defaults leave out nothing more and keep
// names beginning with "." out.
struct WalkRules
{
    // An entry whose name matches one of them is not listed, and a matching directory is not entered.
    std::vector<GlobPattern> exclude;
    // Entries down to this many levels below the walked directory are listed; directories at
    // the last level are listed but not entered. 0: no limit.
    std::uint32_t maxDepth = 0;
    // Names beginning with "." are listed and their directories entered.
    bool hidden = false;
    // Each listed entry's size and modification time are read with its listing (see EntryStat).
    bool entryStats = false;
    // Each found name's place in its folder's listing is noted.
    bool listingPlaces = false;

    bool isDefault() const { return exclude.empty() && maxDepth == 0 && !hidden && !notesDetails(); }
    bool notesDetails() const { return entryStats || listingPlaces; }

    // Whether a walk leaves an entry out by its name: a name beginning with "." unless they are
    // kept, and names the exclusions match (a directory left out is not entered either).
    bool leavesOut(std::string_view name) const
    {
        return (!hidden && (name.empty() || name.front() == '.')) || (!exclude.empty() && anyMatches(exclude, name));
    }
};

// What a walk notes beside a found name when its rules ask for it.
struct FoundDetail
{
    EntryStat stat;          // with entryStats
    std::uint32_t place = 0; // its place among the entries of its folder's listing
};

} // namespace namfex
