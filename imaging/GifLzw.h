#pragma once

#include "imaging/ImageReader.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The LZW-compressed pixels of one GIF frame, read straight from the file's
// data sub-blocks and decoded row by row: each code's string is written in
// place, last byte first, by following its prefixes.
namespace imaging {

class GifLzw {
public:
    // data starts at the frame's first sub-block (after the minimum code
    // size byte).
    GifLzw(FileBytes data, int minimumCodeSize);

    // False for a minimum code size no GIF can have.
    bool valid() const { return m_valid; }

    // The next count colour indexes; false when the data ends or breaks
    // before them.
    bool readRow(std::uint8_t* out, std::size_t count);

private:
    static constexpr int kMaxCodes = 4096;

    // The table's state after a clear code.
    int firstFreeCode() const { return m_clear + 2; }
    int firstCodeWidth() const { return m_minimumCodeSize + 1; }
    // Whole bytes of the data into the bit buffer.
    void fillBits(std::uint64_t& bits, int& bitCount);
    // Writes code's string at out, which has room for it.
    void writeString(int code, std::uint8_t* out) const;

    FileBytes m_data;
    std::size_t m_position = 0;  // of the next byte in m_data
    std::size_t m_blockLeft = 0; // bytes left in the current sub-block
    bool m_dataEnded = false;
    std::uint64_t m_bits = 0;
    int m_bitCount = 0;

    bool m_valid;
    int m_minimumCodeSize;
    int m_clear;
    int m_end;
    int m_next = 0;
    int m_width = 0;
    int m_previous = -1;

    std::array<std::uint16_t, kMaxCodes> m_prefix{};
    std::array<std::uint8_t, kMaxCodes> m_suffix{};
    std::array<std::uint8_t, kMaxCodes> m_first{};
    std::array<std::uint16_t, kMaxCodes> m_length{};

    // The part of a string that did not fit the previous row.
    std::array<std::uint8_t, kMaxCodes> m_carry{};
    std::size_t m_carryStart = 0;
    std::size_t m_carryEnd = 0;
};

} // namespace imaging
