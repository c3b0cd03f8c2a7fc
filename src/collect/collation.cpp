#include "collect/collation.h"

#include "platform/filesystem.h"

#include <unicode/ucol.h>
#include <unicode/uset.h>
#include <unicode/ustring.h>
#include <unicode/uvernum.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "collect/namelist.h"

namespace namfex {
namespace {

// "de_DE.UTF-8@euro" -> "de_DE"; "C" and "POSIX" -> the root locale.
std::string icuLocaleName(const std::string& posix)
{
    std::string name = posix.substr(0, posix.find_first_of(".@"));
    if (name == "C" || name == "POSIX")
        return "root";
    return name.empty() ? "root" : name;
}

// A name's collation key with its first eight bytes as a number, so that most comparisons
// need no memory access beyond the record. Sort keys hold no zero byte before their end, so
// the zero padding of a short key orders it exactly like the bytes themselves would. Keys
// longer than eight bytes are stored with eight zero bytes after them, so that the rest
// is compared eight bytes at a time in the same way.
struct Keyed
{
    std::uint64_t prefix;
    const char* key;
    std::uint32_t length;
    std::uint32_t index;  // the name's position in the list before sorting
    std::uint32_t folder; // its folder's number, later its folder's place (see FolderOrder)
};

constexpr std::string_view KeyPadding("\0\0\0\0\0\0\0\0", 8);

// Eight key bytes from `bytes` as a number that orders like them.
std::uint64_t keyWord(const char* bytes)
{
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::little)
        word = __builtin_bswap64(word);
    return word;
}

bool keyLess(const Keyed& a, const Keyed& b)
{
    if (a.prefix != b.prefix)
        return a.prefix < b.prefix;
    if (a.length <= 8 || b.length <= 8)
        return a.length < b.length; // equal first bytes: the shorter key is the other's beginning
    for (std::size_t at = 8;; at += 8) {
        const std::uint64_t wa = keyWord(a.key + at);
        const std::uint64_t wb = keyWord(b.key + at);
        if (wa != wb)
            return wa < wb;
        if (at + 8 > a.length || at + 8 > b.length)
            return false; // one ended inside these equal bytes, so both did: the keys are equal
    }
}

// Reusable buffers for turning one UTF-8 text into its collation key.
class KeyMaker
{
public:
    explicit KeyMaker(const UCollator* collator) : m_collator(collator) {}

    // The key's bytes without the zero byte that ends them; valid until the next call.
    std::string_view bytes(std::string_view utf8)
    {
        toUtf16(utf8);
        int32_t length = ucol_getSortKey(m_collator, m_text.data(), static_cast<int32_t>(m_text.size()), m_key.data(),
                                         static_cast<int32_t>(m_key.size()));
        if (length > static_cast<int32_t>(m_key.size())) {
            m_key.resize(length);
            length =
                ucol_getSortKey(m_collator, m_text.data(), static_cast<int32_t>(m_text.size()), m_key.data(), length);
        }
        const std::size_t size = length > 0 ? static_cast<std::size_t>(length - 1) : 0;
        return {reinterpret_cast<const char*>(m_key.data()), size};
    }

    Keyed key(std::string_view utf8, std::uint32_t index, std::uint32_t folder, NameArena& arena)
    {
        const std::string_view key = bytes(utf8);
        Keyed keyed{0, nullptr, static_cast<std::uint32_t>(key.size()), index, folder};
        for (std::size_t i = 0; i < 8; ++i)
            keyed.prefix = (keyed.prefix << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0);
        if (key.size() > 8)
            keyed.key = arena.store(key, KeyPadding).data();
        return keyed;
    }

private:
    void toUtf16(std::string_view utf8)
    {
        m_text.resize(utf8.size() + 1);
        // Plain ASCII is the common case and needs no decoding.
        std::size_t i = 0;
        while (i < utf8.size() && static_cast<unsigned char>(utf8[i]) < 0x80) {
            m_text[i] = static_cast<UChar>(utf8[i]);
            ++i;
        }
        if (i == utf8.size()) {
            m_text.resize(i);
            return;
        }
        // The rest starts on a character boundary, so it decodes the same on its own.
        UErrorCode status = U_ZERO_ERROR;
        int32_t length = 0;
        u_strFromUTF8WithSub(m_text.data() + i, static_cast<int32_t>(m_text.size() - i), &length, utf8.data() + i,
                             static_cast<int32_t>(utf8.size() - i), 0xFFFD, nullptr, &status);
        m_text.resize(U_SUCCESS(status) ? i + static_cast<std::size_t>(length) : 0);
    }

