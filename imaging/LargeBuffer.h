#pragma once

#include "imaging/WorkingBlocks.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <memory>

// Memory for the big buffers of a decode (the picture, the file's bytes),
// each written once from front to back right after it is allocated. Every
// fresh page costs a fault on first touch; where the system offers
// transparent huge pages on request, one fault then maps 2 MiB, not 4 KiB.
namespace imaging {

// nullptr when the memory is not there. Release with freeLargeBuffer.
void* allocateLargeBuffer(std::size_t size) noexcept;
void freeLargeBuffer(void* buffer) noexcept;

struct LargeBufferFree {
    bool workingBlock = false;
    void operator()(void* buffer) const noexcept
    {
        if (workingBlock)
            returnWorkingBlock(buffer);
        else
            freeLargeBuffer(buffer);
    }
};
using LargeBytes = std::unique_ptr<std::uint8_t[], LargeBufferFree>;

// size bytes, uninitialised; null when the memory is not there. A buffer
// small enough is a working block, so the next decode reuses its pages.
inline LargeBytes allocateLargeBytes(std::size_t size) noexcept
{
    if (size <= kLargestWorkingBlock)
        return LargeBytes(static_cast<std::uint8_t*>(takeWorkingBlock(size)), LargeBufferFree{true});
    return LargeBytes(static_cast<std::uint8_t*>(allocateLargeBuffer(size)));
}

// A picture of the given size and 32-bit format over such memory, or a null
// image when it cannot be allocated. The image frees the memory itself.
QImage allocateLargePicture(int width, int height, QImage::Format format);

} // namespace imaging
