#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

namespace namfex {

// What the hand-over between starts of the program asks of the system: who is at the other
// end of a connection, and a lock that lets one start at a time decide whether it listens.

// Whether the process at the other end of a connected local socket (its native descriptor:
// a socket on POSIX, a pipe's handle on Windows) runs as this user.
bool PeerIsThisUser(qintptr descriptor);

// Held by the start that is deciding whether to hand its request over or to listen itself, for
// the socket of `socketPath`: a lock file next to a socket file on POSIX, a named mutex of the
// user's session on Windows. Released when it goes.
class InstanceLock
{
public:
    explicit InstanceLock(const QString& socketPath);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Waits up to timeoutMs for the lock; false when it could not be had.
    bool tryLock(int timeoutMs);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace namfex
