// GIF through giflib up to the first frame's pixels, which are decoded here
// straight from the file's bytes (giflib's decoder takes several times as
// long); first frame only: the frame is placed on the logical screen, and
// whatever it leaves uncovered is transparent.
#include "imaging/CheckedSize.h"
#include "imaging/GifLzw.h"
#include "imaging/Readers.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>

#include <gif_lib.h>

namespace imaging {

namespace {

struct Source {
    FileBytes file;
    std::size_t position;
};

int readBytes(GifFileType* gif, GifByteType* out, int length)
{
    auto* source = static_cast<Source*>(gif->UserData);
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(std::max(length, 0)),
                                                    source->file.size() - source->position);
    std::memcpy(out, source->file.data() + source->position, count);
    source->position += count;
    return static_cast<int>(count);
}

struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

// The transparent index of a graphic control extension, or -1.
int transparentIndexOf(const GifByteType* extension)
{
    if (extension && extension[0] >= 4 && (extension[1] & 0x01) != 0)
        return extension[4];
    return -1;
}

// Reads records up to the first image descriptor, remembering the
// transparent index its graphic control extension gives.
DecodeStatus findFirstImage(GifFileType* gif, int& transparentIndex)
{
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) != GIF_OK)
            return DecodeStatus::Truncated;
        if (record == IMAGE_DESC_RECORD_TYPE)
            return DGifGetImageDesc(gif) == GIF_OK ? DecodeStatus::Ok : DecodeStatus::Corrupt;
        if (record != EXTENSION_RECORD_TYPE)
            return DecodeStatus::Corrupt;
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) != GIF_OK)
            return DecodeStatus::Truncated;
        if (code == GRAPHICS_EXT_FUNC_CODE)
            transparentIndex = transparentIndexOf(block);
        while (block) {
            if (DGifGetExtensionNext(gif, &block) != GIF_OK)
                return DecodeStatus::Truncated;
        }
    }
}

struct Frame {
    int left, top, width, height;
};

using ColourTable = std::array<std::uint32_t, 256>;

// Every index a line can hold, as the pixel it paints: indexes past the
// colour map are black, the transparent one is clear.
ColourTable colourTable(const ColorMapObject& colours, int transparentIndex)
{
    ColourTable table;
    for (int index = 0; index < 256; ++index) {
        const GifColorType colour = index < colours.ColorCount ? colours.Colors[index] : GifColorType{0, 0, 0};
        table[static_cast<std::size_t>(index)] = 0xFF000000u | (std::uint32_t{colour.Red} << 16)
            | (std::uint32_t{colour.Green} << 8) | colour.Blue;
    }
    if (transparentIndex >= 0)
        table[static_cast<std::size_t>(transparentIndex)] = 0;
    return table;
}

void paintRow(const GifByteType* indices, int width, const ColourTable& table, std::uint32_t* out)
{
    for (int x = 0; x < width; ++x)
        out[x] = table[indices[x]];
}

// Row order of the frame's lines as stored: interlaced frames come in four
// passes.
int storedRowToLine(int stored, int height, bool interlaced)
{
    if (!interlaced)
        return stored;
    static constexpr int kStart[] = {0, 4, 2, 1};
    static constexpr int kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        const int rows = height > kStart[pass] ? (height - kStart[pass] + kStep[pass] - 1) / kStep[pass] : 0;
        if (stored < rows)
            return kStart[pass] + stored * kStep[pass];
        stored -= rows;
    }
    return 0;
}

// The most pixels compressed data of this many bytes can make: its codes are
// at least two bits long.
std::uint64_t mostLzwPixels(std::uint64_t dataBytes)
{
    return mostLzwSymbols(dataBytes * 4);
}

// pixels: the frame's data, from the minimum code size byte on.
DecodeStatus decodeFrame(GifFileType* gif, int transparentIndex, FileBytes pixels, QImage& picture)
{
    const std::uint64_t dataBytes = pixels.empty() ? 0 : pixels.size() - 1;
    const GifImageDesc& desc = gif->Image;
    const Frame frame{desc.Left, desc.Top, desc.Width, desc.Height};
    const ColorMapObject* colours = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!colours || frame.width <= 0 || frame.height <= 0)
        return DecodeStatus::Corrupt;
    const std::uint64_t width = std::max<std::uint64_t>(static_cast<std::uint64_t>(gif->SWidth),
                                                        std::uint64_t(frame.left) + std::uint64_t(frame.width));
    const std::uint64_t height = std::max<std::uint64_t>(static_cast<std::uint64_t>(gif->SHeight),
                                                         std::uint64_t(frame.top) + std::uint64_t(frame.height));
    // The screen around the first frame may be larger than the frame only by
    // a fixed allowance, and the frame no larger than its data can make.
    const std::uint64_t framePixels = std::uint64_t(frame.width) * std::uint64_t(frame.height);
    if (!pictureSizeAllowed(width, height))
        return DecodeStatus::TooLarge;
    if (!dataCanFill(width, height, std::min(framePixels, mostLzwPixels(dataBytes))))
        return DecodeStatus::Truncated;
    const bool coversScreen = frame.left == 0 && frame.top == 0 && width == std::uint64_t(frame.width)
        && height == std::uint64_t(frame.height);
    if (!allocatePicture(width, height, transparentIndex >= 0 || !coversScreen, picture))
        return DecodeStatus::TooLarge;
    if (!coversScreen)
        picture.fill(Qt::transparent);
    std::unique_ptr<GifByteType[]> indices(new (std::nothrow) GifByteType[static_cast<std::size_t>(frame.width)]);
    if (!indices)
        return DecodeStatus::TooLarge;
    const ColourTable table = colourTable(*colours, transparentIndex);
    if (pixels.empty())
        return DecodeStatus::Truncated;
    GifLzw lzw(pixels.subspan(1), pixels[0]);
    if (!lzw.valid())
        return DecodeStatus::Corrupt;
    for (int stored = 0; stored < frame.height; ++stored) {
        if (decodeStopRequested())
            return DecodeStatus::Stopped;
        if (!lzw.readRow(indices.get(), static_cast<std::size_t>(frame.width)))
            return DecodeStatus::Truncated;
        const int line = storedRowToLine(stored, frame.height, desc.Interlace);
        auto* row = reinterpret_cast<std::uint32_t*>(picture.scanLine(frame.top + line)) + frame.left;
        paintRow(indices.get(), frame.width, table, row);
    }
    return DecodeStatus::Ok;
}

} // namespace

bool mayBeGif(FileBytes head, std::uint64_t)
{
    return head.size() >= 6 && (std::memcmp(head.data(), "GIF87a", 6) == 0 || std::memcmp(head.data(), "GIF89a", 6) == 0);
}

DecodeStatus readGif(FileBytes file, QImage& picture)
{
    picture = QImage();
    if (!mayBeGif(headOf(file), file.size()))
        return DecodeStatus::NotThisFormat;
    Source source{file, 0};
    int error = 0;
    const GifHandle gif(DGifOpen(&source, readBytes, &error));
    if (!gif)
        return DecodeStatus::Corrupt;
    int transparentIndex = -1;
    DecodeStatus status = findFirstImage(gif.get(), transparentIndex);
    // giflib has read the minimum code size byte that starts the pixels.
    if (status == DecodeStatus::Ok && source.position > 0)
        status = decodeFrame(gif.get(), transparentIndex, file.subspan(source.position - 1), picture);
    if (status != DecodeStatus::Ok)
        picture = QImage();
    return status;
}

} // namespace imaging
