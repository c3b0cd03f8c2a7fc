#include "collect/dropmessages.h"
#include "collect/main_window.h"
#include "collect/main_window_buttons.h"
#include "common/help.h"
#include "common/identity.h"
#include "dialogs/info_form_commercial.h"
#include "dialogs/progress_dialog.h"
#include "dialogs/start_info_dialog.h"
#include "gui/guitestmain.h"
#include "options/optionset.h"
#include "options/settingsstore.h"
#include "platform/filesystem.h"
#include "support/endlessfilesystem.h"
#include "support/fakefilesystem.h"
#include "support/guirecorders.h"
#include "support/memorylimit.h"
#include "support/temptree.h"
#include "support/windowfakes.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>

using namespace namfex;
using namespace namfex::test;

namespace {

const QString NoFileList = QStringLiteral("information:Bitte nur Datei- und Verzeichnisnamen in die Liste ziehen.");
const QString Before = QStringLiteral("vorher");

// Runs the event loop until everything posted so far has been handled: a call queued behind
// it has run, and then one queued behind what that round posted in turn. The barrier before
// a check that nothing happened, instead of a pause of some length.
bool handlePostedEvents()
{
    for (int round = 0; round < 2; ++round) {
        bool reached = false;
        QTimer::singleShot(0, qApp, [&reached] { reached = true; });
        if (!QTest::qWaitFor([&reached] { return reached; }))
            return false;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

QString clipboardText()
{
    return QGuiApplication::clipboard()->text();
}

QList<QUrl> localUrls(const QStringList& paths)
{
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    return urls;
}

// A file system that takes its time: every directory listing waits `delayMs` first, one listing
// at a time, as on a single slow disk. While it is closed, the listings of the walk's workers
// (every thread but the one that made it) wait before they begin.
class SlowFileSystem final : public FileSystem
{
public:
    explicit SlowFileSystem(FileSystem& fs) : m_fs(fs) {}
    Attributes attributes(const std::string& path) override { return m_fs.attributes(path); }
    FsError listDirectory(const std::string& path, DirListing& out, int& code) override
    {
        if (std::this_thread::get_id() != m_owner) {
            std::unique_lock gate(m_gateMutex);
            ++m_waiting;
            m_gateChanged.wait(gate, [this] { return !m_closed; });
            --m_waiting;
        }
        const std::lock_guard lock(m_oneAtATime);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs.load()));
        return m_fs.listDirectory(path, out, code);
    }
    void close()
    {
        const std::lock_guard gate(m_gateMutex);
        m_closed = true;
    }
    void open()
    {
        {
            const std::lock_guard gate(m_gateMutex);
            m_closed = false;
        }
        m_gateChanged.notify_all();
    }
    // How many listings wait while it is closed.
    int waiting()
    {
        const std::lock_guard gate(m_gateMutex);
        return m_waiting;
    }
    std::atomic<int> delayMs = 0;
    // Threads of a cancelled drop may still be inside a listing: they return into this.
    ~SlowFileSystem() override
    {
        open();
        DirectoryWalker::waitForStragglers();
    }

private:
    FileSystem& m_fs;
    const std::thread::id m_owner = std::this_thread::get_id();
    std::mutex m_oneAtATime;
    std::mutex m_gateMutex;
    std::condition_variable m_gateChanged;
    bool m_closed = false;
    int m_waiting = 0;
};

// A tree of `folders` folders below /Baum, each with `files` files, in memory; the folders have
// names too long for the progress window.
std::unique_ptr<FakeFileSystem> fakeTree(int folders, int files)
{
    auto fs = std::make_unique<FakeFileSystem>(std::initializer_list<std::string>{"/Baum/"});
    manyFiles(
        "/Baum/", folders, files, [&](const std::string& entry) { fs->add(entry); },
        "Ein recht langer Ordnername, der nicht ganz in das Fenster passt, Nummer ");
    return fs;
}

// Logs the window's show with the state it is shown in.
class ShowWatcher final : public QObject
{
public:
    explicit ShowWatcher(EventLog& log) : m_log(log) {}
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            const auto* window = static_cast<QWidget*>(object);
            m_log.add(QStringLiteral("show:ontop=%1,at=%2,%3")
                          .arg(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
                          .arg(window->pos().x())
                          .arg(window->pos().y()));
        }
        return false;
    }

private:
    EventLog& m_log;
};

// Stops a running drop as the user does: "Abbrechen", Esc or the close box of its progress
// window, "&Ende", Alt+E or the close box of the main window.
void stopTheDrop(const QString& how, MainWindow& window, ProgressDialog& progress)
{
    if (how == QLatin1String("Abbrechen"))
        QTest::mouseClick(progress.CancelButton(), Qt::LeftButton);
    else if (how == QLatin1String("Esc"))
        QTest::keyClick(progress.focusWidget(), Qt::Key_Escape);
    else if (how == QLatin1String("close box"))
        QVERIFY(!progress.close()); // it stays until the drop has stopped
    else if (how == QLatin1String("Ende"))
        QTest::mouseClick(window.Btn(MainWindow::EndButton), Qt::LeftButton);
    else if (how == QLatin1String("Alt+E"))
        QTest::keyClick(&window, Qt::Key_E, Qt::AltModifier);
    else
        QVERIFY(!window.close());
}

} // namespace

class MainWindowTest : public QObject, protected WindowFixture
{
    Q_OBJECT

    LoggingSettings m_backend{m_log};
    SettingsStore m_settings{m_backend};
    std::unique_ptr<MainWindow> m_window;
    // What the hints said and where they were, as "id-text" (the first line of the text).
    QStringList m_hints;
    QList<QPoint> m_hintPositions;

    // Builds and loads the window on the real file system or `fs`; `watcher`, if given, sees
    // its events from the start.
    MainWindow& openWindow(QObject* watcher = nullptr, FileSystem* fs = nullptr)
    {
        m_window = std::make_unique<MainWindow>(windowServices(m_settings, fs ? *fs : systemFileSystem()));
        if (watcher)
            m_window->installEventFilter(watcher);
        m_window->load();
        return *m_window;
    }

    void store(const QString& key, const QString& value) { m_backend.values.insert(key, value); }
    void switchOffHint(const QString& id) { store(QStringLiteral("_SID") + id, VersionLabel(VersionBare)); }

    // Drops and waits until the drop, its confirmation included, is done.
    bool dropAndWait(const QMimeData& data)
    {
        const bool taken = dropOn(m_window->Image1(), data);
        if (!QTest::qWaitFor([this] { return !m_window->isProcessingDrop(); }))
            return false;
        return taken;
    }

    QStringList feedback() const
    {
        QStringList steps;
        for (const QString& e : m_log.events)
            if (!e.startsWith(QStringLiteral("read:")))
                steps.append(e.section(QLatin1Char(':'), 0, 0));
        return steps;
    }

private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void init()
    {
        m_window.reset();
        m_backend.values.clear();
        m_log.events.clear();
        m_hints.clear();
        m_hintPositions.clear();
        m_options = OptionSet();
        m_clock = FakeClock();
        m_beep.onBeep = nullptr;
        m_sound.onPlay = nullptr;
        QGuiApplication::clipboard()->setText(Before);
        m_dialogs.inspect = [this](QDialog& dialog) {
            const auto& hint = dynamic_cast<StartInfoDialog&>(dialog);
            m_hints.append(hint.InfoLbl()->text());
            m_hintPositions.append(hint.pos());
            QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
        };
    }

    void cleanup()
    {
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        m_window.reset();
    }

    void firstStartOpensAtTheDefaultsWithTheStartHint()
    {
        bool visibleBehindHint = false;
        auto answer = m_dialogs.inspect;
        m_dialogs.inspect = [&](QDialog& dialog) {
            visibleBehindHint = m_window->isVisible();
            answer(dialog);
        };
        auto watcher = std::make_unique<ShowWatcher>(m_log);
        openWindow(watcher.get());

        // Position, then options, then show, then the hint.
        QCOMPARE(m_log.events,
                 (QStringList{"read:_Top", "read:_Left", "read:Options", "read:Mask", "show:ontop=0,at=67,67",
                              "read:_SID100", "beep", "dialog:StartInfoDialog"}));
        QVERIFY(visibleBehindHint);
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Namfex!"));
        QCOMPARE(m_window->pos(), QPoint(67, 67)); // 1000 twips
        // 1200 twips right of and 800 below the window's corner (1005 twips).
        QCOMPARE(m_hintPositions, QList<QPoint>{QPoint(147, 120)});
        QCOMPARE(m_hints, QStringList{QStringLiteral(
                              "Schritt 1: Stellen Sie über die ''Optionen'' zunächst ein, welche Art von Datei- bzw. "
                              "Verzeichnisliste Sie wünschen.\n\nSchritt 2: Ziehen Sie die Namen der zu "
                              "protokollierenden Dateien und Verzeichnisse mit der Maus aus deren Ordner auf das "
                              "''Ordner mit Lupe''-Icon im Namfex!-Fenster")});
        QCOMPARE(BuildOptionText(m_options.flags), QStringLiteral("01010101000110"));
        QVERIFY(m_log.matching(QStringLiteral("save:")).isEmpty());
    }

