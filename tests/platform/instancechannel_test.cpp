// The hand-over of paths from a later start to the window already running, without a private
// runtime folder ($XDG_RUNTIME_DIR unset): whatever another local user has put in the shared
// temporary folder, or which socket names another user holds, the second start hands its paths
// to the first and opens nothing of its own. The first start is this test (a server object),
// the later ones are processes of their own.

#include "collect/pathrequest.h"
#include "platform/instancechannel.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace namfex;

namespace {

constexpr int WaitMs = 20000;
constexpr uid_t Nobody = 65534;

// What another user left at the place the shared temporary folder offers, or which socket
// names another user holds.
enum class Preempted { Nothing, OthersFolder, OpenFolder, RegularFile, Symlink, FirstNameHeld };

} // namespace

Q_DECLARE_METATYPE(Preempted)

class InstanceChannelTest : public QObject
{
    Q_OBJECT

    const QString m_shared = QStringLiteral("/tmp/namfex-%1").arg(::geteuid());
    bool m_sharedBefore = false; // something was at the shared folder's place before the test
    std::vector<std::unique_ptr<QProcess>> m_processes;

    // Starts the peer program (as another user with `asNobody`); it is stopped after the test.
    QProcess& startPeer(const QStringList& arguments, bool asNobody = false)
    {
        auto& process = *m_processes.emplace_back(std::make_unique<QProcess>());
        if (asNobody) {
            process.start(QStringLiteral("setpriv"), QStringList{"--reuid=65534", "--regid=65534", "--clear-groups",
                                                                 QStringLiteral(NAMFEX_INSTANCEPEER)} +
                                                         arguments);
        } else {
            process.start(QStringLiteral(NAMFEX_INSTANCEPEER), arguments);
        }
        return process;
    }

    // The line the peer prints, while this test's server is served.
    static QByteArray said(QProcess& peer)
    {
        QByteArray out;
        if (!QTest::qWaitFor([&] { return (out += peer.readAllStandardOutput()).contains('\n'); }, WaitMs))
            return "(nothing)";
        return out.trimmed();
    }

    // Puts what another user could leave at the shared folder's place.
    bool preempt(Preempted what, const QString& ownFolder)
    {
        const QByteArray path = m_shared.toLocal8Bit();
        switch (what) {
        case Preempted::OthersFolder:
            return ::mkdir(path, 0700) == 0 && ::chown(path, Nobody, Nobody) == 0;
        case Preempted::OpenFolder:
            return ::mkdir(path, 0700) == 0 && ::chmod(path, 0777) == 0;
        case Preempted::RegularFile: {
            QFile file(m_shared);
            return file.open(QIODevice::WriteOnly);
        }
        case Preempted::Symlink:
            return ::symlink(ownFolder.toLocal8Bit().constData(), path) == 0;
        default:
            return true;
        }
    }

private slots:
    void initTestCase()
    {
        ::unsetenv("XDG_RUNTIME_DIR");
        // A display of this run alone, so that the socket names are this run's.
        ::setenv("DISPLAY", QStringLiteral(":%1").arg(700000 + ::getpid()).toLocal8Bit().constData(), 1);
    }

    void init() { m_sharedBefore = QFileInfo::exists(m_shared) || QFileInfo(m_shared).isSymLink(); }

    void cleanup()
    {
        for (auto& process : m_processes) {
            process->terminate(); // by its id
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
        m_processes.clear();
        // Whatever this test put at the shared folder's place goes again.
        if (!m_sharedBefore) {
            const QFileInfo shared(m_shared);
            if (shared.isDir() && !shared.isSymLink())
                QDir(m_shared).removeRecursively();
            else
                QFile::remove(m_shared);
        }
    }

    void secondStartHandsOver_data()
    {
        QTest::addColumn<Preempted>("preempted");
        QTest::newRow("nothing") << Preempted::Nothing;
        QTest::newRow("folder of another user") << Preempted::OthersFolder;
        QTest::newRow("folder open to all") << Preempted::OpenFolder;
        QTest::newRow("regular file") << Preempted::RegularFile;
        QTest::newRow("symbolic link") << Preempted::Symlink;
        QTest::newRow("first name held by another user") << Preempted::FirstNameHeld;
    }

    // The first start listens; a second start with paths hands them over, one without paths
    // finds the window running. Neither listens itself.
    void secondStartHandsOver()
    {
        QFETCH(Preempted, preempted);
        if (::geteuid() != 0 && preempted != Preempted::Nothing)
            QSKIP("another user's files and sockets need root");
        if (m_sharedBefore)
            QSKIP("the shared folder's place is taken already");
        QTemporaryDir ownFolder;
        QVERIFY(preempt(preempted, ownFolder.path()));
        const QString address = InstanceSocketPath();
        QVERIFY(!address.isEmpty());
        if (preempted == Preempted::FirstNameHeld) {
            if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
                QSKIP("setpriv is missing");
            QProcess& squatter = startPeer({"hold", address, "1"}, true);
            QCOMPARE(said(squatter), QByteArray("holding"));
        }

        std::vector<std::string> taken;
        InstanceServer first([&taken] {
            return std::make_unique<PathRequestReader>(
                [&taken](std::vector<std::string> paths, std::string) { taken = paths; });
        });
        QCOMPARE(first.handOverOrListen(address, nullptr), InstanceServer::Start::Listening);

        QProcess& second = startPeer({"start", "/ein/Pfad", "/noch/einer"});
        QCOMPARE(said(second), QByteArray("handedover"));
        QTRY_COMPARE_WITH_TIMEOUT(taken, (std::vector<std::string>{"/ein/Pfad", "/noch/einer"}), WaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, WaitMs);
        QCOMPARE(second.exitCode(), 0);

        QProcess& third = startPeer({"start"});
        QCOMPARE(said(third), QByteArray("notlistening"));
        QTRY_COMPARE_WITH_TIMEOUT(third.state(), QProcess::NotRunning, WaitMs);
        QCOMPARE(third.exitCode(), 0);
        QVERIFY(first.isListening());
    }

    // Another user holds every name: no hand-over is possible, and the start says so.
    void everyNameHeldIsUnavailable()
    {
        if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            QSKIP("needs root and setpriv to act as another user");
        const QString address = InstanceSocketPath();
        QProcess& squatter = startPeer({"hold", address, QString::number(InstanceServer::AbstractNames)}, true);
        QCOMPARE(said(squatter), QByteArray("holding"));
        InstanceServer first([] { return std::make_unique<PathRequestReader>(); });
        QCOMPARE(first.handOverOrListen(address, nullptr), InstanceServer::Start::Unavailable);
        QVERIFY(!first.isListening());
    }
};

QTEST_GUILESS_MAIN(InstanceChannelTest)

#include "instancechannel_test.moc"
