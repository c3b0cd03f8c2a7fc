#include "platform/quitsignals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace namfex {

namespace {

constexpr int QuitSignals[] = {SIGTERM, SIGINT, SIGHUP};
int g_signalPipe[2] = {-1, -1};
bool g_quitRequested = false; // read and written on the thread of the event loop only

// A signal handler may do almost nothing: it writes one byte that the event loop picks up.
void onSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

bool QuitRequested()
{
    return g_quitRequested;
}

QuitOnSignals::QuitOnSignals(std::function<void()> quit) : m_quit(std::move(quit))
{
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        while (::read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        requestQuit();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : QuitSignals)
        ::sigaction(signal, &action, nullptr);
}

void QuitOnSignals::requestQuit()
{
    g_quitRequested = true;
    if (m_quit)
        m_quit();
}

QuitOnSignals::~QuitOnSignals()
{
    for (const int signal : QuitSignals)
        ::signal(signal, SIG_DFL);
    delete m_notifier;
    for (int& fd : g_signalPipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

} // namespace namfex
