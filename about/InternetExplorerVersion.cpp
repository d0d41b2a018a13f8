/*
 * Checks all three pointers before the first write, so a null one leaves the others untouched.
 */
#include "about/InternetExplorerVersion.h"

long InternetExplorerVersion(std::uint32_t* major, std::uint32_t* minor, std::uint32_t* build)
{
    if (!major || !minor || !build)
        return E_INVALIDARG;
    *major = 0;
    *minor = 0;
    *build = 0;
    return E_FAIL;
}
