// Sends one request to a running Namfex! window over its local socket, as a later start of the
// program would, or any bytes at all, and says how the window answered:
//   namfex_handoverclient SOCKET PATH...        a well-formed request with these paths
//   namfex_handoverclient SOCKET --bytes TEXT   TEXT as it stands (\xNN for any byte)
// Prints "taken" (the window answered the request), "refused" (it closed the connection or
// did not answer in time) or "nowindow" (nobody listens). Unlike the program it does not ask
// who listens, so that it can be run as another user against the window's own check.

#include "collect/pathrequest.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string unescape(const char* text)
{
    std::string bytes;
    for (const char* p = text; *p; ++p) {
        if (p[0] == '\\' && p[1] == 'x' && p[2] && p[3]) {
            bytes.push_back(static_cast<char>(std::stoi(std::string(p + 2, 2), nullptr, 16)));
            p += 3;
        } else {
            bytes.push_back(*p);
        }
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN); // a closed connection is an answer, not the end of this program
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    std::string request;
    if (std::strcmp(argv[2], "--bytes") == 0 && argc == 4) {
        request = unescape(argv[3]);
    } else {
        const auto encoded = namfex::PathRequest::Encode(std::vector<std::string>(argv + 2, argv + argc));
        if (!encoded)
            return 2;
        request = *encoded;
    }

    QLocalSocket socket;
    socket.connectToServer(QString::fromLocal8Bit(argv[1]));
    if (!socket.waitForConnected(3000)) {
        std::puts("nowindow");
        return 0;
    }
    socket.write(request.data(), static_cast<qint64>(request.size()));
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(10000)) {
    }
    char answer = 0;
    const bool taken = socket.waitForReadyRead(10000) && socket.read(&answer, 1) == 1 && answer == '\x06';
    std::puts(taken ? "taken" : "refused");
    return 0;
}
