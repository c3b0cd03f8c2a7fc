#pragma once

#include "collect/namelist.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace namfex {

class NameCollator;
struct OptionSet;

// The names one drop collects, shaped as they will appear in the list. Two lists exist:
// 0 keeps the order of adding, 1 is sorted (language order, case ignored). The active
// list index names the list in use; the other one is always empty.
class ResultList
{
public:
    // collationLocale: the POSIX locale whose order the sorted list follows.
    ResultList(const OptionSet& options, std::string collationLocale);
    ~ResultList();

    void setActiveListIndex(int index) { m_activeListIndex = index; }

    // Shapes a full path by the options (without path: the text after the last separator;
    // upper or lower case) and adds it to the active list. Empty names and duplicates are
    // added like any other.
    void AddToList(std::string_view entry);

    // Like AddToList, for an entry whose bytes live in `storage`: the list keeps the storage
    // alive and refers to the bytes instead of copying them where shaping leaves them as they are.
    void AddToList(std::string_view entry, const std::shared_ptr<NameArena>& storage);

    std::size_t size() const { return m_entries.size(); }
    // Makes room for `more` entries beyond those held, ahead of adding many at once.
    void reserveMore(std::size_t more) { m_entries.reserve(m_entries.size() + more); }

    // The list's text: every entry, in list order, followed by CR LF. The sorted list is put
    // in order here, once.
    std::string Gather();

    // Puts the sorted list in order now (Gather does it too, when it has not been done); the
    // unsorted list stays as it is. Touches nothing but this list, so it may run on another thread.
    // Once `stop` (if given) turns true the sort gives up within a few milliseconds, leaves the
    // list as it was and returns false.
    bool Sort(const std::atomic<bool>* stop = nullptr);

    // The same text, handed to `write` in pieces of about a megabyte, so that it never has
    // to be held whole. Stops and returns false as soon as `write` does.
    bool GatherInPieces(const std::function<bool(std::string_view)>& write);

    // The length of the gathered text in bytes.
    std::size_t GatheredSize() const;

    // Removes all entries and lets go of their storage.
    void Empty();

private:
    std::string_view shape(std::string_view entry, bool& changed);

    const OptionSet& m_options;
    std::string m_collationLocale;
    std::unique_ptr<NameCollator> m_collator; // made on the first sorted gathering
    int m_activeListIndex = 0;
    bool m_inOrder = true; // nothing was added since the sorted list was last put in order
    std::vector<std::string_view> m_entries;
    std::unique_ptr<NameArena> m_ownStorage; // also keeps the storage of entries that were not copied
    std::string m_caseBuffer;
};

} // namespace namfex
