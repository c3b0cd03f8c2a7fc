#include "collect/collation.h"

#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <numeric>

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

// Reusable buffers for turning one UTF-8 name into its collation key.
class KeyMaker
{
public:
    explicit KeyMaker(const UCollator* collator) : m_collator(collator) {}

    std::string_view key(std::string_view utf8, NameArena& arena)
    {
        toUtf16(utf8);
        uint8_t* out = m_key.data();
        int32_t length = ucol_getSortKey(m_collator, m_text.data(), static_cast<int32_t>(m_text.size()), out,
                                         static_cast<int32_t>(m_key.size()));
        if (length > static_cast<int32_t>(m_key.size())) {
            m_key.resize(length);
            length = ucol_getSortKey(m_collator, m_text.data(), static_cast<int32_t>(m_text.size()), m_key.data(),
                                     length);
        }
        // The key ends in a zero byte, which is left out: the view's length delimits it.
        return arena.store({reinterpret_cast<const char*>(m_key.data()), static_cast<std::size_t>(length - 1)});
    }

    void toUtf16(std::string_view utf8)
    {
        m_text.resize(utf8.size() + 1);
        UErrorCode status = U_ZERO_ERROR;
        int32_t length = 0;
        u_strFromUTF8WithSub(m_text.data(), static_cast<int32_t>(m_text.size()), &length, utf8.data(),
                             static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
        m_text.resize(U_SUCCESS(status) ? length : 0);
    }

    const std::vector<UChar>& text() const { return m_text; }

private:
    const UCollator* m_collator;
    std::vector<UChar> m_text;
    std::vector<uint8_t> m_key = std::vector<uint8_t>(256);
};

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

void NameCollator::sort(std::vector<std::string_view>& names) const
{
    // One key per name, then byte comparison of keys: far cheaper than collating pairs.
    NameArena keyStore;
    KeyMaker maker(m_collator);
    struct Keyed
    {
        std::string_view key;
        std::string_view name;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(names.size());
    for (const std::string_view name : names)
        keyed.push_back({maker.key(name, keyStore), name});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = keyed[i].name;
}

int NameCollator::compare(std::string_view a, std::string_view b) const
{
    UErrorCode status = U_ZERO_ERROR;
    return ucol_strcollUTF8(m_collator, a.data(), static_cast<int32_t>(a.size()), b.data(),
                            static_cast<int32_t>(b.size()), &status);
}

} // namespace namfex
