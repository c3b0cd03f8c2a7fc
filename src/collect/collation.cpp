#include "collect/collation.h"

#include <unicode/ucol.h>
#include <unicode/uset.h>
#include <unicode/ustring.h>
#include <unicode/uvernum.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <thread>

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
    std::uint32_t index; // the name's position in the list before sorting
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

// Reusable buffers for turning one UTF-8 name into its collation key.
class KeyMaker
{
public:
    explicit KeyMaker(const UCollator* collator) : m_collator(collator) {}

    Keyed key(std::string_view utf8, std::uint32_t index, NameArena& arena)
    {
        toUtf16(utf8);
        int32_t length = ucol_getSortKey(m_collator, m_text.data(), static_cast<int32_t>(m_text.size()), m_key.data(),
                                         static_cast<int32_t>(m_key.size()));
        if (length > static_cast<int32_t>(m_key.size())) {
            m_key.resize(length);
            length =
                ucol_getSortKey(m_collator, m_text.data(), static_cast<int32_t>(m_text.size()), m_key.data(), length);
        }
        // The key ends in a zero byte, which is left out: the length delimits it.
        const std::size_t size = length > 0 ? static_cast<std::size_t>(length - 1) : 0;
        Keyed keyed{0, nullptr, static_cast<std::uint32_t>(size), index};
        for (std::size_t i = 0; i < 8; ++i)
            keyed.prefix = (keyed.prefix << 8) | (i < size ? m_key[i] : 0);
        if (size > 8)
            keyed.key = arena.store({reinterpret_cast<const char*>(m_key.data()), size}, KeyPadding).data();
        return keyed;
    }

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

private:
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
    if (ucol_getAttribute(collator, UCOL_FRENCH_COLLATION, &status) != UCOL_OFF ||
        ucol_getAttribute(collator, UCOL_NUMERIC_COLLATION, &status) != UCOL_OFF || U_FAILURE(status))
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

// The beginning that all names share, up to and including its last "/".
std::size_t commonFolderLength(const std::vector<std::string_view>& names)
{
    std::string_view common = names.front();
    for (const std::string_view name : names) {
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

// Lists shorter than this are sorted on the calling thread alone.
constexpr std::size_t ParallelFrom = 20000;
constexpr int MaxSortThreads = 2;

// Keys names[begin, end), each without its first `skip` bytes, into keyed[begin, end) and
// sorts that range stably.
void keyAndSort(const UCollator* collator, const std::vector<std::string_view>& names, std::size_t skip,
                std::vector<Keyed>& keyed, std::size_t begin, std::size_t end, NameArena& keys)
{
    KeyMaker maker(collator);
    for (std::size_t i = begin; i < end; ++i)
        keyed[i] = maker.key(names[i].substr(skip), static_cast<std::uint32_t>(i), keys);
    std::stable_sort(keyed.begin() + static_cast<std::ptrdiff_t>(begin),
                     keyed.begin() + static_cast<std::ptrdiff_t>(end), keyLess);
}

// How many of the first k elements of the stable merge of a and b come from a (ties go to a).
std::size_t mergeSplit(const Keyed* a, std::size_t na, const Keyed* b, std::size_t nb, std::size_t k)
{
    std::size_t lo = k > nb ? k - nb : 0;
    std::size_t hi = std::min(k, na);
    while (lo < hi) {
        const std::size_t i = lo + (hi - lo) / 2;
        if (!keyLess(b[k - i - 1], a[i]))
            lo = i + 1; // a[i] comes before b[k-i-1], so it is among the first k
        else
            hi = i;
    }
    return lo;
}

} // namespace

NameCollator::NameCollator(const std::string& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    m_collator = ucol_open(icuLocaleName(locale).c_str(), &status);
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        m_collator = ucol_open("", &status);
    }
    ucol_setStrength(m_collator, UCOL_SECONDARY);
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
    return "C";
}

void NameCollator::sort(std::vector<std::string_view>& names, int threads) const
{
    // One key per name, then byte comparison of keys: far cheaper than collating pairs.
    const std::size_t count = names.size();
    if (count < 2)
        return;
    if (threads <= 0)
        threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    threads = std::min(threads, MaxSortThreads);
    if (count < ParallelFrom)
        threads = 1;

    // Full paths below one dropped folder share its path: their keys can do without it.
    const std::size_t skip = m_separatorSplits ? commonFolderLength(names) : 0;
    std::vector<Keyed> keyed(count);
    NameArena ownKeys;
    if (threads == 1) {
        keyAndSort(m_collator, names, skip, keyed, 0, count, ownKeys);
    } else {
        // Two halves, keyed and sorted side by side, then merged stably: also side by side,
        // each thread writing one half of the result.
        const std::size_t half = count / 2;
        UCollator* clone = cloneCollator(m_collator);
        NameArena otherKeys;
        std::jthread other;
        if (clone)
            other = std::jthread([&] { keyAndSort(clone, names, skip, keyed, half, count, otherKeys); });
        keyAndSort(m_collator, names, skip, keyed, 0, half, ownKeys);
        if (clone)
            other.join();
        else
            keyAndSort(m_collator, names, skip, keyed, half, count, otherKeys);
        ucol_close(clone);

        std::vector<Keyed> merged(count);
        const Keyed* a = keyed.data();
        const Keyed* b = keyed.data() + half;
        const std::size_t na = half, nb = count - half;
        const std::size_t k = count / 2;
        const std::size_t i = mergeSplit(a, na, b, nb, k);
        std::jthread front([&] { std::merge(a, a + i, b, b + (k - i), merged.data(), keyLess); });
        std::merge(a + i, a + na, b + (k - i), b + nb, merged.data() + k, keyLess);
        front.join();
        keyed.swap(merged);
    }

    std::vector<std::string_view> sorted;
    sorted.reserve(count);
    for (const Keyed& k : keyed)
        sorted.push_back(names[k.index]);
    names.swap(sorted);
}

int NameCollator::compare(std::string_view a, std::string_view b) const
{
    UErrorCode status = U_ZERO_ERROR;
    return ucol_strcollUTF8(m_collator, a.data(), static_cast<int32_t>(a.size()), b.data(),
                            static_cast<int32_t>(b.size()), &status);
}

} // namespace namfex
