#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <vector>

namespace namfex::test {

// A desktop of its own for end-to-end tests: Xvfb with openbox, programs started on it and
// stopped again by their ids, and real drags with xdotool from a drag source program.
class XDesktop
{
public:
    static constexpr int WaitMs = 20000;

    // The tools it needs; empty when all are installed, else the first one missing.
    static QString missingTool()
    {
        for (const char* tool : {"Xvfb", "openbox", "xdotool", "xclip", "xprop"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                return QString::fromLatin1(tool);
        }
        return {};
    }

    ~XDesktop()
    {
        stopAll();
        for (auto it = m_desktop.rbegin(); it != m_desktop.rend(); ++it)
            stop(**it);
    }

    // Starts the X server and the window manager; false when either did not come up.
    bool start()
    {
        QProcess& server = startServer();
        if (!waitForDisplay(server))
            return false;
        takeDisplay(server);
        if (!waitForClients())
            return false;
        return startManagingWindowManager();
    }

    // The steps of start(), for a test that checks each of them on its own.

    // Starts the X server in a clean environment; it reports its display number on its output.
    QProcess& startServer()
    {
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        for (const char* name : {"LC_ALL", "LC_COLLATE", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY"})
            m_env.remove(QString::fromLatin1(name));
        return startOnDesktop(QStringLiteral("Xvfb"),
                              {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    }

    // With -displayfd 1 the server writes its display number once it takes connections.
    static bool waitForDisplay(QProcess& server)
    {
        return QTest::qWaitFor(
            [&] {
                server.waitForReadyRead(100);
                return server.canReadLine();
            },
            WaitMs);
    }

    // Reads the display number the server wrote and uses that display; returns the number.
    QByteArray takeDisplay(QProcess& server)
    {
        const QByteArray display = server.readLine().trimmed();
        m_env.insert(QStringLiteral("DISPLAY"), ':' + QString::fromLatin1(display));
        return display;
    }

    // The display number can come a moment before the server takes every client.
    bool waitForClients()
    {
        return QTest::qWaitFor([&] { return status(QStringLiteral("xprop"), {"-root"}) == 0; }, WaitMs);
    }

    QProcess& startWindowManager() { return startOnDesktop(QStringLiteral("openbox"), {"--sm-disable"}); }

    bool waitForWindowManager(int timeoutMs = WaitMs)
    {
        return QTest::qWaitFor(
            [&] {
                return run(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id");
            },
            timeoutMs);
    }

    // Starts the window manager and waits until it manages the screen. Now and then openbox
    // runs without ever taking the screen (seen when a desktop starts right after another one
    // ended); it is then stopped and started again, three times at most. What the stopped ones
    // wrote on their standard error goes to `errors`.
    bool startManagingWindowManager(QByteArray* errors = nullptr)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            QProcess& manager = startWindowManager();
            if (waitForWindowManager(WaitMs / 2))
                return true;
            stop(manager);
            if (errors)
                *errors += manager.readAllStandardError();
        }
        return false;
    }

    // Starts a program that belongs to the desktop, like a sound server; it runs until the
    // desktop is stopped, after the programs of the tests and before the window manager.
    QProcess& startOnDesktop(const QString& program, const QStringList& arguments)
    {
        return start(m_desktop, program, arguments);
    }

    // Whether the standard error of the programs started from now on goes to the test's log
    // (the default) or stays readable from their QProcess.
    void setErrorsForwarded(bool forwarded) { m_errorsForwarded = forwarded; }

    QProcessEnvironment& environment() { return m_env; }

    // Starts a program on the desktop; it is stopped by stopAll().
    QProcess& start(const QString& program, const QStringList& arguments)
    {
        return start(m_processes, program, arguments);
    }

    // A process in the desktop's environment, not started yet; stopped by stopAll().
    QProcess& addProcess()
    {
        auto& process = *m_processes.emplace_back(std::make_unique<QProcess>());
        process.setProcessEnvironment(m_env);
        return process;
    }

    // Stops every program started by start(program, ...) or added by addProcess(), the last first.
    void stopAll()
    {
        for (auto it = m_processes.rbegin(); it != m_processes.rend(); ++it)
            stop(**it);
        m_processes.clear();
    }

    static void stop(QProcess& process)
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate(); // SIGTERM to this process's id
            if (!process.waitForFinished(5000)) {
                process.kill();
                process.waitForFinished(5000);
            }
        }
    }

    // Runs a command to its end and returns its standard output (and its exit status, -1 when
    // it crashed or did not end in time).
    QByteArray run(const QString& program, const QStringList& arguments, int* exitCode = nullptr,
                   QByteArray* errors = nullptr, const QByteArray& input = {})
    {
        QProcess process;
        process.setProcessEnvironment(m_env);
        process.start(program, arguments);
        if (!input.isNull()) {
            process.write(input);
            process.closeWriteChannel();
        }
        const bool ended = process.waitForFinished(WaitMs);
        if (!ended) {
            process.kill();
            process.waitForFinished();
        }
        if (exitCode)
            *exitCode = ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        if (errors)
            *errors = process.readAllStandardError();
        return process.readAllStandardOutput();
    }

    int status(const QString& program, const QStringList& arguments)
    {
        int code = -1;
        run(program, arguments, &code);
        return code;
    }

    QStringList windows(const QString& title)
    {
        const QString ids = QString::fromLatin1(
            run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"), '^' + title + '$'}));
        return ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QString waitForWindow(const QString& title)
    {
        QStringList found;
        if (!QTest::qWaitFor([&] { return !(found = windows(title)).isEmpty(); }, WaitMs))
            qWarning() << "no window" << title;
        return found.value(0);
    }

    void pressKeys(const QString& window, const QString& keys)
    {
        run(QStringLiteral("xdotool"), {"windowactivate", "--sync", window, "key", "--clearmodifiers", keys});
    }

    // Starts `dragSource` with `arguments` and drags from it onto the point (x, y) of `target`
    // until the drop is taken (a busy target refuses it). The source stays to hand over the
    // data and is stopped by stopAll().
    bool dragUntilTaken(const QString& dragSource, const QStringList& arguments, const QString& target, int x, int y)
    {
        for (int attempt = 0; attempt < 10; ++attempt) {
            if (drag(dragSource, arguments, target, x, y) == "copy")
                return true;
            QTest::qWait(500);
        }
        return false;
    }

    // Drags once from a new `dragSource` onto the point (x, y) of `target`; returns what the
    // target took ("copy", "move", "link", "none"), empty when the drag did not happen. A source
    // whose drop was taken stays to hand over the data and is stopped by stopAll().
    //
    // Each step waits for the one before it to have taken effect, however slow the machine:
    // the source's window is shown before the button goes down on it, the drag has begun before
    // the pointer leaves it, the target is shown before the pointer enters it, and the button
    // is released once the target has answered a position by taking the drop. A target that
    // does not take it (busy, or the data is not a file list) gets the pointer moved over it a
    // number of times, each answered before the next, and then the release.
    QByteArray drag(const QString& dragSource, const QStringList& arguments, const QString& target, int x, int y)
    {
        QProcess& source = start(dragSource, QStringList{"--at", "400,300"} + arguments);
        QList<QByteArray> said;
        QByteArray pending;
        const auto heard = [&](const QByteArray& line) {
            pending += source.readAllStandardOutput();
            for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1))
                said.append(pending.left(end).trimmed());
            return said.contains(line);
        };
        const auto xdotool = [&](const QString& steps) {
            return status(QStringLiteral("xdotool"), steps.split(QLatin1Char(' '))) == 0;
        };
        if (!QTest::qWaitFor([&] { return heard("ready"); }, WaitMs))
            return {};
        const QString window = waitForWindow(QStringLiteral("namfex-dragsource"));
        if (window.isEmpty() || !waitUntilViewable(target))
            return {};
        if (!xdotool(QStringLiteral("mousemove --window %1 60 60 mousedown 1").arg(window)) ||
            !QTest::qWaitFor([&] { return heard("pressed"); }, WaitMs))
            return {};
        if (!xdotool(QStringLiteral("mousemove_relative -- -20 -20 mousemove_relative -- -60 -40 "
                                    "mousemove_relative -- -80 -60 mousemove --window %1 10 20 "
                                    "mousemove --window %1 25 35")
                         .arg(target)))
            return {};
        // Every move over the target is a position it answers; the last answer counts.
        constexpr int MovesOverTheTarget = 8;
        for (int move = 0; move < MovesOverTheTarget && !heard("accepted"); ++move) {
            const qsizetype before = said.size();
            if (!xdotool(QStringLiteral("mousemove --window %1 %2 %3").arg(target).arg(x + move % 2).arg(y)))
                return {};
            // The source hears of an answer only when it changes what the target takes.
            static_cast<void>(QTest::qWaitFor([&] { return heard("accepted") || said.size() > before; }, 500));
        }
        if (!xdotool(QStringLiteral("mouseup 1")))
            return {};
        const QList<QByteArray> results{"copy", "move", "link", "none"};
        QByteArray result;
        const auto ended = [&] {
            heard({});
            for (const QByteArray& line : said) {
                if (results.contains(line))
                    result = line;
            }
            return !result.isEmpty();
        };
        if (!QTest::qWaitFor(ended, WaitMs))
            return {};
        if (result != "copy")
            stop(source);
        return result;
    }

    // Waits until the window is mapped and shown on the screen; false if it is not in time.
    bool waitUntilViewable(const QString& window)
    {
        return QTest::qWaitFor(
            [&] {
                return run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window})
                    .contains("Map State: IsViewable");
            },
            WaitMs);
    }

private:
    QProcess& start(std::vector<std::unique_ptr<QProcess>>& owner, const QString& program, const QStringList& arguments)
    {
        auto& process = *owner.emplace_back(std::make_unique<QProcess>());
        process.setProcessEnvironment(m_env);
        if (m_errorsForwarded)
            process.setProcessChannelMode(QProcess::ForwardedErrorChannel); // in the test's log
        process.start(program, arguments);
        if (!process.waitForStarted())
            qWarning() << "could not start" << program << process.errorString();
        return process;
    }

    QProcessEnvironment m_env;
    bool m_errorsForwarded = true;
    std::vector<std::unique_ptr<QProcess>> m_desktop;   // X server and window manager
    std::vector<std::unique_ptr<QProcess>> m_processes; // started by the current test
};

// Runs the tests of a `Test` object with a private home, settings folder and runtime folder for
// this run and everything it starts; the test's main().
template <typename Test> int RunWithPrivateHome(int argc, char** argv)
{
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    const QString runtime = home.path() + QStringLiteral("/run");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ::setenv("HOME", home.path().toLocal8Bit().constData(), 1);
    ::setenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit().constData(), 1);
    ::setenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toLocal8Bit().constData(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit().constData(), 1);
    QCoreApplication app(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace namfex::test
