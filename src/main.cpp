// Namfex!: the window program. Builds the services, opens the main window and runs the
// event loop until the window is closed.

#include "collect/collation.h"
#include "collect/main_window.h"
#include "collect/main_window_buttons.h"
#include "common/identity.h"
#include "options/optionset.h"
#include "options/settingsstore.h"
#include "platform/canberrasound.h"
#include "platform/clipboardholder.h"
#include "platform/clipboardkeeper.h"
#include "platform/filesystem.h"
#include "platform/qtservices.h"
#include "platform/question.h"
#include "platform/quitsignals.h"
#include "platform/settingsbackend.h"
#include "platform/shell.h"
#include "platform/windowsystem.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

using namespace namfex;

int main(int argc, char* argv[])
{
    PreferX11OnWayland();
    QApplication app(argc, argv);

    // The program speaks German, and so do Qt's own buttons and dialogs.
    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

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
    window.load();

    // A signal or the end of the session closes the window as "Ende" does; after the last
    // window the list is handed on, so that it stays on the clipboard.
    QuitOnSignals quitOnSignals([] {
        QApplication::closeAllWindows();
        QApplication::quit();
    });
    ClipboardKeeper keeper(FindClipboardHolder(QCoreApplication::applicationDirPath().toStdString(), std::string(".")));
    const int status = QApplication::exec();
    keeper.keepAfterExit();
    return status;
}
