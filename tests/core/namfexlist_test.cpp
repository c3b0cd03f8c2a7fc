#include "options/optionset.h"
#include "options/settingsstore.h"
#include "options/shapestore.h"
#include "platform/posix/filesettingsbackend.h"
#include "support/fifotrap.h"
#include "support/memorylimit.h"
#include "support/settingsfile.h"
#include "support/temptree.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namfex::test::TempTree;

namespace {

struct ListerRun
{
    int exitCode;
    QByteArray out;
    QByteArray err;
};

// Runs the lister with a private, empty settings folder and a fixed collation locale, in the
// given working folder (or this process's); `prepare` may change the process before it starts.
// A lister that has not ended after `timeoutMs` is stopped and fails the test.
ListerRun runLister(const QStringList& arguments, const QString& configHome = QString(),
                    const QString& workingFolder = QString(), const std::function<void(QProcess&)>& prepare = {},
                    int timeoutMs = 60000)
{
    QTemporaryDir home;
    QProcess process;
    process.setWorkingDirectory(workingFolder);
    if (prepare)
        prepare(process);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome.isEmpty() ? home.path() : configHome);
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(NAMFEX_LIST_PATH), arguments);
    EXPECT_TRUE(process.waitForFinished(timeoutMs)) << "still running after " << timeoutMs << " ms";
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

QString q(const std::string& s)
{
    return QString::fromStdString(s);
}

TEST(NamfexListTest, PrintsTheClipboardBytes)
{
    TempTree tree{"Fotos/",         "Fotos/b.jpg",     "Fotos/Ärger/", "Fotos/Ärger/A.JPG",
                  "Fotos/.thumbs/", "Fotos/.thumbs/t", "notiz.txt"};
    const std::string r = tree.root();
    // Sorted full paths of files and folders, walked: the dropped folder, everything below it, the file.
    ListerRun run = runLister({"--options", "01100011000110", q(tree.path("Fotos")), q(tree.path("notiz.txt"))});
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_EQ(run.out.toStdString(), r + "/Fotos\r\n" + r + "/Fotos/Ärger\r\n" + r + "/Fotos/Ärger/A.JPG\r\n" + r +
                                         "/Fotos/b.jpg\r\n" + r + "/notiz.txt\r\n");
    EXPECT_TRUE(run.err.isEmpty());

    // The stored defaults (none stored: sorted bare file names) with named switches on top.
    run = runLister({"--upper", q(tree.path("Fotos"))});
    EXPECT_EQ(run.out.toStdString(), "A.JPG\r\nB.JPG\r\n");

    // Unsorted: the folder's own name, its files, then its folders.
    run = runLister({"--no-sort", "--all", "--full-path", q(tree.path("Fotos/Ärger"))});
    EXPECT_EQ(run.out.toStdString(), r + "/Fotos/Ärger\r\n" + r + "/Fotos/Ärger/A.JPG\r\n");
}

TEST(NamfexListTest, UsesTheStoredOptions)
{
    TempTree tree{"d/", "d/Rechnung.doc", "d/brief.txt"};
    QTemporaryDir config;
    ASSERT_TRUE(namfex::test::writeSettingsFile(config.path(), "[General]\nOptions=10010001001010\nMask=.DOC\n"));
    const ListerRun run = runLister({q(tree.path("d/brief.txt")), q(tree.path("d/Rechnung.doc"))}, config.path());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.toStdString(), "Rechnung.doc\r\n");
}

