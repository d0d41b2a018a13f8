#include "imaging/CxImage.h"

#include "imaging/DrawStretched.h"
#include "imaging/PictureFile.h"
#include "imaging/ReaderTable.h"

CxImage::CxImage(std::uint32_t /*imageType*/) {}

bool CxImage::Load(const QString& path, std::uint32_t /*imageType*/)
{
    Destroy();
    imaging::PictureFile file;
    if (!file.open(path))
        return false;
    for (const imaging::ImageReader& reader : imaging::readerTable()) {
        if (!reader.mayTake(file.head(), file.size()))
            continue;
        // Read only once a reader may take the file.
        const imaging::FileBytes bytes = file.bytes();
        if (bytes.empty())
            return false;
        QImage picture;
        if (reader.read(bytes, picture) == imaging::DecodeStatus::Ok && !picture.isNull()) {
            m_pixels = std::move(picture);
            m_formatName = reader.name;
            return true;
        }
    }
    return false;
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
    return true;
}
