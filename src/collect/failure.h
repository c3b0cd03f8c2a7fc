#pragma once

#include "platform/filesystem.h"

#include <string>

namespace namfex {

// Something a drop could not read; the list it produced lacks what lies behind it.
struct Failure
{
    enum class Kind : std::uint8_t {
        Attributes,  // a dropped item's or an entry's attributes could not be read
        Listing,     // a directory's entries could not be listed
        Clipboard,   // the list could not be placed on the clipboard
        InvalidName, // a walked name a line list cannot show ("?", CR, LF, bytes not UTF-8): left out
    };

    Kind kind;
    std::string path; // empty for Clipboard; for InvalidName the raw bytes
    FsError error = FsError::Other;
    int code = 0;             // the system's error number, 0 if none (Clipboard: that of the sink)
    bool stoppedWalk = false; // the walk of the dropped folder ended at this entry

    friend bool operator==(const Failure&, const Failure&) = default;
};

// Names left out for their characters are counted, however many; only this many of them, the
// first met, are kept as failures to show.
constexpr std::size_t KeptInvalidNames = 10;

} // namespace namfex