    const UCollator* m_collator;
    std::vector<UChar> m_text;
    std::vector<uint8_t> m_key = std::vector<uint8_t>(512);
};

UCollator* cloneCollator(const UCollator* collator)
{
    UErrorCode status = U_ZERO_ERROR;
#if U_ICU_VERSION_MAJOR_NUM >= 71
    UCollator* clone = ucol_clone(collator, &status);
#else
    UCollator* clone = ucol_safeClone(collator, nullptr, nullptr, &status);
#endif
    return U_SUCCESS(status) ? clone : nullptr;
}

// Whether the collation elements of a text "P/x" are always those of "P/" followed by those
// of "x". Then for texts that all begin with the same "P/" the levels compare the same in
// the rest alone, so their keys may leave it out. That holds unless a contraction or a
// context rule involves "/" (none does in the common tailorings), or secondary differences
// count from the end of the text (then the common beginning takes part at the end).
bool separatorSplits(const UCollator* collator)
{
    UErrorCode status = U_ZERO_ERROR;
    // Numeric collation keeps the split: a run of digits ends at the "/".
    if (ucol_getAttribute(collator, UCOL_FRENCH_COLLATION, &status) != UCOL_OFF || U_FAILURE(status))
        return false;
    USet* contractions = uset_openEmpty();
    ucol_getContractionsAndExpansions(collator, contractions, nullptr, true, &status);
    bool splits = U_SUCCESS(status);
    std::vector<UChar> text(64);
    for (int32_t i = 0, n = uset_getItemCount(contractions); splits && i < n; ++i) {
        UChar32 start = 0, end = 0;
        int32_t length =
            uset_getItem(contractions, i, &start, &end, text.data(), static_cast<int32_t>(text.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            status = U_ZERO_ERROR;
            text.resize(length);
            length = uset_getItem(contractions, i, &start, &end, text.data(), length, &status);
        }
        if (U_FAILURE(status))
            splits = false;
        else if (length == 0)
            splits = !(start <= '/' && '/' <= end); // a range of single code points
        else
            splits = std::find(text.begin(), text.begin() + length, u'/') == text.begin() + length;
    }
    uset_close(contractions);
    return splits;
}

// Thrown out of a sort's work once it is asked to stop; caught by NameCollator::sort.
struct SortStopped
{
};

void throwIfStopped(const std::atomic<bool>* stop)
{
    if (stop && stop->load(std::memory_order_relaxed))
        throw SortStopped{};
}

// The beginning that all names share, up to and including its last "/".
std::size_t commonFolderLength(const std::vector<std::string_view>& names, const std::atomic<bool>* stop)
{
    std::string_view common = names.front();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if ((i & 0xFFF) == 0)
            throwIfStopped(stop);
        const std::string_view name = names[i];
        std::size_t same = 0;
        const std::size_t limit = std::min(common.size(), name.size());
        while (same < limit && common[same] == name[same])
            ++same;
        common = common.substr(0, same);
        if (common.empty())
            return 0;
    }
    const std::size_t slash = common.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

// Where a name parts into its folder (up to and including the last "/") and its leaf.
std::size_t leafStart(std::string_view name)
{
    const std::size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

// The folders of full paths, in collation order. When the collation elements of "F/x" are
// those of "F/" followed by those of "x" (see separatorSplits), two names compare as follows:
// - in the same folder, as their leaves do;
// - in folders whose primary weights differ before either folder ends, as their folders do,
//   because that difference decides before a leaf is reached;
// - in folders where the primary weights of one begin those of the other ("a/" and "a/b/",
//   "A/" and "a/"), only whole.
// A key lists a text's primary weights first, ended by a 01 byte, and the primary weights of
// a text's beginning are written as a beginning of its key: when the primary weights of "F/"
// begin those of "G/", the key of "G/" begins with the primary bytes of the key of "F/".
class FolderOrder
{
public:
    // keys: each folder's collation key, by folder number. Gives up with SortStopped once
    // `stop` turns true (a tree can have millions of folders).
    FolderOrder(const std::vector<std::string_view>& keys, const std::atomic<bool>* stop)
    {
        const auto count = static_cast<std::uint32_t>(keys.size());
        std::vector<std::uint32_t> order(count);
        for (std::uint32_t i = 0; i < count; ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            throwIfStopped(stop);
            return keys[a] < keys[b];
        });
        std::vector<std::string_view> sorted(count);
        m_place.resize(count);
        for (std::uint32_t place = 0; place < count; ++place) {
            sorted[place] = keys[order[place]];
            m_place[order[place]] = place;
        }
        // The keys that begin with the same bytes lie together in this order, from the
        // first of them on: a key begins with its own primary bytes, and a key before it
        // that began with them would have the same primary bytes.
        m_sharedEnd.resize(count);
        for (std::uint32_t place = 0; place < count; ++place) {
            if ((place & 0xFFF) == 0)
                throwIfStopped(stop);
            const std::string_view primary = sorted[place].substr(0, sorted[place].find('\x01'));
            const auto end = std::partition_point(sorted.begin() + place, sorted.end(),
                                                  [&](std::string_view key) { return key.starts_with(primary); });
            m_sharedEnd[place] = static_cast<std::uint32_t>(end - sorted.begin());
        }
    }

    std::uint32_t place(std::uint32_t folder) const { return m_place[folder]; }

    // Whether names in the folders at places a < b must be compared whole: whether the
    // primary bytes of the one at a begin the key at b.
    bool entangled(std::uint32_t a, std::uint32_t b) const { return b < m_sharedEnd[a]; }

private:
    std::vector<std::uint32_t> m_place; // by folder number
    // By place: the end of the places whose keys begin with this one's primary bytes.
    std::vector<std::uint32_t> m_sharedEnd;
};

// The collation order of keyed names (see FolderOrder). Gives up the sort it serves, by
// throwing SortStopped, once `stop` turns true: a relaxed load per comparison costs next to
// nothing beside the comparison, and it bounds the time to stop on any length of list.
class NameLess
{
public:
    NameLess(const UCollator* collator, const std::vector<std::string_view>& names, const FolderOrder& folders,
             const std::atomic<bool>* stop)
        : m_collator(collator), m_names(names), m_folders(folders), m_stop(stop)
    {
    }

    bool operator()(const Keyed& a, const Keyed& b) const
    {
        throwIfStopped(m_stop);
        if (a.folder == b.folder)
            return keyLess(a, b);
        if (a.folder < b.folder ? !m_folders.entangled(a.folder, b.folder) : !m_folders.entangled(b.folder, a.folder))
            return a.folder < b.folder;
        return wholeLess(m_names[a.index], m_names[b.index]);
    }

private:
    // Whether x comes before y, compared from the last "/" of their common beginning on: the
    // order does not depend on the beginning (see separatorSplits).
    bool wholeLess(std::string_view x, std::string_view y) const
    {
        const std::size_t limit = std::min(x.size(), y.size());
        std::size_t same = 0;
        while (same + 8 <= limit && std::memcmp(x.data() + same, y.data() + same, 8) == 0)
            same += 8;
        while (same < limit && x[same] == y[same])
            ++same;
        const std::size_t cut = leafStart(x.substr(0, same));
        x.remove_prefix(cut);
        y.remove_prefix(cut);
        UErrorCode status = U_ZERO_ERROR;
        return ucol_strcollUTF8(m_collator, x.data(), static_cast<int32_t>(x.size()), y.data(),
                                static_cast<int32_t>(y.size()), &status) == UCOL_LESS;
    }

    const UCollator* m_collator;
    const std::vector<std::string_view>& m_names;
    const FolderOrder& m_folders;
    const std::atomic<bool>* m_stop;
};

// How many of the first k elements of the stable merge of a and b come from a (ties go to a).
std::size_t mergeSplit(const Keyed* a, std::size_t na, const Keyed* b, std::size_t nb, std::size_t k,
                       const NameLess& less)
{
    std::size_t lo = k > nb ? k - nb : 0;
    std::size_t hi = std::min(k, na);
    while (lo < hi) {
        const std::size_t i = lo + (hi - lo) / 2;
        if (!less(b[k - i - 1], a[i]))
            lo = i + 1; // a[i] comes before b[k-i-1], so it is among the first k
        else
            hi = i;
    }
    return lo;
}

// Lists shorter than this are sorted on the calling thread alone.
constexpr std::size_t ParallelFrom = 20000;
constexpr int MaxSortThreads = 2;

// What one thread of a sort works on: a part of the names, and the folders found in it.
struct SortPart
{
    std::size_t begin = 0, end = 0;
    const UCollator* collator = nullptr;
    NameArena keys;
    std::vector<std::string_view> folders; // by the part's own folder number
    std::vector<std::string_view> folderKeys;
    std::vector<std::uint32_t> folderNumbers; // the list's number for each of the part's own
};

} // namespace

NameCollator::NameCollator(const std::string& locale, bool numeric)
{
    UErrorCode status = U_ZERO_ERROR;
    m_collator = ucol_open(icuLocaleName(locale).c_str(), &status);
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        m_collator = ucol_open("", &status);
    }
    ucol_setStrength(m_collator, UCOL_SECONDARY);
    if (numeric) {
        status = U_ZERO_ERROR;
        ucol_setAttribute(m_collator, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
    }
    m_separatorSplits = separatorSplits(m_collator);
}

NameCollator::~NameCollator()
{
    ucol_close(m_collator);
}

std::string NameCollator::environmentLocale()
{
    for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return value;
    }
    return systemLocaleName();
}

