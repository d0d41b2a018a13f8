#pragma once

#include <cstdint>

// Result codes of the version question, as the system's own.
inline constexpr long S_OK = 0;
inline constexpr long E_FAIL = static_cast<long>(static_cast<std::int32_t>(0x80004005u));
inline constexpr long E_INVALIDARG = static_cast<long>(static_cast<std::int32_t>(0x80070057u));

// Internet Explorer's version numbers. Each output is set to 0 first; there
// is no such browser library on Linux, so the answer is E_FAIL.
long InternetExplorerVersion(std::uint32_t* major, std::uint32_t* minor, std::uint32_t* build);
