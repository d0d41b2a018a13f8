#include "about/PercentOf.h"

std::uint64_t PercentOf(std::uint64_t part, std::uint64_t whole)
{
    if (whole == 0)
        return 0;
    // part × 100 overflows 64 bits past 184 PB; the address space can come near.
    __extension__ using Wide = unsigned __int128;
    return static_cast<std::uint64_t>(Wide{part} * 100 / whole);
}