// A preset saved in the window stands for its switches, given first: the list is the same
// byte for byte, and further shape switches add to it. The window's own stored shape is never
// read.
TEST(NamfexListTest, PresetGivesTheBytesOfItsSwitches)
{
    TempTree tree{"Fotos/bild10.txt", "Fotos/bild2.txt", "Fotos/roh/bild1.raw", "Fotos/b/x.txt", "notiz.txt"};
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    {
        namfex::FileSettingsBackend backend(namfex::test::settingsFileIn(config.path()));
        namfex::SettingsStore store(backend);
        using namespace namfex;
        ASSERT_TRUE(SavePreset(store, QStringLiteral("Baum „1“ \"$HOME\""),
                               {{ShapeKey::Tree, QStringLiteral("1")},
                                {ShapeKey::Relative, QStringLiteral("1")},
                                {ShapeKey::Exclude, QStringLiteral("b")}}));
        ASSERT_TRUE(SavePreset(store, QStringLiteral("Zitat"),
                               {{ShapeKey::Quote, QStringLiteral("1")}, {ShapeKey::MaxDepth, QStringLiteral("1")}}));
        ASSERT_TRUE(SaveShapeValues(store, {{ShapeKey::Uri, QStringLiteral("1")}}));
    }
    const QStringList paths{q(tree.path("Fotos")), q(tree.path("notiz.txt"))};
    const struct
    {
        const char* name;
        QStringList withPreset;
        QStringList direct;
    } cases[] = {
        {"preset alone", {"--preset", "Baum „1“ \"$HOME\""}, {"--tree", "--relative", "--exclude", "b"}},
        {"a repeated switch adds, a switch turns on",
         {"--lf", "--preset", "Baum „1“ \"$HOME\"", "--exclude", "*.raw"},
         {"--tree", "--relative", "--exclude", "b", "--lf", "--exclude", "*.raw"}},
        {"a value replaces", {"--preset", "Zitat", "--max-depth", "2"}, {"--quote", "--max-depth", "2"}},
        {"two presets, in their order",
         {"--preset", "Zitat", "--preset", "Baum „1“ \"$HOME\""},
         {"--quote", "--max-depth", "1", "--tree", "--relative", "--exclude", "b"}},
        {"Standard", {"--preset", "Standard"}, {}},
        {"no preset: the stored shape does not count", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ListerRun withPreset = runLister(c.withPreset + paths, config.path());
        const ListerRun direct = runLister(c.direct + paths);
        EXPECT_EQ(withPreset.exitCode, 0) << withPreset.err.constData();
        EXPECT_EQ(direct.exitCode, 0) << direct.err.constData();
        EXPECT_FALSE(withPreset.out.isEmpty());
        EXPECT_EQ(withPreset.out.toStdString(), direct.out.toStdString());
        EXPECT_EQ(withPreset.err.toStdString(), "");
    }

    // A switch that excludes one of the preset's is a usage error, as if both were typed.
    const ListerRun both =
        runLister(QStringList{"--preset", "Baum „1“ \"$HOME\"", "--separator", ","} + paths, config.path());
    EXPECT_EQ(both.exitCode, 2);
    EXPECT_TRUE(both.err.startsWith("namfex-list: --tree und --separator schließen einander aus.\n"))
        << both.err.constData();
}

TEST(NamfexListTest, UnknownPresetIsAWrongCall)
{
    TempTree tree{"a.txt"};
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    namfex::FileSettingsBackend backend(namfex::test::settingsFileIn(config.path()));
    namfex::SettingsStore store(backend);
    ASSERT_TRUE(namfex::SavePreset(store, QStringLiteral("Fotos"), {})); // the Standard shape under a name
    for (const QString& name : {QStringLiteral("fotos"), QStringLiteral("Fehlt"), QString()}) {
        SCOPED_TRACE(name.toStdString());
        const ListerRun run = runLister({"--preset", name, q(tree.path("a.txt"))}, config.path());
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_EQ(QString::fromUtf8(run.err),
                  QStringLiteral("namfex-list: Die Vorlage „%1“ gibt es nicht.\n").arg(name));
    }
    const ListerRun known = runLister({"--preset", "Fotos", q(tree.path("a.txt"))}, config.path());
    EXPECT_EQ(known.exitCode, 0) << known.err.constData();
    EXPECT_EQ(known.out.toStdString(), "a.txt\r\n");
}

TEST(NamfexListTest, RejectedAndUnreadableItemsGiveExitStatusOne)
{
    TempTree tree{"ok.txt", "wh?t.txt"};
    ListerRun run = runLister({"--options", "10100101000110", q(tree.path("ok.txt")), q(tree.path("wh?t.txt"))});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out.toStdString(), tree.path("ok.txt") + "\r\n");
    EXPECT_TRUE(QString::fromUtf8(run.err).contains(QStringLiteral("enthält ungültige Zeichen")));

    run = runLister({"--options", "10100101000110", q(tree.path("missing")), q(tree.path("ok.txt"))});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out.toStdString(), tree.path("ok.txt") + "\r\n");
    EXPECT_TRUE(run.err.contains("missing")) << run.err.constData();
}

