#include "collect/resultlist.h"

#include "collect/collation.h"
#include "options/optionset.h"

#include <QString>
#include <algorithm>

namespace namfex {
namespace {

constexpr char Separator = '/';

bool isAscii(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

ResultList::ResultList(const OptionSet& options, std::string collationLocale)
    : m_options(options), m_collationLocale(std::move(collationLocale))
{
    Empty();
}

ResultList::~ResultList() = default;

std::string_view ResultList::shape(std::string_view entry, bool& changed)
{
    changed = false;
    if (m_options.isSet(OptNoPath)) {
        const std::size_t slash = entry.rfind(Separator);
        if (slash != std::string_view::npos)
            entry.remove_prefix(slash + 1);
    }
    const bool upper = m_options.isSet(OptUpperCase);
    if (!upper && !m_options.isSet(OptLowerCase))
        return entry;

    changed = true;
    if (isAscii(entry)) {
        m_caseBuffer.assign(entry);
        for (char& c : m_caseBuffer) {
            if (upper && c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
            else if (!upper && c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        }
    } else {
        // Full Unicode case rules: accented letters too, and ß becomes SS.
        const QString text = QString::fromUtf8(entry.data(), static_cast<qsizetype>(entry.size()));
        m_caseBuffer = (upper ? text.toUpper() : text.toLower()).toStdString();
    }
    return m_caseBuffer;
}

void ResultList::AddToList(std::string_view entry)
{
    bool changed = false;
    m_entries.push_back(m_ownStorage->store(shape(entry, changed)));
    m_inOrder = false;
}

void ResultList::AddToList(std::string_view entry, const std::shared_ptr<NameArena>& storage)
{
    bool changed = false;
    const std::string_view shaped = shape(entry, changed);
    m_inOrder = false;
    if (changed) {
        m_entries.push_back(m_ownStorage->store(shaped));
        return;
    }
    m_ownStorage->keep(storage);
    m_entries.push_back(shaped);
}

bool ResultList::Sort(const std::atomic<bool>* stop)
{
    if (m_activeListIndex == 1 && !m_inOrder) {
        if (!m_collator)
            m_collator = std::make_unique<NameCollator>(m_collationLocale);
        if (!m_collator->sort(m_entries, 0, stop))
            return false;
        m_inOrder = true;
    }
    return true;
}

bool ResultList::GatherInPieces(const std::function<bool(std::string_view)>& write)
{
    Sort();
    constexpr std::size_t PieceSize = std::size_t(1) << 20;
    std::string piece;
    piece.reserve(std::min(PieceSize, GatheredSize()));
    for (const std::string_view entry : m_entries) {
        if (piece.size() + entry.size() + 2 > PieceSize && !piece.empty()) {
            if (!write(piece))
                return false;
            piece.clear();
        }
        piece.append(entry);
        piece.append("\r\n", 2);
    }
    return piece.empty() || write(piece);
}

std::size_t ResultList::GatheredSize() const
{
    std::size_t total = 0;
    for (const std::string_view entry : m_entries)
        total += entry.size() + 2;
    return total;
}

std::string ResultList::Gather()
{
    std::string text;
    text.reserve(GatheredSize());
    GatherInPieces([&](std::string_view piece) {
        text.append(piece);
        return true;
    });
    return text;
}

void ResultList::Empty()
{
    // What the list held goes before anything new is made: after memory ran out this is
    // what makes room again.
    m_entries = {};
    m_inOrder = true;
    m_ownStorage.reset();
    m_ownStorage = std::make_unique<NameArena>();
    m_caseBuffer = {};
}

} // namespace namfex
