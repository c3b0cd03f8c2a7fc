// One drop as the window program makes it: the same engine, the event loop served while it
// works, the list placed on the window system's clipboard. Prints the time and the longest
// pause of the event loop to standard error, for comparison with namfex-list on the same paths.
// Usage: namfex_window_drop [--progress] [--pairs N] [--cancel-in PHASE --cancel-after MS] OPTIONS PATH...
//   --progress       keeps the drop's progress up to date and reads it a few times a second,
//                    as the window does for its progress window
//   --pairs          drops N times without and N times with progress, taking turns, and prints
//                    the fastest and the median of each (wall clock and processor time)
//   --cancel-in      cancels the drop MS milliseconds into PHASE (collecting, sorting or
//                    placing) and prints how long the drop took to stop

#include "collect/collation.h"
#include "collect/dropprocessor.h"
#include "options/optionset.h"
#include "platform/filesystem.h"
#include "platform/qt/qtservices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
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

struct Times
{
    double wallMs;
    double cpuMs; // all threads of the process
};

// "fastest a, median b" of some times.
std::string summary(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    char text[64];
    std::snprintf(text, sizeof text, "fastest %.0f, median %.0f", values.front(), median);
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    bool progress = false;
    int pairs = 0;
    std::optional<DropProgress::Phase> cancelIn;
    qint64 cancelAfterMs = 0;
    int arg = 1;
    for (; arg < argc && std::strncmp(argv[arg], "--", 2) == 0; ++arg) {
        if (std::strcmp(argv[arg], "--progress") == 0) {
            progress = true;
        } else if (std::strcmp(argv[arg], "--pairs") == 0 && arg + 1 < argc) {
            pairs = std::atoi(argv[++arg]);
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
        std::fprintf(stderr,
                     "usage: %s [--progress] [--pairs N] [--cancel-in PHASE --cancel-after MS] OPTIONS PATH...\n",
                     argv[0]);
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
    if (pairs > 0) {
        // Taking turns, so that both see the same load of the machine; the fastest runs are
        // the least disturbed by it.
        std::vector<double> wall[2], cpu[2];
        for (int i = 0; i < 2 * pairs; ++i) {
            const bool with = (i % 2) != (i / 2 % 2);
            processor.setReportsProgress(with);
            if (with)
                poll.start();
            QElapsedTimer run;
            run.start();
            const std::clock_t cpuBefore = std::clock();
            processor.CollectDroppedNames(paths);
            cpu[with].push_back(1000.0 * static_cast<double>(std::clock() - cpuBefore) / CLOCKS_PER_SEC);
            wall[with].push_back(static_cast<double>(run.nsecsElapsed()) / 1e6);
            poll.stop();
        }
        for (const bool with : {false, true})
            std::fprintf(stderr, "%s progress: wall ms %s; processor ms %s\n", with ? "with   " : "without",
                         summary(wall[with]).c_str(), summary(cpu[with]).c_str());
        const auto fastest = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
        std::fprintf(stderr, "progress costs %+.1f %% wall, %+.1f %% processor time (fastest runs)\n",
                     100.0 * (fastest(wall[1]) / fastest(wall[0]) - 1),
                     100.0 * (fastest(cpu[1]) / fastest(cpu[0]) - 1));
        return 0;
    }
    processor.setReportsProgress(progress);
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
