#pragma once

#include "collect/dirwalker.h"
#include "collect/droprecord.h"
#include "collect/failure.h"
#include "collect/resultlist.h"

#include <atomic>
#include <string>
#include <vector>

namespace namfex {

class ClipboardSink;
class EventYield;
class FileSystem;
class MessageSink;
struct OptionSet;

struct DropOutcome
{
    // Everything that could not be read, and the first KeptInvalidNames walked names left out
    // for their characters, in the order met.
    std::vector<Failure> failures;
    std::size_t invalidNames = 0; // walked names left out because a line list cannot show them
    int rejected = 0;             // items refused for a "?", CR or LF in their path
    bool abandoned = false;       // stopped on request; the clipboard was left untouched
    bool outOfMemory = false;     // memory ran out: nothing collected is kept, the clipboard was left untouched
    std::size_t names = 0;        // names in the list given to the clipboard
    std::size_t maskTested = 0;   // dropped files tested against the mask (none when it is empty)
    std::size_t maskPassed = 0;   // of those, the ones the mask let through
};

// How far a drop has got, for a progress display.
struct DropProgress
{
    enum class Phase { Collecting, Sorting, Placing };
    Phase phase = Phase::Collecting;
    // While collecting, the names found so far (files and folders, before the name-type
    // options and the mask); then the names in the list.
    std::size_t names = 0;
    // While collecting, the folder whose entries were taken over last; else empty.
    std::string folder;
};

// Turns one drop of file and folder paths into the list on the clipboard.
class DropProcessor
{
public:
    // collationLocale: the POSIX locale whose order the sorted list follows.
    DropProcessor(const OptionSet& options, FileSystem& fs, ClipboardSink& clipboard, MessageSink& messages,
                  EventYield& yield, std::string collationLocale);
    ~DropProcessor();

    // Goes through the dropped paths (native separators, UTF-8, invalid bytes already shown
    // as "?") in their order: a path with "?", CR or LF is refused with a message; a directory
    // gives its own name (unless file names only), and with sub-directories walked, the files
    // and then the directories below it; a file passes the name-type options and the mask. The
    // gathered list (CR LF after every name) goes to the clipboard, also when it is empty.
    // Failures are collected, the rest of the drop is processed; walked names that a line list
    // cannot show are left out and counted, the first few kept among the failures. When memory
    // runs out, all that the drop collected is let go and the outcome says so, with nothing
    // else in it.
    // Whenever the event yield says stop, the drop is abandoned at once, also while the list
    // is sorted or placed: the clipboard is then left untouched.
    DropOutcome CollectDroppedNames(const std::vector<std::string>& items);

    // Whether the drop keeps progress() up to date while it walks folders (off by default: it
    // costs a little per folder).
    void setReportsProgress(bool on);
    // How far the running drop has got. Kept on the thread that runs the drop: read it there,
    // between two of the drop's event-loop yields (from a timer of the window, say).
    DropProgress progress() const;

    // How the list is written and which names it takes beyond the options (see ListShape); the
    // default shape changes nothing. Set it between drops.
    void setShape(const ListShape& shape);

    // From now on each drop is kept as a record of what it collected (see DropRecord);
    // lastDrop() is the record of the last finished drop, none before this is called.
    void keepRecords();
    const DropRecord* lastDrop() const { return m_record.get(); }

    ResultList& results() { return m_results; }
    FileSystem& fileSystem() { return m_fs; }
    DirectoryWalker& walker() { return m_walker; }

private:
    void collect(const std::vector<std::string>& items, DropOutcome& outcome);
    void sort(DropOutcome& outcome);
    // Takes a walk's failures into the drop's, keeping no more invalid names than it shows.
    static void addWalkFailures(WalkOutcome& walk, DropOutcome& outcome);
    // Adds the walker's list to the results if wanted, and empties it. Returns false when
    // the drop was abandoned meanwhile.
    bool takeFound(NameList& found, std::vector<FoundDetail>& details, bool wanted, EntryKind kind);
    // Adds a dropped item, with its columns when the shape has any.
    void addDropped(const std::string& path, EntryKind kind);

    const OptionSet& m_options;
    FileSystem& m_fs;
    ClipboardSink& m_clipboard;
    MessageSink& m_messages;
    EventYield& m_yield;
    ResultList m_results;
    DirectoryWalker m_walker;

    DropProgress::Phase m_phase = DropProgress::Phase::Collecting;
    std::size_t m_found = 0;  // names found by this drop outside the running walk
    std::size_t m_listed = 0; // names in the list once collecting has ended
    bool m_walking = false;
    WalkProgress m_walkProgress;
    std::atomic<bool> m_stopSort = false; // asks a sort that runs aside to give up
    std::unique_ptr<DropRecord> m_record; // while records are kept
};

} // namespace namfex
