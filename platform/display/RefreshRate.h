#pragma once

#include <cstdint>

namespace platform {

// A video mode's refresh rate in whole hertz from its timings: the pixel
// clock over the pixels of one frame, doubled for an interlaced mode (two
// fields per frame) and halved for a double-scanned one. Zero when the
// timings are unknown, as on a virtual screen.
std::uint32_t RoundedRefreshRate(std::uint64_t dotClock, std::uint32_t hTotal, std::uint32_t vTotal,
                                 bool interlaced, bool doubleScan);

} // namespace platform
