// Namfex! on a real X server: its own Xvfb with openbox (and a PulseAudio null sink when
// available), a drag from another program, the clipboard read back by xclip, Alt+E, the next
// start, and paths handed to the window from the command line. Every process started here is
// stopped again by its id.

#include "common/identity.h"
#include "options/settingsstore.h"
#include "options/shapestore.h"
#include "platform/posix/canberrasound.h"
#include "platform/posix/filesettingsbackend.h"
#include "support/desktopexec.h"
#include "support/settingsfile.h"
#include "support/temptree.h"
#include "support/xdesktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <cstdlib>
#include <memory>
#include <unistd.h>

using namespace namfex;

namespace {

constexpr int WaitMs = test::XDesktop::WaitMs;

// The picture's centre in the main window's client area (frame at 60/60, picture at 60/210 in
// it, 720 twips wide, 15 twips per pixel).
constexpr int PictureX = 32;
constexpr int PictureY = 42;

} // namespace

class DesktopTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::XDesktop> m_desktop; // X server, window manager, sound server
    bool m_soundServer = false;
    QHash<QStringList, QByteArray> m_lists; // listOf's results in the current test

    QProcessEnvironment& environment() { return m_desktop->environment(); }

    QProcess& start(const QString& program, const QStringList& arguments)
    {
        return m_desktop->start(program, arguments);
    }

    // Runs a command to its end and returns its standard output.
    QByteArray run(const QString& program, const QStringList& arguments, int* exitCode = nullptr)
    {
        return m_desktop->run(program, arguments, exitCode);
    }

    QStringList windows(const QString& title) { return m_desktop->windows(title); }

    QString waitForWindow(const QString& title) { return m_desktop->waitForWindow(title); }

    // The window's client area's top-left corner on the screen.
    QPoint clientPosition(const QString& window)
    {
        const QString info = QString::fromLatin1(run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window}));
        QPoint corner;
        for (const QString& line : info.split(QLatin1Char('\n'))) {
            if (line.contains(QLatin1String("Absolute upper-left X:")))
                corner.setX(line.section(QLatin1Char(':'), 1).trimmed().toInt());
            if (line.contains(QLatin1String("Absolute upper-left Y:")))
                corner.setY(line.section(QLatin1Char(':'), 1).trimmed().toInt());
        }
        return corner;
    }

    // Starts a drag source with `arguments` and drags from it onto the picture until the drop is
    // taken: while Namfex! is still busy with a drop (its sound plays) it refuses the next one.
    bool dragUntilTaken(const QStringList& arguments, const QString& mainWindow)
    {
        return m_desktop->dragUntilTaken(QStringLiteral(NAMFEX_DRAGSOURCE), arguments, mainWindow, PictureX, PictureY);
    }

    // The window's outer rectangle on the screen: its client area with the frame the window
    // manager put around it.
    QRect outerRect(const QString& window)
    {
        const QString info = QString::fromLatin1(run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window}));
        QRect client;
        for (const QString& line : info.split(QLatin1Char('\n'))) {
            const int value = line.section(QLatin1Char(':'), 1).trimmed().toInt();
            if (line.contains(QLatin1String("Absolute upper-left X:")))
                client.moveLeft(value);
            else if (line.contains(QLatin1String("Absolute upper-left Y:")))
                client.moveTop(value);
            else if (line.trimmed().startsWith(QLatin1String("Width:")))
                client.setWidth(value);
            else if (line.trimmed().startsWith(QLatin1String("Height:")))
                client.setHeight(value);
        }
        // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"
        const QString extents =
            QString::fromLatin1(run(QStringLiteral("xprop"), {"-id", window, "_NET_FRAME_EXTENTS"}));
        const QStringList e = extents.section(QLatin1Char('='), 1).split(QLatin1Char(','));
        if (e.size() != 4)
            return {};
        return client.adjusted(-e[0].trimmed().toInt(), -e[2].trimmed().toInt(), e[1].trimmed().toInt(),
                               e[3].trimmed().toInt());
    }

    // The windows with this title other than `known`.
    QStringList otherWindows(const QString& title, const QString& known)
    {
        QStringList found = windows(title);
        found.removeAll(known);
        return found;
    }

    QByteArray clipboard()
    {
        return run(QStringLiteral("xclip"), {"-o", "-selection", "clipboard", "-t", "UTF8_STRING"});
    }

    void pressKeys(const QString& window, const QString& keys) { m_desktop->pressKeys(window, keys); }

    static QString readAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QProcess& startNamfex() { return start(QStringLiteral(NAMFEX_PROGRAM), {}); }

    // `namfex ARGUMENTS`, started in `folder`.
    QProcess& startNamfexWith(const QStringList& arguments, const QString& folder = QString())
    {
        QProcess& process = m_desktop->addProcess();
        process.setWorkingDirectory(folder);
        process.start(QStringLiteral(NAMFEX_PROGRAM), arguments);
        if (!process.waitForStarted())
            qWarning() << "could not start namfex" << process.errorString();
        return process;
    }

    // Starts `namfex ARGUMENTS`, which hands them to the running window and ends at once.
    void handOver(const QStringList& arguments, const QString& folder = QString())
    {
        QProcess& process = startNamfexWith(arguments, folder);
        QVERIFY2(process.waitForFinished(WaitMs), "a second start kept running");
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
    }

    // Starts Namfex! and waits for its main window, put in `mainWindow` (empty when none came).
    QProcess& startWindow(QString& mainWindow)
    {
        QProcess& namfex = startNamfex();
        mainWindow = waitForWindow(QStringLiteral("Namfex!"));
        return namfex;
    }

    // Ends Namfex! with Alt+E in its main window, and waits until it has ended.
    void endWithAltE(QProcess& namfex, const QString& mainWindow)
    {
        pressKeys(mainWindow, QStringLiteral("alt+e"));
        QVERIFY(namfex.waitForFinished(WaitMs));
    }

    // The barrier before a check that nothing happened: a start without paths, which the window
    // answers once it has handled whatever reached it before (requests, drops, and what they
    // set going from its event loop). It only brings the window to the front.
    void windowHasCaughtUp() { handOver({}); }

    // Starts Namfex! and hands it `file`; `mainWindow` is its main window once the file's list
    // is on the clipboard (empty when it did not come).
    QProcess& startWithListOf(const QString& file, QString& mainWindow)
    {
        QProcess& namfex = startWindow(mainWindow);
        if (!mainWindow.isEmpty()) {
            handOver({file});
            if (!QTest::qWaitFor([&] { return clipboard() == listOf({file}); }, WaitMs))
                mainWindow.clear();
        }
        return namfex;
    }

    // After requests that were to change nothing, a valid one for `folder` is handled in their
    // turn: once its list is on the clipboard, whatever they could have started (a message, a
    // list) has shown. The main window is then the only window of Namfex!, and is ended.
    void validRequestThenEnd(const QString& folder, QProcess& namfex, const QString& mainWindow)
    {
        QCOMPARE(run(QStringLiteral(NAMFEX_HANDOVERCLIENT), {socketPath(), folder}).trimmed(), QByteArray("taken"));
        QTRY_COMPARE_WITH_TIMEOUT(clipboard(), listOf({folder}), WaitMs);
        QCOMPARE(windows(QStringLiteral("Namfex!")), QStringList{mainWindow});
        endWithAltE(namfex, mainWindow);
    }

    // Installs the program into `prefix`, as a package does; what the installation said when it
    // failed, empty when it worked.
    QByteArray install(const QString& prefix)
    {
        int status = -1;
        const QByteArray log =
            run(QStringLiteral(NAMFEX_CMAKE), {"--install", NAMFEX_BUILD_DIR, "--prefix", prefix}, &status);
        return status == 0 ? QByteArray() : log + "(installation failed)";
    }

    // What a drop of the paths would put on the clipboard, as namfex-list prints it. Kept for
    // the test, so that a wait for the clipboard does not run namfex-list at every look.
    QByteArray listOf(const QStringList& paths)
    {
        if (const auto known = m_lists.constFind(paths); known != m_lists.cend())
            return *known;
        int status = -1;
        const QByteArray list = run(QStringLiteral(NAMFEX_LIST), paths, &status);
        if (status != 0)
            qWarning() << "namfex-list failed for" << paths;
        return m_lists[paths] = list;
    }

    // Where the window of this user on this display takes the paths of later starts.
    QString socketPath() const
    {
        return qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/namfex-") +
               m_desktop->environment().value(QStringLiteral("DISPLAY")).mid(1);
    }

    static void showHint(const QString& id)
    {
        FileSettingsBackend backend(UserSettingsPath());
        QVERIFY(SettingsStore(backend).SaveValue(QStringLiteral("_SID") + id, QString()));
    }

    // The windows titled "Namfex!" besides the main window: hints and message boxes.
    QStringList dialogsBesides(const QString& mainWindow)
    {
        QStringList found = windows(QStringLiteral("Namfex!"));
        found.removeAll(mainWindow);
        return found;
    }

    QString waitForDialog(const QString& mainWindow)
    {
        QStringList found;
        if (!QTest::qWaitFor([&] { return !(found = dialogsBesides(mainWindow)).isEmpty(); }, WaitMs))
            qWarning() << "no hint or message";
        return found.value(0);
    }

    // Closes the one hint or message box with Enter.
    void closeDialog(const QString& mainWindow)
    {
        const QString dialog = waitForDialog(mainWindow);
        QVERIFY(!dialog.isEmpty());
        pressKeys(dialog, QStringLiteral("Return"));
        QTRY_VERIFY_WITH_TIMEOUT(!windows(QStringLiteral("Namfex!")).contains(dialog), WaitMs);
    }

    int windowWidth(const QString& window)
    {
        const QString info = QString::fromLatin1(run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window}));
        for (const QString& line : info.split(QLatin1Char('\n')))
            if (line.contains(QLatin1String("Width:")))
                return line.section(QLatin1Char(':'), 1).trimmed().toInt();
        return 0;
    }

    QString stored(const QString& key)
    {
        FileSettingsBackend backend(UserSettingsPath());
        return SettingsStore(backend).ReadValue(key);
    }

    // Another program offers data on the clipboard as `format` (xclip in the foreground, so
    // that it is stopped by its id; it ends by itself once another program copies).
    void offerOnClipboard(const QByteArray& format, const QByteArray& content)
    {
        QProcess& xclip = m_desktop->addProcess();
        xclip.start(QStringLiteral("xclip"),
                    {"-quiet", "-i", "-selection", "clipboard", "-t", QString::fromLatin1(format)});
        xclip.write(content);
        xclip.closeWriteChannel();
        QTRY_COMPARE_WITH_TIMEOUT(
            run(QStringLiteral("xclip"), {"-o", "-selection", "clipboard", "-t", QString::fromLatin1(format)}), content,
            WaitMs);
    }

