#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace imaging {

// The whole file in one read: readers see it from its first byte, and a file
// that shrinks meanwhile cannot fault us as a mapping could.
struct WholeFile {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;
};

// False for a file that cannot be opened, is empty, or does not fit in memory.
bool readWholeFile(const QString& path, WholeFile& out);

} // namespace imaging
