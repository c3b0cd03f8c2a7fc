// Denied access for real: namfex-list runs as an unprivileged user (root reads everything).

#include "support/temptree.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namfex::test::TempTree;

namespace {

// The result of one run: the exit code, the raw standard output, and standard error decoded as
// UTF-8.
struct ListerRun
{
    int exitCode;
    std::string out;
    QString err;
};

class PermissionsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The tree must be reachable for the unprivileged user, and so must the program:
        // a copy of it goes into the tree.
        std::filesystem::permissions(m_tree.root(), std::filesystem::perms(0755));
        m_lister = m_tree.path("namfex-list");
        std::filesystem::copy_file(NAMFEX_LIST_PATH, m_lister);
        // Mode 0755 lets any user, including the one the test drops to, run the copy.
        std::filesystem::permissions(m_lister, std::filesystem::perms(0755));
    }

    // The environment is built from scratch and holds only HOME and XDG_CONFIG_HOME, both pointing
    // at the tree, plus a C.UTF-8 locale. This keeps stored settings and the caller's environment
    // out of the run. The fixed options and an empty mask come before the items given.
    ListerRun run(const QStringList& arguments)
    {
        QProcess process;
        QProcessEnvironment env;
        env.insert(QStringLiteral("HOME"), QString::fromStdString(m_tree.root()));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(m_tree.root()));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        process.setProcessEnvironment(env);
        QStringList command{QString::fromStdString(m_lister), QStringLiteral("--options"),
                            QStringLiteral("01100011000110"), QStringLiteral("--mask"), QString()};
        command += arguments;
        // Root could read the locked entries anyway, so setpriv switches to an unprivileged user
        // and group without supplementary groups before running the lister.
        if (::geteuid() == 0)
            command = QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                  QStringLiteral("--clear-groups"), QStringLiteral("--")} +
                      command;
        // Under setpriv, the lister path stays in the argument list after "--". Otherwise it is
        // taken off the front to be the program itself.
        const QString program = ::geteuid() == 0 ? QStringLiteral("setpriv") : command.takeFirst();
        process.start(program, command);
        // After 60 seconds the test fails but still returns whatever the process wrote.
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitCode(), process.readAllStandardOutput().toStdString(),
                QString::fromUtf8(process.readAllStandardError())};
    }

    QString q(const std::string& relative) { return QString::fromStdString(m_tree.path(relative)); }
    std::string p(const std::string& relative) { return m_tree.path(relative); }

    // Names ending in "/" are folders. The folder n holds a file and a link to it.
    TempTree m_tree{"d/", "d/a.txt", "d/locked/", "d/locked/secret", "d/open/", "d/open/b.txt", "n/", "n/f",
                    "n/link -> f"};
    std::string m_lister;
};

// The locked folder itself still appears in the list, the walk goes on into open, and exit code 1
// marks that something could not be read.
TEST_F(PermissionsTest, UnreadableFolderIsListedReportedAndTheRestTaken)
{
    ::chmod(p("d/locked").c_str(), 0);
    const ListerRun r = run({q("d")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, p("d") + "\r\n" + p("d/a.txt") + "\r\n" + p("d/locked") + "\r\n" + p("d/open") + "\r\n" +
                         p("d/open/b.txt") + "\r\n");
    EXPECT_TRUE(r.err.contains(q("d/locked") + QStringLiteral(": Inhalt nicht lesbar (Zugriff verweigert)")))
        << r.err.toStdString();
}

// secret cannot be reached because its parent may not be searched, and gone does not exist. Both
// are reported, and only a.txt is listed.
TEST_F(PermissionsTest, DroppedItemThatCannotBeReachedOrIsGone)
{
    ::chmod(p("d/locked").c_str(), 0);
    const ListerRun r = run({q("d/locked/secret"), q("d/gone"), q("d/a.txt")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, p("d/a.txt") + "\r\n");
    EXPECT_TRUE(r.err.contains(q("d/locked/secret") + QStringLiteral(": nicht lesbar (Zugriff verweigert)")))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(q("d/gone") + QStringLiteral(": nicht lesbar (nicht (mehr) vorhanden)")));
}

TEST_F(PermissionsTest, EntryWhoseAttributesCannotBeReadStopsThatWalkOnly)
{
    // Readable but not searchable: the names can be listed, a link's target cannot be read.
    ::chmod(p("n").c_str(), 0444);
    // Although n is given first, the output is expected to start with a.txt and to end with n or
    // n/f, so the test does not fix the order of entries inside n.
    const ListerRun r = run({q("n"), q("d/a.txt")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(q("n/link") + QStringLiteral(": nicht lesbar (Zugriff verweigert)")))
        << r.err.toStdString();
    EXPECT_TRUE(r.out.starts_with(p("d/a.txt") + "\r\n")) << "the next item is still taken";
    EXPECT_TRUE(r.out.ends_with(p("n") + "\r\n") || r.out.ends_with(p("n/f") + "\r\n")) << r.out;
}

} // namespace
