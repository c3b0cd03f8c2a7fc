// Another start of the program, for the hand-over tests, without a window:
//   namfex_instancepeer start [PATH...]
//     decides as a start of the program does (the socket named by the environment, a request
//     with the paths, or none without paths) and prints how: "handedover", "refused",
//     "listening", "notlistening" or "unavailable". One that listens keeps listening until it
//     is stopped.
//   namfex_instancepeer hold ADDRESS COUNT
//     holds the abstract address ("@" and a name) and the COUNT - 1 names after it ("-1",
//     "-2", ...), as another user could, prints "holding" and runs until it is stopped.

#include "collect/pathrequest.h"
#include "platform/instancechannel.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace namfex;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "start") == 0) {
        const std::vector<std::string> paths(argv + 2, argv + argc);
        const std::optional<std::string> request = paths.empty() ? std::nullopt : PathRequest::Encode(paths);
        InstanceServer server([] { return std::make_unique<PathRequestReader>(); });
        const char* said = "";
        switch (server.handOverOrListen(InstanceSocketPath(), request ? &*request : nullptr)) {
        case InstanceServer::Start::HandedOver:
            said = "handedover";
            break;
        case InstanceServer::Start::HandOverRefused:
            said = "refused";
            break;
        case InstanceServer::Start::Listening:
            said = "listening";
            break;
        case InstanceServer::Start::NotListening:
            said = "notlistening";
            break;
        case InstanceServer::Start::Unavailable:
            said = "unavailable";
            break;
        }
        std::printf("%s\n", said);
        std::fflush(stdout);
        return server.isListening() ? QCoreApplication::exec() : 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "hold") == 0 && argv[2][0] == '@') {
        const QString name = QString::fromLocal8Bit(argv[2] + 1);
        std::vector<std::unique_ptr<QLocalServer>> servers;
        for (int index = 0; index < std::atoi(argv[3]); ++index) {
            auto& server = *servers.emplace_back(std::make_unique<QLocalServer>());
            server.setSocketOptions(QLocalServer::AbstractNamespaceOption);
            if (!server.listen(index == 0 ? name : name + QLatin1Char('-') + QString::number(index)))
                return 1;
        }
        std::printf("holding\n");
        std::fflush(stdout);
        return QCoreApplication::exec();
    }
    return 2;
}
