#pragma once

#include "imaging/PictureDecode.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <cstdint>

class QPainter;

// The imaging component: one decoded picture, loaded by content and drawn
// stretched with nearest-pixel sampling. Uses no widgets.
class CxImage {
public:
    // Format 0 means "no format chosen"; it is the only one the viewer uses.
    explicit CxImage(std::uint32_t imageType = 0);

    // Format 0 detects the format from the file's content. A file that does
    // not decode leaves the image without pixel data.
    bool Load(const QString& path, std::uint32_t imageType = 0);
    // Takes a picture decoded elsewhere (on another thread, or ahead) as if
    // it had been loaded here; without pixels, the image has no pixel data.
    bool Adopt(imaging::DecodedPicture picture);

    bool IsValid() const;
    std::uint32_t GetWidth() const;
    std::uint32_t GetHeight() const;

    // Draws the picture stretched to width x height at (x, y), in the
    // painter's current coordinates, limited to clip and the painter's own
    // clipping. Only the visible part is resampled.
    long Draw(QPainter& target, long x, long y, long width, long height, const QRect& clip) const;

    // Releases the pixels; the object can be loaded again.
    bool Destroy();
    // Hands the decoded picture over and is left without pixel data.
    imaging::DecodedPicture Release();

    // The decoded pixels (null without pixel data): for tests and tools.
    const QImage& pixels() const { return m_pixels; }
    // Name of the reader that decoded the last load ("none" when none did).
    const char* formatName() const { return m_formatName; }

private:
    QImage m_pixels;
    const char* m_formatName = "none";
    std::optional<imaging::FileIdentity> m_source;
};
