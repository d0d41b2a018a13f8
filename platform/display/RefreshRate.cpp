#include "platform/display/RefreshRate.h"

#include <cmath>

namespace platform {

std::uint32_t RoundedRefreshRate(std::uint64_t dotClock, std::uint32_t hTotal, std::uint32_t vTotal,
                                 bool interlaced, bool doubleScan)
{
    if (hTotal == 0 || vTotal == 0)
        return 0;
    // In floating point: a server's clock times two must not wrap around.
    double rate = static_cast<double>(dotClock) / (static_cast<double>(hTotal) * vTotal);
    if (interlaced)
        rate *= 2;
    if (doubleScan)
        rate /= 2;
    const double rounded = std::floor(rate + 0.5);
    return rounded >= 4294967295.0 ? UINT32_MAX : static_cast<std::uint32_t>(rounded);
}

} // namespace platform
