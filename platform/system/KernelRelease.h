#pragma once

#include "platform/system/SystemQueries.h"

#include <string_view>

namespace platform {

// Reads "major.minor[.patch]" from the front of a kernel release text such
// as "6.1.0-18-amd64"; anything after the numbers is the distribution's own.
bool parseKernelRelease(std::string_view text, KernelRelease& release);

} // namespace platform
