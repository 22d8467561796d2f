#include "reading/picturememory.h"

#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

namespace picturememory {

namespace {

std::size_t pageRounded(std::size_t bytes)
{
    const auto page = std::size_t(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

} // namespace

void *allocate(std::size_t bytes)
{
    if (bytes < LargeBlock)
        return std::malloc(bytes);
    // A huge page more than asked for is mapped, and what lies before the first boundary and after the
    // block given back, so that the block starts on a boundary. Its last part, short of a huge page, is in
    // small pages: no more is ever resident than the block.
    const std::size_t length = pageRounded(bytes);
    void *const mapped =
        mmap(nullptr, length + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + HugePage - 1) / HugePage * HugePage;
    if (aligned > start)
        munmap(mapped, aligned - start);
    if (const std::size_t after = start + HugePage - aligned; after > 0)
        munmap(reinterpret_cast<void *>(aligned + length), after);
    void *const block = reinterpret_cast<void *>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(block, length, MADV_HUGEPAGE); // a hint: the block is as good without huge pages
#endif
    return block;
}

void release(void *memory, std::size_t bytes)
{
    if (!memory)
        return;
    if (bytes < LargeBlock)
        std::free(memory);
    else
        munmap(memory, pageRounded(bytes));
}

} // namespace picturememory
