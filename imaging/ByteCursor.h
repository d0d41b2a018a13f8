#pragma once

#include "imaging/ImageReader.h"

#include <cstddef>
#include <cstdint>

namespace imaging {

// Reads fixed-size fields from a file held in memory. A read past the end
// returns zero and marks the cursor failed, so a header can be read in one go
// and checked once.
class ByteCursor {
public:
    explicit ByteCursor(FileBytes bytes, std::size_t position = 0)
        : m_bytes(bytes), m_position(position <= bytes.size() ? position : bytes.size()),
          m_failed(position > bytes.size())
    {
    }

    bool failed() const { return m_failed; }
    std::size_t position() const { return m_position; }
    std::size_t remaining() const { return m_bytes.size() - m_position; }
    // The unread part of the file.
    FileBytes rest() const { return m_bytes.subspan(m_position); }

    std::uint8_t u8() { return take(1) ? m_bytes[m_position - 1] : 0; }

    std::uint16_t u16le() { return static_cast<std::uint16_t>(little(2)); }
    std::uint32_t u32le() { return static_cast<std::uint32_t>(little(4)); }
    std::int32_t i32le() { return static_cast<std::int32_t>(u32le()); }
    std::uint16_t u16be() { return static_cast<std::uint16_t>(big(2)); }
    std::uint32_t u32be() { return static_cast<std::uint32_t>(big(4)); }

    void skip(std::size_t count) { take(count); }

private:
    bool take(std::size_t count)
    {
        if (m_failed || count > remaining()) {
            m_failed = true;
            m_position = m_bytes.size();
            return false;
        }
        m_position += count;
        return true;
    }

    std::uint64_t little(std::size_t count)
    {
        if (!take(count))
            return 0;
        std::uint64_t value = 0;
        for (std::size_t i = count; i-- > 0;)
            value = (value << 8) | m_bytes[m_position - count + i];
        return value;
    }

    std::uint64_t big(std::size_t count)
    {
        if (!take(count))
            return 0;
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < count; ++i)
            value = (value << 8) | m_bytes[m_position - count + i];
        return value;
    }

    FileBytes m_bytes;
    std::size_t m_position;
    bool m_failed;
};

} // namespace imaging