    void storedPositionAndOptionsAreAppliedBeforeShowing_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<bool>("onTop");
        QTest::newRow("on top") << "01010101001010" << true;
        QTest::newRow("both on-top flags") << "01010101001110" << true;
        QTest::newRow("not on top") << "01010101000110" << false;
    }

    void storedPositionAndOptionsAreAppliedBeforeShowing()
    {
        QFETCH(QString, options);
        QFETCH(bool, onTop);
        store(QStringLiteral("_Top"), QStringLiteral("450"));
        store(QStringLiteral("_Left"), QStringLiteral("600"));
        store(QStringLiteral("Options"), options);
        store(QStringLiteral("Mask"), QStringLiteral(" Rechnung "));
        switchOffHint(QStringLiteral("100"));
        auto watcher = std::make_unique<ShowWatcher>(m_log);
        openWindow(watcher.get());

        QCOMPARE(m_log.matching(QStringLiteral("show:")),
                 QStringList{QStringLiteral("show:ontop=%1,at=40,30").arg(onTop)});
        QCOMPARE(m_window->pos(), QPoint(40, 30));
        QCOMPARE(m_window->windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
        QCOMPARE(BuildOptionText(m_options.flags), options);
        QCOMPARE(m_options.mask, QStringLiteral(" Rechnung "));
        QVERIFY(m_hints.isEmpty());
    }

    void layoutOfTheWindow()
    {
        switchOffHint(QStringLiteral("100"));
        MainWindow& window = openWindow();
        QCOMPARE(window.size(), QSize(61, 178)); // 915 x 2670 twips
        QCOMPARE(window.minimumSize(), window.maximumSize());
        QVERIFY(!window.windowIcon().isNull());

        QCOMPARE(window.DropFrame()->title(), QStringLiteral("Namen"));
        QCOMPARE(window.DropFrame()->geometry(), QRect(4, 4, 53, 69));
        QCOMPARE(window.Image1()->parentWidget(), window.DropFrame());
        QCOMPARE(window.Image1()->geometry(), QRect(4, 14, 48, 48));
        QCOMPARE(window.Image1()->pixmap().size(), QSize(48, 48));
        QCOMPARE(window.Image1()->toolTip(), QStringLiteral("Ziehen Sie die Namen der zu protokollierenden Dateien "
                                                            "und Verzeichnisse mit der Maus aus deren Ordner auf "
                                                            "dieses Icon"));

        const struct
        {
            int index;
            const char* caption;
            QRect geometry;
        } buttons[] = {{0, "&Optionen", {4, 80, 53, 21}},
                       {1, "&Hilfe", {4, 104, 53, 21}},
                       {2, "&Info", {4, 128, 53, 21}},
                       {4, "&Ende", {4, 152, 53, 21}}};
        for (const auto& b : buttons) {
            QPushButton* button = window.Btn(b.index);
            QCOMPARE(button->text(), QString::fromUtf8(b.caption));
            QCOMPARE(button->geometry(), b.geometry);
            QVERIFY(button->isVisible());
            QVERIFY(button->fontMetrics().horizontalAdvance(button->text().remove(QLatin1Char('&'))) <
                    button->width() - 2);
        }
        QCOMPARE(window.Btn(3)->text(), QStringLiteral("test"));
        QVERIFY(window.Btn(3)->isHidden());

        // Tab order: the buttons from top to bottom with the picture in its frame's turn, the
        // hidden one skipped; the first has the focus.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(QApplication::focusWidget(), window.Btn(0));
        const QList<QWidget*> order{window.Btn(1), window.Btn(2), window.Image1(), window.Btn(4), window.Btn(0)};
        for (QWidget* next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    void buttonsRunTheirActions()
    {
        switchOffHint(QStringLiteral("100"));
        MainWindow& window = openWindow();
        QStringList ran;
        // Without actions the first three buttons do nothing.
        for (int index : {0, 1, 2, 3, -1, 5})
            window.Btn_Click(index);
        QVERIFY(window.isVisible());

        window.setOptionsAction([&ran] { ran.append(QStringLiteral("Optionen")); });
        window.setHelpAction([&ran] { ran.append(QStringLiteral("Hilfe")); });
        window.setInfoAction([&ran] { ran.append(QStringLiteral("Info")); });
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // An accelerator presses its button as a short animation.
        for (const auto& [key, expected] :
             {std::pair{Qt::Key_O, "Optionen"}, std::pair{Qt::Key_H, "Hilfe"}, std::pair{Qt::Key_I, "Info"}}) {
            QTest::keyClick(&window, key, Qt::AltModifier);
            QTRY_COMPARE(ran.value(ran.size() - 1), QString::fromUtf8(expected));
        }
        QTest::mouseClick(window.Btn(1), Qt::LeftButton);
        window.Btn(3)->click(); // the hidden "test" button
        QCOMPARE(ran, (QStringList{"Optionen", "Hilfe", "Info", "Hilfe"}));
        QVERIFY(window.isVisible());
        QVERIFY(m_log.matching(QStringLiteral("save:")).isEmpty());
    }

    void buttonsOpenTheirDialogs()
    {
        switchOffHint(QStringLiteral("100"));
        MainWindow& window = openWindow();
        RecordingOpener opener;
        AnsweringQuestion question(true);
        MainWindowButtons buttons(window, m_options, m_settings, opener, question);

        // "&Optionen": the filled options dialog, modal; filling it stores nothing.
        QString modalTitle;
        QTimer::singleShot(0, [&modalTitle] {
            QWidget* modal = QApplication::activeModalWidget();
            modalTitle = modal ? modal->windowTitle() : QString();
            if (modal)
                modal->close();
        });
        window.Btn_Click(MainWindow::OptionsButton);
        QCOMPARE(modalTitle, QStringLiteral("Namfex! Optionen"));
        QVERIFY(m_log.matching(QStringLiteral("save:")).isEmpty());

        // "&Hilfe": no help pages next to the tests, so the question, then the online manual.
        window.Btn_Click(MainWindow::HelpButton);
        QCOMPARE(question.asked.size(), 1);
        QCOMPARE(opener.opened, QStringList{OnlineHelpAddress()});

        // "&Info": modeless; pressed again, the same dialog comes to the front.
        window.Btn_Click(MainWindow::InfoButton);
        QPointer<InfoFormCommercial> info = buttons.infoForm();
        QVERIFY(info);
        QVERIFY(info->isVisible());
        QCOMPARE(info->windowTitle(), QStringLiteral("Namfex! - Info"));
        QVERIFY(!info->isModal());
        window.Btn_Click(MainWindow::InfoButton);
        QCOMPARE(buttons.infoForm(), info.data());
        info->close();
        QTRY_VERIFY(!info);
    }

    void closingStoresTopThenLeft_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Alt+E") << "Alt+E";
        QTest::newRow("click on Ende") << "click";
        QTest::newRow("close box") << "close";
    }

    void closingStoresTopThenLeft()
    {
        QFETCH(QString, how);
        switchOffHint(QStringLiteral("100"));
        MainWindow& window = openWindow();
        window.move(80, 41);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        m_log.events.clear();
        if (how == QLatin1String("Alt+E"))
            QTest::keyClick(&window, Qt::Key_E, Qt::AltModifier);
        else if (how == QLatin1String("click"))
            QTest::mouseClick(window.Btn(4), Qt::LeftButton);
        else
            QVERIFY(window.close());
        QTRY_VERIFY(!window.isVisible());
        QCOMPARE(m_log.events, (QStringList{"save:_Top=615", "save:_Left=1200"}));
    }

    void dropPutsTheListOnTheClipboardThenConfirms()
    {
        TempTree tree{"a/Zeta.txt", "a/beta.txt", "a/sub/Alpha.txt", "a/.git/HEAD", "a/leer/"};
        switchOffHint(QStringLiteral("100"));
        MainWindow& window = openWindow();
        m_log.events.clear();
        QStringList states;
        const auto state = [&] {
            states.append(QStringLiteral("border=%1 busy=%2 cursor=%3")
                              .arg(window.Image1()->hasBorder())
                              .arg(window.isProcessingDrop())
                              .arg(QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : -1));
        };
        m_beep.onBeep = state;
        m_sound.onPlay = state;

        QMimeData data;
        data.setUrls(localUrls({QString::fromStdString(tree.path("a"))}));
        QVERIFY(dropOn(window.Image1(), data));
        // The drop returns to its source at once; the work follows from the event loop.
        QVERIFY(window.isProcessingDrop());
        QCOMPARE(clipboardText(), Before);
        QTRY_VERIFY(!window.isProcessingDrop());

        QCOMPARE(clipboardText(), QStringLiteral("Alpha.txt\r\nbeta.txt\r\nZeta.txt\r\n"));
        QCOMPARE(feedback(), (QStringList{"beep", "sound", "beep", "dialog"}));
        QCOMPARE(m_log.matching(QStringLiteral("sound:")),
                 QStringList{QStringLiteral("sound:") + ProgramFolder() + QStringLiteral("drop.WAV")});
        // The beep comes while the border is still on, the sound after it is gone.
        // The hint, with its own beep, comes with the normal pointer.
        QCOMPARE(states, (QStringList{QStringLiteral("border=1 busy=1 cursor=%1").arg(Qt::WaitCursor),
                                      QStringLiteral("border=0 busy=1 cursor=%1").arg(Qt::WaitCursor),
                                      QStringLiteral("border=0 busy=1 cursor=-1")}));
        QVERIFY(!window.Image1()->hasBorder());
        QCOMPARE(m_hints, QStringList{QStringLiteral(
                              "Die gewünschten Datei- und Verzeichnisnamen wurden gemäß den Einstellungen unter "
                              "''Optionen'' als Liste aufbereitet.\n\nDie Ergebnisliste steht jetzt in der "
                              "Zwischenablage, so dass Sie sie in jede beliebige Anwendung mittels der "
                              "''Einfügen''-Funktion als Text einfügen können (z.B. mit der Tastenkombination "
                              "Strg-V).\n\n3 Namen in der Zwischenablage.")});
        QCOMPARE(m_hintPositions, QList<QPoint>{window.pos() + QPoint(80, 53)});
        QVERIFY(m_log.matching(QStringLiteral("save:")).isEmpty());
        // What the drop collected is kept for the list-shape dialog's preview: the folder, its
        // three files and two folders (".git" left out).
        QVERIFY(window.lastDrop() && window.lastDrop()->holdsDrop());
        QCOMPARE(window.lastDrop()->items().size(), 1u);
        QCOMPARE(window.lastDrop()->entries().size(), 5u);
    }

    // An item that is no local file (from the trash, a network folder, a web page) is named on
    // a second line, decoded for reading; without such an item there is only the first.
    void dropWithoutFileListOnlySaysSo_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("takenWhileHovering"); // only what offers an address list
        const QString long1 = QString(200, QLatin1Char('x'));
        QTest::newRow("text") << "text/plain" << QByteArray("/tmp/a.txt") << QString() << false;
        QTest::newRow("web address") << "text/uri-list" << QByteArray("https://www.tavisko.example/\r\n")
                                     << QStringLiteral("„https://www.tavisko.example/“ ist keine lokale Datei.")
                                     << true;
        QTest::newRow("file and web address") << "text/uri-list" << QByteArray("file:///tmp\r\nhttps://x.example/\r\n")
                                              << QStringLiteral("„https://x.example/“ ist keine lokale Datei.") << true;
        QTest::newRow("from the trash") << "text/uri-list" << QByteArray("trash:///Alte%20R%C3%A4te.txt\r\n")
                                        << QStringLiteral("„trash:///Alte Räte.txt“ ist keine lokale Datei.") << true;
        QTest::newRow("a network share") << "text/uri-list"
                                         << QByteArray("file:///tmp\r\nsmb://server/Freigabe/a.txt\r\nsftp://h/b\r\n")
                                         << QStringLiteral("„smb://server/Freigabe/a.txt“ ist keine lokale Datei.")
                                         << true;
        QTest::newRow("another host's file")
            << "text/uri-list" << QByteArray("file://rechner/tmp/a\r\n")
            << QStringLiteral("„file://rechner/tmp/a“ ist keine lokale Datei.") << true;
        QTest::newRow("no absolute path") << "text/uri-list" << QByteArray("file:Briefe/a.txt\r\n")
                                          << QStringLiteral("„file:Briefe/a.txt“ ist keine gültige Adresse.") << true;
        // 100 characters shown: 49 before the "…", 50 after it.
        QTest::newRow("a long address") << "text/uri-list" << ("sftp://h/" + long1.toLatin1() + "\r\n")
                                        << QStringLiteral("„sftp://h/") + long1.left(40) + QChar(0x2026) +
                                               long1.left(50) + QStringLiteral("“ ist keine lokale Datei.")
                                        << true;
        QTest::newRow("only a comment") << "text/uri-list" << QByteArray("# file:///tmp\r\n") << QString() << true;
        QTest::newRow("nothing") << "application/x-unbekannt" << QByteArray("x") << QString() << false;
    }

    // What offers no address list is refused while it hovers; an address list that holds no
    // file list gets the message and nothing else.
    void dropWithoutFileListOnlySaysSo()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        QFETCH(bool, takenWhileHovering);
        MainWindow& window = openWindow();
        m_log.events.clear();
        m_hints.clear();
        bool border = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] { border = border || window.Image1()->hasBorder(); });
        watch.start(0);

        QMimeData data;
        data.setData(format, content);
        QCOMPARE(dropAndWait(data), takenWhileHovering);

        // A drag refused while it hovers is not dropped: the drop does not reach the picture.
        const QStringList said{reason.isEmpty() ? NoFileList : NoFileList + QLatin1Char('\r') + reason};
        QCOMPARE(m_log.events, takenWhileHovering ? said : QStringList{});
        QCOMPARE(clipboardText(), Before);
        QVERIFY(!border);
        QVERIFY(m_hints.isEmpty());
    }

    void dropWithNoNamesLeavesTheClipboardAlone_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QStringList>("feedback");
        // Full paths, files only, not sorted, sub-folders walked.
        const QString files = QStringLiteral("10100101000110");
        QTest::newRow("mask matches nothing")
            << files << "brief" << QStringList{"Rechnung.doc"} << QStringList{"beep", "sound", "information"};
        QTest::newRow("empty folder, files only")
            << files << "" << QStringList{"leer"} << QStringList{"beep", "sound", "information"};
        QTest::newRow("every item refused")
            << files << "" << QStringList{"a?b.txt"} << QStringList{"message", "beep", "sound", "information"};
        QTest::newRow("every item unreadable")
            << files << "" << QStringList{"fehlt.txt"} << QStringList{"beep", "sound", "message", "information"};
    }

    // However the list came out empty, the clipboard keeps what it held and the confirmation
    // gives way to a message that says so; beep and sound are those of any finished drop.
    void dropWithNoNamesLeavesTheClipboardAlone()
    {
        QFETCH(QString, options);
        QFETCH(QString, mask);
        QFETCH(QStringList, items);
        QFETCH(QStringList, feedback);
        TempTree tree{"Rechnung.doc", "leer/", "a?b.txt"};
        store(QStringLiteral("Options"), options);
        store(QStringLiteral("Mask"), mask);
        switchOffHint(QStringLiteral("100"));
        openWindow();
        m_log.events.clear();
        QStringList paths;
        for (const QString& item : items)
            paths.append(QString::fromStdString(tree.path(item.toStdString())));
        QMimeData data;
        data.setUrls(localUrls(paths));
        QVERIFY(dropAndWait(data));

        QCOMPARE(clipboardText(), Before);
        QCOMPARE(this->feedback(), feedback);
        QCOMPARE(m_log.events.last(), QString::fromUtf8("information:Keine Namen gefunden – die Zwischenablage "
                                                        "bleibt unverändert."));
        QVERIFY(m_hints.isEmpty());
    }

    void dragsAreTakenAsCopiesOfFileListsOnly_data()
    {
        QTest::addColumn<bool>("fileList");
        QTest::addColumn<int>("offered");
        QTest::addColumn<bool>("taken");
        const int copyOrMove = Qt::CopyAction | Qt::MoveAction;
        const int all = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        QTest::newRow("file list, copy, move or link") << true << all << true;
        QTest::newRow("file list, copy or move") << true << copyOrMove << true;
        QTest::newRow("file list, copy only") << true << int(Qt::CopyAction) << true;
        QTest::newRow("file list, move only") << true << int(Qt::MoveAction) << false;
        QTest::newRow("file list, link only") << true << int(Qt::LinkAction) << false;
        QTest::newRow("editor's text, copy or move") << false << copyOrMove << false;
        QTest::newRow("editor's text, move only") << false << int(Qt::MoveAction) << false;
    }

    // A source told "move" deletes what it dragged (an editor its selected text): the picture
    // takes a drag only while it carries a file list and offers a copy, and then always as a
    // copy, whatever the source proposes. Everything else is refused, never moved.
    void dragsAreTakenAsCopiesOfFileListsOnly()
    {
        QFETCH(bool, fileList);
        QFETCH(int, offered);
        QFETCH(bool, taken);
        TempTree tree{"a.txt"};
        switchOffHint(QStringLiteral("100"));
        switchOffHint(QStringLiteral("200"));
        MainWindow& window = openWindow();
        QMimeData data;
        if (fileList)
            data.setUrls(localUrls({QString::fromStdString(tree.path("a.txt"))}));
        else
            data.setText(QStringLiteral("markierter Text"));
        const auto actions = Qt::DropActions(offered);
        const Qt::DropAction proposed = offered & Qt::MoveAction ? Qt::MoveAction : Qt::LinkAction;

        // What the window system passes on: taken or not, and with which action.
        const auto answer = [](const QDropEvent& event) {
            return event.isAccepted() ? QString::number(event.dropAction()) : QStringLiteral("refused");
        };
        const QString expected = taken ? QString::number(Qt::CopyAction) : QStringLiteral("refused");
        QDragEnterEvent enter(QPoint(24, 24), actions, &data, Qt::LeftButton, Qt::NoModifier);
        enter.setDropAction(proposed);
        QApplication::sendEvent(window.Image1(), &enter);
        QCOMPARE(answer(enter), expected);
        QDragMoveEvent move(QPoint(30, 30), actions, &data, Qt::LeftButton, Qt::NoModifier);
        move.setDropAction(proposed);
        QApplication::sendEvent(window.Image1(), &move);
        QCOMPARE(answer(move), expected);
        QDropEvent drop(QPointF(30, 30), actions, &data, Qt::LeftButton, Qt::NoModifier);
        drop.setDropAction(proposed);
        QApplication::sendEvent(window.Image1(), &drop);
        QCOMPARE(answer(drop), expected);

        QTRY_VERIFY(!window.isProcessingDrop());
        QCOMPARE(clipboardText(), taken ? QStringLiteral("a.txt\r\n") : Before);
        QVERIFY(m_log.matching(QStringLiteral("information:")).isEmpty());
    }

    // While the confirmation waits for the user, a drag onto the picture brings it to the
    // front, and a drop is taken: it waits its turn like handed paths and runs once the
    // confirmation is closed.
    void dropWhileTheHintIsOpenWaitsItsTurn()
    {
        TempTree tree{"a/eins.txt", "b/zwei.txt"};
        switchOffHint(QStringLiteral("100"));
        MainWindow& window = openWindow();
        QMimeData second;
        second.setUrls(localUrls({QString::fromStdString(tree.path("b"))}));
        bool enterTaken = false, dropTaken = false, hintRaised = false;
        QStringList clipboards;
        m_dialogs.inspect = [&](QDialog& dialog) {
            clipboards.append(clipboardText());
            if (clipboards.size() == 1) {
                // The hint lies behind another window: here, behind the main window.
                window.activateWindow();
                QTRY_COMPARE(QApplication::activeWindow(), &window);
                const auto actions = Qt::CopyAction | Qt::MoveAction;
                QDragEnterEvent enter(QPoint(24, 24), actions, &second, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(window.Image1(), &enter);
                enterTaken = enter.isAccepted();
                hintRaised = QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; });
                QDropEvent drop(QPointF(24, 24), actions, &second, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(window.Image1(), &drop);
                dropTaken = drop.isAccepted();
                QTest::qWait(0);
                clipboards.append(clipboardText()); // not before the hint is closed
            }
            QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
        };
        QMimeData first;
        first.setUrls(localUrls({QString::fromStdString(tree.path("a"))}));
        QVERIFY(dropOn(window.Image1(), first));
        QTRY_COMPARE(clipboards.size(), 3);
        QTRY_VERIFY(!window.isProcessingDrop());

        QVERIFY(enterTaken);
        QVERIFY(hintRaised);
        QVERIFY(dropTaken);
        QCOMPARE(clipboards, (QStringList{"eins.txt\r\n", "eins.txt\r\n", "zwei.txt\r\n"}));
        QCOMPARE(clipboardText(), QStringLiteral("zwei.txt\r\n"));
    }

    // The main window takes its events while the confirmation is open (so that drags reach
    // it), but refuses the buttons as during the drop; "&Ende" closes the confirmation, then
    // the window.
    void endWhileTheHintIsOpenClosesBoth()
    {
        TempTree tree{"a/eins.txt"};
        switchOffHint(QStringLiteral("100"));
        MainWindow& window = openWindow();
        QStringList ran;
        window.setOptionsAction([&ran] { ran.append(QStringLiteral("Optionen")); });
        bool closedAtOnce = true, hintOpenAfterEnde = true;
        m_dialogs.inspect = [&](QDialog& dialog) {
            window.Btn(MainWindow::OptionsButton)->click();
            window.Btn(MainWindow::EndButton)->click();
            closedAtOnce = !window.isVisible();
            hintOpenAfterEnde = dialog.isVisible();
        };
        m_log.events.clear();
        QMimeData data;
        data.setUrls(localUrls({QString::fromStdString(tree.path("a"))}));
        QVERIFY(dropOn(window.Image1(), data));
        QTRY_VERIFY(!window.isVisible());

        QVERIFY(ran.isEmpty());
        QVERIFY(!closedAtOnce);
        QVERIFY(!hintOpenAfterEnde);
        QCOMPARE(clipboardText(), QStringLiteral("eins.txt\r\n"));
        QCOMPARE(m_log.matching(QStringLiteral("save:_Top=")).size(), 1);
    }

    // A message that waits for the user during a drop (a refused name) does not count as time
    // the drop took: a drop of three items shows no progress window, neither behind the
    // message nor after it.
    void messageWaitingForTheUserDoesNotOpenTheProgressWindow()
    {
        TempTree tree{"a?b.txt", "c.txt", "d.txt"};
        switchOffHint(QStringLiteral("100"));
        switchOffHint(QStringLiteral("200"));
        MainWindow& window = openWindow();
        bool appeared = false;
        QTimer probe;
        connect(&probe, &QTimer::timeout, [&] { appeared = appeared || window.progressDialog(); });
        probe.start(0);
        int looksDuringMessage = 0;
        m_messages.onMessage = [&] {
            // The user reads the message for ten seconds while the window's timers keep
            // running: the progress timer looks at the clock twice meanwhile.
            m_clock.now += 10000;
            const int before = m_clock.reads;
            QVERIFY(QTest::qWaitFor([&] { return m_clock.reads >= before + 2; }, 30000));
            looksDuringMessage = m_clock.reads - before;
        };
        QMimeData data;
        data.setUrls(
            localUrls({QString::fromStdString(tree.path("a?b.txt")), QString::fromStdString(tree.path("c.txt")),
                       QString::fromStdString(tree.path("d.txt"))}));
        QVERIFY(dropAndWait(data));
        m_messages.onMessage = nullptr;

        QVERIFY(looksDuringMessage >= 2);
        QVERIFY(!appeared);
        QCOMPARE(m_log.matching(QStringLiteral("message:")).size(), 1);
        QCOMPARE(clipboardText(), QStringLiteral("c.txt\r\nd.txt\r\n"));
    }

    void unreadablePartsAreReportedBeforeTheHint()
    {
        TempTree tree{"da.txt"};
        store(QStringLiteral("Options"), QStringLiteral("10100101000110"));
        switchOffHint(QStringLiteral("100"));
        openWindow();
        m_log.events.clear();
        const std::string gone = tree.path("weg.txt");
        QMimeData data;
        data.setUrls(localUrls({QString::fromStdString(tree.path("da.txt")), QString::fromStdString(gone)}));
        QVERIFY(dropAndWait(data));

        QCOMPARE(clipboardText(), QString::fromStdString(tree.path("da.txt") + "\r\n"));
        QCOMPARE(feedback(), (QStringList{"beep", "sound", "message", "beep", "dialog"}));
        const Failure failure{Failure::Kind::Attributes, gone, FsError::NotFound, ENOENT};
        QCOMPARE(m_log.matching(QStringLiteral("message:")),
                 QStringList{QStringLiteral("message:") + FailureReport({failure}, 0)});
    }

    // Below its text the confirmation says what the clipboard cannot show: how many names it
    // holds, and with a mask, how many of the dropped files it let through.
    void confirmationCountsTheNamesAndWhatTheMaskLetThrough_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QStringList>("dropped"); // relative to the tree
        QTest::addColumn<QString>("summary");     // the hint's last lines
        QTest::newRow("no mask") << QString() << QStringList{"März.txt", "Mai.txt", "d"}
                                 << QStringLiteral("3 Namen in der Zwischenablage.");
        QTest::newRow("mask lets one of two through")
            << QStringLiteral("März") << QStringList{"März.txt", "Mai.txt", "d"}
            << QStringLiteral("2 Namen in der Zwischenablage.\nMaske „März“: 1 von 2 Dateien");
        QTest::newRow("one name, one file tested")
            << QStringLiteral("mai") << QStringList{"Mai.txt"}
            << QStringLiteral("1 Name in der Zwischenablage.\nMaske „mai“: 1 von 1 Datei");
        QTest::newRow("mask with no file to test")
            << QStringLiteral("März") << QStringList{"d"} << QStringLiteral("1 Name in der Zwischenablage.");
        QTest::newRow("escapes shown as they are")
            << QStringLiteral("%1\\n") << QStringList{"Rabatt %1\\n.txt", "Mai.txt"}
            << QStringLiteral("1 Name in der Zwischenablage.\nMaske „%1\\n“: 1 von 2 Dateien");
    }

    void confirmationCountsTheNamesAndWhatTheMaskLetThrough()
    {
        QFETCH(QString, mask);
        QFETCH(QStringList, dropped);
        QFETCH(QString, summary);
        TempTree tree{"März.txt", "Mai.txt", "Rabatt %1\\n.txt", "d/x.txt"};
        store(QStringLiteral("Options"), QStringLiteral("10100101000110")); // files, full paths, walked
        store(QStringLiteral("Mask"), mask);
        switchOffHint(QStringLiteral("100"));
        openWindow();
        QStringList paths;
        for (const QString& name : dropped)
            paths.append(QString::fromStdString(tree.path(name.toStdString())));
        QMimeData data;
        data.setUrls(localUrls(paths));
        QVERIFY(dropAndWait(data));
        QCOMPARE(m_hints.size(), 1);
        QVERIFY2(m_hints[0].startsWith(QStringLiteral("Die gewünschten Datei- und Verzeichnisnamen")),
                 qPrintable(m_hints[0]));
        QVERIFY2(m_hints[0].endsWith(QStringLiteral("(z.B. mit der Tastenkombination Strg-V).\n\n") + summary),
                 qPrintable(m_hints[0]));
    }

    // Names a line list cannot show are left out of the list and reported before the hint.
    void namesThatCannotBeShownAreReportedBeforeTheHint()
    {
        TempTree tree{"d/ok.txt", "d/a\nb.txt"};
        store(QStringLiteral("Options"), QStringLiteral("10100101000110"));
        switchOffHint(QStringLiteral("100"));
        openWindow();
        m_log.events.clear();
        QMimeData data;
        data.setUrls(localUrls({QString::fromStdString(tree.path("d"))}));
        QVERIFY(dropAndWait(data));

        QCOMPARE(clipboardText(), QString::fromStdString(tree.path("d/ok.txt") + "\r\n"));
        QCOMPARE(feedback(), (QStringList{"beep", "sound", "message", "beep", "dialog"}));
        QCOMPARE(m_log.matching(QStringLiteral("message:")),
                 QStringList{QStringLiteral("message:Die Liste ist unvollständig.\r\r1 Name mit ungültigen Zeichen "
                                            "ausgelassen:\r") +
                             QString::fromStdString(tree.path("d/a")) + QStringLiteral("?b.txt")});
    }

    void addressWithANulIsRefusedAndNotOpened()
    {
        TempTree tree{"d/", "d/x.txt"};
        store(QStringLiteral("Options"), QStringLiteral("10100011000110"));
        switchOffHint(QStringLiteral("100"));
        openWindow();
        m_log.events.clear();
        // Read up to the NUL, the address would name the folder d and list it.
        QMimeData data;
        data.setData(QStringLiteral("text/uri-list"),
                     QUrl::fromLocalFile(QString::fromStdString(tree.path("d"))).toEncoded() + "%00/x.txt\r\n");
        QVERIFY(dropAndWait(data));
        QCOMPARE(m_log.matching(QStringLiteral("message:")),
                 QStringList{QStringLiteral("message:") + RejectedNameMessage(tree.path("d") + "?/x.txt")});
        QCOMPARE(clipboardText(), Before); // nothing was taken: the clipboard keeps what it held
    }

    // Memory running out during a drop: the window says so, the clipboard keeps what it held,
    // and the next drop works. The drop runs in a child process of this test, with its address
    // space limited.
    void outOfMemoryIsAMessageAndTheNextDropWorks()
    {
        if (!AddressSpaceCanBeLimited)
            QSKIP("no address space limit under AddressSanitizer");
        const char* childMark = "NAMFEX_OUT_OF_MEMORY_CHILD";
        if (!qEnvironmentVariableIsSet(childMark)) {
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QString::fromLatin1(childMark), QStringLiteral("1"));
            child.setProcessEnvironment(env);
            child.setProcessChannelMode(QProcess::MergedChannels);
            child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(QTest::currentTestFunction())});
            const bool ended = child.waitForFinished(120000);
            const QByteArray output = child.readAll();
            QVERIFY2(ended, output.constData());
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
            return;
        }
        EndlessFileSystem fs;
        switchOffHint(QStringLiteral("100"));
        openWindow(nullptr, &fs);
        m_log.events.clear();
        ::alarm(60); // a drop that hangs ends the child, and fails the test
        QVERIFY(limitAddressSpace(std::size_t(256) << 20));

        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromLatin1(EndlessFileSystem::Root))});
        QVERIFY(dropOn(m_window->Image1(), data));
        QVERIFY(QTest::qWaitFor([this] { return !m_window->isProcessingDrop(); }, 50000));
        QCOMPARE(clipboardText(), Before);
        QCOMPARE(feedback(), QStringList{QStringLiteral("message")});
        QCOMPARE(m_log.matching(QStringLiteral("message:")),
                 QStringList{QStringLiteral("message:Nicht genügend Arbeitsspeicher, um alle Namen zu sammeln.\r"
                                            "Die Zwischenablage bleibt unverändert.")});
        QVERIFY(!m_window->Image1()->hasBorder());

        // Under the same limit: what the drop held was let go.
        TempTree tree{"a/x.txt", "a/b/y.txt"};
        m_log.events.clear();
        data.setUrls(localUrls({QString::fromStdString(tree.path("a"))}));
        QVERIFY(dropAndWait(data));
        QCOMPARE(clipboardText(), QStringLiteral("x.txt\r\ny.txt\r\n"));
        QCOMPARE(feedback(), (QStringList{"beep", "sound", "beep", "dialog"}));
    }

    void secondDropAndClicksAreRefusedWhileADropRuns()
    {
        TempTree first{"a/eins.txt", "a/b/zwei.txt"};
        TempTree second{"x/drei.txt"};
        switchOffHint(QStringLiteral("100"));
        MainWindow& window = openWindow();
        int actionsRun = 0;
        window.setOptionsAction([&actionsRun] { ++actionsRun; });
        window.setInfoAction([&actionsRun] { ++actionsRun; });
        m_log.events.clear();

        QMimeData firstData;
        firstData.setUrls(localUrls({QString::fromStdString(first.path("a"))}));
        QMimeData secondData;
        secondData.setUrls(localUrls({QString::fromStdString(second.path("x"))}));
        bool ranDuringDrop = false;
        bool secondTaken = true;
        bool dragRefused = false;
        QVERIFY(dropOn(window.Image1(), firstData));
        // Runs while the first drop is being processed: the window serves its event loop.
        QTimer::singleShot(0, this, [&] {
            ranDuringDrop = window.isProcessingDrop() && window.Image1()->hasBorder();
            QDragEnterEvent enter(QPoint(24, 24), Qt::CopyAction, &secondData, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(window.Image1(), &enter);
            dragRefused = !enter.isAccepted();
            secondTaken = dropOn(window.Image1(), secondData);
            // ("&Ende" is not refused: it cancels the drop, see cancellingALongDrop.)
            QTest::mouseClick(window.Btn(0), Qt::LeftButton);
            QTest::mouseClick(window.Btn(2), Qt::LeftButton);
        });
        QTRY_VERIFY(!window.isProcessingDrop());

        QVERIFY(ranDuringDrop);
        QVERIFY(dragRefused);
        QVERIFY(!secondTaken);
        QCOMPARE(actionsRun, 0);
        QVERIFY(window.isVisible());
        QCOMPARE(clipboardText(), QStringLiteral("eins.txt\r\nzwei.txt\r\n"));
        QCOMPARE(feedback(), (QStringList{"beep", "sound", "beep", "dialog"}));

        // Afterwards drops and clicks are taken again.
        QVERIFY(dropAndWait(secondData));
        QCOMPARE(clipboardText(), QStringLiteral("drei.txt\r\n"));
        QTest::mouseClick(window.Btn(0), Qt::LeftButton);
        QCOMPARE(actionsRun, 1);
    }

    // A drop held slow shows the progress window once half a second has passed on the window's
    // clock, not before, beside the main window and owned by it: its phase, a growing count
    // with German digit grouping, and the folder it reads, elided in the middle to fit. The
    // drop then ends as usual and the window goes.
    void longDropShowsItsProgress()
    {
        const auto tree = fakeTree(300, 10);
        SlowFileSystem slow(*tree);
        slow.delayMs = 15;
        slow.close(); // the drop goes on once the progress window is there
        store(QStringLiteral("Options"), QStringLiteral("01100101000110")); // sorted full paths of files
        switchOffHint(QStringLiteral("100"));
        MainWindow& window = openWindow(nullptr, &slow);
        window.move(80, 41);
        m_log.events.clear();

        bool shown = false;
        QStringList phases, counts, folders;
        QList<QPoint> positions;
        bool fits = true;
        QTimer probe;
        probe.setInterval(20);
        connect(&probe, &QTimer::timeout, [&] {
            ProgressDialog* progress = window.progressDialog();
            if (!progress || !progress->isVisible())
                return;
            if (!shown) {
                shown = true;
                QCOMPARE(progress->parentWidget(), &window);
                QCOMPARE(progress->windowTitle(), QStringLiteral("Namfex!"));
                QCOMPARE(progress->CancelButton()->text(), QStringLiteral("Abbrechen"));
            }
            positions.append(progress->pos());
            phases.append(progress->PhaseLbl()->text());
            counts.append(progress->CountLbl()->text());
            folders.append(progress->FolderLbl()->text());
            for (const QLabel* label : {progress->PhaseLbl(), progress->CountLbl(), progress->FolderLbl()})
                fits = fits && label->fontMetrics().horizontalAdvance(label->text()) <= label->width();
        });
        probe.start();
        // The drop runs inside the event loop's turns: the clock is moved from a timer. Once the
        // drop has begun (it took the time from the clock) and waits for its listings, the clock
        // says 499 ms until the progress timer has looked at it, then 500 ms until it has
        // looked again; then the listings go on.
        enum class Step { Begun, At499, At500, Going } step = Step::Begun;
        int readsBefore = 0, turns = 0;
        bool shownAt499 = true, shownAt500 = false;
        QTimer script;
        script.setInterval(20);
        connect(&script, &QTimer::timeout, [&] {
            if (step == Step::Begun && m_clock.reads >= 1 && slow.waiting() > 0) {
                m_clock.now = 499;
                readsBefore = m_clock.reads;
                step = Step::At499;
            } else if (step == Step::At499 && m_clock.reads > readsBefore) {
                shownAt499 = window.progressDialog() != nullptr;
                m_clock.now = 500;
                readsBefore = m_clock.reads;
                step = Step::At500;
            } else if (step == Step::At500 && m_clock.reads > readsBefore) {
                shownAt500 = window.progressDialog() != nullptr;
                step = Step::Going;
                slow.open();
            } else if (step != Step::Going && ++turns > 3000) {
                slow.open(); // stuck: the checks below fail, the drop ends
            }
        });
        script.start();
        QMimeData data;
        data.setUrls(localUrls({QStringLiteral("/Baum")}));
        QVERIFY(dropOn(window.Image1(), data));
        QVERIFY(QTest::qWaitFor([&] { return !window.isProcessingDrop(); }, 120000));
        probe.stop();
        script.stop();

        QCOMPARE(step, Step::Going);
        QVERIFY2(!shownAt499, "not before half a second");
        QVERIFY2(shownAt500, "once half a second has passed");
        QVERIFY(counts.size() >= 3);
        QVERIFY(fits);
        QCOMPARE(positions.first(), window.pos() + QPoint(80, 53)); // 1200 and 800 twips
        QCOMPARE(phases.first(), QStringLiteral("Namen werden gesammelt …"));
        // The count grows, in German digit groups.
        const QRegularExpression count(QStringLiteral("^(\\d{1,3}(?:\\.\\d{3})*) Namen$"));
        qulonglong last = 0;
        bool grouped = false;
        QStringList distinct;
        for (const QString& text : counts) {
            const QRegularExpressionMatch match = count.match(text);
            QVERIFY2(match.hasMatch(), qPrintable(text));
            const qulonglong value = match.captured(1).remove(QLatin1Char('.')).toULongLong();
            QVERIFY2(value >= last, qPrintable(text));
            last = value;
            grouped = grouped || (value >= 1000 && text.contains(QLatin1Char('.')));
            if (!distinct.contains(text))
                distinct.append(text);
        }
        QVERIFY2(distinct.size() >= 3, qPrintable(distinct.join(QStringLiteral(" | "))));
        QVERIFY(grouped);
        // The folder being read: too long for the window, so its middle gives way.
        const QRegularExpression folder(QString::fromUtf8("^/Baum/Ein.*….*Nummer \\d+$"));
        QVERIFY(
            std::any_of(folders.begin(), folders.end(), [&](const QString& f) { return folder.match(f).hasMatch(); }));

        QCOMPARE(window.progressDialog(), nullptr);
        QCOMPARE(clipboardText().count(QStringLiteral("\r\n")), 300 * 10);
        QCOMPARE(feedback(), (QStringList{"beep", "sound", "beep", "dialog"}));
    }

    // A drop that ends within half a second (the window's clock stands still) shows no progress
    // window: quick drops do not flicker.
    void quickDropShowsNoProgress()
    {
        const auto tree = fakeTree(20, 20);
        switchOffHint(QStringLiteral("100"));
        MainWindow& window = openWindow(nullptr, tree.get());
        bool appeared = false;
        QTimer probe;
        connect(&probe, &QTimer::timeout, [&] { appeared = appeared || window.progressDialog(); });
        probe.start(0);
        QMimeData data;
        data.setUrls(localUrls({QStringLiteral("/Baum")}));
        QVERIFY(dropAndWait(data));
        QVERIFY(!appeared);
        QCOMPARE(clipboardText().count(QStringLiteral("\r\n")), 20 * 20);
    }

    void cancellingALongDrop_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Abbrechen") << "Abbrechen" << false;
        QTest::newRow("Esc") << "Esc" << false;
        QTest::newRow("close box of the progress window") << "close box" << false;
        QTest::newRow("Ende") << "Ende" << true;
        QTest::newRow("Alt+E") << "Alt+E" << true;
        QTest::newRow("close box of the main window") << "main close box" << true;
    }

    // Cancelled, a drop stops at once: no beep, no sound, no hint, the clipboard keeps what it
    // held, and the window takes the next drop. "&Ende" and the main window's close box
    // cancel it the same way, then the window closes.
    void cancellingALongDrop()
    {
        QFETCH(QString, how);
        QFETCH(bool, closes);
        const auto tree = fakeTree(400, 5);
        SlowFileSystem slow(*tree);
        slow.delayMs = 15;
        m_clock.step = 500; // the progress window opens at the window's first look
        switchOffHint(QStringLiteral("100"));
        MainWindow& window = openWindow(nullptr, &slow);
        m_log.events.clear();

        // The drop runs inside the event loop's turns: what the user does then comes from a timer.
        QPointer<ProgressDialog> progress;
        bool done = false;
        QTimer user;
        user.setInterval(20);
        connect(&user, &QTimer::timeout, [&] {
            if (done || !window.progressDialog() || !window.progressDialog()->isVisible())
                return;
            progress = window.progressDialog();
            if (how == QLatin1String("Alt+E") && QApplication::activeWindow() != &window) {
                window.activateWindow(); // the accelerator works in the active window; pressed at the next turn
                return;
            }
            done = true;
            stopTheDrop(how, window, *progress);
        });
        user.start();
        QMimeData data;
        data.setUrls(localUrls({QStringLiteral("/Baum")}));
        QVERIFY(dropOn(window.Image1(), data));
        QVERIFY(QTest::qWaitFor([&] { return !window.isProcessingDrop(); }, 60000));
        user.stop();
        QVERIFY(done);

        QVERIFY(!progress);
        QCOMPARE(clipboardText(), Before);
        QVERIFY(m_hints.isEmpty());
        QVERIFY(!window.Image1()->hasBorder());
        if (closes) {
            QVERIFY(!window.isVisible());
            QCOMPARE(feedback(), (QStringList{"save", "save"}));
            return;
        }
        QVERIFY(window.isVisible());
        QVERIFY(feedback().isEmpty());
        // Ready for the next drop, which runs to its end.
        slow.delayMs = 0;
        QVERIFY(dropAndWait(data));
        QCOMPARE(clipboardText().count(QStringLiteral("\r\n")), 400 * 5);
        QCOMPARE(feedback(), (QStringList{"beep", "sound", "beep", "dialog"}));
    }

    void cancellingWhileTheFileSystemHangs_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Abbrechen") << "Abbrechen" << false;
        QTest::newRow("Ende") << "Ende" << true;
    }

    // A share that stops answering: the listings of the walk's workers do not come back.
    // "Abbrechen" and "&Ende" still stop the drop, and the window goes on serving its events,
    // while those listings are still held inside the file system.
    void cancellingWhileTheFileSystemHangs()
    {
        QFETCH(QString, how);
        QFETCH(bool, closes);
        const auto tree = fakeTree(100, 2);
        tree->setDelay(std::chrono::milliseconds(2), std::chrono::milliseconds(2));
        tree->holdRequests("/Baum", std::this_thread::get_id());
        m_clock.step = 500;
        struct ReleaseAtEnd
        {
            FakeFileSystem& fs;
            ~ReleaseAtEnd()
            {
                fs.releaseHeld();
                DirectoryWalker::waitForStragglers();
            }
        } release{*tree};
        switchOffHint(QStringLiteral("100"));
        MainWindow& window = openWindow(nullptr, tree.get());
        m_log.events.clear();

        QPointer<ProgressDialog> progress;
        int heldAtClick = 0;
        QTimer user;
        user.setInterval(20);
        connect(&user, &QTimer::timeout, [&] {
            if (progress || !window.progressDialog() || !window.progressDialog()->isVisible() || tree->held() == 0)
                return;
            progress = window.progressDialog();
            heldAtClick = tree->held();
            stopTheDrop(how, window, *progress);
        });
        user.start();
        QMimeData data;
        data.setUrls(localUrls({QStringLiteral("/Baum")}));
        QVERIFY(dropOn(window.Image1(), data));
        QVERIFY(QTest::qWaitFor([&] { return !window.isProcessingDrop(); }, 60000));
        user.stop();
        QVERIFY(heldAtClick > 0);
        QVERIFY(!progress);
        QCOMPARE(window.isVisible(), !closes);

        // The window's events go on being served while the listings are still held.
        int turns = 0;
        QTimer turn;
        turn.setInterval(0);
        connect(&turn, &QTimer::timeout, [&] { ++turns; });
        turn.start();
        QTRY_VERIFY(turns >= 10);
        QVERIFY(tree->held() >= heldAtClick);
        QVERIFY(DirectoryWalker::stragglers() >= std::size_t(heldAtClick));
        QCOMPARE(clipboardText(), Before);
        QVERIFY(m_hints.isEmpty());

        tree->releaseHeld();
        DirectoryWalker::waitForStragglers();
        QCOMPARE(DirectoryWalker::stragglers(), std::size_t(0));
        QCOMPARE(tree->underWay(), 0);
        if (closes)
            return;
        // The window takes the next drop, which runs to its end.
        QVERIFY(dropAndWait(data));
        QCOMPARE(clipboardText().count(QStringLiteral("\r\n")), 100 * 2);
    }

    // Beside a main window near the screen's corner the progress window is moved onto the
    // screen; it stays above a main window that is kept on top.
    void progressWindowKeptOnTheScreenAndOnTop()
    {
        const auto tree = fakeTree(200, 5);
        SlowFileSystem slow(*tree);
        slow.delayMs = 15;
        m_clock.step = 500;
        store(QStringLiteral("Options"), QStringLiteral("01010101001010")); // kept on top
        switchOffHint(QStringLiteral("100"));
        MainWindow& window = openWindow(nullptr, &slow);
        const QRect screen = window.screen()->availableGeometry();
        window.move(screen.right() - 80, screen.bottom() - 200);
        QRect placed;
        bool onTop = false;
        QTimer user;
        user.setInterval(20);
        connect(&user, &QTimer::timeout, [&] {
            if (ProgressDialog* progress = window.progressDialog(); progress && progress->isVisible()) {
                placed = progress->frameGeometry();
                onTop = progress->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
                progress->CancelButton()->click();
            }
        });
        user.start();
        QMimeData data;
        data.setUrls(localUrls({QStringLiteral("/Baum")}));
        QVERIFY(dropOn(window.Image1(), data));
        QVERIFY(QTest::qWaitFor([&] { return !window.isProcessingDrop(); }, 60000));
        QVERIFY(!placed.isEmpty());
        QVERIFY2(screen.contains(placed), qPrintable(QStringLiteral("%1,%2").arg(placed.x()).arg(placed.y())));
        QVERIFY(onTop);
        QCOMPARE(clipboardText(), Before);
    }

    void enterPressesTheFocusedButton_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("key");
        for (const auto& [index, name] :
             {std::pair{0, "Optionen"}, std::pair{1, "Hilfe"}, std::pair{2, "Info"}, std::pair{4, "Ende"}}) {
            QTest::addRow("Return on %s", name) << index << int(Qt::Key_Return);
            QTest::addRow("Enter on %s", name) << index << int(Qt::Key_Enter);
        }
    }

    // Enter presses the main window's focused button, as Space does and as in the dialogs.
    void enterPressesTheFocusedButton()
    {
        QFETCH(int, index);
        QFETCH(int, key);
        switchOffHint(QStringLiteral("100"));
        MainWindow& window = openWindow();
        QStringList ran;
        window.setOptionsAction([&ran] { ran.append(QStringLiteral("0")); });
        window.setHelpAction([&ran] { ran.append(QStringLiteral("1")); });
        window.setInfoAction([&ran] { ran.append(QStringLiteral("2")); });
        QVERIFY(activate(&window));
        window.Btn(index)->setFocus();
        QTest::keyClick(window.Btn(index), Qt::Key(key));
        if (index == MainWindow::EndButton) {
            QVERIFY(!window.isVisible());
            QVERIFY(ran.isEmpty());
        } else {
            QCOMPARE(ran, QStringList{QString::number(index)});
            QVERIFY(window.isVisible());
        }
    }

    // The program ends when its last window has closed: "&Ende" with the About dialog open
    // closes the main window, and the About dialog stays until it is closed itself.
    void endWithTheAboutDialogOpenKeepsTheProgramUntilItCloses()
    {
        for (const bool aboutOpen : {true, false}) {
            switchOffHint(QStringLiteral("100"));
            MainWindow& window = openWindow();
            RecordingOpener opener;
            AnsweringQuestion question(true);
            int ended = 0;
            MainWindowButtons buttons(window, m_options, m_settings, opener, question, [&ended] { ++ended; });
            if (aboutOpen)
                window.Btn_Click(MainWindow::InfoButton);
            const QPointer<InfoFormCommercial> info = buttons.infoForm();
            QCOMPARE(bool(info), aboutOpen);
            QTest::mouseClick(window.Btn(MainWindow::EndButton), Qt::LeftButton);
            QVERIFY(!window.isVisible());
            if (!aboutOpen) {
                QCOMPARE(ended, 1);
                continue;
            }
            QVERIFY(handlePostedEvents());
            QCOMPARE(ended, 0);
            QVERIFY(info);
            QVERIFY(info->isVisible());
            QTest::mouseClick(info->Btn(3), Qt::LeftButton); // "&Schliessen"
            QTRY_VERIFY(!info);
            QCOMPARE(ended, 1);
        }
    }

    // Paths handed to the window from outside are processed as drops of those items: not before
    // the start hint is closed, and while a drop runs (its hint open) they wait their turn, one
    // list after the other in the order they came. An empty list is a drop without a file list.
    void handedPathsWaitForTheStartHintAndForTheRunningDrop()
    {
        TempTree tree{"a/eins.txt", "b/zwei.txt", "c/drei.txt"};
        const auto path = [&](const char* name) { return tree.path(name); };
        m_window = std::make_unique<MainWindow>(windowServices(m_settings, systemFileSystem()));
        m_window->processPaths({path("a")});
        QVERIFY(handlePostedEvents());
        QCOMPARE(clipboardText(), Before); // not yet loaded
        QVERIFY(!m_window->isProcessingDrop());

        QStringList seen; // each hint's first words, with the clipboard's text at that moment
        bool busyDuringHint = false;
        m_dialogs.inspect = [&](QDialog& dialog) {
            const QString text = dynamic_cast<StartInfoDialog&>(dialog).InfoLbl()->text();
            seen.append(text.section(QLatin1Char(' '), 0, 1) + QStringLiteral(" | ") + clipboardText());
            if (seen.size() == 2) {
                busyDuringHint = m_window->isProcessingDrop();
                m_window->processPaths({path("b")});
                m_window->processPaths({});
                m_window->processPaths({path("c"), path("a")});
            }
            QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
        };
        m_window->load();
        QTRY_COMPARE(seen.size(), 4);
        QTRY_VERIFY(!m_window->isProcessingDrop());

        QVERIFY(busyDuringHint);
        QCOMPARE(seen, (QStringList{QStringLiteral("Schritt 1: | ") + Before, "Die gewünschten | eins.txt\r\n",
                                    "Die gewünschten | zwei.txt\r\n", "Die gewünschten | drei.txt\r\neins.txt\r\n"}));
        QCOMPARE(m_log.events.filter(QStringLiteral("information:")), QStringList{NoFileList});
        const int noFileList = static_cast<int>(m_log.events.indexOf(NoFileList));
        QCOMPARE(m_log.events.mid(noFileList - 1, 2), (QStringList{"dialog:StartInfoDialog", NoFileList}));
    }

    // No drop reaches the window while the options dialog is open, and handed paths wait too.
    void handedPathsWaitWhileAModalDialogIsOpen()
    {
        TempTree tree{"a/eins.txt"};
        switchOffHint(QStringLiteral("100"));
        switchOffHint(QStringLiteral("200"));
        MainWindow& window = openWindow();
        QDialog options(&window);
        options.setModal(true);
        options.show();
        QTRY_COMPARE(QApplication::activeModalWidget(), &options);

        // The window looks again and again whether the dialog is still open: twice is proof
        // that it left the paths waiting, not that it has not got round to them yet.
        const QTimer* modalWait = window.findChild<QTimer*>(QStringLiteral("modalWait"));
        QVERIFY(modalWait);
        QSignalSpy looked(modalWait, &QTimer::timeout);
        window.processPaths({tree.path("a")});
        QTRY_VERIFY_WITH_TIMEOUT(looked.count() >= 2, 30000);
        QCOMPARE(clipboardText(), Before);
        QVERIFY(!window.isProcessingDrop());
        options.hide();
        QTRY_COMPARE(clipboardText(), QStringLiteral("eins.txt\r\n"));
        QTRY_VERIFY(!window.isProcessingDrop());
    }

    void closeRequestDuringADropAbandonsItThenCloses()
    {
        TempTree tree{"a/eins.txt", "a/b/zwei.txt", "c/drei.txt"};
        switchOffHint(QStringLiteral("100"));
        MainWindow& window = openWindow();
        m_log.events.clear();
        QMimeData data;
        data.setUrls(localUrls({QString::fromStdString(tree.path("a")), QString::fromStdString(tree.path("c"))}));
        bool closedAtOnce = true;
        QVERIFY(dropOn(window.Image1(), data));
        QTimer::singleShot(0, this, [&] { closedAtOnce = window.close(); });
        QTRY_VERIFY(!window.isProcessingDrop());

        QVERIFY(!closedAtOnce);
        QVERIFY(!window.isVisible());
        QCOMPARE(clipboardText(), Before);
        QCOMPARE(feedback(), (QStringList{"save", "save"}));
        QCOMPARE(m_log.matching(QStringLiteral("save:_Top=")).size(), 1);
        QVERIFY(m_hints.isEmpty());
    }

    void messageBoxesOpenBesideTheWindowWithinTheScreen_data()
    {
        QTest::addColumn<bool>("nearCorner");
        QTest::addColumn<bool>("failures");
        QTest::newRow("message") << false << false;
        QTest::newRow("failure report") << false << true;
        QTest::newRow("failure report, window near the screen's corner") << true << true;
    }

    // A message box opens where the hints open, beside the main window rather than over it at
    // the screen's edge, and stays on the screen. A failure report of deep paths stays small:
    // its paths give way in their middle, the whole list is in the box's details.
    void messageBoxesOpenBesideTheWindowWithinTheScreen()
    {
        QFETCH(bool, nearCorner);
        QFETCH(bool, failures);
        switchOffHint(QStringLiteral("100"));
        MainWindow& window = openWindow();
        const QRect screen = window.screen()->availableGeometry();
        if (nearCorner)
            window.move(screen.right() - 80, screen.bottom() - 200);
        QtMessageSink sink(QStringLiteral("Namfex!"));
        sink.setParentWindow(&window);

        std::vector<Failure> report;
        std::string deep;
        for (int level = 0; level < 60; ++level)
            deep += "/Ordner mit einem recht langen Namen " + std::to_string(level);
        for (int i = 0; i < 12; ++i)
            report.push_back({Failure::Kind::Listing, deep + "/Ende " + std::to_string(i), FsError::Access, 13});

        QRect placed;
        QString text, details;
        int looks = 0;
        QTimer look;
        look.setInterval(20);
        connect(&look, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || ++looks < 3) // placed once shown and sized
                return;
            placed = box->frameGeometry();
            text = box->text();
            details = box->detailedText();
            box->close();
        });
        look.start();
        if (failures)
            sink.showDetailedMessage(FailureReport(report, 0, 80), FailureDetails(report, 0));
        else
            sink.showInformation(QStringLiteral("Bitte nur Datei- und Verzeichnisnamen in die Liste ziehen."));
        look.stop();

        QVERIFY(!placed.isEmpty());
        QVERIFY2(screen.contains(placed), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                         .arg(placed.x())
                                                         .arg(placed.y())
                                                         .arg(placed.width())
                                                         .arg(placed.height())));
        if (!nearCorner)
            QCOMPARE(placed.topLeft(), window.pos() + QPoint(80, 53)); // 1200 and 800 twips, as the hints
        if (!failures)
            return;
        QVERIFY(text.contains(QStringLiteral("…")));
        QVERIFY(!text.contains(QString::fromStdString(deep)));
        QCOMPARE(text.count(QStringLiteral("Inhalt nicht lesbar")), 10);
        for (int i = 0; i < 12; ++i)
            QVERIFY(details.contains(QString::fromStdString(deep + "/Ende " + std::to_string(i) + ":")));
    }

    void onlyThePictureTakesDrops()
    {
        switchOffHint(QStringLiteral("100"));
        MainWindow& window = openWindow();
        QVERIFY(window.Image1()->acceptDrops());
        QVERIFY(!window.DropFrame()->acceptDrops());
        QVERIFY(!window.acceptDrops());
        for (QWidget* other : window.findChildren<QWidget*>())
            QVERIFY2(other == window.Image1() || !other->acceptDrops(), qPrintable(other->objectName()));

        TempTree tree{"a.txt"};
        QMimeData data;
        data.setUrls(localUrls({QString::fromStdString(tree.path("a.txt"))}));
        m_log.events.clear();
        QVERIFY(!dropOn(window.DropFrame(), data));
        QVERIFY(!dropOn(window.Btn(0), data));
        QVERIFY(!window.isProcessingDrop());
        QTest::qWait(0);
        QCOMPARE(clipboardText(), Before);
        QVERIFY(m_log.events.isEmpty());
    }
};

NAMFEX_GUI_TEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
