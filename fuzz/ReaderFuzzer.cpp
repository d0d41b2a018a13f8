// One reader on arbitrary bytes; the build names the reader, and whether it
// gets them whole or streams them.
#include "imaging/Readers.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// The bytes as a streamed file.
class FuzzedFile : public imaging::ByteSource {
public:
    explicit FuzzedFile(imaging::FileBytes bytes) : m_bytes(bytes) {}
    std::uint64_t size() const override { return m_bytes.size(); }
    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> out) override
    {
        if (offset >= m_bytes.size())
            return 0;
        const std::size_t count = std::min<std::size_t>(out.size(), m_bytes.size() - offset);
        std::memcpy(out.data(), m_bytes.data() + offset, count);
        return count;
    }

private:
    imaging::FileBytes m_bytes;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QImage picture;
#ifdef LUMORA_FUZZ_STREAMED
    FuzzedFile file(imaging::FileBytes(data, size));
    imaging::LUMORA_FUZZ_READER(file, picture);
#else
    imaging::LUMORA_FUZZ_READER(imaging::FileBytes(data, size), picture);
#endif
    return 0;
}
