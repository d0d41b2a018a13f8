#include "imaging/PictureDecode.h"

#include "imaging/ReaderTable.h"
#include "imaging/WholeFile.h"

namespace imaging {

DecodedPicture decodePictureFile(const QString& path)
{
    DecodedPicture decoded;
    const std::optional<FileIdentity> before = identifyFile(path);
    WholeFile file;
    if (!readWholeFile(path, file))
        return decoded;
    if (before && identifyFile(path) == before)
        decoded.source = before;
    const FileBytes bytes(file.bytes.get(), file.size);
    for (const ImageReader& reader : readerTable()) {
        QImage picture;
        if (reader.read(bytes, picture) == DecodeStatus::Ok && !picture.isNull()) {
            decoded.pixels = std::move(picture);
            decoded.formatName = reader.name;
            break;
        }
    }
    return decoded;
}

} // namespace imaging
