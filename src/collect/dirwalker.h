#pragma once

#include "collect/failure.h"
#include "collect/namelist.h"
#include "platform/filesystem.h"

#include <string>
#include <vector>

namespace namfex {

class EventYield;

// How far a walk has got, for a progress display. The walker updates it on its calling
// thread, once per directory whose entries it takes over.
struct WalkProgress
{
    std::size_t names = 0; // files and directories found so far in this walk
    std::string folder;    // the directory whose entries were taken over last
};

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
//
// Threads: the lists and the event yield are used on the calling thread only, once per
// directory, in exactly that order. Other threads may list directories further down the
// tree ahead of time (through the FileSystem, which allows it); what they find is taken over
// in the walk's own order, so the lists come out the same as from a walk on one thread.
class DirectoryWalker
{
public:
    DirectoryWalker(FileSystem& fs, EventYield& yield);

    WalkOutcome WalkDirectory(std::string_view path, bool resetResults, bool skipUnreadable);

    NameList& FoundFiles() { return m_foundFiles; }
    NameList& FoundDirs() { return m_foundDirs; }

    // How many helper threads list directories ahead during a walk: 0 lists everything on
    // the calling thread. At most 2 are used; the default is 1 on machines with more than
    // one core, else 0.
    void setHelperThreads(int count);

    // Where the walk reports how far it has got; none by default.
    void setProgress(WalkProgress* progress) { m_progress = progress; }

private:
    FileSystem& m_fs;
    EventYield& m_yield;
    NameList m_foundFiles;
    NameList m_foundDirs;
    int m_helpers = 0;
    WalkProgress* m_progress = nullptr;
};

} // namespace namfex
