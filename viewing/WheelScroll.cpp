/*
 * Converts wheel movement to pixels in two steps: LineAccumulator turns deltas into whole lines,
 * and ScrollDistance turns that count into a distance.
 */
#include "viewing/WheelScroll.h"

#include <QApplication>
#include <algorithm>
#include <climits>

namespace wheel {

int GetWheelScrollLines()
{
    static const int lines = [] {
        const int setting = QApplication::wheelScrollLines();
        return setting > 0 ? setting : 3;
    }();
    return lines;
}

int LineAccumulator::TakeLines(int delta, int linesPerNotch)
{
    // Page-per-notch counts notches.
    const std::int64_t lines = linesPerNotch == PagePerNotch ? 1 : linesPerNotch;
    const std::int64_t step = -static_cast<std::int64_t>(delta) * lines;
    // A reversal discards the old remainder, so the new direction responds without first paying it
    // back.
    if ((step > 0 && m_pending < 0) || (step < 0 && m_pending > 0))
        m_pending = 0;
    m_pending += step;
    // With 3 lines per notch, a delta of -50 adds 150: one line is returned and 30 stays pending.
    const std::int64_t whole = m_pending / NotchDelta;
    m_pending -= whole * NotchDelta;
    return static_cast<int>(std::clamp<std::int64_t>(whole, INT_MIN, INT_MAX));
}

int ScrollDistance(int count, int linesPerNotch, int lineStep, int pageStep)
{
    if (count == 0)
        return 0;
    if (linesPerNotch == PagePerNotch)
        return count > 0 ? pageStep : -pageStep;
    // With a line step of 16 and a page of 100, 9 lines give 100, but -9 give -144.
    const std::int64_t distance = std::min<std::int64_t>(static_cast<std::int64_t>(count) * lineStep, pageStep);
    return static_cast<int>(std::max<std::int64_t>(distance, INT_MIN));
}

} // namespace wheel
