#include "platform/x11/runclipboardholder.h"

#include "platform/clipboardholder.h"
#include "platform/clipboardkeeper.h"
#include "platform/display.h"
#include "platform/quitsignals.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace namfex {

int RunClipboardHolder(int argc, char** argv)
{
    // The text: the memory file on standard input is mapped, not copied.
    struct stat input = {};
    QByteArray text;
    if (::fstat(STDIN_FILENO, &input) == 0 && S_ISREG(input.st_mode) && input.st_size > 0) {
        void* mapped =
            ::mmap(nullptr, static_cast<std::size_t>(input.st_size), PROT_READ, MAP_PRIVATE, STDIN_FILENO, 0);
        if (mapped == MAP_FAILED)
            return HolderBadInput;
        text = QByteArray::fromRawData(static_cast<const char*>(mapped), static_cast<qsizetype>(input.st_size));
    } else {
        char buffer[65536];
        ssize_t got;
        while ((got = ::read(STDIN_FILENO, buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<qsizetype>(got));
        if (got < 0)
            return HolderBadInput;
    }
    ::close(STDIN_FILENO);

    // A table after the text, where the argument says it begins.
    const QByteArray received = text; // the text and the table refer to its bytes
    QByteArray table;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (!argument.startsWith(HolderTableArgument))
            continue;
        bool number = false;
        const qsizetype at = argument.mid(qstrlen(HolderTableArgument)).toLongLong(&number);
        if (!number || at < 0 || at > received.size())
            return HolderBadInput;
        text = QByteArray::fromRawData(received.constData(), at);
        table = QByteArray::fromRawData(received.constData() + at, received.size() - at);
    }

    // The clipboard is the X server's; without one there is nothing to hold (and Qt would abort).
    if (!XDisplayReachable())
        return HolderNoDisplay;
    qputenv("QT_QPA_PLATFORM", "xcb");
    // It shows nothing, so it has nothing to say on the session bus (accessibility, desktop
    // services); without a bus this also keeps it from trying to start one.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    QGuiApplication app(argc, argv);
    QGuiApplication::setQuitOnLastWindowClosed(false);

    auto* data = new QMimeData;
    data->setData(QLatin1String(ClipboardKeeper::TextFormat), text);
    if (!table.isEmpty())
        data->setData(QLatin1String(ClipboardKeeper::TableFormat), table);
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(data, QClipboard::Clipboard);
    if (clipboard->mimeData(QClipboard::Clipboard) != data)
        return HolderNotTaken;

    // Ends as soon as another program owns the clipboard (with the X server gone Qt ends the
    // program itself).
    QObject::connect(clipboard, &QClipboard::changed, &app, [clipboard](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard && !clipboard->ownsClipboard())
            QCoreApplication::quit();
    });
    ClipboardKeeper keeper({});
    QuitOnSignals quitOnSignals([] { QCoreApplication::quit(); });

    const char ready = 1;
    if (::write(STDOUT_FILENO, &ready, 1) != 1)
        return HolderNotTaken;
    // From now on it serves in the background: nothing it would say reaches the starter's
    // terminal any more.
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nowhere >= 0) {
        ::dup2(nowhere, STDOUT_FILENO);
        ::dup2(nowhere, STDERR_FILENO);
        ::close(nowhere);
    }

    QGuiApplication::exec();
    // A paste under way when the clipboard was taken over is served to its end.
    keeper.finishTransfers(text.size());
    return 0;
}

} // namespace namfex
