// One reader on arbitrary bytes; the build names the reader.
#include "imaging/Readers.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QImage picture;
    imaging::LUMORA_FUZZ_READER(imaging::FileBytes(data, size), picture);
    return 0;
}
