#pragma once

#include "imaging/ByteSource.h"
#include "imaging/DecodeStop.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>

namespace imaging {

// Stopped: the decode was asked to stop (see DecodeStop.h) and gave up.
enum class DecodeStatus { Ok, NotThisFormat, Truncated, Corrupt, Unsupported, TooLarge, Stopped };

using FileBytes = std::span<const std::uint8_t>;

// How much of a file is read before any reader has said it may be its own.
inline constexpr std::size_t kHeadBytes = 512;

// The part of a file a reader may look at to say whether the file can be its
// format.
inline FileBytes headOf(FileBytes file)
{
    return file.first(std::min(file.size(), kHeadBytes));
}

// From the head and the file's size alone: false when the file cannot be this
// reader's format. It must never refuse a file the reader decodes; each reader
// asks it first, on headOf(file), so both always agree.
using MayTakeFunction = bool (*)(FileBytes head, std::uint64_t fileSize);

// A reader gets the whole file from its first byte and either fills picture
// (allocated through allocatePicture) or says why not. It never throws.
using ReadFunction = DecodeStatus (*)(FileBytes file, QImage& picture);

// The same decode with the file read piece by piece as the library asks for
// it: what a reader gets from a file whole and streamed is the same.
using StreamFunction = DecodeStatus (*)(ByteSource& file, QImage& picture);

struct ImageReader {
    const char* name;
    MayTakeFunction mayTake;
    ReadFunction read;
    StreamFunction stream = nullptr; // none: the reader needs the whole file
};

using FileHead = std::array<std::uint8_t, kHeadBytes>;

// The head of a streamed file, read into head: what headOf gives of it whole.
inline FileBytes readHead(ByteSource& file, FileHead& head)
{
    return FileBytes(head.data(), file.readAt(0, head));
}

// How much a streaming reader reads at once: small beside a large file, and
// large enough that the calls cost nothing beside the decode.
inline constexpr std::size_t kStreamPieceBytes = std::size_t{256} << 10;

// The buffer a streaming reader reads its pieces into; null when memory is short.
inline std::unique_ptr<std::uint8_t[]> newStreamPiece()
{
    return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[kStreamPieceBytes]);
}

} // namespace imaging
