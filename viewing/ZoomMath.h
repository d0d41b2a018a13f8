#pragma once

#include <QPoint>
#include <QSize>
#include <cstdint>

// Zoom percentages and the conversions between content pixels and window
// pixels. Both directions round to the nearest integer, halves away from
// zero, so that a point converted there and back lands where it started.
namespace zoom {

inline constexpr int Minimum = 10;
inline constexpr int Maximum = 1000;
inline constexpr int Actual = 100;

inline constexpr int Clamp(int percent)
{
    return percent < Minimum ? Minimum : (percent > Maximum ? Maximum : percent);
}

// value * numerator / denominator, rounded half away from zero, in 64 bits.
inline constexpr int ScaleRounded(int value, int numerator, int denominator)
{
    const std::int64_t product = static_cast<std::int64_t>(value) * numerator;
    const std::int64_t half = denominator / 2;
    const std::int64_t rounded = product >= 0 ? (product + half) / denominator : (product - half) / denominator;
    return static_cast<int>(rounded);
}

inline constexpr int ToWindow(int content, int percent) { return ScaleRounded(content, percent, 100); }
inline constexpr int ToContent(int window, int percent) { return ScaleRounded(window, 100, percent); }

// What the picture's drawing rectangle uses: truncated toward zero.
inline constexpr int ToWindowTruncated(int content, int percent)
{
    return static_cast<int>(static_cast<std::int64_t>(content) * percent / 100);
}

inline QSize ToWindow(QSize content, int percent)
{
    return {ToWindow(content.width(), percent), ToWindow(content.height(), percent)};
}
inline QPoint ToWindow(QPoint content, int percent)
{
    return {ToWindow(content.x(), percent), ToWindow(content.y(), percent)};
}
inline QPoint ToContent(QPoint window, int percent)
{
    return {ToContent(window.x(), percent), ToContent(window.y(), percent)};
}

} // namespace zoom
