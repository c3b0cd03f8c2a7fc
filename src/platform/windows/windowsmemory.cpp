#include "platform/memory.h"

#include <new>
#include <windows.h>

namespace namfex {

// Large pages need a privilege that ordinary users lack, so the blocks use normal pages.
char* allocateBlock(std::size_t size)
{
    void* block = ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!block)
        throw std::bad_alloc();
    return static_cast<char*>(block);
}

void freeBlock(char* block, std::size_t size) noexcept
{
    (void)size; // a release frees the whole reservation
    ::VirtualFree(block, 0, MEM_RELEASE);
}

} // namespace namfex
