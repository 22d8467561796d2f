#pragma once

#include <cstddef>

// The memory of a decoded picture's pixels. A block of at least LargeBlock bytes is mapped by itself,
// starting on a HugePage boundary and, where the system has them, asked for in huge pages: such a picture
// is faulted in and given back a huge page at a time instead of 4 KiB at a time: giving back the 69 MiB of
// a 24 MP picture then takes about a tenth as long, and slows the other threads far less. Smaller blocks come
// from the ordinary allocator. Each platform has its own file (picturememory_posix.cpp,
// picturememory_win.cpp), chosen by the build; on Windows every block comes from the ordinary allocator.
namespace picturememory {

constexpr std::size_t HugePage = std::size_t(2) * 1024 * 1024;
// From this size on the C library's allocator maps a block by itself anyway.
constexpr std::size_t LargeBlock = std::size_t(32) * 1024 * 1024;

// `bytes` of writable memory, or null where there is no such memory.
[[nodiscard]] void *allocate(std::size_t bytes);

// Gives back what allocate(bytes) gave, with the same `bytes`; nothing for null.
void release(void *memory, std::size_t bytes);

} // namespace picturememory
