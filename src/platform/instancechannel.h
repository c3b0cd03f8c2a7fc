#pragma once

#include "platform/services.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLocalServer;
class QLocalSocket;

namespace namfex {

// The socket on which the window program of this user on this display takes paths from later
// starts of itself: "namfex-" and the display's name in the user's runtime folder
// ($XDG_RUNTIME_DIR), when that is a folder of this user's alone. Without one, on Linux, a name
// in the abstract socket namespace, which no file in a shared folder can pre-empt: "@namfex-",
// the user id and the display's name ("@" stands for the leading zero byte). Elsewhere
// "namfex-" and the user id under /tmp, made if missing; empty when that is not the user's alone.
// On Windows a named pipe: "namfex-", the user's security id and the number of the session.
QString InstanceSocketPath();

enum class HandOverResult {
    Taken,    // the running window has the request
    Refused,  // a window answered but did not take it (not this user's, or it did not answer in time)
    NoWindow, // nobody listens
};

// Hands the bytes of a request to the window listening at socketPath (a file, or "@" and an
// abstract name) and waits until it has taken them.
HandOverResult HandOverRequest(const QString& socketPath, const std::string& request);

// The running window's end of the hand-over. Connections of other users are closed at once;
// what arrives on a connection is read by a new reader as one request, and whatever the
// reader finds malformed, or what does not arrive within a few seconds, is dropped without
// effect. A complete request is answered, then taken by its reader.
class InstanceServer final : public QObject
{
public:
    enum class Start {
        HandedOver,      // a running window took the request: this start has nothing more to do
        HandOverRefused, // a running window did not take it
        Listening,       // this start holds the socket
        NotListening,    // a window holds it already (a start without a request), or no socket can be had
        Unavailable,     // every abstract name is held by other users: no hand-over either way
    };

    // How many abstract names a start tries while other users hold them.
    static constexpr int AbstractNames = 8;

    using ReaderFactory = std::function<std::unique_ptr<RequestReader>()>;
    explicit InstanceServer(ReaderFactory newReader, QObject* parent = nullptr);
    ~InstanceServer() override;

    // One start of the program, with the bytes of a request or without (nullptr). With one, it
    // goes to the window listening at socketPath if there is one. Otherwise the socket is taken
    // for this start, readable and writable by its owner alone; a socket file left by a window
    // that ended without removing it is replaced. A lock next to the socket keeps two starts
    // from deciding this at the same time. An abstract name ("@...") needs neither: it goes
    // with its holder, and of two starts binding it one fails and looks again. Abstract names
    // have no owner, so a name held by another user is passed over for the next of a few
    // ("@...-1", "@...-2", ...), in the same order for every start.
    Start handOverOrListen(const QString& socketPath, const std::string* request);

    bool isListening() const;

    // Takes no more requests: the socket goes (a later start then opens its own window), and
    // the requests not yet taken are closed unanswered, so that their senders do not take them
    // for delivered.
    void stopListening();

private:
    Start handOverOrListenAbstract(const QString& name, const std::string* request);
    std::optional<Start> handOver(const QString& socketPath, const std::string& request);
    void acceptConnections();
    void serve(QLocalSocket* socket);

    ReaderFactory m_newReader;
    QLocalServer* m_server;
    int m_connections = 0;
};

} // namespace namfex
