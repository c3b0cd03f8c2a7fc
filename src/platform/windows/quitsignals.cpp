// The console's requests to end (Ctrl+C, Ctrl+Break, the console closed, the user logging off,
// the system shutting down) for a program started from a console. The window program has no
// console of its own; the end of a session reaches its windows as window messages, which Qt
// answers by closing them.

#include "platform/quitsignals.h"

#include <QMetaObject>
#include <QPointer>
#include <windows.h>

namespace namfex {

namespace {

bool g_quitRequested = false; // read and written on the thread of the event loop only
QPointer<QuitOnSignals> g_receiver;

// Runs on a thread of the system's: the request goes to the event loop.
BOOL WINAPI onConsoleEvent(DWORD)
{
    if (QuitOnSignals* receiver = g_receiver.data()) {
        QMetaObject::invokeMethod(
            receiver, [receiver] { receiver->requestQuit(); }, Qt::QueuedConnection);
        return TRUE;
    }
    return FALSE;
}

} // namespace

bool QuitRequested()
{
    return g_quitRequested;
}

QuitOnSignals::QuitOnSignals(std::function<void()> quit) : m_quit(std::move(quit))
{
    g_receiver = this;
    ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

QuitOnSignals::~QuitOnSignals()
{
    ::SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    g_receiver = nullptr;
}

void QuitOnSignals::requestQuit()
{
    g_quitRequested = true;
    if (m_quit)
        m_quit();
}

} // namespace namfex
