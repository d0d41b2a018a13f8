// Every TIFF codec a picture viewer is expected to read is built into the
// libtiff we link; some have no Debian encoder, so no fixture shows them.
#include <tiffio.h>

#include <gtest/gtest.h>

namespace {

TEST(TiffCodecs, EveryExpectedDecoderIsConfigured)
{
    struct Codec {
        const char* name;
        unsigned scheme;
    };
    for (const Codec c : {Codec{"none", COMPRESSION_NONE}, Codec{"LZW", COMPRESSION_LZW},
                          Codec{"PackBits", COMPRESSION_PACKBITS}, Codec{"ThunderScan", COMPRESSION_THUNDERSCAN},
                          Codec{"NeXT", COMPRESSION_NEXT}, Codec{"CCITT RLE", COMPRESSION_CCITTRLE},
                          Codec{"CCITT RLE/W", COMPRESSION_CCITTRLEW}, Codec{"Group 3", COMPRESSION_CCITTFAX3},
                          Codec{"Group 4", COMPRESSION_CCITTFAX4}, Codec{"JPEG", COMPRESSION_JPEG},
                          Codec{"old-style JPEG", COMPRESSION_OJPEG}, Codec{"Deflate", COMPRESSION_ADOBE_DEFLATE},
                          Codec{"Deflate (old code)", COMPRESSION_DEFLATE}, Codec{"SGILog", COMPRESSION_SGILOG},
                          Codec{"SGILog24", COMPRESSION_SGILOG24}})
        EXPECT_TRUE(TIFFIsCODECConfigured(static_cast<uint16_t>(c.scheme))) << c.name;
}

} // namespace
