#pragma once

#include <cstdint>

// How far the mouse wheel scrolls.
namespace wheel {

// One notch of a classic wheel.
inline constexpr int NotchDelta = 120;
// The lines-per-notch value that means "one page per notch" (all bits set).
inline constexpr int PagePerNotch = -1;

// The desktop's lines per notch, or 3; read once per process.
int GetWheelScrollLines();

// Touchpads and high-resolution wheels send fractions of a notch. Rounding
// each one alone would either never scroll or scroll a line per fraction, so
// the fractions are added up here and handed out as whole lines. A turn in
// the other direction drops what was left over.
class LineAccumulator {
public:
    // Lines to scroll for this delta (positive = toward the user = down).
    int TakeLines(int delta, int linesPerNotch);
    void Reset() { m_pending = 0; }

private:
    // In 1/120ths of a line.
    std::int64_t m_pending = 0;
};

// The distance for count lines (positive = down), in window pixels: one
// page per notch when linesPerNotch says so, else count line steps, limited
// to one page downward only. The page-per-notch test looks at the setting,
// never at the count, so a count of -1 is one line up like any other.
int ScrollDistance(int count, int linesPerNotch, int lineStep, int pageStep);

} // namespace wheel
