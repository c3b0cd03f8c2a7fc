#pragma once

#include <cstddef>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

namespace namfex::test {

// Limits this process's address space to what it uses now plus `more` bytes, so that an
// allocation beyond that fails. Only for a child process that ends after the test. Returns
// whether the limit is in place.
inline bool limitAddressSpace(std::size_t more)
{
    std::size_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    if (pages == 0)
        return false;
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0)
        return false;
    limit.rlim_cur = pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) + more;
    return ::setrlimit(RLIMIT_AS, &limit) == 0;
}

} // namespace namfex::test
