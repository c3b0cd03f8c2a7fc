/*
 * Starts a separate holder program that takes the X11 clipboard and keeps serving the list after
 * this process ends. HolderText collects the list, with an optional table after it, in an
 * anonymous memory file. StartClipboardHolder rewinds that file, gives it to the holder as
 * standard input, and waits on a pipe at the holder's standard output for the byte that says it
 * owns the clipboard. A holder that closes the pipe or stays silent is reaped by collectHolder,
 * which turns its exit into a reason. FindClipboardHolder and ExecutableFolder locate the program.
 */
#include "platform/clipboardholder.h"
#include "platform/lastingclipboard.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace namfex {

namespace {

// Setting -1 keeps a second call from closing a descriptor number that has since been reused.
void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Collects a holder that did not come to serve: it gets until `deadline` to end by itself (it
// may have closed its output a moment before it ends), then it is killed. Returns why it did
// not serve.
HolderStarted collectHolder(pid_t pid, std::chrono::steady_clock::time_point deadline,
                            const std::function<void()>& whileWaiting)
{
    int status = 0;
    pid_t done = 0;
    // Checks without blocking about every 10 ms until the deadline; the poll with no descriptors
    // is only a pause, and whileWaiting runs each round.
    while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
        if (whileWaiting)
            whileWaiting();
        ::poll(nullptr, 0, 10);
    }
    // Killed and then reaped, so no zombie process is left.
    if (done == 0) {
        ::kill(pid, SIGKILL);
        while ((done = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        return {HolderStart::Failed, -1, HolderFailure::NoAnswer};
    }
    // Here waitpid failed and returned -1.
    if (done != pid)
        return {HolderStart::Failed, -1, HolderFailure::EndedOddly};
    if (WIFSIGNALED(status))
        return {HolderStart::Failed, -1, HolderFailure::Signalled, WTERMSIG(status)};
    // The holder's agreed exit codes map to their reasons; any other code is reported with its
    // number.
    switch (WEXITSTATUS(status)) {
    case HolderNoDisplay:
        return {HolderStart::NoDisplay, -1, HolderFailure::NoDisplay};
    case HolderNotTaken:
        return {HolderStart::Failed, -1, HolderFailure::NotTaken};
    case HolderBadInput:
        return {HolderStart::Failed, -1, HolderFailure::BadInput};
    default:
        return {HolderStart::Failed, -1, HolderFailure::Exited, WEXITSTATUS(status)};
    }
}

} // namespace

// MFD_CLOEXEC keeps this descriptor out of other children; the spawn's dup2 gives the holder its
// own copy on standard input. When creation fails, m_fd is -1 and append writes nothing.
HolderText::HolderText() : m_fd(::memfd_create("namfex-list", MFD_CLOEXEC)) {}

HolderText::~HolderText()
{
    closeFd(m_fd);
}

bool HolderText::append(std::string_view piece)
{
    // Partial writes continue from where they stopped and EINTR is retried; an error or a
    // zero-byte write clears m_ok for good.
    while (m_ok && m_fd >= 0 && !piece.empty()) {
        const ssize_t written = ::write(m_fd, piece.data(), piece.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            m_ok = false;
            break;
        }
        piece.remove_prefix(static_cast<std::size_t>(written));
        m_size += static_cast<std::size_t>(written);
    }
    return ok();
}

bool HolderText::appendTable(std::string_view table)
{
    // The table begins at the number of bytes already written: after a 120-byte list, the table
    // starts at 120.
    m_tableStart = m_size;
    return append(table);
}

HolderStarted StartClipboardHolder(const std::string& program, const HolderText& text, int timeoutMs,
                                   const std::function<void()>& whileWaiting)
{
    // Taken before any checks, so the wait for the byte and the reaping in collectHolder share one
    // deadline.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    if (program.empty())
        return {HolderStart::Failed, -1, HolderFailure::Missing};
    // Rewound so the holder reads the text from its first byte.
    if (!text.ok() || ::lseek(text.fd(), 0, SEEK_SET) != 0)
        return {HolderStart::Failed, -1, HolderFailure::TextNotReady};
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) {
        return {HolderStart::Failed, -1, HolderFailure::NotStarted, errno};
    }

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, text.fd(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&files, ready[1], STDOUT_FILENO);
    // A session of its own: the holder outlives the terminal or desktop session part that
    // started it, and is not hit by a Ctrl+C meant for its starter.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // An empty signal mask and default handlers for these signals, so the holder inherits none of
    // this process's blocked or ignored signals.
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGCHLD})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> arguments{const_cast<char*>(program.c_str())};
    std::string tableAt;
    // Passed only when there is a table: a table starting at 120 in 200 bytes adds
    // HolderTableArgument followed by "120".
    if (text.tableStart() < text.size()) {
        tableAt = HolderTableArgument + std::to_string(text.tableStart());
        arguments.push_back(tableAt.data());
    }
    arguments.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &files, &attributes, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    // Our copy of the write end must be closed, or the read end would never see the pipe's end
    // when the holder exits.
    closeFd(ready[1]);
    if (spawned != 0) {
        closeFd(ready[0]);
        return {HolderStart::Failed, -1, HolderFailure::NotStarted, spawned};
    }

    // One byte once the holder owns the clipboard; the end of the pipe when it gave up.
    constexpr int StepMs = 20;
    pollfd wait{ready[0], POLLIN, 0};
    int polled = 0;
    // Waits in 20 ms steps so whileWaiting can run between them; EINTR repeats the poll.
    while (polled == 0 && std::chrono::steady_clock::now() < deadline) {
        if (whileWaiting)
            whileWaiting();
        while ((polled = ::poll(&wait, 1, StepMs)) < 0 && errno == EINTR) {
        }
    }
    char byte = 0;
    ssize_t got = 0;
    // A closed pipe also counts as ready; read then returns 0 and the holder is collected.
    if (polled > 0) {
        while ((got = ::read(ready[0], &byte, 1)) < 0 && errno == EINTR) {
        }
    }
    closeFd(ready[0]);
    // Only a single byte read counts as success; the holder keeps running, and its pid goes to the
    // caller.
    if (got == 1)
        return {HolderStart::Serving, pid};
    return collectHolder(pid, deadline, whileWaiting);
}

std::string FindClipboardHolder(const std::string& folder, const std::string& installedRelative)
{
    // The installed place below `folder` is tried first, then `folder` itself.
    for (const std::string& candidate :
         {folder + "/" + installedRelative + "/" + ClipboardHolderName, folder + "/" + ClipboardHolderName}) {
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

std::unique_ptr<ClipboardSink> LastingClipboard()
{
    return nullptr; // an X11 clipboard lasts only as long as the program that serves it
}

std::string ExecutableFolder()
{
    // readlink adds no terminating zero and cuts long paths without an error, so a result that
    // fills the buffer is read again with twice the space.
    std::vector<char> path(4096);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0)
            return {};
        if (static_cast<std::size_t>(length) < path.size()) {
            std::string executable(path.data(), static_cast<std::size_t>(length));
            // Drops the last component: "/opt/app/bin/namfex" gives "/opt/app/bin".
            return executable.substr(0, executable.rfind('/'));
        }
        path.resize(path.size() * 2);
    }
}

} // namespace namfex
