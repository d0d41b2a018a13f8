/*
 * Holds one decoded picture as pixels, reader name and source identity, which are set and cleared
 * together. Load passes its decode to Adopt, which empties the image before checking the new
 * pixels, so a failed load leaves no picture rather than the previous one.
 */
#include "imaging/CxImage.h"

#include "imaging/DrawStretched.h"

CxImage::CxImage(std::uint32_t /*imageType*/) {}

bool CxImage::Load(const QString& path, std::uint32_t /*imageType*/)
{
    // The old pixels go first, so they are not held beside the new ones.
    Destroy();
    return Adopt(imaging::decodePictureFile(path));
}

bool CxImage::Adopt(imaging::DecodedPicture picture)
{
    Destroy();
    if (picture.pixels.isNull())
        return false;
    m_pixels = std::move(picture.pixels);
    m_formatName = picture.formatName;
    m_source = std::move(picture.source);
    return true;
}

bool CxImage::IsValid() const
{
    return !m_pixels.isNull();
}

std::uint32_t CxImage::GetWidth() const
{
    return static_cast<std::uint32_t>(m_pixels.width());
}

std::uint32_t CxImage::GetHeight() const
{
    return static_cast<std::uint32_t>(m_pixels.height());
}

long CxImage::Draw(QPainter& target, long x, long y, long width, long height, const QRect& clip) const
{
    return imaging::drawStretched(target, m_pixels, x, y, width, height, clip);
}

bool CxImage::Destroy()
{
    m_pixels = QImage();
    m_formatName = "none";
    m_source.reset();
    return true;
}

imaging::DecodedPicture CxImage::Release()
{
    // The name is copied before Destroy resets it; Destroy also clears m_source, since a
    // moved-from optional still counts as holding a value.
    imaging::DecodedPicture picture{std::move(m_source), std::move(m_pixels), m_formatName};
    Destroy();
    return picture;
}