bool NameCollator::sort(std::vector<std::string_view>& names, int threads, const std::atomic<bool>* stop,
                        std::vector<std::uint32_t>* places) const
{
    // One key per name, then byte comparison of keys: far cheaper than collating pairs.
    // Only names in folders that begin alike are collated as pairs.
    const std::size_t count = names.size();
    if (count < 2) {
        if (places)
            places->assign(count, 0);
        return !(stop && stop->load(std::memory_order_relaxed));
    }
    if (threads <= 0)
        threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    threads = std::min(threads, MaxSortThreads);
    if (count < ParallelFrom)
        threads = 1;

    // Full paths below one dropped folder share its path: their keys can do without it.
    // Where the collator allows, a name is keyed by its leaf alone and its folder once for
    // all the names in it (see FolderOrder): leaves are far shorter than paths.
    std::size_t skip = 0;
    // Left uninitialised: its memory is first touched while the names are keyed, where a stop
    // is heeded, and not all at once here (millions of records take a while to clear).
    std::unique_ptr<Keyed[]> keyed(new Keyed[count]);

    // Each thread works on its own part of the names, with its own collator.
    const std::unique_ptr<UCollator, decltype(&ucol_close)> clone(threads > 1 ? cloneCollator(m_collator) : nullptr,
                                                                  &ucol_close);
    std::vector<SortPart> parts(clone ? 2 : 1);
    for (std::size_t p = 0; p < parts.size(); ++p) {
        parts[p].begin = count * p / parts.size();
        parts[p].end = count * (p + 1) / parts.size();
        parts[p].collator = p == 0 ? m_collator : clone.get();
    }
    // A stop ends each thread's work with SortStopped, and memory may run out on any thread: a
    // helper's failure is handed to the calling thread, which throws it once every part has
    // ended. A part that gets no thread is done here.
    const auto onAllParts = [&](const auto& work) {
        std::vector<std::exception_ptr> failed(parts.size());
        {
            std::vector<std::jthread> helpers;
            for (std::size_t p = 1; p < parts.size(); ++p) {
                const auto task = [&, p] {
                    try {
                        work(parts[p]);
                    } catch (...) {
                        failed[p] = std::current_exception();
                    }
                };
                try {
                    helpers.emplace_back(task);
                } catch (const std::system_error&) {
                    task();
                }
            }
            work(parts.front());
        }
        for (const std::exception_ptr& failure : failed) {
            if (failure)
                std::rethrow_exception(failure);
        }
    };

    try {
        skip = m_separatorSplits ? commonFolderLength(names, stop) : 0;

        // Key every leaf, and every folder once per part.
        onAllParts([&](SortPart& part) {
            KeyMaker maker(part.collator);
            std::unordered_map<std::string_view, std::uint32_t> numbers;
            std::string_view folder;
            std::uint32_t number = 0;
            for (std::size_t i = part.begin; i < part.end; ++i) {
                if ((i & 0xFFF) == 0)
                    throwIfStopped(stop);
                std::string_view name = names[i].substr(skip);
                const std::size_t leaf = m_separatorSplits ? leafStart(name) : 0;
                if (i == part.begin || name.substr(0, leaf) != folder) {
                    folder = name.substr(0, leaf);
                    const auto [at, added] =
                        numbers.try_emplace(folder, static_cast<std::uint32_t>(part.folders.size()));
                    if (added) {
                        part.folders.push_back(folder);
                        part.folderKeys.push_back(part.keys.store(maker.bytes(folder)));
                    }
                    number = at->second;
                }
                keyed[i] = maker.key(name.substr(leaf), static_cast<std::uint32_t>(i), number, part.keys);
            }
        });

        // Number the folders for the whole list and put them in order.
        std::unordered_map<std::string_view, std::uint32_t> numbers;
        std::vector<std::string_view> folderKeys;
        for (SortPart& part : parts) {
            for (std::size_t f = 0; f < part.folders.size(); ++f) {
                if ((f & 0xFFF) == 0)
                    throwIfStopped(stop);
                const auto [at, added] =
                    numbers.try_emplace(part.folders[f], static_cast<std::uint32_t>(folderKeys.size()));
                if (added)
                    folderKeys.push_back(part.folderKeys[f]);
                part.folderNumbers.push_back(at->second);
            }
        }
        const FolderOrder order(folderKeys, stop);

        onAllParts([&](SortPart& part) {
            for (std::size_t i = part.begin; i < part.end; ++i)
                keyed[i].folder = order.place(part.folderNumbers[keyed[i].folder]);
            std::stable_sort(keyed.get() + part.begin, keyed.get() + part.end,
                             NameLess(part.collator, names, order, stop));
        });

        if (parts.size() == 2) {
            // The two sorted halves merged stably, also side by side: each thread writes one
            // half of the result.
            std::unique_ptr<Keyed[]> merged(new Keyed[count]);
            const Keyed* a = keyed.get();
            const Keyed* b = keyed.get() + parts[1].begin;
            const std::size_t na = parts[1].begin, nb = count - na;
            const std::size_t k = count / 2;
            const NameLess less(m_collator, names, order, stop);
            const std::size_t i = mergeSplit(a, na, b, nb, k, less);
            std::exception_ptr frontFailed;
            const auto mergeFront = [&] {
                try {
                    std::merge(a, a + i, b, b + (k - i), merged.get(), NameLess(parts[1].collator, names, order, stop));
                } catch (...) {
                    frontFailed = std::current_exception();
                }
            };
            {
                std::jthread front;
                try {
                    front = std::jthread(mergeFront);
                } catch (const std::system_error&) {
                    mergeFront();
                }
                std::merge(a + i, a + na, b + (k - i), b + nb, merged.get() + k, less);
            }
            if (frontFailed)
                std::rethrow_exception(frontFailed);
            keyed.swap(merged);
        }

        std::vector<std::string_view> sorted;
        sorted.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            if ((i & 0xFFF) == 0)
                throwIfStopped(stop);
            sorted.push_back(names[keyed[i].index]);
        }
        if (places) {
            places->resize(count);
            for (std::size_t i = 0; i < count; ++i)
                (*places)[i] = keyed[i].index;
        }
        names.swap(sorted);
    } catch (const SortStopped&) {
        return false; // only the keyed records were touched: the names are as they were
    }
    return true;
}

std::string_view NameCollator::sortKey(std::string_view utf8, std::u16string& text, std::string& key) const
{
    text.resize(utf8.size() + 1);
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(text.data()), static_cast<int32_t>(text.size()), &length, utf8.data(),
                         static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
    const auto* chars = reinterpret_cast<const UChar*>(text.data());
    if (U_FAILURE(status))
        length = 0;
    if (key.size() < 64)
        key.resize(64);
    int32_t size = ucol_getSortKey(m_collator, chars, length, reinterpret_cast<uint8_t*>(key.data()),
                                   static_cast<int32_t>(key.size()));
    if (size > static_cast<int32_t>(key.size())) {
        key.resize(static_cast<std::size_t>(size));
        size = ucol_getSortKey(m_collator, chars, length, reinterpret_cast<uint8_t*>(key.data()), size);
    }
    return {key.data(), size > 0 ? static_cast<std::size_t>(size - 1) : 0};
}

int NameCollator::compare(std::string_view a, std::string_view b) const
{
    UErrorCode status = U_ZERO_ERROR;
    return ucol_strcollUTF8(m_collator, a.data(), static_cast<int32_t>(a.size()), b.data(),
                            static_cast<int32_t>(b.size()), &status);
}

} // namespace namfex
