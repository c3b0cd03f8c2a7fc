#pragma once

#include <cstddef>

namespace namfex {

// Large blocks of memory straight from the system, for stores of millions of names. Where
// the system offers huge pages the block asks for them: far fewer page faults as it fills.
// Throws std::bad_alloc when there is no memory.
char* allocateBlock(std::size_t size);

// Returns a block from allocateBlock, with the same size.
void freeBlock(char* block, std::size_t size) noexcept;

} // namespace namfex
