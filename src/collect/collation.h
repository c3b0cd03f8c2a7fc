#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct UCollator;

namespace namfex {

// Orders names the way the user's language does, without regard to letter case (accents
// do count). Backed by an ICU collator of secondary strength.
class NameCollator
{
public:
    // locale: a POSIX locale name such as "de_DE.UTF-8"; "C", "POSIX" or empty use the
    // language-neutral root order.
    // numeric: runs of digits compare by their numeric value ("2" before "10").
    explicit NameCollator(const std::string& locale, bool numeric = false);
    ~NameCollator();
    NameCollator(const NameCollator&) = delete;
    NameCollator& operator=(const NameCollator&) = delete;

    // The collation locale of the environment: LC_ALL, else LC_COLLATE, else LANG, else the
    // system's locale of the user (systemLocaleName).
    static std::string environmentLocale();

    // Sorts UTF-8 names in place. Names that compare equal keep their order. Long lists
    // are keyed and sorted in parts on `threads` threads (0: as many as the machine has
    // cores, at most 2); the order is the same for any number.
    // Once `stop` (if given) turns true, every thread gives up within a few milliseconds:
    // the names are then left as they were and false is returned. `places`, when given,
    // receives for each sorted place the name's place before sorting.
    bool sort(std::vector<std::string_view>& names, int threads = 0, const std::atomic<bool>* stop = nullptr,
              std::vector<std::uint32_t>* places = nullptr) const;

    // The collation key of a UTF-8 text, without its ending zero byte: keys compare byte by
    // byte (as unsigned) like the texts do. Lives in `key`; `text` is a buffer for the text's
    // UTF-16 form. Both may be reused for the next key.
    std::string_view sortKey(std::string_view utf8, std::u16string& text, std::string& key) const;

    // Negative, zero or positive as a sorts before, with or after b.
    int compare(std::string_view a, std::string_view b) const;

private:
    UCollator* m_collator = nullptr;
    // The order of a text that begins with a folder path ending in "/" is decided by the rest
    // alone when all the compared texts begin with it: true when this collator allows that.
    bool m_separatorSplits = false;
};

} // namespace namfex
