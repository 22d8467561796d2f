/*
 * Takes blocks of every size from malloc, so release ignores the size.
 */
#include "reading/picturememory.h"

#include <cstdlib>

namespace picturememory {

void *allocate(std::size_t bytes)
{
    return std::malloc(bytes);
}

void release(void *memory, std::size_t)
{
    std::free(memory);
}

} // namespace picturememory
