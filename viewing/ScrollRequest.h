#pragma once

#include <cstdint>

// Scroll requests as the scroll bars and the keys send them. A request code
// carries the horizontal request in its low byte and the vertical one in its
// high byte; None leaves that axis alone.
enum class ScrollRequest : std::uint8_t {
    LineUp = 0, // also line left
    LineDown = 1, // also line right
    PageUp = 2, // also page left
    PageDown = 3, // also page right
    ThumbPosition = 4, // end of dragging
    ThumbTrack = 5, // while dragging
    Top = 6, // also left end
    Bottom = 7, // also right end
    EndScroll = 8,
    None = 0xFF,
};

inline constexpr unsigned ScrollRequestByte(ScrollRequest request) { return static_cast<unsigned>(request); }

inline constexpr unsigned HorizontalScrollCode(ScrollRequest request)
{
    return (ScrollRequestByte(ScrollRequest::None) << 8) | ScrollRequestByte(request);
}

inline constexpr unsigned VerticalScrollCode(ScrollRequest request)
{
    return (ScrollRequestByte(request) << 8) | ScrollRequestByte(ScrollRequest::None);
}

inline constexpr ScrollRequest HorizontalRequestOf(unsigned code) { return static_cast<ScrollRequest>(code & 0xFF); }
inline constexpr ScrollRequest VerticalRequestOf(unsigned code) { return static_cast<ScrollRequest>((code >> 8) & 0xFF); }
