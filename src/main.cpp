// Namfex!: the window program. Builds the services, opens the main window and runs the
// event loop until the window is closed. Paths on the command line are processed as a drop of
// those items: by the window already running for this user on this display if there is one
// (this start then ends at once), else by this start's window as its first drop.

#include "collect/collation.h"
#include "collect/commandline.h"
#include "collect/dropdata.h"
#include "collect/dropmessages.h"
#include "collect/main_window.h"
#include "collect/main_window_buttons.h"
#include "collect/pathrequest.h"
#include "common/identity.h"
#include "options/optionset.h"
#include "options/settingsstore.h"
#include "options/shapestore.h"
#include "platform/clipboardholder.h"
#include "platform/clipboardkeeper.h"
#include "platform/display.h"
#include "platform/filesystem.h"
#include "platform/instancechannel.h"
#include "platform/lastingclipboard.h"
#include "platform/presetmenus.h"
#include "platform/qt/qtservices.h"
#include "platform/qt/question.h"
#include "platform/qt/shell.h"
#include "platform/quitsignals.h"
#include "platform/systemsound.h"
#include "platform/usersettings.h"

#include <QApplication>
#include <QClipboard>
#include <QLibraryInfo>
#include <QMimeData>
#include <QTranslator>
#include <cstdio>

using namespace namfex;

namespace {

constexpr char Usage[] = "Aufruf: namfex [--] [PFAD...]\n"
                         "       namfex --clipboard\n"
                         "       namfex --preset NAME [--] PFAD...\n"
                         "       namfex --preset NAME --clipboard\n";

constexpr char Help[] = "\n"
                        "Öffnet das Fenster von Namfex!. Mit PFADen (Dateien und Ordner, auch als file://-Adressen)\n"
                        "werden diese in ihrer Reihenfolge verarbeitet wie ein Ablegen dieser Dateien und Ordner auf\n"
                        "das Symbol: Die Liste ihrer Namen kommt nach den eingestellten Optionen in die\n"
                        "Zwischenablage. Läuft Namfex! schon, übernimmt das offene Fenster die Pfade und der Aufruf\n"
                        "endet sofort; sonst öffnet sich das Fenster und verarbeitet sie nach dem Starthinweis.\n"
                        "Adressen anderer Art (etwa trash://, smb://, https://) sind keine lokalen Dateien: Das\n"
                        "Fenster meldet sie wie beim Ziehen, und die Zwischenablage bleibt unverändert.\n"
                        "\n"
                        "  --clipboard  die in die Zwischenablage kopierten (oder ausgeschnittenen) Dateien und\n"
                        "               Ordner verarbeiten wie ein Ablegen auf das Symbol; hält die\n"
                        "               Zwischenablage etwas anderes, meldet das Fenster es und lässt sie\n"
                        "               unverändert. Als Tastenkürzel des Desktops eingerichtet, wirkt es wie\n"
                        "               Strg+V im Fenster.\n"
                        "  --preset NAME  die Liste dieser PFADe (oder von --clipboard) bekommt die Form der im\n"
                        "               Fenster gespeicherten Vorlage NAME, nur für dieses Mal; die eingestellte\n"
                        "               Form bleibt, wie sie ist. \"Standard\" ist die Form ohne Vorlage.\n"
                        "  --help       diese Hilfe ausgeben\n"
                        "  --version    die Version ausgeben\n"
                        "  --           alles Folgende ist ein PFAD, auch wenn es mit \"-\" beginnt\n"
                        "\n"
                        "Rückgabewert: 0 wenn das Fenster geschlossen wurde oder das laufende Fenster die Pfade\n"
                        "übernommen hat, 1 wenn es sie nicht angenommen hat, 2 bei falschem Aufruf (unbekannte\n"
                        "Angabe, leerer Pfad, zu viele oder zu lange Pfade, eine Vorlage, die es nicht gibt)\n"
                        "oder ohne grafische Anzeige.\n";

// One message of this program on standard error.
void printError(const QString& text)
{
    writeText(stderr, "namfex: " + text.toStdString() + "\n");
}

// The help or the version on standard output: 0, or 1 when it could not be written.
int printText(const QString& text)
{
    if (writeText(stdout, text.toStdString()) == 0)
        return 0;
    printError(OutputNotWrittenMessage());
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    UseStartingConsole();
    // The arguments are this program's alone: Qt sees none of them, so that an item named like
    // one of its own switches ("-reverse", "-style") stays an item.
    const CommandLine line = ReadWindowCommandLine(commandArguments(argc, argv), workingFolder(), systemFileSystem());
    switch (line.request) {
    case CommandLine::Request::Help:
        return printText(QString::fromUtf8(Usage) + QString::fromUtf8(Help));
    case CommandLine::Request::Version:
        return printText(VersionLine() + QLatin1Char('\n'));
    case CommandLine::Request::UsageError:
        printError(line.message);
        writeText(stderr, Usage);
        return 2;
    case CommandLine::Request::NoFileList:
        // As a drop of such an item: the window says it takes only files and folders.
        printError(line.message);
        break;
    case CommandLine::Request::Run:
        break;
    }
    const std::unique_ptr<SettingsBackend> settingsBackend = OpenUserSettings();
    SettingsStore settings(*settingsBackend);
    // A preset that does not exist is a wrong call, told here: the running window would only
    // make the drop with the Standard shape.
    if (line.request == CommandLine::Request::Run && !line.preset.isEmpty() && !PresetValues(settings, line.preset)) {
        printError(NoSuchPresetMessage(line.preset));
        return 2;
    }
    switch (FindDisplayProblem()) {
    case DisplayProblem::NotSet:
        printError(NoDisplaySetMessage());
        return 2;
    case DisplayProblem::Unreachable:
        printError(DisplayUnreachableMessage(qgetenv("DISPLAY")));
        return 2;
    case DisplayProblem::None:
        break;
    }

    PreferX11OnWayland();
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);

