#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace imaging {

// A file read piece by piece, for readers that hand a large file to their
// library as it is decoded instead of holding it whole beside the picture.
class ByteSource {
public:
    virtual ~ByteSource() = default;

    // The file's size when it was opened. Nothing past it is ever read, so
    // every limit worked out from it holds however the file changes.
    virtual std::uint64_t size() const = 0;

    // Fills out from offset. Fewer bytes than asked mean the end: the size,
    // or where the file ends now if it shrank; an error reads as the end too.
    virtual std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> out) = 0;
};

} // namespace imaging