// Names a line list cannot show are never printed: a walked one is left out and reported on
// standard error after the list, a given one is refused; either way the exit status is 1.
TEST(NamfexListTest, NamesThatCannotBeShownAreReportedWithExitStatusOne)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> arguments; // relative to the tree
        std::vector<std::string> errLines;  // each on a line of its own, after "namfex-list: "
    };
    const Case cases[] = {
        {"Walked", {"d"}, {"4 Namen mit ungültigen Zeichen ausgelassen:", "@d/wh?t", "@d/a?b", "@d/caf?", "@d/sub/x?"}},
        {"OneWalked", {"d/sub"}, {"1 Name mit ungültigen Zeichen ausgelassen:", "@d/sub/x?"}},
        {"Given",
         {"d/ok.txt", "d/a\nb"},
         {"Der Verzeichnisname '@d/a?b' enthält ungültige Zeichen und wird daher "
          "nicht berücksichtigt."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree{"d/ok.txt", "d/wh?t", "d/a\nb", "d/caf\xe9", "d/.hid\ne", "d/sub/x\r"};
        QStringList arguments{"--options", "10100101000110"}; // files, full paths, walked
        for (const std::string& a : c.arguments)
            arguments.append(q(tree.path(a)));
        const ListerRun run = runLister(arguments);
        EXPECT_EQ(run.exitCode, 1);
        const std::string expectedOut = c.arguments[0] == "d/sub" ? "" : tree.path("d/ok.txt") + "\r\n";
        EXPECT_EQ(run.out.toStdString(), expectedOut);
        const QStringList err = QString::fromUtf8(run.err).split(QLatin1Char('\n'));
        for (std::string line : c.errLines) {
            if (const std::size_t at = line.find('@'); at != std::string::npos)
                line.replace(at, 1, tree.root() + "/");
            EXPECT_TRUE(err.contains(q("namfex-list: " + line))) << line << "\n" << run.err.constData();
        }
        EXPECT_EQ(err.size(), qsizetype(c.errLines.size()) + 1) << run.err.constData(); // and nothing else
    }
}

TEST(NamfexListTest, UsageErrors)
{
    for (const QStringList& args : {QStringList{}, QStringList{"--bogus", "/"}, QStringList{"--options"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ListerRun run = runLister(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.contains("Aufruf: namfex-list"));
    }
    const ListerRun help = runLister({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("--options"));
    EXPECT_TRUE(help.out.contains("--copy"));
}

// namfex-list takes every item as namfex does: after "--" a leading dash is part of the name,
// a file:// address is the file it names (also of "localhost", also with encoded umlauts),
// an address of another kind or host is refused with its reason.
TEST(NamfexListTest, ReadsItemsAsNamfexDoes)
{
    TempTree tree{"-datei", "-reverse", "-style", "Ärger.txt", "b c.txt"};
    const QString folder = QString::fromStdString(tree.root());
    const QStringList fullPaths{"--options", "10100101000110"}; // files with full path, in the order given
    const struct
    {
        const char* name;
        QStringList arguments;
        int exitCode;
        std::string out;
        std::string err;
    } cases[] = {
        {"-- before names that start with a dash",
         {"--", "-datei", "-reverse", "-style"},
         0,
         tree.path("-datei") + "\r\n" + tree.path("-reverse") + "\r\n" + tree.path("-style") + "\r\n",
         ""},
        {"file addresses",
         {"file://" + folder + "/%C3%84rger.txt", "file://localhost" + folder + "/b%20c.txt"},
         0,
         tree.path("Ärger.txt") + "\r\n" + tree.path("b c.txt") + "\r\n",
         ""},
        {"the trash",
         {"b c.txt", "trash:///%C3%84rger.txt"},
         2,
         "",
         "namfex-list: Bitte nur Datei- und Verzeichnisnamen übergeben. „trash:///Ärger.txt“ ist keine lokale "
         "Datei.\n"},
        {"another host",
         {"file://server" + folder + "/b%20c.txt"},
         2,
         "",
         "namfex-list: Bitte nur Datei- und Verzeichnisnamen übergeben. „file://server" + tree.root() +
             "/b c.txt“ ist keine lokale Datei.\n"},
        {"a web address",
         {"https://www.tavisko.example/a%20b"},
         2,
         "",
         "namfex-list: Bitte nur Datei- und Verzeichnisnamen übergeben. „https://www.tavisko.example/a b“ ist keine "
         "lokale Datei.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ListerRun run = runLister(fullPaths + c.arguments, QString(), folder);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.constData();
        EXPECT_EQ(run.out.toStdString(), c.out);
        EXPECT_EQ(run.err.toStdString(), c.err);
    }
}

TEST(NamfexListTest, RelativePathsAreTakenFromTheWorkingFolder)
{
    TempTree tree{"w/", "w/a.txt"};
    const ListerRun run =
        runLister({"--options", "10100101000110", "./a.txt", "../w/./a.txt"}, QString(), q(tree.path("w")));
    const std::string expected = tree.path("w/a.txt") + "\r\n";
    EXPECT_EQ(run.out.toStdString(), expected + expected);
}

// However few files the process may open, the walk lists everything: it holds fewer folders
// open and opens the rest by path.
TEST(NamfexListTest, LowOpenFileLimitListsTheWholeTree)
{
    TempTree tree({"t/"}, TempTree::fastBase());
    std::string level = "t";
    for (int i = 0; i < 61; ++i) {
        // Each level: a file, the folder that goes on and a folder made before and one after
        // it that end there, so that whatever the listing order most levels still have a
        // folder to walk when the walk comes back up, and are held open till then.
        const std::string n = std::to_string(i);
        tree.add(level + "/f" + n);
        tree.add(level + "/a" + n + "/g");
        tree.add(level + "/n" + n + "/");
        tree.add(level + "/z" + n + "/g");
        level += "/n" + n;
    }
    for (const rlim_t limit : {rlim_t(16), rlim_t(64)}) {
        SCOPED_TRACE(limit);
        const ListerRun run = runLister({"--options", "01100011000110", q(tree.path("t"))}, QString(), QString(),
                                        [limit](QProcess& process) {
                                            // The limit holds in the child only, from before the lister starts.
                                            process.setChildProcessModifier([limit] {
                                                const struct rlimit l = {limit, limit};
                                                ::setrlimit(RLIMIT_NOFILE, &l);
                                            });
                                        });
        EXPECT_EQ(run.exitCode, 0) << run.err.constData();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.constData();
        // t itself, and on each of 61 levels the file, the two folders that end and their
        // files, and the next folder.
        EXPECT_EQ(run.out.count("\r\n"), 1 + 61 * 6);
        EXPECT_TRUE(run.out.contains(QByteArray::fromStdString(tree.path(level) + "\r\n")));
    }
}

const std::string LongName(250, 'o');

// Makes a chain of `levels` folders with names of 250 characters below `root`, by handles, so
// that it may go deeper than the system takes as one path; `fileCount` files in the deepest.
// Returns the handles of the chain, root first, for removeChain.

std::vector<int> makeChain(const std::string& root, int levels, int fileCount = 0)
{
    std::vector<int> handles{::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    for (int i = 0; i < levels && handles.back() >= 0; ++i) {
        ::mkdirat(handles.back(), LongName.c_str(), 0700);
        handles.push_back(::openat(handles.back(), LongName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    for (int i = 0; i < fileCount; ++i)
        ::close(::openat(handles.back(), ("f" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    return handles;
}

void removeChain(std::vector<int>& handles, int fileCount = 0)
{
    for (int i = 0; i < fileCount; ++i)
        ::unlinkat(handles.back(), ("f" + std::to_string(i)).c_str(), 0);
    while (handles.size() > 1) {
        ::close(handles.back());
        handles.pop_back();
        ::unlinkat(handles.back(), LongName.c_str(), AT_REMOVEDIR);
    }
    ::close(handles.back());
}

TEST(NamfexListTest, ParentStepsMeanWhatTheyMeanToTheFileSystem)
{
    TempTree tree{"d/", "d/sub/", "d/sub/f", "d/g", "t/", "t/lnk -> ../d/sub", "t/x"};
    const std::string real = std::filesystem::canonical(tree.root()).string();
    const struct
    {
        QStringList arguments;
        std::string out;
        int exitCode;
    } cases[] = {
        // The folder that "ls t/lnk/.." shows, by its own path.
        {{"t/lnk/.."}, real + "/d\r\n" + real + "/d/g\r\n" + real + "/d/sub/f\r\n" + real + "/d/sub\r\n", 0},
        {{"--no-recurse", "t/lnk/../sub/f", "t/lnk/../g"}, real + "/d/sub/f\r\n" + real + "/d/g\r\n", 0},
        {{"--no-recurse", q(tree.path("t/lnk/../..")) + "/t/./x"}, real + "/t/x\r\n", 0},
        // Without "..", a link keeps its name, also in what is found below it.
        {{"t/lnk", "./t//x"},
         tree.path("t/lnk") + "\r\n" + tree.path("t/lnk/f") + "\r\n" + tree.path("t/x") + "\r\n",
         0},
        // What cannot be resolved is named as given and reported.
        {{"t/missing/.."}, "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const ListerRun run =
            runLister(QStringList{"--no-sort", "--all", "--full-path"} + c.arguments, QString(), q(tree.root()));
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.constData();
        EXPECT_EQ(run.out.toStdString(), c.out);
    }
    const ListerRun missing = runLister({"t/missing/.."}, QString(), q(tree.root()));
    EXPECT_TRUE(QString::fromUtf8(missing.err)
                    .contains(q(tree.path("t/missing/..")) + QStringLiteral(": nicht lesbar (nicht (mehr) vorhanden)")))
        << missing.err.constData();
}

TEST(NamfexListTest, SettingsThatAreNoRegularFileGiveTheDefaults)
{
    TempTree tree{"d/", "d/a.txt"};
    QTemporaryDir config;
    ASSERT_TRUE(QDir().mkpath(config.path() + QStringLiteral("/Quorvel Software")));
    const namfex::test::FifoTrap fifo(namfex::test::settingsFileIn(config.path()).toStdString());
    ASSERT_TRUE(fifo.made());
    // Waiting on the FIFO would end in the timeout; the defaults are sorted bare file names.
    const ListerRun run = runLister({q(tree.path("d"))}, config.path(), QString(), {}, 15000);
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_EQ(run.out.toStdString(), "a.txt\r\n");
    EXPECT_EQ(fifo.readers(), 0);
    EXPECT_TRUE(fifo.intact());
}

TEST(NamfexListTest, QtsOwnWarningsStayAway)
{
    // A hand-edited value Qt cannot read back makes Qt warn; the lister says nothing of it.
    TempTree tree{"d/", "d/a.txt"};
    QTemporaryDir config;
    ASSERT_TRUE(namfex::test::writeSettingsFile(config.path(),
                                                "[General]\nOptions=@Variant(\\0\\0\\0\\x7f\\0)\nMask=@Variant(x)\n"));
    const ListerRun run = runLister({"--files", "--no-path", "--recurse", q(tree.path("d"))}, config.path());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.toStdString(), "a.txt\r\n");
    EXPECT_EQ(run.err.toStdString(), "");
}

TEST(NamfexListTest, EveryFailedWriteIsReported)
{
    TempTree tree{"d/", "d/a.txt"};
    const QString full = QStringLiteral("/dev/full");
    const struct
    {
        const char* name;
        QStringList arguments;
        bool fullOutput; // else the error output is full
        int exitCode;
        const char* message;
    } cases[] = {
        {"help", {"--help"}, true, 1, "Die Ausgabe konnte nicht geschrieben werden (kein Speicherplatz mehr frei)"},
        {"list",
         {q(tree.path("d"))},
         true,
         1,
         "Die Liste konnte nicht ausgegeben werden (kein Speicherplatz mehr frei)"},
        {"usage", {"--bogus", q(tree.path("d"))}, false, 1, ""},
        {"usage on a good output", {"--bogus", q(tree.path("d"))}, true, 2, "Unbekannte Angabe: --bogus"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ListerRun run = runLister(c.arguments, QString(), QString(), [&](QProcess& process) {
            if (c.fullOutput)
                process.setStandardOutputFile(full);
            else
                process.setStandardErrorFile(full);
        });
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(QString::fromUtf8(run.err).contains(QString::fromUtf8(c.message))) << run.err.constData();
    }
}

TEST(NamfexListTest, SystemErrorsAreToldInGerman)
{
    // A tree deeper than the system takes as one path.
    TempTree tree{};
    std::vector<int> chain = makeChain(tree.root(), 17);
    const ListerRun run = runLister({"--all", "--full-path", q(tree.root())});
    removeChain(chain);
    EXPECT_EQ(run.exitCode, 1);
    const QString err = QString::fromUtf8(run.err);
    EXPECT_TRUE(err.contains(QStringLiteral("Inhalt nicht lesbar (Name zu lang)"))) << run.err.constData();
    EXPECT_FALSE(err.contains(QStringLiteral("too long"), Qt::CaseInsensitive));
}

TEST(NamfexListTest, OutOfMemoryIsAMessageAndNothingIsPrinted)
{
    if (!namfex::test::AddressSpaceCanBeLimited)
        GTEST_SKIP() << "no address space limit under AddressSanitizer";
    // 20,000 paths of almost 4 KB each, held twice (found, then upper case): far more than the
    // limit leaves. A small drop under the same limit is complete.
    TempTree big({}, TempTree::fastBase());
    constexpr int Files = 20000;
    std::vector<int> chain = makeChain(big.root(), 15, Files);
    TempTree small{"d/", "d/a.txt"};
    const auto limited = [](QProcess& process) {
        process.setChildProcessModifier([] {
            const rlimit limit{100u << 20, RLIM_INFINITY};
            ::setrlimit(RLIMIT_AS, &limit);
        });
    };
    const QStringList options{"--no-sort", "--all", "--full-path", "--upper"};
    const ListerRun smallRun = runLister(options + QStringList{q(small.path("d"))}, QString(), QString(), limited);
    EXPECT_EQ(smallRun.exitCode, 0) << smallRun.err.constData();
    EXPECT_EQ(smallRun.out.count('\n'), 2);

    const ListerRun run = runLister(options + QStringList{q(big.root())}, QString(), QString(), limited);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out.size(), 0);
    EXPECT_EQ(run.err.toStdString(), "namfex-list: Nicht genügend Arbeitsspeicher, um alle Namen zu sammeln.\n");

    // Without the limit the same tree is listed whole.
    const ListerRun unlimited =
        runLister(options + QStringList{q(big.root())}, QString(), QString(),
                  [](QProcess& process) { process.setStandardOutputFile(QProcess::nullDevice()); });
    EXPECT_EQ(unlimited.exitCode, 0) << unlimited.err.constData();
    removeChain(chain, Files);
}

// --copy needs an X display (the end-to-end tests copy on one); without, nothing is walked or
// printed and nothing is left running.
TEST(NamfexListTest, CopyWithoutDisplayIsRefused)
{
    TempTree tree{"a.txt"};
    QTemporaryDir home;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    env.remove(QStringLiteral("DISPLAY"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(NAMFEX_LIST_PATH), {"--copy", q(tree.root())});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()),
              QStringLiteral("namfex-list: Keine X-Anzeige erreichbar (DISPLAY): Die Liste kann nicht in die "
                             "Zwischenablage gestellt werden.\n"));
}

// Every switch of the option table is described in the help and does what the option text with
// its flag selected (and the rest of its group cleared) does.
TEST(NamfexListTest, EverySwitchOfTheOptionTableActsLikeItsOptionText)
{
    TempTree tree{"B/", "B/x.Txt", "B/Unter/", "B/Unter/y.txt", "a.TXT", "C.txt"};
    // The folder and a file in it dropped directly: some name comes out whatever the options.
    const QString root = q(tree.root());
    const QString file = q(tree.path("a.TXT"));
    const ListerRun help = runLister({"--help"});
    for (const namfex::OptionGroup& group : namfex::OptionTable) {
        for (const namfex::OptionChoice& choice : group.choices()) {
            if (choice.listSwitch.empty())
                continue;
            const QString name = q(std::string(choice.listSwitch));
            SCOPED_TRACE(name.toStdString());
            EXPECT_TRUE(help.out.contains(QByteArray(choice.listSwitch.data(), qsizetype(choice.listSwitch.size()))));
            for (const char* start : {"01010101000110", "10101010011001"}) {
                SCOPED_TRACE(start);
                namfex::OptionFlags flags = namfex::ParseOptionText(QString::fromLatin1(start));
                namfex::SelectOption(flags, choice.flag);
                const ListerRun bySwitch = runLister({"--options", QString::fromLatin1(start), name, root, file});
                const ListerRun byText = runLister({"--options", namfex::BuildOptionText(flags), root, file});
                EXPECT_EQ(bySwitch.exitCode, 0) << bySwitch.err.constData();
                EXPECT_FALSE(bySwitch.out.isEmpty());
                EXPECT_EQ(bySwitch.out, byText.out);
            }
        }
    }
}

// The list-shape switches, read from the option table: each one's effect on a small tree, in
// the order of the drop's names. Written with their own bytes where a line end is not CR LF.
TEST(NamfexListTest, ShapeSwitchesShapeTheList)
{
    TempTree tree{"Dokumente/",
                  "Dokumente/a.txt",
                  "Dokumente/Briefe/",
                  "Dokumente/Briefe/b.txt",
                  "Dokumente/Bild10.png",
                  "Dokumente/Bild2.png",
                  "Dokumente/.h",
                  "Dokumente/node_modules/",
                  "Dokumente/node_modules/m.js"};
    const QString folder = q(tree.path("Dokumente"));
    const QString file = q(tree.path("Dokumente/a.txt"));
    const std::string root = tree.root();
    static constexpr char Nulls[] = "a.txt\0a.txt\0b.txt\0Bild10.png\0Bild2.png\0m.js\0";
    const QByteArray nulls(Nulls, sizeof Nulls - 1);
    const struct
    {
        const char* name;
        QStringList arguments;
        QByteArray expected;
    } cases[] = {
        {"RelativeFolder",
         {"--relative", "--all", "--lf", folder},
         "Dokumente\nDokumente/a.txt\nDokumente/Bild10.png\nDokumente/Bild2.png\nDokumente/Briefe\n"
         "Dokumente/Briefe/b.txt\nDokumente/node_modules\nDokumente/node_modules/m.js\n"},
        {"RelativeFile", {"--relative", file}, "a.txt\r\n"},
        {"Natural", {"--natural", "--lf", folder}, "a.txt\nb.txt\nBild2.png\nBild10.png\nm.js\n"},
        {"NoExtensionDirsFirst",
         {"--no-extension", "--dirs-first", "--all", "--lf", "--exclude", "NODE_*", folder},
         "Briefe\nDokumente\na\nb\nBild10\nBild2\n"},
        {"Include", {"--include", "*.PNG", "--include", "?.js", "--lf", folder}, "Bild10.png\nBild2.png\nm.js\n"},
        {"MaxDepthHidden", {"--max-depth", "1", "--hidden", "--lf", folder}, ".h\na.txt\nBild10.png\nBild2.png\n"},
        {"NullTwoWays", {"-0", folder, file}, nulls},
        {"NullLong", {"--null", folder, file}, nulls},
        {"SeparatorQuote", {"--separator", ", ", "--quote", "--upper", file, file}, "\"A.TXT\", \"A.TXT\""},
        {"Uri", {"--uri", file}, QByteArray("file://") + QByteArray::fromStdString(root) + "/Dokumente/a.txt\r\n"},
        {"Tree",
         {"--tree", "--lf", "--exclude", "b*", folder},
         "Dokumente\n├── a.txt\n└── node_modules\n    └── m.js\n"},
        {"TreeAllDirsFirst",
         {"--tree", "--lf", "--all", "--dirs-first", "--max-depth", "1", folder, file},
         "Dokumente\n├── Briefe\n├── node_modules\n├── a.txt\n├── Bild10.png\n└── Bild2.png\na.txt\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ListerRun run = runLister(QStringList{"--options", "01010101000110"} + c.arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err.constData();
        EXPECT_EQ(run.out, c.expected);
    }
}

// Size and modification time after each name, from the entry a link leads to; a link that
// leads nowhere gives its own; a folder has no size.
TEST(NamfexListTest, ColumnsShowSizeAndModificationTime)
{
    TempTree tree{"d/", "d/sub/", "d/eins", "d/zu -> fünf.txt", "d/weg -> nirgends"};
    {
        std::FILE* file = std::fopen(tree.path("d/fünf.txt").c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs("12345", file);
        std::fclose(file);
    }
    // 2021-03-04 05:06:07 in the time zone the lister is given.
    const struct timespec times[2] = {{1614834367, 0}, {1614834367, 0}};
    for (const char* name : {"d/fünf.txt", "d/sub", "d/eins"})
        ASSERT_EQ(::utimensat(AT_FDCWD, tree.path(name).c_str(), times, 0), 0);
    ASSERT_EQ(::utimensat(AT_FDCWD, tree.path("d/weg").c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "UTC");
    const ListerRun run = runLister({"--options", "01010011000110", "--columns", "size,modified", "--lf",
                                     q(tree.path("d/fünf.txt")), q(tree.path("d"))});
    zone.isNull() ? qunsetenv("TZ") : qputenv("TZ", zone);
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    const QList<QByteArray> lines = run.out.split('\n');
    const auto line = [&](const QByteArray& name) {
        for (const QByteArray& l : lines)
            if (l.startsWith(name + '\t'))
                return l;
        return QByteArray();
    };
    EXPECT_EQ(line("fünf.txt"), "fünf.txt\t5\t2021-03-04 05:06:07");
    EXPECT_EQ(line("eins"), "eins\t1\t2021-03-04 05:06:07");
    EXPECT_EQ(line("sub"), "sub\t\t2021-03-04 05:06:07");
    EXPECT_EQ(line("weg"), "weg\t8\t2021-03-04 05:06:07");
    EXPECT_EQ(line("zu"), "zu\t5\t2021-03-04 05:06:07");
    EXPECT_EQ(lines.count("fünf.txt\t5\t2021-03-04 05:06:07"), 2) << "dropped and found alike";
}

// Values that make no sense, and switches that contradict each other, are usage errors: a
// German line that says why, the usage, exit status 2, nothing listed.
TEST(NamfexListTest, ShapeUsageErrors)
{
    const struct
    {
        QStringList arguments;
        const char* message;
    } cases[] = {
        {{"--columns", "size,farbe"}, "Unbekannte Spalte „farbe“"},
        {{"--columns", "size,"}, "Unbekannte Spalte „“"},
        {{"--max-depth", "0"}, "--max-depth verlangt eine ganze Zahl ab 1, nicht „0“."},
        {{"--max-depth", "zwei"}, "nicht „zwei“"},
        {{"--max-depth", "-1"}, "nicht „-1“"},
        {{"--exclude", ""}, "Nach --exclude muss ein Muster folgen, kein leerer Text."},
        {{"--include", ""}, "Nach --include muss ein Muster folgen"},
        {{"--include", "[ab"}, "Im Muster „[ab“ fehlt die schließende Klammer „]“."},
        {{"--exclude", "x", "--exclude", "*[!"}, "Im Muster „*[!“"},
        {{"--tree", "--separator", ","}, "--tree und --separator schließen einander aus."},
        {{"--relative", "--full-path"}, "--relative und --full-path schließen einander aus."},
        {{"--no-path", "--relative"}, "--relative und --no-path schließen einander aus."},
        {{"--relative", "--uri"}, "--relative und --uri schließen einander aus."},
        {{"--lf", "-0"}, "--lf und --null schließen einander aus."},
        {{"--null", "--separator", ";"}, "--null und --separator schließen einander aus."},
        {{"--tree", "--columns", "size"}, "--tree und --columns schließen einander aus."},
    };
    TempTree tree{"a.txt"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const ListerRun run = runLister(c.arguments + QStringList{q(tree.path("a.txt"))});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.constData();
        EXPECT_TRUE(run.err.contains("Aufruf: namfex-list"));
    }
}

// Every list-shape switch is in the help, with an example.
TEST(NamfexListTest, HelpNamesEveryShapeSwitch)
{
    const ListerRun help = runLister({"--help"});
    for (const namfex::OptionGroup& group : namfex::OptionTable) {
        if (group.kind == namfex::OptionGroup::Choice || group.kind == namfex::OptionGroup::Text)
            continue;
        for (const std::string_view name : {group.textSwitch, group.shortSwitch}) {
            if (name.empty())
                continue;
            SCOPED_TRACE(std::string(name));
            const QByteArray spelled(name.data(), qsizetype(name.size()));
            EXPECT_TRUE(help.out.contains("\n  " + spelled) || help.out.contains(", " + spelled));
            // The example line of the switch uses it.
            EXPECT_GE(help.out.count(spelled), 2);
        }
    }
}

} // namespace
