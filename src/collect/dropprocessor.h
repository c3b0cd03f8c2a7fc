#pragma once

#include "collect/dirwalker.h"
#include "collect/failure.h"
#include "collect/resultlist.h"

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
    std::vector<Failure> failures; // everything that could not be read, in the order met
    int rejected = 0;              // items refused for a "?" in their path
    bool abandoned = false;        // stopped on request; the clipboard was left untouched
    bool outOfMemory = false;      // memory ran out: nothing collected is kept, the clipboard was left untouched
    std::size_t names = 0;         // names in the list given to the clipboard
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
    // as "?") in their order: a path with "?" is refused with a message; a directory gives
    // its own name (unless file names only), and with sub-directories walked, the files and
    // then the directories below it; a file passes the name-type options and the mask. The
    // gathered list (CR LF after every name) goes to the clipboard, also when it is empty.
    // Failures are collected, the rest of the drop is processed. When memory runs out, all
    // that the drop collected is let go and the outcome says so, with nothing else in it.
    DropOutcome CollectDroppedNames(const std::vector<std::string>& items);

    ResultList& results() { return m_results; }
    FileSystem& fileSystem() { return m_fs; }
    DirectoryWalker& walker() { return m_walker; }

private:
    void collect(const std::vector<std::string>& items, DropOutcome& outcome);
    void sort(DropOutcome& outcome);
    bool maskAccepts(std::string_view path) const;
    // Adds the walker's list to the results if wanted, and empties it. Returns false when
    // the drop was abandoned meanwhile.
    bool takeFound(NameList& found, bool wanted);

    const OptionSet& m_options;
    FileSystem& m_fs;
    ClipboardSink& m_clipboard;
    MessageSink& m_messages;
    EventYield& m_yield;
    ResultList m_results;
    DirectoryWalker m_walker;
};

} // namespace namfex