private slots:
    void initTestCase()
    {
        for (const char* tool : {"Xvfb", "openbox", "xdotool", "xclip", "xwininfo", "xprop"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is missing (scripts/install-deps.sh --with-tests)").arg(tool)));
        }
        m_desktop = std::make_unique<test::XDesktop>();
        m_desktop->setErrorsForwarded(false);
        QProcess& xvfb = m_desktop->startServer();
        QVERIFY(test::XDesktop::waitForDisplay(xvfb));
        const QByteArray display = m_desktop->takeDisplay(xvfb);
        QVERIFY2(!display.isEmpty(), "Xvfb did not report its display");

        QVERIFY(m_desktop->waitForClients());

        QByteArray errors;
        QVERIFY2(m_desktop->startManagingWindowManager(&errors), errors.constData());

        if (!QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty()) {
            m_desktop->startOnDesktop(QStringLiteral("pulseaudio"),
                                      {"-n", "--daemonize=no", "--exit-idle-time=-1",
                                       "--load=module-null-sink sink_name=null", "--load=module-native-protocol-unix"});
            const QString socket = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/pulse/native");
            m_soundServer = QTest::qWaitFor([&] { return QFile::exists(socket); }, WaitMs);
        }
    }

    void cleanup()
    {
        if (m_desktop)
            m_desktop->stopAll();
        m_lists.clear();
    }

    void cleanupTestCase()
    {
        m_desktop.reset(); // stops the desktop's programs, the last first
    }

    void init()
    {
        // Both hints switched off for this version, so that nothing waits for a click.
        QFile::remove(test::settingsFileIn(QDir::homePath() + QStringLiteral("/.config")));
        FileSettingsBackend backend(UserSettingsPath());
        SettingsStore settings(backend);
        QVERIFY(settings.SaveValue(QStringLiteral("_SID100"), VersionLabel(VersionBare)));
        QVERIFY(settings.SaveValue(QStringLiteral("_SID200"), VersionLabel(VersionBare)));
    }

    void dropsFromAnotherProgram()
    {
        test::TempTree tree{"Ordner/Zeta.txt", "Ordner/beta.txt", "Ordner/Unter/Alpha.txt", "Ordner/größe.txt",
                            "Ordner/.versteckt/x.txt"};
        QString mainWindow;
        QProcess& namfex = startWindow(mainWindow);
        QVERIFY(!mainWindow.isEmpty());

        // Text that an editor drags as a move: refused while it hovers, so the editor keeps it.
        const QByteArray before = clipboard();
        for (const bool asMove : {true, false}) {
            const QStringList arguments =
                asMove ? QStringList{"--move", "--text", "nur Text"} : QStringList{"--text", "nur Text"};
            QCOMPARE(m_desktop->drag(QStringLiteral(NAMFEX_DRAGSOURCE), arguments, mainWindow, PictureX, PictureY),
                     QByteArray("none"));
        }
        QCOMPARE(windows(QStringLiteral("Namfex!")), QStringList{mainWindow});
        QCOMPARE(clipboard(), before);

        // Files and folders, also proposed as a move: taken as a copy (the source keeps them);
        // the list, sorted, bare names, CR LF after each.
        QVERIFY(dragUntilTaken({"--move", QString::fromStdString(tree.path("Ordner"))}, mainWindow));
        const QByteArray expected = "Alpha.txt\r\nbeta.txt\r\ngröße.txt\r\nZeta.txt\r\n";
        QTRY_COMPARE_WITH_TIMEOUT(clipboard(), expected, WaitMs);

        endWithAltE(namfex, mainWindow);
        QCOMPARE(namfex.exitCode(), 0);
        // The list stays after the program has ended, until another program copies.
        QCOMPARE(clipboard(), expected);
        QProcess copying;
        copying.setProcessEnvironment(environment());
        copying.start(QStringLiteral("xclip"), {"-i", "-selection", "clipboard"});
        copying.write("anderes");
        copying.closeWriteChannel();
        QVERIFY(copying.waitForFinished(WaitMs));
        QTRY_COMPARE_WITH_TIMEOUT(clipboard(), QByteArray("anderes"), WaitMs);
    }

    // A real drop of a large tree (six times 250,000 files) shows the progress window beside
    // the main window; Esc there cancels the drop, and the clipboard keeps the earlier list.
    void longDropShowsItsProgressAndEscCancelsIt()
    {
        test::TempTree tree({"klein/a.txt"}, test::TempTree::fastBase());
        const std::string large = tree.path("gross");
        tree.addMany("gross", 250, 1000);
        QString mainWindow;
        QProcess& namfex = startWindow(mainWindow);
        QVERIFY(!mainWindow.isEmpty());
        QVERIFY(dragUntilTaken({QString::fromStdString(tree.path("klein"))}, mainWindow));
        const QByteArray earlier = "a.txt\r\n";
        QTRY_COMPARE_WITH_TIMEOUT(clipboard(), earlier, WaitMs);

        const QString largePath = QString::fromStdString(large);
        QVERIFY(dragUntilTaken(QStringList(6, largePath), mainWindow));
        QStringList progress;
        QVERIFY(QTest::qWaitFor(
            [&] { return !(progress = otherWindows(QStringLiteral("Namfex!"), mainWindow)).isEmpty(); }, WaitMs));
        // Beside the main window: 1200 and 800 twips (80 and 53 pixels) from its corner.
        const QRect main = outerRect(mainWindow);
        const QRect beside = outerRect(progress.first());
        QCOMPARE(beside.topLeft(), main.topLeft() + QPoint(80, 53));
        pressKeys(progress.first(), QStringLiteral("Escape"));
        QTRY_VERIFY_WITH_TIMEOUT(otherWindows(QStringLiteral("Namfex!"), mainWindow).isEmpty(), WaitMs);
        QCOMPARE(clipboard(), earlier);
        QCOMPARE(windows(QStringLiteral("Namfex!")), QStringList{mainWindow});

        endWithAltE(namfex, mainWindow);
        QCOMPARE(namfex.exitCode(), 0);
    }

    // The About dialog is centred on the screen by its outer frame. "&Ende" while it is open
    // closes the main window only: the program ends when the About dialog is closed too.
    void aboutDialogCentredByItsFrameOutlivesTheMainWindow()
    {
        QString mainWindow;
        QProcess& namfex = startWindow(mainWindow);
        QVERIFY(!mainWindow.isEmpty());
        pressKeys(mainWindow, QStringLiteral("alt+i"));
        const QString about = waitForWindow(QStringLiteral("Namfex! - Info"));
        QVERIFY(!about.isEmpty());
        const QRect screen(0, 0, 1024, 768);
        QRect outer;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                outer = outerRect(about);
                return !outer.isEmpty() && std::abs(outer.center().x() - screen.center().x()) <= 1 &&
                       std::abs(outer.center().y() - screen.center().y()) <= 1;
            }(),
            WaitMs);

        pressKeys(mainWindow, QStringLiteral("alt+e"));
        QTRY_VERIFY_WITH_TIMEOUT(windows(QStringLiteral("Namfex!")).isEmpty(), WaitMs);
        QVERIFY(!namfex.waitForFinished(500));
        QCOMPARE(windows(QStringLiteral("Namfex! - Info")), QStringList{about});
        pressKeys(about, QStringLiteral("alt+s"));
        QVERIFY(namfex.waitForFinished(WaitMs));
        QCOMPARE(namfex.exitCode(), 0);
    }

    void nextStartOpensWhereTheWindowWasClosed()
    {
        QString window;
        QProcess& first = startWindow(window);
        QVERIFY(!window.isEmpty());
        // Not where it opened by default (1000 twips), so that the next start shows the stored place.
        run(QStringLiteral("xdotool"), {"windowmove", "--sync", window, "300", "200"});
        QTRY_COMPARE_WITH_TIMEOUT(clientPosition(window).x() > 250, true, WaitMs);
        const QPoint closedAt = clientPosition(window);
        endWithAltE(first, window);
        const QString top = stored(QStringLiteral("_Top"));
        const QString left = stored(QStringLiteral("_Left"));
        QCOMPARE(left, QStringLiteral("4500")); // 300 pixels
        QCOMPARE(top, QStringLiteral("3000"));

        QProcess& second = startNamfex();
        window = waitForWindow(QStringLiteral("Namfex!"));
        QTRY_COMPARE_WITH_TIMEOUT(clientPosition(window), closedAt, WaitMs);
        endWithAltE(second, window);
        QCOMPARE(stored(QStringLiteral("_Top")), top);
        QCOMPARE(stored(QStringLiteral("_Left")), left);
    }

    // Installed into a prefix, the program finds its help pages (and sound) in its own folder
    // and starts through the launcher link; the desktop entry and metadata validate.
    void installedProgramStartsFromItsLauncher()
    {
        QTemporaryDir prefix;
        const QByteArray failed = install(prefix.path());
        QVERIFY2(failed.isEmpty(), failed.constData());
        int status = -1;

        const QString root = prefix.path();
        for (const char* file :
             {"lib/namfex/namfex", "lib/namfex/namfex-clipboard", "lib/namfex/drop.WAV", "lib/namfex/hilfe/index.html",
              "bin/namfex-list", "share/applications/com.quorvel.Namfex.desktop",
              "share/metainfo/com.quorvel.Namfex.metainfo.xml", "share/icons/hicolor/48x48/apps/namfex.png",
              "share/icons/hicolor/scalable/apps/namfex.svg", "share/man/man1/namfex-list.1.gz",
              "share/man/man1/namfex.1.gz", "share/man/de/man1/namfex-list.1.gz", "share/man/de/man1/namfex.1.gz",
              "share/doc/namfex/copyright", "share/doc/namfex/changelog.gz"})
            QVERIFY2(QFileInfo(root + '/' + QLatin1String(file)).isFile(), file);
        const QFileInfo launcher(root + QStringLiteral("/bin/namfex"));
        QVERIFY(launcher.isSymLink());
        QCOMPARE(launcher.symLinkTarget(), QFileInfo(root + QStringLiteral("/lib/namfex/namfex")).absoluteFilePath());

        if (!QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty()) {
            const QByteArray out =
                run(QStringLiteral("desktop-file-validate"),
                    {root + QStringLiteral("/share/applications/com.quorvel.Namfex.desktop")}, &status);
            QVERIFY2(status == 0 && out.trimmed().isEmpty(), out.constData());
        }
        if (!QStandardPaths::findExecutable(QStringLiteral("appstreamcli")).isEmpty()) {
            const QByteArray out =
                run(QStringLiteral("appstreamcli"),
                    {"validate", "--no-net", root + QStringLiteral("/share/metainfo/com.quorvel.Namfex.metainfo.xml")},
                    &status);
            QVERIFY2(status == 0, out.constData());
        }

        // "&Hilfe" hands the help page next to the installed program to the desktop: a stand-in
        // opener first on the PATH records what it is given.
        QTemporaryDir tools;
        const QString opened = tools.path() + QStringLiteral("/opened");
        QFile opener(tools.path() + QStringLiteral("/xdg-open"));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"" + opened.toLocal8Bit() + "\"\n");
        opener.close();
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QProcessEnvironment saved = environment();
        environment().insert(QStringLiteral("PATH"), tools.path() + ':' + environment().value(QStringLiteral("PATH")));
        QProcess& namfex = start(launcher.filePath(), {});
        environment() = saved;
        const QString window = waitForWindow(QStringLiteral("Namfex!"));
        QVERIFY(!window.isEmpty());
        pressKeys(window, QStringLiteral("alt+h"));
        const QString expected = QUrl::fromLocalFile(root + QStringLiteral("/lib/namfex/hilfe/index.html")).toString();
        QTRY_COMPARE_WITH_TIMEOUT(readAll(opened), expected + '\n', WaitMs);
        endWithAltE(namfex, window);
    }

    // The launcher and the context-menu entries of Dolphin and Nemo are installed with the
    // program; their command, run as the file manager runs it for a selection of a folder and a
    // file, hands both to the window. The launcher opens files without claiming any type.
    void contextMenuEntriesCallTheWindow()
    {
        QTemporaryDir prefix;
        const QByteArray failed = install(prefix.path());
        QVERIFY2(failed.isEmpty(), failed.constData());
        int status = -1;
        const QString root = prefix.path() + QLatin1Char('/');
        const QString launcher = root + QStringLiteral("share/applications/com.quorvel.Namfex.desktop");
        const QString serviceMenu = root + QStringLiteral("share/kio/servicemenus/namfex.desktop");
        const QString nemoAction = root + QStringLiteral("share/nemo/actions/namfex.nemo_action");
        QVERIFY(QFileInfo(serviceMenu).isExecutable());

        if (!QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty()) {
            for (const QString& entry : {launcher, serviceMenu}) {
                const QByteArray out = run(QStringLiteral("desktop-file-validate"), {entry}, &status);
                QVERIFY2(status == 0 && out.trimmed().isEmpty(), out.constData());
            }
        }
        const auto keys = [](const QString& path) {
            QMap<QString, QStringList> values;
            for (const QString& line : readAll(path).split(QLatin1Char('\n')))
                if (line.contains(QLatin1Char('=')) && !line.startsWith(QLatin1Char('#')))
                    values[line.section(QLatin1Char('='), 0, 0)] << line.section(QLatin1Char('='), 1);
            return values;
        };
        QVERIFY(!keys(launcher).contains(QStringLiteral("MimeType"))); // never a default application
        const QString entryName = QStringLiteral("Namen mit Namfex! in die Zwischenablage kopieren");
        QVERIFY(keys(serviceMenu).value(QStringLiteral("Name")).contains(entryName));
        QCOMPARE(keys(nemoAction).value(QStringLiteral("Name")), QStringList{entryName});

        test::TempTree tree{"Ordner mit Leerzeichen/b.txt", "Datei 1.txt"};
        const QStringList selection{QString::fromStdString(tree.path("Ordner mit Leerzeichen")),
                                    QString::fromStdString(tree.path("Datei 1.txt"))};
        QString mainWindow;
        QProcess& namfex = startWindow(mainWindow);
        QVERIFY(!mainWindow.isEmpty());
        for (const QString& entry : {launcher, serviceMenu, nemoAction}) {
            const QStringList exec = keys(entry).value(QStringLiteral("Exec"));
            QVERIFY2(!exec.isEmpty(), qPrintable(entry));
            for (const QString& command : exec) {
                QCOMPARE(command, QStringLiteral("namfex %F"));
                handOver({selection[1]}); // something else first
                QTRY_COMPARE_WITH_TIMEOUT(clipboard(), listOf({selection[1]}), WaitMs);
                // %F: every selected item as an argument of its own.
                QProcess& chosen = start(root + QStringLiteral("bin/namfex"), selection);
                QVERIFY(chosen.waitForFinished(WaitMs));
                QCOMPARE(chosen.exitCode(), 0);
                QTRY_COMPARE_WITH_TIMEOUT(clipboard(), listOf(selection), WaitMs);
            }
        }
        endWithAltE(namfex, mainWindow);
    }

    // The entries the window writes for a preset at its start, run as Dolphin and Nemo run them
    // (the command of the entry, "%F" the chosen files): the running window takes the files
    // with the preset's shape, exactly as namfex-list --preset lists them, and the next list has
    // the stored shape again.
    void presetEntriesHandTheSelectionOverWithTheirShape()
    {
        const QString name = QStringLiteral("Baum \"$HOME\" `id`; \\ -ü");
        {
            FileSettingsBackend backend(UserSettingsPath());
            SettingsStore settings(backend);
            QVERIFY(SavePreset(settings, name,
                               {{ShapeKey::Tree, QStringLiteral("1")},
                                {ShapeKey::Relative, QStringLiteral("1")},
                                {ShapeKey::LineFeed, QStringLiteral("1")}}));
        }
        QTemporaryDir dataHome;
        const QProcessEnvironment saved = environment();
        environment().insert(QStringLiteral("XDG_DATA_HOME"), dataHome.path());
        const auto restore = qScopeGuard([&] { environment() = saved; });

        test::TempTree tree{"Ordner mit Leerzeichen/Unter/b.txt", "Ordner mit Leerzeichen/a.txt", "Datei 1.txt"};
        const QStringList selection{QString::fromStdString(tree.path("Ordner mit Leerzeichen")),
                                    QString::fromStdString(tree.path("Datei 1.txt"))};
        int status = -1;
        const QByteArray expected =
            run(QStringLiteral(NAMFEX_LIST), QStringList{"--preset", name} + selection, &status);
        QCOMPARE(status, 0);
        QVERIFY2(expected.contains("b.txt\n") && !expected.contains('\r') && expected != listOf(selection),
                 expected.constData());

        QString mainWindow;
        QProcess& namfex = startWindow(mainWindow);
        QVERIFY(!mainWindow.isEmpty());
        const QString dolphin = dataHome.path() + QStringLiteral("/kio/servicemenus/namfex-presets.desktop");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dolphin), WaitMs);
        const QDir nemoFolder(dataHome.path() + QStringLiteral("/nemo/actions"));
        const QStringList nemo = nemoFolder.entryList({QStringLiteral("namfex-preset*")}, QDir::Files);
        QCOMPARE(nemo.size(), 1);
        const std::optional<QString> dolphinExec =
            test::unescapeValue(test::readKeyFile(dolphin).value("Desktop Action preset0").value("Exec"));
        const std::optional<QString> nemoExec =
            test::unescapeValue(test::readKeyFile(nemoFolder.filePath(nemo[0])).value("Nemo Action").value("Exec"));
        QVERIFY(dolphinExec && nemoExec);
        for (const auto& [exec, fieldCodes] : {std::pair{*dolphinExec, true}, std::pair{*nemoExec, false}}) {
            std::optional<QStringList> command = test::splitExec(exec, fieldCodes);
            QVERIFY2(command && command->size() == 4 && command->first() == QStringLiteral("namfex") &&
                         command->last() == QStringLiteral("%F"),
                     qPrintable(exec));
            handOver({selection[1]}); // something else first
            QTRY_COMPARE_WITH_TIMEOUT(clipboard(), listOf({selection[1]}), WaitMs);
            // The program found on the PATH, the chosen files in place of %F.
            const QStringList arguments = command->mid(1, 2) + selection;
            QProcess& chosen = start(QStringLiteral(NAMFEX_PROGRAM), arguments);
            QVERIFY(chosen.waitForFinished(WaitMs));
            QCOMPARE(chosen.exitCode(), 0);
            QTRY_COMPARE_WITH_TIMEOUT(clipboard(), expected, WaitMs);
        }
        // The preset was for those drops alone.
        handOver(selection);
        QTRY_COMPARE_WITH_TIMEOUT(clipboard(), listOf(selection), WaitMs);
        endWithAltE(namfex, mainWindow);
    }

    // GNOME Files runs a script with the selected names as arguments, relative to the shown
    // folder, which is its working folder. The lines the help page gives to set up that script,
    // run as they stand, make one that hands the selection to the window.
    void scriptFromTheHelpPageHandsTheSelectionOver()
    {
        const QString page = readAll(QStringLiteral(NAMFEX_PROGRAM_FOLDER "/hilfe/index.html"));
        QString lines;
        for (const QString& block : page.split(QStringLiteral("<pre><code>")))
            if (block.contains(QLatin1String("nautilus/scripts")))
                lines = block.section(QStringLiteral("</code></pre>"), 0, 0);
        QVERIFY(!lines.isEmpty());
        lines.replace(QLatin1String("&gt;"), QLatin1String(">")).replace(QLatin1String("&amp;"), QLatin1String("&"));

        QTemporaryDir home;
        QTemporaryDir tools; // `namfex` on the PATH, as installed
        QVERIFY(QFile::link(QStringLiteral(NAMFEX_PROGRAM), tools.path() + QStringLiteral("/namfex")));
        const QProcessEnvironment saved = environment();
        environment().insert(QStringLiteral("HOME"), home.path());
        int status = -1;
        run(QStringLiteral("sh"), {"-c", lines}, &status);
        environment() = saved;
        QCOMPARE(status, 0);
        const QString script =
            home.path() +
            QStringLiteral("/.local/share/nautilus/scripts/Namen mit Namfex! in die Zwischenablage kopieren");
        QVERIFY(QFileInfo(script).isExecutable());

        test::TempTree tree{"Ordner/b.txt", "Datei 1.txt"};
        QString mainWindow;
        QProcess& namfex = startWindow(mainWindow);
        QVERIFY(!mainWindow.isEmpty());
        QProcess& selection = m_desktop->addProcess();
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("PATH"), tools.path() + ':' + environment().value(QStringLiteral("PATH")));
        selection.setProcessEnvironment(env);
        selection.setWorkingDirectory(QFileInfo(QString::fromStdString(tree.path("Ordner"))).path());
        selection.start(script, {QStringLiteral("Ordner"), QStringLiteral("Datei 1.txt")});
        QVERIFY(selection.waitForFinished(WaitMs));
        QCOMPARE(selection.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(
            clipboard(),
            listOf({QString::fromStdString(tree.path("Ordner")), QString::fromStdString(tree.path("Datei 1.txt"))}),
            WaitMs);
        endWithAltE(namfex, mainWindow);
    }

    // `namfex DIR FILE` with a window running: the running window puts exactly what a drop of
    // the same items gives on the clipboard and confirms it with its hint; the second start
    // opens no window of its own and ends at once. A relative path is taken from the folder the
    // command was given in.
    void commandLineHandsPathsToTheRunningWindow()
    {
        test::TempTree tree{"Ordner/b.txt", "Ordner/Unter/a.txt", "Datei.txt", "Anderes.txt"};
        const QString folder = QString::fromStdString(tree.path("Ordner"));
        const QString file = QString::fromStdString(tree.path("Datei.txt"));
        const QByteArray expected = listOf({folder, file});
        QVERIFY(expected.contains("a.txt") && expected.contains("Datei.txt") && !expected.contains("Anderes"));
        showHint(QStringLiteral("200"));

        QString mainWindow;
        QProcess& namfex = startWindow(mainWindow);
        QVERIFY(!mainWindow.isEmpty());
        handOver({QStringLiteral("Ordner"), file}, QFileInfo(folder).path());
        QTRY_COMPARE_WITH_TIMEOUT(clipboard(), expected, WaitMs);
        QVERIFY(!waitForDialog(mainWindow).isEmpty());
        QCOMPARE(windows(QStringLiteral("Namfex!")).size(), 2); // the window and its hint, nothing else
        closeDialog(mainWindow);

        // A file:// address, as a file manager may give it, is the same item.
        handOver({QUrl::fromLocalFile(file).toString()});
        QTRY_COMPARE_WITH_TIMEOUT(clipboard(), listOf({file}), WaitMs);
        closeDialog(mainWindow);

        // A web address is no file list, as in a drop: only the message, the list stays.
        handOver({QStringLiteral("https://www.tavisko.example/")});
        QVERIFY(!waitForDialog(mainWindow).isEmpty());
        QCOMPARE(clipboard(), listOf({file}));
        closeDialog(mainWindow);

        endWithAltE(namfex, mainWindow);
    }

    // Files copied in a file manager go in by Ctrl+V in the window, and by namfex --clipboard
    // from outside (to the running window, or to a window of its own): the clipboard then holds
    // what namfex-list gives for them. Text is refused with the message and stays on the
    // clipboard.
    void pasteTakesCopiedFiles()
    {
        test::TempTree tree{"Ordner/b.txt", "Ordner/Unter/a.txt", "Datei.txt"};
        const QString folder = QString::fromStdString(tree.path("Ordner"));
        const QString file = QString::fromStdString(tree.path("Datei.txt"));
        QProcess& namfex = startNamfex();
        const QString mainWindow = waitForWindow(QStringLiteral("Namfex!"));
        QVERIFY(!mainWindow.isEmpty());

        offerOnClipboard("text/uri-list", QUrl::fromLocalFile(folder).toEncoded() + "\r\n" +
                                              QUrl::fromLocalFile(file).toEncoded() + "\r\n");
        pressKeys(mainWindow, QStringLiteral("ctrl+v"));
        QTRY_COMPARE_WITH_TIMEOUT(clipboard(), listOf({folder, file}), WaitMs);

        offerOnClipboard("x-special/gnome-copied-files", "cut\n" + QUrl::fromLocalFile(file).toEncoded());
        handOver({QStringLiteral("--clipboard")});
        QTRY_COMPARE_WITH_TIMEOUT(clipboard(), listOf({file}), WaitMs);
        QCOMPARE(windows(QStringLiteral("Namfex!")), QStringList{mainWindow}); // handed over, no second window

        // Pressed again until the window answers: while the last list's sound plays, it is
        // busy and refuses a paste as it refuses a drop.
        offerOnClipboard("UTF8_STRING", "nur Text");
        QTRY_VERIFY_WITH_TIMEOUT(
            dialogsBesides(mainWindow).size() == 1 || (pressKeys(mainWindow, QStringLiteral("ctrl+v")), false), WaitMs);
        closeDialog(mainWindow);
        QCOMPARE(clipboard(), QByteArray("nur Text"));

        // An address of the trash is no file: the start names it, the window says so, and the
        // clipboard keeps it.
        offerOnClipboard("text/uri-list", "trash:///x.txt\r\n");
        QProcess& fromTrash = startNamfexWith({QStringLiteral("--clipboard")});
        QVERIFY(fromTrash.waitForFinished(WaitMs));
        QCOMPARE(fromTrash.exitCode(), 0);
        QVERIFY2(QString::fromUtf8(fromTrash.readAllStandardError())
                     .contains(QString::fromUtf8("„trash:///x.txt“ ist keine lokale Datei.")),
                 "no message on standard error");
        closeDialog(mainWindow);
        QCOMPARE(run(QStringLiteral("xclip"), {"-o", "-selection", "clipboard", "-t", "text/uri-list"}),
                 QByteArray("trash:///x.txt\r\n"));

        endWithAltE(namfex, mainWindow);

        // With no window running, namfex --clipboard opens one, which takes the files first.
        offerOnClipboard("text/uri-list", QUrl::fromLocalFile(folder).toEncoded() + "\r\n");
        QProcess& own = startNamfexWith({QStringLiteral("--clipboard")});
        const QString ownWindow = waitForWindow(QStringLiteral("Namfex!"));
        QVERIFY(!ownWindow.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(clipboard(), listOf({folder}), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(
            own.state() == QProcess::NotRunning || (pressKeys(ownWindow, QStringLiteral("alt+e")), false), WaitMs);
        QCOMPARE(own.exitCode(), 0);
    }

    // namfex's arguments are its own, Qt takes none of them: after "--" names that look like
    // switches (Qt's own among them) are items like any other. With a window running, --help
    // and --version are answered by the start itself and hand nothing over; an item that is no
    // local file is named on standard error, and the window says it takes only files.
    void commandLineArgumentsAreNamfexsOwn()
    {
        test::TempTree tree{"-reverse", "-style", "-datei", "x.txt"};
        const QString folder = QString::fromStdString(tree.root());
        const auto item = [&](const char* name) { return QString::fromStdString(tree.path(name)); };
        const QByteArray expected = listOf({item("-reverse"), item("-style"), item("x.txt"), item("-datei")});
        QVERIFY(expected.contains("-reverse") && expected.contains("-style") && expected.contains("-datei"));

        QString mainWindow;
        QProcess& namfex = startWindow(mainWindow);
        QVERIFY(!mainWindow.isEmpty());
        handOver({"--", "-reverse", "-style", "x.txt", "-datei"}, folder);
        QTRY_COMPARE_WITH_TIMEOUT(clipboard(), expected, WaitMs);

        // Were a web address handed over, the window's message would hold back the next list.
        for (const QString& answer : {QStringLiteral("--help"), QStringLiteral("--version")}) {
            QProcess& start = startNamfexWith({answer, QStringLiteral("https://www.tavisko.example/")});
            QVERIFY(start.waitForFinished(WaitMs));
            QCOMPARE(start.exitCode(), 0);
            QVERIFY(start.readAllStandardOutput().startsWith(answer == QLatin1String("--help") ? "Aufruf: namfex"
                                                                                               : "Namfex! 4.0.13"));
        }
        handOver({"--", "-datei"}, folder);
        QTRY_COMPARE_WITH_TIMEOUT(clipboard(), listOf({item("-datei")}), WaitMs);
        QVERIFY(dialogsBesides(mainWindow).isEmpty());

        QProcess& trash = startNamfexWith({QStringLiteral("trash:///Alte%20R%C3%A4te.txt")});
        QVERIFY(trash.waitForFinished(WaitMs));
        QCOMPARE(trash.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(trash.readAllStandardError()),
                 QStringLiteral("namfex: Bitte nur Datei- und Verzeichnisnamen übergeben. „trash:///Alte Räte.txt“ "
                                "ist keine lokale Datei.\n"));
        closeDialog(mainWindow);
        QCOMPARE(clipboard(), listOf({item("-datei")}));

        endWithAltE(namfex, mainWindow);
    }

    // With no window running, `namfex DIR FILE` opens the window, which shows its start hint
    // and then processes the paths as its first drop.
    void commandLineStartsTheWindowWithItsFirstDrop()
    {
        test::TempTree tree{"Ordner/b.txt", "Ordner/Unter/a.txt", "Datei.txt"};
        const QStringList items{QString::fromStdString(tree.path("Ordner")),
                                QString::fromStdString(tree.path("Datei.txt"))};
        const QByteArray expected = listOf(items);
        showHint(QStringLiteral("100"));
        showHint(QStringLiteral("200"));

        // An earlier test's list may still be kept on the clipboard: it stays until the drop.
        const QByteArray before = clipboard();
        QVERIFY(before != expected);
        QProcess& namfex = startNamfexWith(items);
        QStringList shown;
        QVERIFY(QTest::qWaitFor([&] { return (shown = windows(QStringLiteral("Namfex!"))).size() == 2; }, WaitMs));
        const QString mainWindow = windowWidth(shown[0]) < windowWidth(shown[1]) ? shown[0] : shown[1];
        // This window takes the paths of later starts at once; they wait behind its own.
        handOver({items[1]});
        QCOMPARE(clipboard(), before); // the start hint comes first
        closeDialog(mainWindow);
        QTRY_COMPARE_WITH_TIMEOUT(clipboard(), expected, WaitMs);
        closeDialog(mainWindow); // the drop's hint
        QTRY_COMPARE_WITH_TIMEOUT(clipboard(), listOf({items[1]}), WaitMs);
        closeDialog(mainWindow);
        QCOMPARE(namfex.state(), QProcess::Running);
        endWithAltE(namfex, mainWindow);
    }

    // A start without paths while a window runs brings that window to the front, restored if
    // it was minimised, and ends at once: one window, not a second one on top of the first.
    void startWithoutPathsShowsTheRunningWindow()
    {
        test::TempTree tree{"Datei.txt"};
        const QString file = QString::fromStdString(tree.path("Datei.txt"));
        QString firstWindow;
        QProcess& first = startWindow(firstWindow);
        QVERIFY(!firstWindow.isEmpty());
        const auto viewable = [&] {
            return run(QStringLiteral("xwininfo"), {"-id", firstWindow}).contains("Map State: IsViewable");
        };
        run(QStringLiteral("xdotool"), {"windowminimize", "--sync", firstWindow});
        QTRY_VERIFY_WITH_TIMEOUT(!viewable(), WaitMs);

        QProcess& second = startNamfex();
        QVERIFY(second.waitForFinished(WaitMs));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(viewable(), WaitMs);

        // The first window still takes what is handed over, and it is the only one.
        handOver({file});
        QTRY_COMPARE_WITH_TIMEOUT(clipboard(), listOf({file}), WaitMs);
        QCOMPARE(windows(QStringLiteral("Namfex!")), QStringList{firstWindow});
        endWithAltE(first, firstWindow);
    }

    // While a drop runs (until its hint is closed) later starts are answered at once, and their
    // paths wait: each is processed in turn, in the order they came, none is lost.
    void requestsDuringADropWaitTheirTurn()
    {
        test::TempTree tree{"A/a.txt", "B/b.txt", "C/c.txt"};
        const auto item = [&](const char* name) { return QString::fromStdString(tree.path(name)); };
        showHint(QStringLiteral("200"));
        QString mainWindow;
        QProcess& namfex = startWindow(mainWindow);
        QVERIFY(!mainWindow.isEmpty());

        handOver({item("A")});
        QTRY_COMPARE_WITH_TIMEOUT(clipboard(), listOf({item("A")}), WaitMs);
        QVERIFY(!waitForDialog(mainWindow).isEmpty());
        handOver({item("B")});
        handOver({item("C")});
        windowHasCaughtUp();
        QCOMPARE(clipboard(), listOf({item("A")}));
        QCOMPARE(dialogsBesides(mainWindow).size(), 1);

        for (const char* next : {"B", "C"}) {
            closeDialog(mainWindow);
            QTRY_COMPARE_WITH_TIMEOUT(clipboard(), listOf({item(next)}), WaitMs);
            QVERIFY(!waitForDialog(mainWindow).isEmpty());
        }
        closeDialog(mainWindow);
        windowHasCaughtUp();
        QVERIFY(dialogsBesides(mainWindow).isEmpty());
        endWithAltE(namfex, mainWindow);
        QVERIFY(!QFileInfo::exists(socketPath())); // a window that ends takes its socket with it
    }

    // While the confirmation is open, a drop onto the picture is taken (as a copy) and waits:
    // once the confirmation is closed, its list follows.
    void dropWhileTheConfirmationIsOpenFollowsIt()
    {
        test::TempTree tree{"A/a.txt", "B/b.txt"};
        const auto item = [&](const char* name) { return QString::fromStdString(tree.path(name)); };
        showHint(QStringLiteral("200"));
        QString mainWindow;
        QProcess& namfex = startWindow(mainWindow);
        QVERIFY(!mainWindow.isEmpty());

        QVERIFY(dragUntilTaken({item("A")}, mainWindow));
        QTRY_COMPARE_WITH_TIMEOUT(clipboard(), listOf({item("A")}), WaitMs);
        QVERIFY(!waitForDialog(mainWindow).isEmpty());
        QCOMPARE(m_desktop->drag(QStringLiteral(NAMFEX_DRAGSOURCE), {item("B")}, mainWindow, PictureX, PictureY),
                 QByteArray("copy"));
        windowHasCaughtUp();
        QCOMPARE(clipboard(), listOf({item("A")})); // not before the confirmation is closed
        closeDialog(mainWindow);
        QTRY_COMPARE_WITH_TIMEOUT(clipboard(), listOf({item("B")}), WaitMs);
        closeDialog(mainWindow);
        endWithAltE(namfex, mainWindow);
    }

    // A window that was killed leaves its socket file behind; the next start replaces it.
    void staleSocketDoesNotStopAStart()
    {
        test::TempTree tree{"Ordner/b.txt", "Datei.txt"};
        const QString folder = QString::fromStdString(tree.path("Ordner"));
        const QString file = QString::fromStdString(tree.path("Datei.txt"));
        QProcess& crashed = startNamfex();
        QVERIFY(!waitForWindow(QStringLiteral("Namfex!")).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socketPath()), WaitMs);
        crashed.kill(); // SIGKILL to its id: no clean-up
        QVERIFY(crashed.waitForFinished(WaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(windows(QStringLiteral("Namfex!")).isEmpty(), WaitMs);
        QVERIFY(QFileInfo::exists(socketPath()));

        QProcess& namfex = startNamfexWith({folder});
        const QString mainWindow = waitForWindow(QStringLiteral("Namfex!"));
        QVERIFY(!mainWindow.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(clipboard(), listOf({folder}), WaitMs);
        handOver({file});
        QTRY_COMPARE_WITH_TIMEOUT(clipboard(), listOf({file}), WaitMs);
        QCOMPARE(windows(QStringLiteral("Namfex!")), QStringList{mainWindow});
        endWithAltE(namfex, mainWindow);
    }

    // Only the window's own user can hand it paths. The socket lies in a folder of that user's
    // alone; even where another user can reach it, the window closes that user's connection.
    void anotherUsersConnectionIsRefused()
    {
        if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            QSKIP("running a client as another user needs root and setpriv");
        test::TempTree tree{"Ordner/b.txt", "Datei.txt"};
        const QString folder = QString::fromStdString(tree.path("Ordner"));
        const QString file = QString::fromStdString(tree.path("Datei.txt"));
        QString mainWindow;
        QProcess& namfex = startWithListOf(file, mainWindow);
        QVERIFY(!mainWindow.isEmpty());
        const QByteArray before = listOf({file});

        const QStringList asNobody{"--reuid=nobody",
                                   "--regid=nogroup",
                                   "--clear-groups",
                                   "--",
                                   QStringLiteral(NAMFEX_HANDOVERCLIENT),
                                   socketPath(),
                                   folder};
        QVERIFY(run(QStringLiteral("setpriv"), asNobody).trimmed() != "taken"); // the folder keeps it out

        // Opened up, so that only the window's own check stands in the way.
        const QString home = QDir::homePath();
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        const auto traversable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther;
        QVERIFY(QFile::setPermissions(home, traversable) && QFile::setPermissions(runtime, traversable));
        QVERIFY(QFile::setPermissions(socketPath(), QFile::Permissions(0x7777)));
        const QByteArray answer = run(QStringLiteral("setpriv"), asNobody).trimmed();
        QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(QFile::setPermissions(home, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QCOMPARE(answer, QByteArray("refused"));
        QCOMPARE(clipboard(), before);
        // The same request from the window's own user is taken.
        validRequestThenEnd(folder, namfex, mainWindow);
    }

    // What is not a well-formed list of paths is dropped: no clipboard change, no message, and
    // the window goes on taking requests.
    void malformedRequestsChangeNothing()
    {
        test::TempTree tree{"Ordner/b.txt", "Datei.txt"};
        const QString folder = QString::fromStdString(tree.path("Ordner"));
        const QString file = QString::fromStdString(tree.path("Datei.txt"));
        QString mainWindow;
        QProcess& namfex = startWithListOf(file, mainWindow);
        QVERIFY(!mainWindow.isEmpty());
        const QByteArray before = listOf({file});

        const char* requests[] = {
            "GET / HTTP/1.0\r\n\r\n",                                                   // another protocol
            "NMFXQUIT\\x00\\x00\\x00\\x01\\x00\\x00\\x00\\x00",                         // a command
            "NMFXPATH\\x00\\x00\\x00\\x03\\x00\\x00\\x00\\x00",                         // another version
            "NMFXPATH\\x00\\x00\\x00\\x01\\x00\\x00\\x00\\x01\\xff\\xff\\xff\\xff",     // a path too long
            "NMFXPATH\\x00\\x00\\x00\\x01\\x00\\x00\\x00\\x01\\x00\\x00\\x00\\x02ab",   // relative
            "NMFXPATH\\x00\\x00\\x00\\x01\\x00\\x00\\x00\\x01\\x00\\x00\\x00\\x02/a/b", // more than it says
            "NMFXPATH\\x00\\x00\\x00\\x01\\x00\\x00\\x00\\x02\\x00\\x00\\x00\\x02/a",   // cut short
        };
        for (const char* request : requests) {
            const QByteArray answer = run(QStringLiteral(NAMFEX_HANDOVERCLIENT),
                                          {socketPath(), QStringLiteral("--bytes"), QString::fromLatin1(request)});
            QVERIFY2(answer.trimmed() == "refused", request);
        }
        QCOMPARE(clipboard(), before);
        validRequestThenEnd(folder, namfex, mainWindow);
    }

    void soundPlaysToItsEnd()
    {
        if (!m_soundServer)
            QSKIP("no PulseAudio server could be started");
        CanberraSoundPlayer player(ProductName());
        QVERIFY(player.playToEnd(QStringLiteral(NAMFEX_PROGRAM_FOLDER "/drop.WAV")));
        QVERIFY(!player.playToEnd(QStringLiteral(NAMFEX_PROGRAM_FOLDER "/fehlt.WAV")));
        QVERIFY(!player.playToEnd(QStringLiteral(NAMFEX_PROGRAM_FOLDER "/hilfe/index.html")));
    }
};

int main(int argc, char** argv)
{
    return namfex::test::RunWithPrivateHome<DesktopTest>(argc, argv);
}

#include "desktop_test.moc"
