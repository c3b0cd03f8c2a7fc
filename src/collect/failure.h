#pragma once

#include "platform/filesystem.h"

#include <string>

namespace namfex {

// Something a drop could not read; the list it produced lacks what lies behind it.
struct Failure
{
    enum class Kind : std::uint8_t {
        Attributes, // a dropped item's or an entry's attributes could not be read
        Listing,    // a directory's entries could not be listed
        Clipboard,  // the list could not be placed on the clipboard
    };

    Kind kind;
    std::string path; // empty for Clipboard
    FsError error = FsError::Other;
    int code = 0;             // the system's error number, 0 if none
    bool stoppedWalk = false; // the walk of the dropped folder ended at this entry

    friend bool operator==(const Failure&, const Failure&) = default;
};

} // namespace namfex
