// The hand-over's socket, its lock and its peers on POSIX: a socket file in the user's private
// runtime folder (or an abstract name on Linux), a lock file next to it, the peer's user from
// the socket's credentials.

#include "platform/instanceguard.h"
#include "platform/instancechannel.h"

#include <QLockFile>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace namfex {
namespace {

bool isPrivateFolder(const QByteArray& path)
{
    struct stat info = {};
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// The display's name as a part of a file name: "host:N.S" gives "host_N", ":0" gives "0".
QString displayPart()
{
    QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty())
        return QStringLiteral("none");
    const int colon = display.lastIndexOf(QLatin1Char(':'));
    const int screen = display.indexOf(QLatin1Char('.'), colon + 1);
    if (colon >= 0 && screen > colon)
        display.truncate(screen);
    if (display.startsWith(QLatin1Char(':')))
        display.remove(0, 1);
    for (QChar& c : display) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('.') && c != QLatin1Char('-'))
            c = QLatin1Char('_');
    }
    return display;
}

} // namespace

bool PeerIsThisUser(qintptr descriptor)
{
#ifdef SO_PEERCRED
    struct ucred credentials = {};
    socklen_t size = sizeof credentials;
    return ::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
           credentials.uid == ::geteuid();
#else
    uid_t user = 0;
    gid_t group = 0;
    return ::getpeereid(static_cast<int>(descriptor), &user, &group) == 0 && user == ::geteuid();
#endif
}

QString InstanceSocketPath()
{
    QByteArray folder = qgetenv("XDG_RUNTIME_DIR");
#ifdef __linux__
    if (folder.isEmpty() || !isPrivateFolder(folder))
        return QStringLiteral("@namfex-%1-").arg(::geteuid()) + displayPart();
#else
    if (folder.isEmpty() || !isPrivateFolder(folder)) {
        folder = "/tmp/namfex-" + QByteArray::number(::geteuid());
        ::mkdir(folder.constData(), S_IRWXU); // there already is fine, if it is this user's alone
        if (!isPrivateFolder(folder))
            return {};
    }
#endif
    return QString::fromLocal8Bit(folder) + QStringLiteral("/namfex-") + displayPart();
}

struct InstanceLock::State
{
    explicit State(const QString& socketPath) : file(socketPath + QStringLiteral(".lock")) {}
    QLockFile file;
};

InstanceLock::InstanceLock(const QString& socketPath) : m_state(std::make_unique<State>(socketPath)) {}

InstanceLock::~InstanceLock() = default;

bool InstanceLock::tryLock(int timeoutMs)
{
    return m_state->file.tryLock(timeoutMs);
}

} // namespace namfex
