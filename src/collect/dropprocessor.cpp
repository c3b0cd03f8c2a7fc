#include "collect/dropprocessor.h"

#include "collect/dropmessages.h"
#include "collect/names.h"
#include "options/optionset.h"
#include "platform/filesystem.h"
#include "platform/services.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <new>
#include <system_error>
#include <utility>

namespace namfex {
namespace {

// Below this many names the sort takes less time than starting a thread for it.
constexpr std::size_t SortAsideFrom = 50000;

// What the walks of a drop in `shape` leave out and note.
WalkRules walkRulesOf(const ListShape& shape)
{
    WalkRules rules = shape.walk;
    rules.entryStats = !shape.columns.empty();
    // An unsorted tree gives each folder's entries in the order of its listing.
    rules.listingPlaces = shape.tree;
    return rules;
}

} // namespace

DropProcessor::DropProcessor(const OptionSet& options, FileSystem& fs, ClipboardSink& clipboard, MessageSink& messages,
                             EventYield& yield, std::string collationLocale)
    : m_options(options), m_fs(fs), m_clipboard(clipboard), m_messages(messages), m_yield(yield),
      m_results(options, std::move(collationLocale)), m_walker(fs, yield)
{
}

DropProcessor::~DropProcessor() = default;

void DropProcessor::setReportsProgress(bool on)
{
    m_walker.setProgress(on ? &m_walkProgress : nullptr);
}

DropProgress DropProcessor::progress() const
{
    if (m_phase != DropProgress::Phase::Collecting)
        return {m_phase, m_listed, {}};
    return {m_phase, m_found + (m_walking ? m_walkProgress.names : 0), m_walkProgress.folder};
}

void DropProcessor::setShape(const ListShape& shape)
{
    m_results.setShape(shape);
    m_walker.setWalkRules(walkRulesOf(shape));
}

void DropProcessor::keepRecords()
{
    if (!m_record)
        m_record = std::make_unique<DropRecord>();
}

void DropProcessor::addDropped(const std::string& path, EntryKind kind)
{
    if (m_results.shape().columns.empty())
        m_results.AddToList(path, kind);
    else
        m_results.AddToList(path, nullptr, kind, FoundDetail{m_fs.entryStat(path), 0});
}

bool DropProcessor::takeFound(NameList& found, std::vector<FoundDetail>& details, bool wanted, EntryKind kind)
{
    // The list is read once, from first to last; the result list then refers to its bytes
    // and the walker's list itself is let go. Millions of names take a while, so the window
    // is served between batches.
    constexpr std::size_t Batch = 16384;
    bool going = true;
    if (wanted) {
        m_results.reserveMore(found.size());
        const bool filtered = kind == EntryKind::File && !m_results.shape().include.empty();
        for (std::size_t i = 0; i < found.size() && going; ++i) {
            if (!filtered || m_results.shape().includes(found[i])) {
                if (details.size() == found.size())
                    m_results.AddToList(found[i], &found.arena(), kind, details[i]);
                else
                    m_results.AddToList(found[i], found.arena(), kind);
            }
            if ((i + 1) % Batch == 0)
                going = m_yield.yield();
        }
    }
    found.clear();
    details = {};
    return going;
}

void DropProcessor::addWalkFailures(WalkOutcome& walk, DropOutcome& outcome)
{
    // Of the names left out for their characters, the first few of the whole drop are kept.
    std::size_t kept = std::min(outcome.invalidNames, KeptInvalidNames); // each walk keeps its first ones
    for (Failure& failure : walk.failures) {
        if (failure.kind == Failure::Kind::InvalidName) {
            if (kept == KeptInvalidNames)
                continue;
            ++kept;
        }
        outcome.failures.push_back(std::move(failure));
    }
    outcome.invalidNames += walk.invalidNames;
}

DropOutcome DropProcessor::CollectDroppedNames(const std::vector<std::string>& items)
{
    DropOutcome outcome;
    try {
        collect(items, outcome);
    } catch (const std::bad_alloc&) {
        // Everything the drop holds is let go at once, so that the message and the next drop
        // find memory again. The clipboard is only ever given a finished list, so it still
        // holds what it held.
        m_results.Empty();
        m_walker.FoundFiles().clear();
        m_walker.FoundDirs().clear();
        std::vector<Failure>().swap(outcome.failures);
        outcome = DropOutcome{};
        outcome.outOfMemory = true;
    }
    m_results.Empty();
    if (m_record && (outcome.abandoned || outcome.outOfMemory))
        m_record->clear();
    m_phase = DropProgress::Phase::Collecting;
    m_found = 0;
    m_listed = 0;
    m_walkProgress = {};
    return outcome;
}

void DropProcessor::collect(const std::vector<std::string>& items, DropOutcome& outcome)
{
    m_results.setActiveListIndex(m_options.isSet(OptSortAlpha) ? 1 : 0);
    m_phase = DropProgress::Phase::Collecting;
    m_found = 0;
    m_listed = 0;
    m_walkProgress = {};
    if (m_record)
        m_record->start(walkRulesOf(m_results.shape()));

    // A tree shows every folder: it carries the structure.
    const bool tree = m_results.shape().tree;
    for (const std::string& path : items) {
        m_results.startItem(path);
        if (!isListableName(path)) {
            m_messages.showMessage(RejectedNameMessage(path));
            ++outcome.rejected;
        } else if (const Attributes attributes = m_fs.attributes(path); attributes.error != FsError::None) {
            outcome.failures.push_back({Failure::Kind::Attributes, path, attributes.error, attributes.code});
        } else if (attributes.isDirectory) {
            ++m_found;
            if (m_record)
                m_record->addItem(path, EntryKind::Folder);
            if (tree || !m_options.isSet(OptFileNames))
                addDropped(path, EntryKind::Folder);
            if (m_options.isSet(OptScanSubdirs)) {
                m_walking = true;
                WalkOutcome walk = m_walker.WalkDirectory(path, true, false);
                m_walking = false;
                m_found += m_walker.FoundFiles().size() + m_walker.FoundDirs().size();
                addWalkFailures(walk, outcome);
                if (m_record)
                    m_record->addWalk(m_walker.FoundFiles(), m_walker.FoundFileDetails(), m_walker.FoundDirs(),
                                      m_walker.FoundDirDetails());
                if (walk.abandoned) {
                    outcome.abandoned = true;
                    return;
                }
                const bool filesTaken = takeFound(m_walker.FoundFiles(), m_walker.FoundFileDetails(),
                                                  !m_options.isSet(OptDirNames), EntryKind::File);
                const bool dirsTaken =
                    takeFound(m_walker.FoundDirs(), m_walker.FoundDirDetails(),
                              filesTaken && (tree || !m_options.isSet(OptFileNames)), EntryKind::Folder);
                if (!filesTaken || !dirsTaken) {
                    outcome.abandoned = true;
                    return;
                }
            }
        } else {
            ++m_found;
            if (m_record)
                m_record->addItem(path, EntryKind::File);
            if (!m_options.isSet(OptDirNames)) {
                const bool tested = !m_options.mask.isEmpty();
                const bool accepted = MaskAccepts(m_options.mask, path);
                outcome.maskTested += tested ? 1 : 0;
                outcome.maskPassed += tested && accepted ? 1 : 0;
                if (accepted && m_results.shape().includes(path))
                    addDropped(path, EntryKind::File);
            }
        }
        if (!m_yield.yield()) {
            outcome.abandoned = true;
            return;
        }
    }

    // Counted before the sort starts: the list it rearranges aside is not read meanwhile.
    m_listed = m_results.size();
    if (!outcome.abandoned && m_options.isSet(OptSortAlpha) && m_results.size() > 1)
        m_phase = DropProgress::Phase::Sorting;
    sort(outcome);
    if (outcome.abandoned)
        return;
    m_phase = DropProgress::Phase::Placing;
    // A list of millions of names goes out in pieces, with the window served between them;
    // when the drop is abandoned there, nothing is placed.
    const auto pieces = [&](const std::function<bool(std::string_view)>& write) {
        bool first = true;
        return m_results.GatherInPieces([&](std::string_view piece) {
            if (!std::exchange(first, false) && !m_yield.yield()) {
                outcome.abandoned = true;
                return false;
            }
            return write(piece);
        });
    };
    outcome.names = m_results.size();
    std::string table = m_clipboard.takesTable() ? m_results.GatherTable() : std::string();
    if (!m_clipboard.setTextInPieces(m_results.GatheredSize(), pieces, std::move(table)) && !outcome.abandoned)
        outcome.failures.push_back({Failure::Kind::Clipboard, {}, FsError::Other, m_clipboard.lastError()});
}

void DropProcessor::sort(DropOutcome& outcome)
{
    if (outcome.abandoned)
        return;
    if (m_results.size() < SortAsideFrom) {
        m_results.Sort();
        return;
    }
    // Sorting millions of names takes a while: it runs aside while the window keeps being
    // served, and gives up as soon as the drop is abandoned. Without a thread to be had it
    // runs here.
    m_stopSort = false;
    std::future<bool> sorting;
    try {
        sorting = std::async(std::launch::async, [this] { return m_results.Sort(&m_stopSort); });
    } catch (const std::system_error&) {
        m_results.Sort();
        return;
    }
    while (sorting.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        if (!m_stopSort && !m_yield.yield())
            m_stopSort = true;
    }
    outcome.abandoned = !sorting.get();
}

} // namespace namfex
