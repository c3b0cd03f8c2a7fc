// One drop as the window program makes it: the same engine, the event loop served while it
// works, the list placed on the window system's clipboard. Prints the time and the longest
// pause of the event loop to standard error, for comparison with namfex-list on the same paths.
// Usage: namfex_window_drop [--progress] [--cancel-in PHASE --cancel-after MS] OPTIONS PATH...
//   --progress       keeps the drop's progress up to date and reads it a few times a second,
//                    as the window does for its progress window
//   --cancel-in      cancels the drop MS milliseconds into PHASE (collecting, sorting or
//                    placing) and prints how long the drop took to stop

#include "collect/collation.h"
#include "collect/dropprocessor.h"
#include "options/optionset.h"
#include "platform/filesystem.h"
#include "platform/qtservices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <optional>

using namespace namfex;

namespace {

const char* phaseName(DropProgress::Phase phase)
{
    switch (phase) {
    case DropProgress::Phase::Collecting:
        return "collecting";
    case DropProgress::Phase::Sorting:
        return "sorting";
    case DropProgress::Phase::Placing:
        return "placing";
    }
    return "?";
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    bool progress = false;
    std::optional<DropProgress::Phase> cancelIn;
    qint64 cancelAfterMs = 0;
    int arg = 1;
    for (; arg < argc && std::strncmp(argv[arg], "--", 2) == 0; ++arg) {
        if (std::strcmp(argv[arg], "--progress") == 0) {
            progress = true;
        } else if (std::strcmp(argv[arg], "--cancel-in") == 0 && arg + 1 < argc) {
            const char* phase = argv[++arg];
            cancelIn = std::strcmp(phase, "sorting") == 0   ? DropProgress::Phase::Sorting
                       : std::strcmp(phase, "placing") == 0 ? DropProgress::Phase::Placing
                                                            : DropProgress::Phase::Collecting;
        } else if (std::strcmp(argv[arg], "--cancel-after") == 0 && arg + 1 < argc) {
            cancelAfterMs = std::atoll(argv[++arg]);
        }
    }
    if (argc - arg < 2) {
        std::fprintf(stderr, "usage: %s [--progress] [--cancel-in PHASE --cancel-after MS] OPTIONS PATH...\n", argv[0]);
        return 2;
    }
    OptionSet options;
    options.flags = ParseOptionText(QString::fromLatin1(argv[arg]));
    std::vector<std::string> paths(argv + arg + 1, argv + argc);

    QtClipboardSink clipboard;
    QtMessageSink messages(QStringLiteral("Namfex!"));
    DropProcessor* running = nullptr;
    QElapsedTimer clock;
    QElapsedTimer inPhase;
    std::optional<DropProgress::Phase> lastPhase;
    qint64 cancelledAt = -1;
    QtEventYield yield([&] {
        if (!cancelIn || !running)
            return false;
        if (cancelledAt >= 0)
            return true;
        const DropProgress::Phase phase = running->progress().phase;
        if (phase != lastPhase) {
            lastPhase = phase;
            inPhase.start();
        }
        if (phase == *cancelIn && inPhase.elapsed() >= cancelAfterMs)
            cancelledAt = clock.elapsed();
        return cancelledAt >= 0;
    });
    DropProcessor processor(options, systemFileSystem(), clipboard, messages, yield, NameCollator::environmentLocale());
    running = &processor;

    // What the window does: reads the progress a few times a second and shows it.
    processor.setReportsProgress(progress);
    QString shown;
    int updates = 0;
    QTimer poll;
    poll.setInterval(250);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const DropProgress now = processor.progress();
        shown = QLocale(QLocale::German).toString(static_cast<qulonglong>(now.names)) + QStringLiteral(" Namen ") +
                QString::fromStdString(now.folder);
        ++updates;
    });
    if (progress)
        poll.start();

    qint64 lastTick = 0;
    qint64 longestGap = 0;
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, clock.elapsed() - lastTick);
        lastTick = clock.elapsed();
    });
    probe.start();
    clock.start();
    const DropOutcome outcome = processor.CollectDroppedNames(paths);
    const qint64 total = clock.elapsed();
    longestGap = std::max(longestGap, total - lastTick);
    std::fprintf(stderr, "drop: %lld ms, longest event-loop pause %lld ms, %zu failures", static_cast<long long>(total),
                 static_cast<long long>(longestGap), outcome.failures.size());
    if (progress)
        std::fprintf(stderr, ", %d progress updates", updates);
    if (cancelledAt >= 0)
        std::fprintf(stderr, ", cancelled while %s after %lld ms: stopped %lld ms later%s",
                     phaseName(lastPhase.value_or(DropProgress::Phase::Collecting)),
                     static_cast<long long>(cancelledAt), static_cast<long long>(total - cancelledAt),
                     outcome.abandoned ? "" : " (too late: the drop had ended)");
    std::fprintf(stderr, "\n");
    return outcome.failures.empty() ? 0 : 1;
}