    // The program speaks German, and so do Qt's own buttons and dialogs.
    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    // Items that name no file list go to the window as an empty list, which it answers with its
    // message. Without items ("namfex", "namfex --") a running window comes to the front, else
    // this start's window only opens.
    std::vector<std::string> paths = line.paths;
    if (line.fromClipboard) {
        // Read here, by this start, so that what goes to a running window is a list of paths
        // like any other; anything but copied files is an empty list, which the window answers
        // with its message.
        const std::shared_ptr<const QMimeData> pasted = DropDataOfPaste(QGuiApplication::clipboard()->mimeData());
        paths = FileListFromMimeData(*pasted, systemFileSystem()).value_or(std::vector<std::string>{});
        if (paths.empty()) {
            const std::optional<QByteArray> item = FirstNonLocalItem(*pasted);
            printError(item ? NoFileListArgumentMessage(*item) : NoFileListDropMessage());
        }
    }
    const bool itemsGiven = !paths.empty() || line.fromClipboard || line.request == CommandLine::Request::NoFileList;
    const std::optional<std::string> request =
        itemsGiven ? PathRequest::Encode(paths, line.preset.toStdString()) : PathRequest::EncodeShow();
    if (!request) {
        printError(TooManyPathsMessage());
        return 2;
    }
    PathRequestReader::Delivery processPaths; // the window's, once it exists
    std::function<void()> showWindow;
    InstanceServer instances(
        [&processPaths, &showWindow] { return std::make_unique<PathRequestReader>(processPaths, showWindow); });
    switch (instances.handOverOrListen(InstanceSocketPath(), &*request)) {
    case InstanceServer::Start::HandedOver:
        return 0;
    case InstanceServer::Start::HandOverRefused:
        printError(HandOverRefusedMessage());
        return 1;
    case InstanceServer::Start::Unavailable:
        printError(HandOverUnavailableMessage());
        break;
    case InstanceServer::Start::Listening:
    case InstanceServer::Start::NotListening:
        break;
    }

    OptionSet options;
    // Where the system keeps the clipboard itself the list goes there as it is; elsewhere through
    // Qt, and the keeper below keeps it after the end.
    std::unique_ptr<ClipboardSink> clipboard = LastingClipboard();
    if (!clipboard)
        clipboard = std::make_unique<QtClipboardSink>();
    QtMessageSink messages(ProductName());
    const std::unique_ptr<SoundPlayer> sound = SystemSoundPlayer(ProductName());
    QtSystemBeep beep;
    ModalDialogRunner dialogs;

    // The file managers' entries follow the presets, also after the settings were edited by hand.
    UpdatePresetMenus(PresetNames(settings));
    MainWindow window(MainWindowServices{options, settings, systemFileSystem(), *clipboard, messages, *sound, beep,
                                         dialogs, NameCollator::environmentLocale()});
    messages.setParentWindow(&window);
    DesktopOpener opener;
    MessageBoxQuestion question(ProductName(), &window);
    // The program ends with its last window: an About dialog left open outlives the main window.
    QApplication::setQuitOnLastWindowClosed(false);
    MainWindowButtons buttons(window, options, settings, opener, question, [] { QApplication::quit(); });
    processPaths = [&window](std::vector<std::string> items, std::string preset) {
        window.processPaths(std::move(items), QString::fromStdString(preset));
    };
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
    showWindow = [&window] { window.showYourself(); };
    if (itemsGiven)
        window.processPaths(std::move(paths), line.preset);
    window.load();

    ClipboardKeeper keeper(FindClipboardHolder(QCoreApplication::applicationDirPath().toStdString(), std::string(".")));
    // A signal during the start hint ended its loop before the program's own loop began.
    const int status = QuitRequested() ? 0 : QApplication::exec();
    const ClipboardKeeper::Outcome kept = keeper.keepAfterExit();
    if (kept.kept == ClipboardKeeper::Kept::Lost) {
        // Said on the terminal and in a box centred on the screen: the window is gone.
        const QString text = ListNotKeptMessage(kept.holder);
        printError(text);
        messages.setParentWindow(nullptr);
        messages.showMessage(text);
        return 1;
    }
    return status;
}
