#include "collect/dropmessages.h"
#include "collect/main_window.h"
#include "collect/main_window_buttons.h"
#include "common/help.h"
#include "dialogs/info_form_commercial.h"
#include "support/guirecorders.h"
#include "common/identity.h"
#include "dialogs/start_info_dialog.h"
#include "gui/guitestmain.h"
#include "options/optionset.h"
#include "options/settingsstore.h"
#include "platform/filesystem.h"
#include "support/temptree.h"
#include "support/windowfakes.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <memory>

using namespace namfex;
using namespace namfex::test;

namespace {

const QString NoFileList = QStringLiteral("information:Bitte nur Datei- und Verzeichnisnamen in die Liste ziehen.");
const QString Before = QStringLiteral("vorher");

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

// Drags `data` onto `target` and drops it there, as the window system delivers a drop (the drop
// goes to the widget that took the drag); returns whether the drop was taken.
bool dropOn(QWidget* target, const QMimeData& data)
{
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(QPoint(24, 24), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(24, 24), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return enter.isAccepted() && drop.isAccepted();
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

} // namespace

class MainWindowTest : public QObject
{
    Q_OBJECT

    EventLog m_log;
    LoggingSettings m_backend{m_log};
    SettingsStore m_settings{m_backend};
    OptionSet m_options;
    QtClipboardSink m_clipboard;
    LoggingMessages m_messages{m_log};
    LoggingSound m_sound{m_log};
    LoggingBeep m_beep{m_log};
    ScriptedDialogs m_dialogs{m_log};
    std::unique_ptr<MainWindow> m_window;
    // What the hints said and where they were, as "id-text" (the first line of the text).
    QStringList m_hints;
    QList<QPoint> m_hintPositions;

    // Builds and loads the window; `watcher`, if given, sees its events from the start.
    MainWindow& openWindow(QObject* watcher = nullptr)
    {
        m_window =
            std::make_unique<MainWindow>(MainWindowServices{m_options, m_settings, systemFileSystem(), m_clipboard,
                                                            m_messages, m_sound, m_beep, m_dialogs, "de_DE.UTF-8"});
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

        // Tab order: the buttons from top to bottom, the hidden one skipped; the first has the focus.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(QApplication::focusWidget(), window.Btn(0));
        for (int next : {1, 2, 4, 0}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), window.Btn(next));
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
                              "Strg-V).")});
        QCOMPARE(m_hintPositions, QList<QPoint>{window.pos() + QPoint(80, 53)});
        QVERIFY(m_log.matching(QStringLiteral("save:")).isEmpty());
    }

    void dropWithoutFileListOnlySaysSo_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text") << "text/plain" << QByteArray("/tmp/a.txt");
        QTest::newRow("web address") << "text/uri-list" << QByteArray("https://www.tavisko.example/\r\n");
        QTest::newRow("file and web address") << "text/uri-list" << QByteArray("file:///tmp\r\nhttps://x.example/\r\n");
        QTest::newRow("only a comment") << "text/uri-list" << QByteArray("# file:///tmp\r\n");
        QTest::newRow("nothing") << "application/x-unbekannt" << QByteArray("x");
    }

    void dropWithoutFileListOnlySaysSo()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, content);
        MainWindow& window = openWindow();
        m_log.events.clear();
        m_hints.clear();
        bool border = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] { border = border || window.Image1()->hasBorder(); });
        watch.start(0);

        QMimeData data;
        data.setData(format, content);
        QVERIFY(dropAndWait(data));

        QCOMPARE(m_log.events, QStringList{NoFileList});
        QCOMPARE(clipboardText(), Before);
        QVERIFY(!border);
        QVERIFY(m_hints.isEmpty());
    }

    void dropOfNamesAllFilteredOutStillConfirms()
    {
        TempTree tree{"Rechnung.doc"};
        store(QStringLiteral("Options"), QStringLiteral("10100101000110"));
        store(QStringLiteral("Mask"), QStringLiteral("brief"));
        switchOffHint(QStringLiteral("100"));
        openWindow();
        m_log.events.clear();
        QMimeData data;
        data.setUrls(localUrls({QString::fromStdString(tree.path("Rechnung.doc"))}));
        QVERIFY(dropAndWait(data));
        QVERIFY(QGuiApplication::clipboard()->mimeData()->hasText());
        QCOMPARE(clipboardText(), QString());
        QCOMPARE(feedback(), (QStringList{"beep", "sound", "beep", "dialog"}));
    }

    // A probe timer stands for the window's repaints: during a large sorted drop it keeps
    // firing, walk and sort included, instead of waiting until the list is done.
    void eventLoopIsServedDuringALargeDrop()
    {
        TempTree tree({}, TempTree::fastBase());
        constexpr int Folders = 200, FilesPerFolder = 1000;
        for (int d = 0; d < Folders; ++d) {
            const std::string folder = tree.path("ordner" + std::to_string(d));
            std::filesystem::create_directory(folder);
            for (int f = 0; f < FilesPerFolder; ++f)
                std::ofstream(folder + "/Datei " + std::to_string(f) + ".txt");
        }
        store(QStringLiteral("Options"), QStringLiteral("01100101000110")); // sorted full paths
        switchOffHint(QStringLiteral("100"));
        switchOffHint(QStringLiteral("200"));
        MainWindow& window = openWindow();

        QElapsedTimer clock;
        QList<qint64> ticks;
        QTimer probe;
        probe.setInterval(5);
        connect(&probe, &QTimer::timeout, [&] {
            if (window.isProcessingDrop())
                ticks.append(clock.elapsed());
        });
        probe.start();
        clock.start();
        QMimeData data;
        data.setUrls(localUrls({QString::fromStdString(tree.root())}));
        QVERIFY(dropOn(window.Image1(), data));
        QVERIFY(QTest::qWaitFor([&] { return !window.isProcessingDrop(); }, 120000));
        const qint64 total = clock.elapsed();
        probe.stop();

        QCOMPARE(clipboardText().count(QStringLiteral("\r\n")), Folders * FilesPerFolder);
        QVERIFY2(ticks.size() >= 2, "the event loop was served while the drop ran");
        qint64 longest = ticks.first();
        for (qsizetype i = 1; i < ticks.size(); ++i)
            longest = std::max(longest, ticks[i] - ticks[i - 1]);
        qInfo("drop of %d files: %lld ms, event loop served %lld times, longest gap %lld ms",
              Folders * FilesPerFolder, total, static_cast<long long>(ticks.size()), longest);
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
                 QStringList{QStringLiteral("message:") + FailureReport({failure})});
    }

    void secondDropAndClicksAreRefusedWhileADropRuns()
    {
        TempTree first{"a/eins.txt", "a/b/zwei.txt"};
        TempTree second{"x/drei.txt"};
        switchOffHint(QStringLiteral("100"));
        MainWindow& window = openWindow();
        int optionsOpened = 0;
        window.setOptionsAction([&optionsOpened] { ++optionsOpened; });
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
            QTest::mouseClick(window.Btn(0), Qt::LeftButton);
            QTest::mouseClick(window.Btn(4), Qt::LeftButton);
        });
        QTRY_VERIFY(!window.isProcessingDrop());

        QVERIFY(ranDuringDrop);
        QVERIFY(dragRefused);
        QVERIFY(!secondTaken);
        QCOMPARE(optionsOpened, 0);
        QVERIFY(window.isVisible());
        QCOMPARE(clipboardText(), QStringLiteral("eins.txt\r\nzwei.txt\r\n"));
        QCOMPARE(feedback(), (QStringList{"beep", "sound", "beep", "dialog"}));

        // Afterwards drops and clicks are taken again.
        QVERIFY(dropAndWait(secondData));
        QCOMPARE(clipboardText(), QStringLiteral("drei.txt\r\n"));
        QTest::mouseClick(window.Btn(0), Qt::LeftButton);
        QCOMPARE(optionsOpened, 1);
    }

    // Paths handed to the window from outside are processed as drops of those items: not before
    // the start hint is closed, and while a drop runs (its hint open) they wait their turn, one
    // list after the other in the order they came. An empty list is a drop without a file list.
    void handedPathsWaitForTheStartHintAndForTheRunningDrop()
    {
        TempTree tree{"a/eins.txt", "b/zwei.txt", "c/drei.txt"};
        const auto path = [&](const char* name) { return tree.path(name); };
        m_window =
            std::make_unique<MainWindow>(MainWindowServices{m_options, m_settings, systemFileSystem(), m_clipboard,
                                                            m_messages, m_sound, m_beep, m_dialogs, "de_DE.UTF-8"});
        m_window->processPaths({path("a")});
        QTest::qWait(50);
        QCOMPARE(clipboardText(), Before); // not yet loaded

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

        window.processPaths({tree.path("a")});
        QTest::qWait(600);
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
