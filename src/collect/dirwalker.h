#pragma once

#include "collect/failure.h"
#include "collect/namelist.h"
#include "collect/walkrules.h"
#include "platform/filesystem.h"

#include <string>
#include <vector>

namespace namfex {

class EventYield;

// How far a walk has got, for a progress display. The walker updates it on its calling
// thread, once per directory whose entries it takes over.
struct WalkProgress
{
    std::size_t names = 0;   // files and directories found so far in this walk
    std::string folder;      // the directory whose entries were taken over last
    std::size_t folders = 0; // directories taken over so far in this walk
};

struct WalkOutcome
{
    // In the order met; names left out for their characters are among them, the first
    // KeptInvalidNames of them.
    std::vector<Failure> failures;
    std::size_t invalidNames = 0; // names left out because a line list cannot show them
    bool abandoned = false;       // the event yield asked to stop
};

// Collects the full paths of everything below one directory, at every depth: files into
// FoundFiles, directories into FoundDirs. A directory's entries are all listed before any
// of its sub-directories is entered; the sub-directories are then walked, each completely,
// from the last one listed to the first. Names beginning with "." (and everything below
// such a directory) are left out without a word; names a line list cannot show ("?", CR,
// LF, bytes that are not UTF-8) are left out, counted and the first of them reported.
//
// Failures do not throw: a directory whose entries cannot be listed stays in FoundDirs,
// contributes nothing and is reported; an entry whose attributes cannot be read stops the
// walk there and is reported, unless it is an access error and skipUnreadable is set, or the
// entry has vanished since it was listed.
//
// Links: a link to a directory that lies within the walked one (its real path is the walked
// directory's real path or below it) is listed in FoundDirs but not entered: the walk enters
// that directory by its own path, so its files are named by their real paths. A link leading
// outside is followed. Besides, a directory (device and inode) is entered at most once per
// walk, the first time the walk reaches it in the order above. Reached again (a bind mount,
// two links to one folder outside, a link to an ancestor) it is listed in FoundDirs but not
// entered, so folders that link to each other, link farms and system trees cost no more than
// the directories they hold.
//
// Threads: the lists and the event yield are used on the calling thread only, in walk order,
// once per directory and, while the calling thread waits for the file system, at least every
// 50 ms; a yield that returns false ends the walk at once. A pool of threads lists the
// directories the walk will need next ahead of time (through the FileSystem, which allows
// it); what they find is taken over in the walk's own order, so the lists come out the same
// as from a walk on one thread. The pool sizes itself from how long its listings wait
// compared with the processor time they cost: one thread beside the calling one while they
// compute, up to 64 listings under way while they wait (a network share), never more open
// directories than the system's handle limit leaves the walk, and never more listed and not
// yet taken over than a window of memory ahead of the walk. Its threads end with the walk;
// when the walk is abandoned it returns at once, and threads still inside a request of the
// file system finish that request on their own (stragglers): they touch nothing of the walker
// or its lists any more, only the FileSystem, which must outlive them (the system's does).
// While stragglers are left, a new walk starts only as many threads as make up the limit.
class DirectoryWalker
{
public:
    DirectoryWalker(FileSystem& fs, EventYield& yield);

    WalkOutcome WalkDirectory(std::string_view path, bool resetResults, bool skipUnreadable);

    NameList& FoundFiles() { return m_foundFiles; }
    NameList& FoundDirs() { return m_foundDirs; }
    // When the walk rules ask for them, each found name's details, in the order of its list;
    // else empty.
    std::vector<FoundDetail>& FoundFileDetails() { return m_foundFileDetails; }
    std::vector<FoundDetail>& FoundDirDetails() { return m_foundDirDetails; }

    // A fixed number of threads that list directories ahead during a walk (at most 64; 0
    // lists everything on the calling thread), or a negative count for the default: the pool
    // sizes itself.
    void setHelperThreads(int count);

    // What the walk leaves out beyond its own rules: names matching a pattern (a directory is
    // then not entered), the levels below a depth; and whether it keeps names beginning with ".".
    void setWalkRules(const WalkRules& rules) { m_rules = rules; }

    // Where the walk reports how far it has got; none by default.
    void setProgress(WalkProgress* progress) { m_progress = progress; }

    // Threads of abandoned walks, of every walker, that have not ended yet.
    static std::size_t stragglers();
    // Returns once every thread of an abandoned walk has ended: before a FileSystem that
    // walks were given is destroyed. Waits as long as the file system keeps them.
    static void waitForStragglers();

private:
    FileSystem& m_fs;
    EventYield& m_yield;
    NameList m_foundFiles;
    NameList m_foundDirs;
    std::vector<FoundDetail> m_foundFileDetails;
    std::vector<FoundDetail> m_foundDirDetails;
    int m_helpers = -1;
    WalkProgress* m_progress = nullptr;
    WalkRules m_rules;
};

} // namespace namfex
