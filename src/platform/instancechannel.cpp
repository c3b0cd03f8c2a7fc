#include "platform/instancechannel.h"

#include "platform/instanceguard.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <memory>

namespace namfex {
namespace {

constexpr int ConnectTimeoutMs = 3000;
constexpr int AnswerTimeoutMs = 15000; // the running window answers from its event loop, also during a drop
constexpr int RequestTimeoutMs = 5000; // for the whole request, from the connection on
constexpr int LockTimeoutMs = 10000;
constexpr int MaxConnections = 8; // open at the same time; more are closed at once
constexpr qint64 ReadBufferBytes = 64 * 1024;
constexpr char Accepted = '\x06'; // the running window's answer once it has a request

bool isAbstract(const QString& socketPath)
{
    return socketPath.startsWith(QLatin1Char('@'));
}

// Connects to a socket file, or to an abstract name written with a leading "@".
void connectTo(QLocalSocket& socket, const QString& socketPath)
{
    if (isAbstract(socketPath)) {
        socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
        socket.connectToServer(socketPath.mid(1));
    } else {
        socket.connectToServer(socketPath);
    }
}

enum class Holder { Nobody, ThisUser, OtherUser };

Holder holderOf(const QString& socketPath)
{
    QLocalSocket probe;
    connectTo(probe, socketPath);
    if (!probe.waitForConnected(ConnectTimeoutMs))
        return Holder::Nobody;
    const Holder holder = PeerIsThisUser(probe.socketDescriptor()) ? Holder::ThisUser : Holder::OtherUser;
    probe.abort();
    return holder;
}

} // namespace

HandOverResult HandOverRequest(const QString& socketPath, const std::string& request)
{
    QLocalSocket socket;
    connectTo(socket, socketPath);
    if (!socket.waitForConnected(ConnectTimeoutMs))
        return HandOverResult::NoWindow;
    // Whoever holds the socket must be this user: the paths are not handed to anybody else.
    if (!PeerIsThisUser(socket.socketDescriptor()))
        return HandOverResult::Refused;
    socket.write(request.data(), static_cast<qint64>(request.size()));
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(AnswerTimeoutMs))
            return HandOverResult::Refused;
    }
    // The answer may come together with the end of the connection: a pipe (Windows) then says
    // it has ended rather than that it has something to read, and the byte is read all the same.
    char answer = 0;
    if (socket.bytesAvailable() == 0)
        socket.waitForReadyRead(AnswerTimeoutMs);
    if (socket.read(&answer, 1) != 1 || answer != Accepted)
        return HandOverResult::Refused;
    return HandOverResult::Taken;
}

InstanceServer::InstanceServer(ReaderFactory newReader, QObject* parent)
    : QObject(parent), m_newReader(std::move(newReader)), m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &InstanceServer::acceptConnections);
}

InstanceServer::~InstanceServer()
{
    // The socket file goes with the window, so that the next start need not look at it.
    m_server->close();
}

bool InstanceServer::isListening() const
{
    return m_server->isListening();
}

void InstanceServer::stopListening()
{
    m_server->close();
    for (QLocalSocket* socket : m_server->findChildren<QLocalSocket*>()) {
        // An answered request is closing already: its answer still goes out.
        if (socket->state() == QLocalSocket::ConnectedState)
            socket->abort();
    }
}

// What a start that handed its request to `socketPath` does next: end (taken or refused), or,
// with no window there, go on as if nobody listened.
std::optional<InstanceServer::Start> InstanceServer::handOver(const QString& socketPath, const std::string& request)
{
    switch (HandOverRequest(socketPath, request)) {
    case HandOverResult::Taken:
        return Start::HandedOver;
    case HandOverResult::Refused:
        return Start::HandOverRefused;
    case HandOverResult::NoWindow:
        break;
    }
    return std::nullopt;
}

InstanceServer::Start InstanceServer::handOverOrListen(const QString& socketPath, const std::string* request)
{
    if (socketPath.isEmpty())
        return Start::NotListening;
    if (isAbstract(socketPath))
        return handOverOrListenAbstract(socketPath, request);
    InstanceLock lock(socketPath);
    if (!lock.tryLock(LockTimeoutMs))
        return Start::NotListening;

    if (request) {
        if (const std::optional<Start> handed = handOver(socketPath, *request))
            return *handed;
    } else if (holderOf(socketPath) == Holder::ThisUser) {
        return Start::NotListening;
    }
    // Nobody answers there: what is left is a crashed window's socket file, or nothing.
    QLocalServer::removeServer(socketPath);
    return m_server->listen(socketPath) ? Start::Listening : Start::NotListening;
}

InstanceServer::Start InstanceServer::handOverOrListenAbstract(const QString& name, const std::string* request)
{
    m_server->setSocketOptions(QLocalServer::AbstractNamespaceOption);
    for (int index = 0; index < AbstractNames; ++index) {
        const QString candidate = index == 0 ? name : name + QLatin1Char('-') + QString::number(index);
        // A start that binds the name between this start's look and its own bind makes the
        // bind fail: then the name is looked at again.
        for (int look = 0; look < 3; ++look) {
            const Holder holder = holderOf(candidate);
            if (holder == Holder::OtherUser)
                break;
            if (holder == Holder::ThisUser) {
                if (!request)
                    return Start::NotListening;
                if (const std::optional<Start> handed = handOver(candidate, *request))
                    return *handed;
                continue; // it ended meanwhile
            }
            if (m_server->listen(candidate.mid(1)))
                return Start::Listening;
            if (m_server->serverError() != QAbstractSocket::AddressInUseError)
                return Start::NotListening;
        }
    }
    return Start::Unavailable;
}

void InstanceServer::acceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (m_connections >= MaxConnections || !PeerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        serve(socket);
    }
}

void InstanceServer::serve(QLocalSocket* socket)
{
    ++m_connections;
    connect(socket, &QObject::destroyed, this, [this] { --m_connections; });
    socket->setReadBufferSize(ReadBufferBytes);

    auto* deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, socket, &QLocalSocket::abort);
    deadline->start(RequestTimeoutMs);

    std::shared_ptr<RequestReader> reader = m_newReader();
    auto answered = std::make_shared<bool>(false);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, deadline, reader, answered] {
        if (*answered)
            return; // whatever follows the request is not read
        if (!m_server->isListening()) {
            socket->abort(); // the window is closing: the request would be lost there
            return;
        }
        const QByteArray bytes = socket->readAll();
        switch (reader->feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))) {
        case RequestReader::State::Incomplete:
            return;
        case RequestReader::State::Malformed:
            socket->abort();
            return;
        case RequestReader::State::Complete:
            *answered = true;
            deadline->stop();
            socket->write(&Accepted, 1);
            socket->disconnectFromServer();
            reader->take();
            return;
        }
    });
}

} // namespace namfex
