#pragma once

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace namfex::test {

// A FIFO at a path that nothing is to open for reading. Whoever does would wait there for a
// writer: a watcher notices the reader, counts it and lets it go on (it reads an empty
// file), so that the fault fails the test instead of hanging it.
class FifoTrap
{
public:
    explicit FifoTrap(std::string path) : m_path(std::move(path))
    {
        m_made = ::mkfifo(m_path.c_str(), 0600) == 0;
        m_watcher = std::jthread([this](std::stop_token stop) {
            while (!stop.stop_requested()) {
                // Opening for writing without waiting works only while someone reads.
                const int fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    ++m_readers;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    ~FifoTrap()
    {
        m_watcher.request_stop();
        m_watcher.join();
        ::unlink(m_path.c_str());
    }
    FifoTrap(const FifoTrap&) = delete;
    FifoTrap& operator=(const FifoTrap&) = delete;

    bool made() const { return m_made; }
    // How many times something opened the FIFO to read it.
    int readers() const { return m_readers; }
    // Whether the FIFO is still a FIFO (nobody replaced it by a file).
    bool intact() const
    {
        struct stat st;
        return ::lstat(m_path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
    }

private:
    std::string m_path;
    bool m_made = false;
    std::atomic<int> m_readers = 0;
    std::jthread m_watcher;
};

} // namespace namfex::test
