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
    case InstanceServer::Start::Unavailable:
        std::fputs("namfex: Die Namen können keinem laufenden Namfex! übergeben werden (die Adressen dafür sind "
                   "von anderen Benutzern belegt); dieses Fenster arbeitet für sich.\n",
                   stderr);
        break;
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
    if (request)
        window.processPaths(std::move(paths));
    window.load();

    // A signal or the end of the session closes the window as "Ende" does; after the last
    // window the list is handed on, so that it stays on the clipboard.
    QuitOnSignals quitOnSignals([] {
        QApplication::closeAllWindows();
        QApplication::quit();
    });
    ClipboardKeeper keeper(FindClipboardHolder(QCoreApplication::applicationDirPath().toStdString(), std::string(".")));
    const int status = QApplication::exec();
    const ClipboardKeeper::Outcome kept = keeper.keepAfterExit();
    if (kept.kept == ClipboardKeeper::Kept::Lost) {
        // Said on the terminal and in a box centred on the screen: the window is gone.
        const QString text = QStringLiteral("Die Liste konnte nicht in der Zwischenablage gehalten werden: %1 "
                                            "Sie ist nach dem Beenden nicht mehr verfügbar.")
                                 .arg(QString::fromStdString(kept.why));
        std::fprintf(stderr, "namfex: %s\n", text.toUtf8().constData());
        messages.setParentWindow(nullptr);
        messages.showMessage(text);
        return 1;
    }
    return status;
}
