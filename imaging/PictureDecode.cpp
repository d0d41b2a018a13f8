#include "imaging/PictureDecode.h"

#include "imaging/DecodeStop.h"
#include "imaging/PictureFile.h"
#include "imaging/ReaderTable.h"

namespace imaging {

namespace {

DecodeStatus decodeWith(const ImageReader& reader, PictureFile& file, QImage& picture)
{
    if (reader.stream && file.size() > kStreamFilesAbove)
        return reader.stream(file, picture);
    // Read only once a reader may take the file.
    const FileBytes bytes = file.bytes();
    if (bytes.empty())
        return DecodeStatus::Truncated;
    return reader.read(bytes, picture);
}

} // namespace

DecodedPicture decodePictureFile(const PicturePath& path)
{
    DecodedPicture decoded;
    PictureFile file;
    if (!file.open(path))
        return decoded;
    for (const ImageReader& reader : readerTable()) {
        if (!reader.mayTake(file.head(), file.size()))
            continue;
        QImage picture;
        const DecodeStatus status = decodeWith(reader, file, picture);
        // A stopped decode delivers nothing, and no other reader is tried.
        if (decodeStopRequested())
            return DecodedPicture();
        if (status == DecodeStatus::Ok && !picture.isNull()) {
            decoded.pixels = std::move(picture);
            decoded.formatName = reader.name;
            break;
        }
    }
    // The pixels are known to be of the opened version only if the path
    // still names it, unchanged, now that it has been read.
    const FileIdentity opened = identityOf(path.name(), file.status());
    if (!decoded.pixels.isNull() && identifyFile(path) == opened)
        decoded.source = opened;
    return decoded;
}

} // namespace imaging
