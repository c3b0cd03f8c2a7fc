// The hand-over's pipe, its lock and its peers on Windows: a named pipe per user and session,
// a named mutex of the session, the peer's user from its process's token.

#include "platform/instanceguard.h"
#include "platform/instancechannel.h"

#include <memory>
#include <windows.h>

#include <sddl.h>

namespace namfex {
namespace {

struct HandleCloser
{
    void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// The user a process runs as (its token's user), or nothing when it cannot be told.
std::unique_ptr<char[]> processUser(HANDLE process)
{
    HANDLE token = nullptr;
    if (!::OpenProcessToken(process, TOKEN_QUERY, &token))
        return nullptr;
    const Handle owner(token);
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    if (size == 0)
        return nullptr;
    auto buffer = std::make_unique<char[]>(size);
    if (!::GetTokenInformation(token, TokenUser, buffer.get(), size, &size))
        return nullptr;
    return buffer;
}

PSID sidOf(const std::unique_ptr<char[]>& tokenUser)
{
    return reinterpret_cast<TOKEN_USER*>(tokenUser.get())->User.Sid;
}

// The user this process runs as, read once; null when it cannot be told.
const std::unique_ptr<char[]>& thisUser()
{
    static const std::unique_ptr<char[]> user = processUser(::GetCurrentProcess());
    return user;
}

// This user's security id as text ("S-1-5-21-..."); empty when it cannot be had.
QString thisUsersSid()
{
    wchar_t* text = nullptr;
    if (!thisUser() || !::ConvertSidToStringSidW(sidOf(thisUser()), &text))
        return {};
    const QString sid = QString::fromWCharArray(text);
    ::LocalFree(text);
    return sid;
}

} // namespace

bool PeerIsThisUser(qintptr descriptor)
{
    const auto pipe = reinterpret_cast<HANDLE>(descriptor);
    DWORD flags = 0;
    if (!::GetNamedPipeInfo(pipe, &flags, nullptr, nullptr, nullptr))
        return false;
    ULONG processId = 0;
    const BOOL known = (flags & PIPE_SERVER_END) != 0 ? ::GetNamedPipeClientProcessId(pipe, &processId)
                                                      : ::GetNamedPipeServerProcessId(pipe, &processId);
    if (!known)
        return false;
    const Handle peer(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!peer)
        return false;
    const std::unique_ptr<char[]> peerUser = processUser(peer.get());
    return peerUser && thisUser() && ::EqualSid(sidOf(peerUser), sidOf(thisUser()));
}

QString InstanceSocketPath()
{
    // Pipe names are seen by every session of the machine: the user and the session make the
    // name this window's own.
    const QString sid = thisUsersSid();
    DWORD session = 0;
    if (sid.isEmpty() || !::ProcessIdToSessionId(::GetCurrentProcessId(), &session))
        return {};
    return QStringLiteral("namfex-%1-%2").arg(sid).arg(session);
}

struct InstanceLock::State
{
    Handle mutex;
    bool held = false;
};

InstanceLock::InstanceLock(const QString& socketPath) : m_state(std::make_unique<State>())
{
    // "Local\": the namespace of this session; the pipe's name makes it the user's.
    const std::wstring name = (QStringLiteral("Local\\") + socketPath).toStdWString();
    m_state->mutex.reset(::CreateMutexW(nullptr, FALSE, name.c_str()));
}

InstanceLock::~InstanceLock()
{
    if (m_state->held)
        ::ReleaseMutex(m_state->mutex.get());
}

bool InstanceLock::tryLock(int timeoutMs)
{
    if (!m_state->mutex)
        return false;
    // An abandoned mutex (its holder ended without releasing it) is this start's now.
    const DWORD result = ::WaitForSingleObject(m_state->mutex.get(), static_cast<DWORD>(timeoutMs));
    m_state->held = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
    return m_state->held;
}

} // namespace namfex
