// One drop as the window program makes it: the same engine, the event loop served while it
// works, the list placed on the window system's clipboard. Prints the time and the longest
// pause of the event loop to standard error, for comparison with namfex-list on the same paths.
// Usage: namfex_window_drop OPTIONS PATH...

#include "collect/collation.h"
#include "collect/dropprocessor.h"
#include "options/optionset.h"
#include "platform/filesystem.h"
#include "platform/qtservices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

using namespace namfex;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OPTIONS PATH...\n", argv[0]);
        return 2;
    }
    OptionSet options;
    options.flags = ParseOptionText(QString::fromLatin1(argv[1]));
    std::vector<std::string> paths(argv + 2, argv + argc);

    QtClipboardSink clipboard;
    QtMessageSink messages(QStringLiteral("Namfex!"));
    QtEventYield yield;
    DropProcessor processor(options, systemFileSystem(), clipboard, messages, yield,
                            NameCollator::environmentLocale());

    QElapsedTimer clock;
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
    std::fprintf(stderr, "drop: %lld ms, longest event-loop pause %lld ms, %zu failures\n",
                 static_cast<long long>(total), static_cast<long long>(longestGap), outcome.failures.size());
    return outcome.failures.empty() ? 0 : 1;
}
