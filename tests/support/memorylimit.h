#pragma once

#include <cstddef>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

namespace namfex::test {

// AddressSanitizer reserves terabytes of address space from the start and ends the program
// when memory runs out instead of throwing: a limited address space cannot be tested under it.
#ifdef __SANITIZE_ADDRESS__
inline constexpr bool AddressSpaceCanBeLimited = false;
#else
inline constexpr bool AddressSpaceCanBeLimited = true;
#endif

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
