#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

namespace platform {

// A "Key:   1234 kB" line of /proc/meminfo or /proc/<pid>/status, in bytes.
std::optional<std::uint64_t> procKilobyteField(const QByteArray& fileText, const QByteArray& key);

} // namespace platform
