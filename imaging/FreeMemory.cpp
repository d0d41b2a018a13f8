/*
 * Trims the C library's heap through malloc_trim, with zero padding requested.
 */
#include "imaging/FreeMemory.h"

#include <malloc.h>

namespace imaging {

void returnFreeMemory()
{
    ::malloc_trim(0);
}

} // namespace imaging
