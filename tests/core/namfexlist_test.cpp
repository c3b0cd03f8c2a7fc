#include "support/settingsfile.h"
#include "support/temptree.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namfex::test::TempTree;

namespace {

struct ListerRun
{
    int exitCode;
    QByteArray out;
    QByteArray err;
};

// Runs the lister with a private, empty settings folder and a fixed collation locale, in the
// given working folder (or this process's).
ListerRun runLister(const QStringList& arguments, const QString& configHome = QString(),
                    const QString& workingFolder = QString())
{
    QTemporaryDir home;
    QProcess process;
    process.setWorkingDirectory(workingFolder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome.isEmpty() ? home.path() : configHome);
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(NAMFEX_LIST_PATH), arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

QString q(const std::string& s)
{
    return QString::fromStdString(s);
}

TEST(NamfexListTest, PrintsTheClipboardBytes)
{
    TempTree tree{"Fotos/", "Fotos/b.jpg", "Fotos/Ärger/", "Fotos/Ärger/A.JPG", "Fotos/.thumbs/", "Fotos/.thumbs/t",
                  "notiz.txt"};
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

TEST(NamfexListTest, RelativePathsAreTakenFromTheWorkingFolder)
{
    TempTree tree{"w/", "w/a.txt"};
    const ListerRun run =
        runLister({"--options", "10100101000110", "./a.txt", "../w/./a.txt"}, QString(), q(tree.path("w")));
    const std::string expected = tree.path("w/a.txt") + "\r\n";
    EXPECT_EQ(run.out.toStdString(), expected + expected);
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

} // namespace
