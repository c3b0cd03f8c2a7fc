// Namfex!: the window program. Builds the services, opens the main window and runs the
// event loop until the window is closed. Paths on the command line are processed as a drop of
// those items: by the window already running for this user on this display if there is one
// (this start then ends at once), else by this start's window as its first drop.

#include "collect/collation.h"
#include "collect/dropdata.h"
#include "collect/main_window.h"
#include "collect/main_window_buttons.h"
#include "collect/pathrequest.h"
#include "common/identity.h"
#include "options/optionset.h"
#include "options/settingsstore.h"
#include "platform/canberrasound.h"
#include "platform/clipboardholder.h"
#include "platform/clipboardkeeper.h"
#include "platform/filesystem.h"
#include "platform/instancechannel.h"
#include "platform/qtservices.h"
#include "platform/question.h"
#include "platform/quitsignals.h"
#include "platform/settingsbackend.h"
#include "platform/shell.h"
#include "platform/windowsystem.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>

using namespace namfex;

int main(int argc, char* argv[])
{
    PreferX11OnWayland();
    QApplication app(argc, argv);

    // The program speaks German, and so do Qt's own buttons and dialogs.
    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    // What Qt took for itself is gone from the arguments; the rest are paths, as their bytes.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    std::vector<std::string> paths =
        FileListFromArguments(arguments, workingFolder(), systemFileSystem()).value_or(std::vector<std::string>{});
    std::optional<std::string> request;
    if (!arguments.empty() && !(request = PathRequest::Encode(paths))) {
        std::fputs("namfex: Zu viele oder zu lange Pfade.\n", stderr);
        return 2;
    }
    std::function<void(std::vector<std::string>)> processPaths; // the window's, once it exists
    InstanceServer instances([&processPaths] { return std::make_unique<PathRequestReader>(processPaths); });
    switch (instances.handOverOrListen(InstanceSocketPath(), request ? &*request : nullptr)) {
    case InstanceServer::Start::HandedOver:
        return 0;
    case InstanceServer::Start::HandOverRefused:
        std::fputs("namfex: Namfex! läuft bereits, hat die Namen aber nicht angenommen.\n", stderr);
        return 1;
    case InstanceServer::Start::Listening:
    case InstanceServer::Start::NotListening:
        break;
    }

    QtSettingsBackend settingsBackend;
    SettingsStore settings(settingsBackend);
    OptionSet options;
    QtClipboardSink clipboard;
    QtMessageSink messages(ProductName());
    CanberraSoundPlayer sound(ProductName());
    QtSystemBeep beep;
    ModalDialogRunner dialogs;

    MainWindow window(MainWindowServices{options, settings, systemFileSystem(), clipboard, messages, sound, beep,
                                         dialogs, NameCollator::environmentLocale()});
    messages.setParentWindow(&window);
    DesktopOpener opener;
    MessageBoxQuestion question(ProductName(), &window);
    // The program ends with its last window: an About dialog left open outlives the main window.
    QApplication::setQuitOnLastWindowClosed(false);
    MainWindowButtons buttons(window, options, settings, opener, question, [] { QApplication::quit(); });
    processPaths = [&window](std::vector<std::string> items) { window.processPaths(std::move(items)); };
    // From the moment the window begins to close, later starts open a window of their own: a
    // list handed to this one would be lost while it hands its own list on.
    QObject::connect(&window, &MainWindow::closing, &instances, [&instances] { instances.stopListening(); });

    // A signal or the end of the session ends the program from whatever it is doing: a running
    // drop is given up, open dialogs and messages close, no window waits for the user any more
    // (QuitRequested), and the event loops end even where a window refuses to close. After that
    // the list is handed on, so that it stays on the clipboard.
    QuitOnSignals quitOnSignals([&window, &instances] {
        instances.stopListening();
        window.close(); // during a drop: the drop stops at its next turn, then the window closes
        QWidgetList closed;
        while (QWidget* modal = QApplication::activeModalWidget()) {
            if (closed.contains(modal))
                break;
            closed.append(modal);
            modal->close();
        }
        QApplication::closeAllWindows();
        QCoreApplication::exit(0);
    });
    if (request)
        window.processPaths(std::move(paths));
    window.load();

    ClipboardKeeper keeper(FindClipboardHolder(QCoreApplication::applicationDirPath().toStdString(), std::string(".")));
    // A signal during the start hint ended its loop before the program's own loop began.
    const int status = QuitRequested() ? 0 : QApplication::exec();
    keeper.keepAfterExit();
    return status;
}
