#pragma once

#include "collect/dirwalker.h"
#include "platform/services.h"

#include <cstddef>

namespace namfex::test {

// Counts the walker's yields once per directory taken over, told apart by the progress
// record from those it makes while it waits for the file system (how many of those come
// depends on how long the requests take); stops the walk at the directory given. Give the
// walker `progress` with setProgress.
class DirectoryYield final : public EventYield
{
public:
    explicit DirectoryYield(int abandonAt = -1) : m_abandonAt(abandonAt) {}
    bool yield() override
    {
        ++all;
        if (progress.folders != m_seen) {
            m_seen = progress.folders;
            if (++count == m_abandonAt)
                m_abandoned = true;
        }
        return !m_abandoned;
    }
    WalkProgress progress;
    int count = 0; // yields after a directory was taken over
    int all = 0;   // every yield, those made while waiting included

private:
    int m_abandonAt;
    std::size_t m_seen = 0;
    bool m_abandoned = false;
};

} // namespace namfex::test
