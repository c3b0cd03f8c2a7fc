// The list stays on the clipboard after Namfex! ends, on a real X server without a clipboard
// manager (the clipboard holder keeps it), with clipboard managers that save it, refuse it, say
// they saved it and keep nothing, or never answer, with a slow paste under way while the window
// closes, and from namfex-list --copy. A holder that is missing, ends at once or never answers
// is reported. A list's table stays beside it. After every test no process of ours is left
// running.

#include "common/identity.h"
#include "options/settingsstore.h"
#include "platform/clipboardkeeper.h"
#include "platform/posix/filesettingsbackend.h"
#include "support/manexamples.h"
#include "support/temptree.h"
#include "support/xdesktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

using namespace namfex;
using test::XDesktop;

namespace {

constexpr int WaitMs = XDesktop::WaitMs;

// The picture's centre in the main window's client area.
constexpr int PictureX = 32;
constexpr int PictureY = 42;

// Sorted, full paths, file names only, case kept, not on top, sub-folders walked.
const QString TestOptions = QStringLiteral("01100101000110");

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The clipboard holders (of this build, or the given program) running on `display`, by process
// id. Holders of other runs on other displays are none of this test's business.
QList<pid_t> holdersOn(const QString& display, const QString& program)
{
    const QString holder = QFileInfo(program).canonicalFilePath();
    const QByteArray displaySetting = "DISPLAY=" + display.toLocal8Bit();
    QList<pid_t> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        // A process that has ended but not been collected has no executable any more.
        if (!number || QFileInfo(QStringLiteral("/proc/%1/exe").arg(entry)).canonicalFilePath() != holder)
            continue;
        if (readFile(QStringLiteral("/proc/%1/environ").arg(entry)).split('\0').contains(displaySetting))
            found.append(pid);
    }
    return found;
}

// Adds `files` files with long paths to `tree`: about 3.6 KB of list each.
void addLongNames(test::TempTree& tree, int files)
{
    std::string deep;
    for (int level = 0; level < 14; ++level)
        deep += std::string(240, static_cast<char>('a' + level)) + '/';
    tree.add(deep);
    for (int i = 0; i < files; ++i)
        tree.add(deep + std::to_string(100000 + i) + std::string(200, 'n'));
}

// How long after "Ende" the program may take to end whatever the clipboard manager does: the
// bound it keeps, and slack for a loaded machine.
constexpr int EndBoundMs = 2000 + 2000;

// The holder a program finds next to itself, for the tests of a holder that fails.
enum class FakeHolder { Missing, NotExecutable, EndsAtOnce, NeverAnswers };

// Puts a copy of `program` into `folder` with the fake holder beside it. A holder that never
// answers writes its process id to `pidFile` first.
bool placeWithFakeHolder(const QString& program, const QString& folder, FakeHolder holder, const QString& pidFile)
{
    const QString copy = folder + QLatin1Char('/') + QFileInfo(program).fileName();
    if (!QFile::copy(program, copy) || !QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner))
        return false;
    if (holder == FakeHolder::Missing)
        return true;
    QFile script(folder + QStringLiteral("/namfex-clipboard"));
    if (!script.open(QIODevice::WriteOnly))
        return false;
    script.write(holder == FakeHolder::NeverAnswers
                     ? "#!/bin/sh\necho $$ > '" + pidFile.toLocal8Bit() + "'\nexec sleep 600\n"
                     : QByteArray("#!/bin/sh\nexit 7\n"));
    script.close();
    return script.setPermissions(holder == FakeHolder::NotExecutable ? QFile::ReadOwner | QFile::WriteOwner
                                                                     : QFile::ReadOwner | QFile::ExeOwner);
}

// What the holder's failure is called in the messages.
QString fakeHolderFailure(FakeHolder holder)
{
    switch (holder) {
    case FakeHolder::Missing:
    case FakeHolder::NotExecutable:
        return QStringLiteral("Das Hilfsprogramm namfex-clipboard fehlt oder ist nicht ausführbar.");
    case FakeHolder::EndsAtOnce:
        return QStringLiteral("namfex-clipboard hat sich sofort beendet (Rückgabewert 7).");
    case FakeHolder::NeverAnswers:
        return QStringLiteral("namfex-clipboard hat nicht rechtzeitig geantwortet und wurde deshalb beendet.");
    }
    return {};
}

void addFakeHolderRows()
{
    QTest::addColumn<FakeHolder>("holder");
    QTest::newRow("missing") << FakeHolder::Missing;
    QTest::newRow("not executable") << FakeHolder::NotExecutable;
    QTest::newRow("ends at once") << FakeHolder::EndsAtOnce;
    QTest::newRow("never answers") << FakeHolder::NeverAnswers;
}

// A holder that never answered was killed: the process that wrote `pidFile` is gone.
bool fakeHolderGone(const QString& pidFile)
{
    bool number = false;
    const pid_t pid = readFile(pidFile).trimmed().toInt(&number);
    if (!number)
        return false;
    if (::kill(pid, 0) == 0) {
        ::kill(pid, SIGKILL); // left running: stopped here, and reported by the caller
        return false;
    }
    return true;
}

} // namespace

Q_DECLARE_METATYPE(FakeHolder)

class ClipboardTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<XDesktop> m_desktop;
    std::unique_ptr<test::TempTree> m_large; // see largeTree()

    QList<pid_t> holders(const QString& program = QStringLiteral(NAMFEX_HOLDER))
    {
        return holdersOn(m_desktop->environment().value(QStringLiteral("DISPLAY")), program);
    }

    QByteArray clipboard(const char* target = nullptr)
    {
        QStringList arguments{"-o", "-selection", "clipboard"};
        if (target)
            arguments << "-t" << QString::fromLatin1(target);
        return m_desktop->run(QStringLiteral("xclip"), arguments);
    }

    // Another program copies a text (xclip serves it in the background until the clipboard
    // is taken from it, at the latest when the X server ends).
    void copyElsewhere(const QByteArray& text)
    {
        int status = -1;
        m_desktop->run(QStringLiteral("xclip"), {"-i", "-selection", "clipboard"}, &status, nullptr, text);
        QCOMPARE(status, 0);
    }

    // What namfex-list prints for the paths: what a drop puts on the clipboard.
    QByteArray listOf(const QStringList& paths)
    {
        int status = -1;
        const QByteArray list = m_desktop->run(QStringLiteral(NAMFEX_LIST), paths, &status);
        return status == 0 ? list : QByteArray();
    }

    // The visible window of that title, if there is one.
    QString visibleWindow(const QString& title)
    {
        return QString::fromLatin1(
                   m_desktop->run(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", '^' + title + '$'}))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
            .value(0);
    }

    // Starts Namfex! and drops the paths on it; returns its main window.
    QString startAndDrop(QProcess*& namfex, const QStringList& paths)
    {
        namfex = &m_desktop->start(QStringLiteral(NAMFEX_PROGRAM), {});
        const QString window = m_desktop->waitForWindow(QStringLiteral("Namfex!"));
        if (!window.isEmpty() &&
            !m_desktop->dragUntilTaken(QStringLiteral(NAMFEX_DRAGSOURCE), paths, window, PictureX, PictureY))
            return {};
        return window;
    }

    // The windows titled `title` but `known`.
    QStringList otherWindows(const QString& title, const QString& known)
    {
        QStringList found = m_desktop->windows(title);
        found.removeAll(known);
        return found;
    }

    // A tree of 100 folders of 1000 files each, made once for the tests that need a long drop.
    const test::TempTree& largeTree()
    {
        if (!m_large) {
            m_large =
                std::make_unique<test::TempTree>(std::initializer_list<std::string>{}, test::TempTree::fastBase());
            m_large->addMany("", 100, 1000);
        }
        return *m_large;
    }

    // Ends Namfex! the way `how` names, and waits for it to have ended normally.
    void end(QProcess& namfex, const QString& window, const QString& how)
    {
        if (how == QLatin1String("Ende"))
            m_desktop->pressKeys(window, QStringLiteral("alt+e"));
        else if (how == QLatin1String("close box"))
            m_desktop->pressKeys(window, QStringLiteral("alt+F4")); // openbox closes the window
        else
            ::kill(static_cast<pid_t>(namfex.processId()), how == QLatin1String("SIGTERM")  ? SIGTERM
                                                           : how == QLatin1String("SIGHUP") ? SIGHUP
                                                                                            : SIGINT);
        QVERIFY(namfex.waitForFinished(WaitMs + 20000));
        QCOMPARE(namfex.exitStatus(), QProcess::NormalExit);
        QCOMPARE(namfex.exitCode(), 0);
    }

private slots:
    void initTestCase()
    {
        if (const QString tool = XDesktop::missingTool(); !tool.isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is missing (scripts/install-deps.sh --with-tests)").arg(tool)));
        m_desktop = std::make_unique<XDesktop>();
        QVERIFY(m_desktop->start());
    }

    void init()
    {
        // Both hints switched off, so that nothing waits for a click; the test options.
        QFile::remove(QDir::homePath() + QStringLiteral("/.config/Quorvel Software/Namfex!.conf"));
        FileSettingsBackend backend(UserSettingsPath());
        SettingsStore settings(backend);
        QVERIFY(settings.SaveValue(QStringLiteral("_SID100"), VersionLabel(VersionBare)));
        QVERIFY(settings.SaveValue(QStringLiteral("_SID200"), VersionLabel(VersionBare)));
        QVERIFY(settings.SaveValue(QStringLiteral("Options"), TestOptions));
    }

    void cleanup()
    {
        m_desktop->stopAll();
        // No holder of ours may outlive a test: one left is stopped, by its id, and reported.
        const QList<pid_t> left = holders();
        for (const pid_t pid : left)
            ::kill(pid, SIGTERM);
        QVERIFY2(left.isEmpty(), "a clipboard holder was left running");
    }

    void listStaysAfterTheProgramEnds_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Ende") << QStringLiteral("Ende");
        QTest::newRow("close box") << QStringLiteral("close box");
        QTest::newRow("SIGTERM") << QStringLiteral("SIGTERM");
        QTest::newRow("SIGINT") << QStringLiteral("SIGINT");
        QTest::newRow("SIGHUP") << QStringLiteral("SIGHUP");
    }

    // No clipboard manager: the holder serves the same targets and bytes after the program has
    // ended, and ends itself as soon as another program copies.
    void listStaysAfterTheProgramEnds()
    {
        QFETCH(QString, how);
        test::TempTree tree{"Ordner/Zeta.txt", "Ordner/beta.txt", "Ordner/Unter/Alpha.txt", "Ordner/größe.txt"};
        const QStringList paths{QString::fromStdString(tree.path("Ordner"))};
        const QByteArray expected = listOf(paths);
        QVERIFY(expected.contains("größe.txt\r\n"));

        QProcess* namfex = nullptr;
        const QString window = startAndDrop(namfex, paths);
        QVERIFY(!window.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(clipboard("UTF8_STRING"), expected, WaitMs);
        const QByteArray targets = clipboard("TARGETS");
        QVERIFY(holders().isEmpty());

        end(*namfex, window, how);
        QCOMPARE(holders().size(), 1);
        QCOMPARE(clipboard(), expected);
        QCOMPARE(clipboard("UTF8_STRING"), expected);
        QCOMPARE(clipboard("text/plain"), expected);
        QCOMPARE(clipboard("TARGETS"), targets);

        copyElsewhere("anderes");
        QTRY_VERIFY_WITH_TIMEOUT(holders().isEmpty(), 1000);
        QCOMPARE(clipboard(), QByteArray("anderes"));
    }

    void tableStaysWithTheList_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::newRow("table") << QByteArray("<table><tr><th>Name</th><th>Größe</th></tr>"
                                             "<tr><td>a&amp;b.txt</td><td>3</td></tr></table>");
        QTest::newRow("none") << QByteArray();
    }

    // A list with columns has its HTML table beside it: after the program that made it has
    // ended, the holder offers the table too; a list without one has none.
    void tableStaysWithTheList()
    {
        QFETCH(QByteArray, table);
        const QByteArray text = "a&b.txt\t3\r\n";
        int status = -1;
        const QByteArray said =
            m_desktop->run(QStringLiteral(NAMFEX_KEEPERPEER),
                           {QStringLiteral(NAMFEX_HOLDER), QString::fromUtf8(text), QString::fromUtf8(table)}, &status);
        QCOMPARE(status, 0);
        QCOMPARE(said, QByteArray("kept\n"));
        QCOMPARE(holders().size(), 1);
        QCOMPARE(clipboard("text/plain"), text);
        QCOMPARE(clipboard("TARGETS").contains("text/html"), !table.isEmpty());
        if (!table.isEmpty())
            QCOMPARE(clipboard("text/html"), table);

        copyElsewhere("anderes");
        QTRY_VERIFY_WITH_TIMEOUT(holders().isEmpty(), 1000);
    }

    // The list was replaced by another program before the window closed: nothing is started.
    void replacedListStartsNothing()
    {
        test::TempTree tree{"a.txt", "b.txt"};
        QProcess* namfex = nullptr;
        const QString window = startAndDrop(namfex, {QString::fromStdString(tree.root())});
        QVERIFY(!window.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(clipboard("UTF8_STRING"), listOf({QString::fromStdString(tree.root())}), WaitMs);
        copyElsewhere("fremd");
        QTRY_COMPARE_WITH_TIMEOUT(clipboard(), QByteArray("fremd"), WaitMs);

        end(*namfex, window, QStringLiteral("Ende"));
        QVERIFY(holders().isEmpty());
        QCOMPARE(clipboard(), QByteArray("fremd"));
    }

    // A list larger than one X request goes in pieces. A reader that takes its time is still
    // reading when the window closes: it gets every byte, and the holder serves the next paste.
    void slowPasteCompletesWhileTheWindowCloses()
    {
        test::TempTree tree({}, test::TempTree::fastBase());
        addLongNames(tree, 6500);
        const QStringList paths{QString::fromStdString(tree.root())};
        const QByteArray expected = listOf(paths);
        QVERIFY(expected.size() > 20'000'000);

        QProcess* namfex = nullptr;
        const QString window = startAndDrop(namfex, paths);
        QVERIFY(!window.isEmpty());
        // Qt names the MIME type among the targets, the previous owner (xclip) does not.
        QTRY_VERIFY_WITH_TIMEOUT(clipboard("TARGETS").contains("text/plain"), WaitMs);

        QTemporaryDir out;
        const QString pasted = out.filePath(QStringLiteral("pasted"));
        QProcess& reader =
            m_desktop->start(QStringLiteral(NAMFEX_PEER), {"read", "--step", "262144", "--pause", "25", pasted});
        QByteArray said;
        QVERIFY(QTest::qWaitFor([&] { return (said += reader.readAllStandardOutput()).contains('\n'); }, WaitMs));
        QCOMPARE(said.trimmed(), "incremental " + QByteArray::number(expected.size()));

        // The first piece is being read: the window closes now.
        m_desktop->pressKeys(window, QStringLiteral("alt+e"));
        QVERIFY(reader.waitForFinished(WaitMs + 40000));
        said += reader.readAllStandardOutput();
        QCOMPARE(reader.exitCode(), 0);
        QVERIFY2(said.contains("done"), said.constData());
        QVERIFY(readFile(pasted) == expected);
        QVERIFY(namfex->waitForFinished(WaitMs));
        QCOMPARE(namfex->exitCode(), 0);

        QCOMPARE(holders().size(), 1);
        QVERIFY(clipboard() == expected);
        copyElsewhere("danach");
        QTRY_VERIFY_WITH_TIMEOUT(holders().isEmpty(), 1000);
    }

    // A start while the window is still handing its list on (a slow paste keeps it busy after
    // "Ende") is not handed to that window, where it would be lost: it opens its own window,
    // which puts its list on the clipboard and keeps it there.
    void startWhileTheWindowClosesOpensItsOwnWindow()
    {
        const std::string deep = [] {
            std::string path;
            for (int level = 0; level < 14; ++level)
                path += std::string(240, static_cast<char>('a' + level)) + '/';
            return path;
        }();
        test::TempTree tree({"neu/eins.txt", "neu/zwei.txt"}, test::TempTree::fastBase());
        tree.add("alt/" + deep);
        for (int i = 0; i < 6500; ++i)
            tree.add("alt/" + deep + std::to_string(100000 + i) + std::string(200, 'n'));
        const QStringList oldPaths{QString::fromStdString(tree.path("alt"))};
        const QStringList newPaths{QString::fromStdString(tree.path("neu"))};
        const QByteArray newList = listOf(newPaths);
        QVERIFY(listOf(oldPaths).size() > 20'000'000); // beyond one X request: the paste goes in pieces

        QProcess* old = nullptr;
        const QString oldWindow = startAndDrop(old, oldPaths);
        QVERIFY(!oldWindow.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(clipboard("TARGETS").contains("text/plain"), WaitMs);
        // A slow paste keeps the closing window busy for many seconds.
        QTemporaryDir out;
        QProcess& reader = m_desktop->start(QStringLiteral(NAMFEX_PEER),
                                            {"read", "--step", "262144", "--pause", "100", out.filePath("pasted")});
        QByteArray said;
        QVERIFY(QTest::qWaitFor([&] { return (said += reader.readAllStandardOutput()).contains('\n'); }, WaitMs));
        QVERIFY2(said.startsWith("incremental"), said.constData());
        m_desktop->pressKeys(oldWindow, QStringLiteral("alt+e"));
        QTRY_VERIFY_WITH_TIMEOUT(m_desktop->windows(QStringLiteral("Namfex!")).isEmpty(), WaitMs);
        QCOMPARE(old->state(), QProcess::Running); // still handing its list on

        QProcess& next = m_desktop->start(QStringLiteral(NAMFEX_PROGRAM), newPaths);
        const QString nextWindow = m_desktop->waitForWindow(QStringLiteral("Namfex!"));
        QVERIFY2(!nextWindow.isEmpty(), "the start opened no window");
        QTRY_COMPARE_WITH_TIMEOUT(clipboard("UTF8_STRING"), newList, WaitMs);
        QCOMPARE(next.state(), QProcess::Running);

        // The old window ends once the paste is done, and leaves the new list in place.
        QVERIFY(reader.waitForFinished(WaitMs + 40000));
        QVERIFY(old->waitForFinished(WaitMs + 40000));
        QCOMPARE(old->exitCode(), 0);
        QCOMPARE(clipboard("UTF8_STRING"), newList);
        end(next, nextWindow, QStringLiteral("Ende"));
        QCOMPARE(holders().size(), 1);
        QCOMPARE(clipboard(), newList);
        copyElsewhere("danach");
        QTRY_VERIFY_WITH_TIMEOUT(holders().isEmpty(), 1000);
    }

    void signalEndsTheProgramFromEveryState_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("signal");
        QTest::addColumn<int>("runs");
        QTest::newRow("confirmation hint") << "hint"
                                           << "SIGTERM" << 1;
        QTest::newRow("failure report") << "failure report"
                                        << "SIGTERM" << 1;
        QTest::newRow("message") << "message"
                                 << "SIGHUP" << 1;
        QTest::newRow("options dialog") << "options"
                                        << "SIGTERM" << 1;
        QTest::newRow("About dialog") << "about"
                                      << "SIGINT" << 1;
        // A drop whose progress window is showing: it once depended on the moment of the
        // signal, so it runs several times.
        QTest::newRow("progress window") << "progress"
                                         << "SIGTERM" << 8;
    }

    // A signal ends the program whatever it shows, and the list it made stays on the clipboard.
    void signalEndsTheProgramFromEveryState()
    {
        QFETCH(QString, state);
        QFETCH(QString, signal);
        QFETCH(int, runs);
        test::TempTree tree{"Ordner/b.txt", "Ordner/a.txt"};
        const QStringList paths{QString::fromStdString(tree.path("Ordner"))};
        const QByteArray expected = listOf(paths);
        QVERIFY(!expected.isEmpty());
        if (state == QLatin1String("hint")) {
            FileSettingsBackend backend(UserSettingsPath());
            QVERIFY(SettingsStore(backend).SaveValue(QStringLiteral("_SID200"), QString()));
        }
        const QString large =
            state == QLatin1String("progress") ? QString::fromStdString(largeTree().root()) : QString();

        for (int run = 0; run < runs; ++run) {
            qInfo("run %d", run + 1);
            QProcess* namfex = nullptr;
            // The failure report comes with the list, for a part that could not be read.
            const QStringList dropped = state == QLatin1String("failure report")
                                            ? paths + QStringList{QString::fromStdString(tree.path("fehlt"))}
                                            : paths;
            const QString window = startAndDrop(namfex, dropped);
            QVERIFY(!window.isEmpty());
            QTRY_COMPARE_WITH_TIMEOUT(clipboard("UTF8_STRING"), expected, WaitMs);

            QString shown; // the window that is open when the signal comes
            const auto waitFor = [&](const QString& title) {
                QStringList found;
                if (QTest::qWaitFor([&] { return !(found = otherWindows(title, window)).isEmpty(); }, WaitMs))
                    shown = found.value(0);
            };
            if (state == QLatin1String("message")) {
                int status = -1;
                m_desktop->run(QStringLiteral(NAMFEX_PROGRAM), {"https://www.tavisko.example/"}, &status);
                QCOMPARE(status, 0);
                waitFor(QStringLiteral("Namfex!"));
            } else if (state == QLatin1String("hint") || state == QLatin1String("failure report")) {
                waitFor(QStringLiteral("Namfex!"));
            } else if (state == QLatin1String("options")) {
                m_desktop->pressKeys(window, QStringLiteral("alt+o"));
                waitFor(QStringLiteral("Namfex! Optionen"));
            } else if (state == QLatin1String("about")) {
                m_desktop->pressKeys(window, QStringLiteral("alt+i"));
                waitFor(QStringLiteral("Namfex! - Info"));
            } else {
                // The tree 30 times over: a drop that lasts well past the moment the progress window
                // opens, even with the tree's folders in the cache and the walk at its fastest.
                int status = -1;
                m_desktop->run(QStringLiteral(NAMFEX_PROGRAM), QStringList(30, large), &status);
                QCOMPARE(status, 0);
                waitFor(QStringLiteral("Namfex!")); // the progress window
            }
            QVERIFY2(!shown.isEmpty(), qPrintable(state));

            end(*namfex, window, signal);
            QCOMPARE(holders().size(), 1);
            QCOMPARE(clipboard(), expected);
            copyElsewhere("weiter");
            QTRY_VERIFY_WITH_TIMEOUT(holders().isEmpty(), 1000);
            m_desktop->stopAll();
        }
    }

    void namfexListCopyOfAnEmptyList_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("mask matches nothing") << QStringList{"--mask", "nichts", "a.txt"};
        QTest::newRow("empty folder, files only") << QStringList{"--files", "--recurse", "leer"};
    }

    // namfex-list --copy with nothing to copy leaves the clipboard alone, says so and exits 1.
    void namfexListCopyOfAnEmptyList()
    {
        QFETCH(QStringList, arguments);
        test::TempTree tree{"a.txt", "leer/"};
        arguments.last() = QString::fromStdString(tree.path(arguments.last().toStdString()));
        copyElsewhere("vorher");
        int status = -1;
        QByteArray errors;
        const QByteArray out =
            m_desktop->run(QStringLiteral(NAMFEX_LIST), QStringList{"--copy"} + arguments, &status, &errors);
        QCOMPARE(status, 1);
        QCOMPARE(out, QByteArray());
        QCOMPARE(QString::fromUtf8(errors),
                 QString::fromUtf8("namfex-list: Keine Namen gefunden – die Zwischenablage bleibt unverändert.\n"));
        QVERIFY(holders().isEmpty());
        QCOMPARE(clipboard(), QByteArray("vorher"));
        // Without --copy an empty list prints nothing, as before.
        QCOMPARE(m_desktop->run(QStringLiteral(NAMFEX_LIST), arguments, &status, &errors), QByteArray());
        QCOMPARE(status, 0);
        QCOMPARE(errors, QByteArray());
    }

    void clipboardManagerGetsTheList_data()
    {
        QTest::addColumn<QString>("behaviour");
        // What the manager says once the program has ended, and whether it then still runs.
        QTest::addColumn<QByteArray>("said");
        QTest::addColumn<bool>("stillRunning");
        QTest::addColumn<bool>("managerServes");
        QTest::newRow("saves") << QStringLiteral("save") << QByteArray("asked\nsaved\nserving") << true << true;
        QTest::newRow("refuses") << QStringLiteral("refuse") << QByteArray("asked\nrefused") << false << false;
        // It takes the clipboard but serves nothing: the holder takes it from it.
        QTest::newRow("says saved, keeps nothing")
            << QStringLiteral("empty") << QByteArray("asked\nsaved\nserving\ncleared") << false << false;
        QTest::newRow("never answers") << QStringLiteral("silent") << QByteArray("asked") << true << false;
    }

    // A clipboard manager is asked to save the list. Only one that then serves it keeps it;
    // otherwise the holder does. Whatever the manager does, the program ends within its bound.
    void clipboardManagerGetsTheList()
    {
        QFETCH(QString, behaviour);
        QFETCH(QByteArray, said);
        QFETCH(bool, stillRunning);
        QFETCH(bool, managerServes);
        test::TempTree tree{"eins.txt", "zwei.txt"};
        const QStringList paths{QString::fromStdString(tree.root())};
        const QByteArray expected = listOf(paths);
        QTemporaryDir out;
        const QString saved = out.filePath(QStringLiteral("saved"));
        QStringList arguments{"manager"};
        if (behaviour != QLatin1String("save"))
            arguments << QStringLiteral("--") + behaviour;
        QProcess& manager = m_desktop->start(QStringLiteral(NAMFEX_PEER), arguments << saved);
        QVERIFY(manager.waitForReadyRead(WaitMs));
        QCOMPARE(manager.readLine().trimmed(), QByteArray("managing"));

        QProcess* namfex = nullptr;
        const QString window = startAndDrop(namfex, paths);
        QVERIFY(!window.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(clipboard("UTF8_STRING"), expected, WaitMs);
        const QByteArray targets = clipboard("TARGETS");
        m_desktop->pressKeys(window, QStringLiteral("alt+e"));
        QVERIFY2(namfex->waitForFinished(EndBoundMs), "the program did not end in time");
        QCOMPARE(namfex->exitCode(), 0);

        QByteArray told;
        QTRY_COMPARE_WITH_TIMEOUT((told += manager.readAllStandardOutput()).trimmed(), said, WaitMs);
        // The manager that never answered is still waiting: the program did not wait for it.
        if (stillRunning)
            QCOMPARE(manager.state(), QProcess::Running);
        else
            QTRY_COMPARE_WITH_TIMEOUT(manager.state(), QProcess::NotRunning, WaitMs);
        if (managerServes) {
            QCOMPARE(readFile(saved), expected);
            QVERIFY(holders().isEmpty());
        } else {
            QCOMPARE(holders().size(), 1);
            QCOMPARE(clipboard("TARGETS"), targets);
        }
        QCOMPARE(clipboard(), expected);
        copyElsewhere("weiter");
        QTRY_VERIFY_WITH_TIMEOUT(holders().isEmpty(), 1000);
        QCOMPARE(clipboard(), QByteArray("weiter"));
        if (managerServes)
            QTRY_VERIFY_WITH_TIMEOUT((told += manager.readAllStandardOutput()).contains("cleared"), WaitMs);
    }

    // A list larger than managers have been seen to keep goes to the holder at once: the
    // manager is not asked, neither by the program nor by Qt as the program ends.
    void largeListSkipsTheManager()
    {
        test::TempTree tree({}, test::TempTree::fastBase());
        addLongNames(tree, 5200);
        const QStringList paths{QString::fromStdString(tree.root())};
        const QByteArray expected = listOf(paths);
        QVERIFY(expected.size() > ClipboardKeeper::ManagerKeepsAtMost);
        QTemporaryDir out;
        QProcess& manager = m_desktop->start(QStringLiteral(NAMFEX_PEER), {"manager", out.filePath("saved")});
        QVERIFY(manager.waitForReadyRead(WaitMs));
        QCOMPARE(manager.readLine().trimmed(), QByteArray("managing"));

        QProcess* namfex = nullptr;
        const QString window = startAndDrop(namfex, paths);
        QVERIFY(!window.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(clipboard("TARGETS").contains("text/plain"), WaitMs);
        end(*namfex, window, QStringLiteral("Ende"));
        QCOMPARE(holders().size(), 1);
        QVERIFY(clipboard() == expected);
        // Asked, it would have said so before the program ended.
        manager.waitForReadyRead(0);
        QCOMPARE(manager.readAllStandardOutput(), QByteArray());
        QCOMPARE(manager.state(), QProcess::Running);
        copyElsewhere("klein");
        QTRY_VERIFY_WITH_TIMEOUT(holders().isEmpty(), 1000);
    }

    void missingOrFailingHolderIsReported_data() { addFakeHolderRows(); }

    // The holder cannot take the list: before the program ends it says so, in a box and on its
    // standard error, and ends with status 1. A holder that never answers is killed.
    void missingOrFailingHolderIsReported()
    {
        QFETCH(FakeHolder, holder);
        QTemporaryDir folder;
        const QString pidFile = folder.filePath(QStringLiteral("holder.pid"));
        QVERIFY(placeWithFakeHolder(QStringLiteral(NAMFEX_PROGRAM), folder.path(), holder, pidFile));
        test::TempTree tree{"a.txt", "b.txt"};
        const QStringList paths{QString::fromStdString(tree.root())};
        const QByteArray expected = listOf(paths);

        m_desktop->setErrorsForwarded(false);
        QProcess& namfex = m_desktop->start(folder.filePath(QStringLiteral("namfex")), {});
        m_desktop->setErrorsForwarded(true);
        const QString window = m_desktop->waitForWindow(QStringLiteral("Namfex!"));
        QVERIFY(!window.isEmpty());
        QVERIFY(m_desktop->dragUntilTaken(QStringLiteral(NAMFEX_DRAGSOURCE), paths, window, PictureX, PictureY));
        QTRY_COMPARE_WITH_TIMEOUT(clipboard("UTF8_STRING"), expected, WaitMs);
        m_desktop->pressKeys(window, QStringLiteral("alt+e"));

        const QString message =
            QStringLiteral("namfex: Die Liste konnte nicht in der Zwischenablage gehalten werden: ") +
            fakeHolderFailure(holder) + QStringLiteral(" Sie ist nach dem Beenden nicht mehr verfügbar.\n");
        QByteArray errors;
        QTRY_VERIFY_WITH_TIMEOUT((errors += namfex.readAllStandardError()).contains('\n'), WaitMs + 20000);
        QCOMPARE(QString::fromUtf8(errors), message);
        // The box waits for the user: the program has not ended before it is answered.
        QString box;
        QTRY_VERIFY_WITH_TIMEOUT(!(box = visibleWindow(QStringLiteral("Namfex!"))).isEmpty(), WaitMs);
        QVERIFY(box != window);
        QCOMPARE(namfex.state(), QProcess::Running);
        m_desktop->pressKeys(box, QStringLiteral("Return"));
        QVERIFY(namfex.waitForFinished(WaitMs));
        QCOMPARE(namfex.exitStatus(), QProcess::NormalExit);
        QCOMPARE(namfex.exitCode(), 1);
        if (holder == FakeHolder::NeverAnswers)
            QVERIFY2(fakeHolderGone(pidFile), "the holder that never answered was left running");
    }

    void namfexListReportsAFailingHolder_data() { addFakeHolderRows(); }

    // namfex-list --copy without a working holder says so and ends with status 1.
    void namfexListReportsAFailingHolder()
    {
        QFETCH(FakeHolder, holder);
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("bin")));
        const QString pidFile = folder.filePath(QStringLiteral("holder.pid"));
        QVERIFY(
            placeWithFakeHolder(QStringLiteral(NAMFEX_LIST), folder.filePath(QStringLiteral("bin")), holder, pidFile));
        test::TempTree tree{"a.txt"};
        int status = -1;
        QByteArray errors;
        const QByteArray out = m_desktop->run(folder.filePath(QStringLiteral("bin/namfex-list")),
                                              {"--copy", QString::fromStdString(tree.root())}, &status, &errors);
        QCOMPARE(status, 1);
        QCOMPARE(out, QByteArray());
        const QString expected =
            holder == FakeHolder::Missing || holder == FakeHolder::NotExecutable
                ? QStringLiteral("namfex-list: Das Hilfsprogramm namfex-clipboard fehlt oder ist nicht ausführbar: "
                                 "Die Liste kann nicht in die Zwischenablage gestellt werden.\n")
                : QStringLiteral("namfex-list: Die Liste konnte nicht in die Zwischenablage gestellt werden: ") +
                      fakeHolderFailure(holder) + QLatin1Char('\n');
        QCOMPARE(QString::fromUtf8(errors), expected);
        if (holder == FakeHolder::NeverAnswers)
            QVERIFY2(fakeHolderGone(pidFile), "the holder that never answered was left running");
    }

    // namfex-list --copy leaves exactly what it would print on the clipboard, and returns; with
    // columns an HTML table of the list beside it.
    void namfexListCopies()
    {
        test::TempTree tree{"x/Bär.txt", "x/tief/c.txt", "x/a.txt"};
        const QStringList paths{QString::fromStdString(tree.path("x"))};
        const QByteArray expected = listOf(paths);
        QVERIFY(!expected.isEmpty());
        int status = -1;
        QByteArray errors;
        const QByteArray out =
            m_desktop->run(QStringLiteral(NAMFEX_LIST), QStringList{"--copy"} + paths, &status, &errors);
        QCOMPARE(status, 0);
        QCOMPARE(out, QByteArray());
        QCOMPARE(QString::fromUtf8(errors), QStringLiteral("namfex-list: 3 Namen in die Zwischenablage kopiert.\n"));
        QCOMPARE(holders().size(), 1);
        QCOMPARE(clipboard(), expected);
        QCOMPARE(clipboard("text/plain"), expected);

        // A second copy replaces the first: its holder ends, the new one serves.
        const QList<pid_t> first = holders();
        m_desktop->run(QStringLiteral(NAMFEX_LIST), {"--copy", "--no-path", paths.first()}, &status, &errors);
        QCOMPARE(status, 0);
        QCOMPARE(QString::fromUtf8(errors), QStringLiteral("namfex-list: 3 Namen in die Zwischenablage kopiert.\n"));
        QTRY_VERIFY_WITH_TIMEOUT(holders().size() == 1 && holders() != first, 1000);
        QCOMPARE(clipboard(), QByteArray("a.txt\r\nBär.txt\r\nc.txt\r\n"));
        QVERIFY(!clipboard("TARGETS").contains("text/html"));

        // With columns the holder offers the table beside the text.
        const QStringList columns{"--columns", "size", "--no-path", paths.first()};
        const QByteArray withColumns = listOf(columns);
        QCOMPARE(withColumns, QByteArray("a.txt\t1\r\nBär.txt\t1\r\nc.txt\t1\r\n"));
        m_desktop->run(QStringLiteral(NAMFEX_LIST), QStringList{"--copy"} + columns, &status, &errors);
        QCOMPARE(status, 0);
        QTRY_COMPARE_WITH_TIMEOUT(clipboard(), withColumns, 1000);
        QCOMPARE(clipboard("text/plain"), withColumns);
        QVERIFY(clipboard("TARGETS").contains("text/html"));
        const QByteArray table = clipboard("text/html");
        QVERIFY2(table.contains("<tr><th>Name</th><th>Größe</th></tr>\n<tr><td>a.txt</td><td>1</td></tr>\n"
                                "<tr><td>Bär.txt</td><td>1</td></tr>\n<tr><td>c.txt</td><td>1</td></tr>\n"),
                 table.constData());

        copyElsewhere("ende");
        QTRY_VERIFY_WITH_TIMEOUT(holders().isEmpty(), 1000);
    }

    // Installed, namfex-list finds the holder in the program folder.
    void installedNamfexListCopies()
    {
        QTemporaryDir prefix;
        int status = -1;
        const QByteArray log = m_desktop->run(QStringLiteral(NAMFEX_CMAKE),
                                              {"--install", NAMFEX_BUILD_DIR, "--prefix", prefix.path()}, &status);
        QVERIFY2(status == 0, log.constData());
        const QString installedHolder = prefix.path() + QStringLiteral("/lib/namfex/namfex-clipboard");
        // Whatever happens below, the installed holder does not outlive the test.
        const std::unique_ptr<void, std::function<void(void*)>> stopHolders(this, [&](void*) {
            for (const pid_t pid : holders(installedHolder))
                ::kill(pid, SIGTERM);
        });
        test::TempTree tree{"b.txt", "a.txt"};
        const QStringList paths{QString::fromStdString(tree.root())};
        const QByteArray expected = listOf(paths);
        m_desktop->run(prefix.path() + QStringLiteral("/bin/namfex-list"), QStringList{"--copy"} + paths, &status);
        QCOMPARE(status, 0);
        QCOMPARE(holders(installedHolder).size(), 1);
        QCOMPARE(clipboard(), expected);
        copyElsewhere("installiert");
        QTRY_VERIFY_WITH_TIMEOUT(holders(installedHolder).isEmpty(), 1000);
    }

    void namfexListCopyNeedsADisplay_data()
    {
        QTest::addColumn<QString>("display");
        QTest::newRow("none") << QString();
        QTest::newRow("unreachable") << QStringLiteral(":4711");
    }

    void namfexListCopyNeedsADisplay()
    {
        QFETCH(QString, display);
        test::TempTree tree{"a.txt"};
        const QProcessEnvironment saved = m_desktop->environment();
        if (display.isEmpty())
            m_desktop->environment().remove(QStringLiteral("DISPLAY"));
        else
            m_desktop->environment().insert(QStringLiteral("DISPLAY"), display);
        int status = -1;
        QByteArray errors;
        const QByteArray out = m_desktop->run(QStringLiteral(NAMFEX_LIST),
                                              {"--copy", QString::fromStdString(tree.root())}, &status, &errors);
        m_desktop->environment() = saved;
        QCOMPARE(status, 2);
        QCOMPARE(out, QByteArray());
        QCOMPARE(QString::fromUtf8(errors),
                 QStringLiteral("namfex-list: Keine X-Anzeige erreichbar (DISPLAY): Die Liste kann nicht in die "
                                "Zwischenablage gestellt werden.\n"));
        QVERIFY(holders().isEmpty());
    }

    // The manual pages' examples that need a display, typed as the pages show them, with the
    // programs of this build first on the PATH (the core tests run the others and check that the
    // German pages show the same command lines).
    void manPageExamplesPutTheirListOnTheClipboard_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("example");
        QTest::addColumn<bool>("defaultOptions");
        QTest::addColumn<QStringList>("expected"); // the lines, relative to the home folder if "~/"
        QTest::addColumn<bool>("anyOrder");
        // All files in the folder and below it, with full path; nothing with a dot, no folder.
        QTest::newRow("namfex-list --copy")
            << QStringLiteral("namfex-list.1") << QStringLiteral("copy") << false
            << QStringList{"~/Dokumente/Rechnungen/a.pdf", "~/Dokumente/Rechnungen/2026/B.txt"} << true;
        // What a drop of the folder gives with the default options: the bare names of all files
        // in it and below it, sorted.
        QTest::newRow("namfex FOLDER") << QStringLiteral("namfex.1") << QStringLiteral("folder") << true
                                       << QStringList{"a.pdf", "B.txt"} << false;
    }

    void manPageExamplesPutTheirListOnTheClipboard()
    {
        QFETCH(QString, page);
        QFETCH(QString, example);
        QFETCH(bool, defaultOptions);
        QFETCH(QStringList, expected);
        QFETCH(bool, anyOrder);
        std::string command;
        for (const test::ManExample& e :
             test::ManPageExamples(test::ReadTextFile(NAMFEX_MAN_DIR "/" + page.toStdString())))
            if (e.name == example.toStdString())
                command = e.command;
        QVERIFY2(!command.empty(), qPrintable(page + QStringLiteral(" has no example ") + example));

        const QString home = QDir::homePath();
        const QString documents = home + QStringLiteral("/Dokumente");
        QDir(documents).removeRecursively();
        for (const char* file : {"Rechnungen/a.pdf", "Rechnungen/2026/B.txt", "Rechnungen/.alt/c.pdf"}) {
            QFile made(documents + '/' + QLatin1String(file));
            QVERIFY(QDir().mkpath(QFileInfo(made).absolutePath()));
            QVERIFY(made.open(QIODevice::WriteOnly));
        }
        const auto removeDocuments = qScopeGuard([&] { QDir(documents).removeRecursively(); });
        if (defaultOptions) {
            FileSettingsBackend backend(UserSettingsPath());
            SettingsStore settings(backend);
            // Sorted, without path, file names only, case unchanged, sub-folders walked.
            QVERIFY(settings.SaveValue(QStringLiteral("Options"), QStringLiteral("01010101000110")));
        }
        QByteArray wanted;
        for (QString line : expected)
            wanted += (line.startsWith(QStringLiteral("~/")) ? home + line.mid(1) : line).toUtf8() + "\r\n";
        copyElsewhere("vorher");

        const QProcessEnvironment saved = m_desktop->environment();
        m_desktop->environment().insert(QStringLiteral("PATH"),
                                        QFileInfo(QStringLiteral(NAMFEX_PROGRAM)).absolutePath() + ':' +
                                            QFileInfo(QStringLiteral(NAMFEX_LIST)).absolutePath() + ':' +
                                            saved.value(QStringLiteral("PATH")));
        QProcess& shell =
            m_desktop->start(QStringLiteral("sh"), {QStringLiteral("-c"), QString::fromStdString(command)});
        m_desktop->environment() = saved;
        const auto lines = [](QByteArray list) {
            QList<QByteArray> sorted = list.split('\n');
            std::sort(sorted.begin(), sorted.end());
            return sorted;
        };
        const auto holdsTheList = [&] {
            return anyOrder ? lines(clipboard()) == lines(wanted) : clipboard() == wanted;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(holdsTheList(), clipboard().constData(), WaitMs);
        if (page == QLatin1String("namfex.1")) {
            // The window stays open with the list on the clipboard until it is closed.
            const QString window = m_desktop->waitForWindow(QStringLiteral("Namfex!"));
            QVERIFY(!window.isEmpty());
            m_desktop->pressKeys(window, QStringLiteral("alt+e"));
        }
        QTRY_COMPARE_WITH_TIMEOUT(shell.state(), QProcess::NotRunning, WaitMs);
        QCOMPARE(shell.exitStatus(), QProcess::NormalExit);
        QCOMPARE(shell.exitCode(), 0);
        // The list outlives the program that put it there, until another program copies.
        QVERIFY2(holdsTheList(), clipboard().constData());
        copyElsewhere("ende");
        QTRY_VERIFY_WITH_TIMEOUT(holders().isEmpty(), WaitMs);
    }
};

int main(int argc, char** argv)
{
    return namfex::test::RunWithPrivateHome<ClipboardTest>(argc, argv);
}

#include "clipboard_test.moc"
