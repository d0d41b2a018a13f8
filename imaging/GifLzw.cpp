/*
 * Turns a frame's LZW codes into colour indexes, one row per readRow call. fillBits gathers
 * sub-block bytes into a bit buffer, readRow takes codes from it and grows the string table, and
 * writeString expands a code through its prefixes. The bits, the table and the tail of a string
 * that crossed a row's end carry over between calls, so rows come out strictly in stored order.
 */
#include "imaging/GifLzw.h"

#include <algorithm>
#include <cstring>

namespace imaging {

namespace {

constexpr int kMaxCodeWidth = 12;

} // namespace

GifLzw::GifLzw(FileBytes data, int minimumCodeSize)
    : m_data(data)
    , m_valid(minimumCodeSize >= 1 && minimumCodeSize <= 8)
    , m_minimumCodeSize(minimumCodeSize)
    , m_clear(1 << minimumCodeSize)
    , m_end(m_clear + 1)
{
    if (!m_valid)
        return;
    // Codes below the clear code are single colours: each is its own first and last index.
    for (int code = 0; code < m_clear; ++code) {
        m_suffix[static_cast<std::size_t>(code)] = static_cast<std::uint8_t>(code);
        m_first[static_cast<std::size_t>(code)] = static_cast<std::uint8_t>(code);
        m_length[static_cast<std::size_t>(code)] = 1;
    }
    m_next = firstFreeCode();
    m_width = firstCodeWidth();
}

// Crosses into the next sub-block as one ends; a zero-length sub-block ends
// the data.
void GifLzw::fillBits(std::uint64_t& bits, int& bitCount)
{
    // With at most 56 bits held, one more byte still fits in the 64.
    while (bitCount <= 56 && !m_dataEnded) {
        if (m_blockLeft == 0) {
            if (m_position >= m_data.size() || m_data[m_position] == 0) {
                m_dataEnded = true;
                break;
            }
            m_blockLeft = m_data[m_position++];
            continue;
        }
        if (m_position >= m_data.size()) {
            m_dataEnded = true;
            break;
        }
        bits |= std::uint64_t{m_data[m_position++]} << bitCount;
        bitCount += 8;
        --m_blockLeft;
    }
}

void GifLzw::writeString(int code, std::uint8_t* out) const
{
    // A code's suffix is the last index of its string, so filling runs backwards, and the stored
    // length ends it.
    for (std::size_t at = m_length[static_cast<std::size_t>(code)]; at-- > 0;) {
        out[at] = m_suffix[static_cast<std::size_t>(code)];
        code = m_prefix[static_cast<std::size_t>(code)];
    }
}

bool GifLzw::readRow(std::uint8_t* out, std::size_t count)
{
    if (!m_valid)
        return false;
    // The rest of the last string comes first; on a narrow row it may fill this one too and still
    // leave some.
    std::size_t done = std::min(count, m_carryEnd - m_carryStart);
    std::memcpy(out, m_carry.data() + m_carryStart, done);
    m_carryStart += done;
    // The state the loop changes lives in locals: the rows written through
    // out could alias any member, which would keep them all in memory.
    std::uint64_t bits = m_bits;
    int bitCount = m_bitCount;
    int width = m_width;
    int next = m_next;
    int previous = m_previous;
    bool ok = true;
    while (done < count) {
        if (bitCount < width) {
            fillBits(bits, bitCount);
            if (bitCount < width) {
                ok = false;
                break;
            }
        }
        const int code = static_cast<int>(bits & ((std::uint64_t{1} << width) - 1));
        bits >>= width;
        bitCount -= width;
        if (code == m_clear) {
            next = firstFreeCode();
            width = firstCodeWidth();
            previous = -1;
            continue;
        }
        // A code may equal next, the entry about to be made, but not pass it; right after a clear
        // there is no previous string, so only a colour will do.
        if (code == m_end || code > next || (previous < 0 && code > m_clear)) {
            ok = false;
            break;
        }
        if (previous < 0) {
            // The first code after a clear is a single colour.
            out[done++] = static_cast<std::uint8_t>(code);
            previous = code;
            continue;
        }
        // A code not yet in the table is the previous string and its own
        // first colour, which the entry added now makes it.
        const auto before = static_cast<std::size_t>(previous);
        const std::uint8_t first = code == next ? m_first[before] : m_first[static_cast<std::size_t>(code)];
        if (next < kMaxCodes) {
            const auto added = static_cast<std::size_t>(next);
            m_prefix[added] = static_cast<std::uint16_t>(previous);
            m_suffix[added] = first;
            m_first[added] = m_first[before];
            m_length[added] = static_cast<std::uint16_t>(m_length[before] + 1);
            ++next;
            // With a minimum code size of 2, width starts at 3 and next at 6; adding entries 6 and
            // 7 brings next to 8 and width to 4.
            if (next == (1 << width) && width < kMaxCodeWidth)
                ++width;
        }
        previous = code;
        const std::size_t length = m_length[static_cast<std::size_t>(code)];
        if (length <= count - done) {
            writeString(code, out + done);
            done += length;
        } else {
            // The loop runs only once m_carry is used up, so it is free here. With 3 places left
            // and a string of 5, 3 go out and 2 wait for the next row.
            writeString(code, m_carry.data());
            const std::size_t fits = count - done;
            std::memcpy(out + done, m_carry.data(), fits);
            m_carryStart = fits;
            m_carryEnd = length;
            done = count;
        }
    }
    m_bits = bits;
    m_bitCount = bitCount;
    m_width = width;
    m_next = next;
    m_previous = previous;
    return ok;
}

} // namespace imaging
