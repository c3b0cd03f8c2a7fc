#pragma once

#include "collect/failure.h"
#include "collect/namelist.h"
#include "platform/filesystem.h"

#include <vector>

namespace namfex {

class EventYield;

struct WalkOutcome
{
    std::vector<Failure> failures;
    bool abandoned = false; // the event yield asked to stop
};

// Collects the full paths of everything below one directory, at every depth: files into
// FoundFiles, directories into FoundDirs. A directory's entries are all listed before any
// of its sub-directories is entered; the sub-directories are then walked, each completely,
// from the last one listed to the first. Names beginning with "." (and everything below
// such a directory) and names with "?" or bytes that are not UTF-8 are left out.
//
// Failures do not throw: a directory whose entries cannot be listed stays in FoundDirs,
// contributes nothing and is reported; an entry whose attributes cannot be read stops the
// walk there and is reported, unless it is an access error and skipUnreadable is set, or the
// entry has vanished since it was listed. A directory that is the same as one of its
// ancestors on the walk (a link back up the tree) is listed but not entered.
class DirectoryWalker
{
public:
    DirectoryWalker(FileSystem& fs, EventYield& yield) : m_fs(fs), m_yield(yield) {}

    WalkOutcome WalkDirectory(std::string_view path, bool resetResults, bool skipUnreadable);

    NameList& FoundFiles() { return m_foundFiles; }
    NameList& FoundDirs() { return m_foundDirs; }

private:
    struct Frame
    {
        std::size_t begin; // the directory's sub-directories are FoundDirs[begin, next)
        std::size_t next;  // still to be walked, from the last one down
        FileId id;
    };

    enum class Step { Listed, Skipped, Stop };
    Step enumerate(std::string_view path, bool skipUnreadable, const std::vector<Frame>& ancestors,
                   FileId& id, WalkOutcome& outcome);

    FileSystem& m_fs;
    EventYield& m_yield;
    NameList m_foundFiles;
    NameList m_foundDirs;
    DirListing m_listing;
    std::string m_pathBuffer;
};

} // namespace namfex
