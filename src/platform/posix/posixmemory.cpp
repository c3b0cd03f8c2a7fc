#include "platform/memory.h"

#include <new>
#include <sys/mman.h>

namespace namfex {

char* allocateBlock(std::size_t size)
{
    void* block = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    ::madvise(block, size, MADV_HUGEPAGE); // a hint: without huge pages the block works the same
#endif
    return static_cast<char*>(block);
}

void freeBlock(char* block, std::size_t size) noexcept
{
    ::munmap(block, size);
}

} // namespace namfex
