#pragma once

#include "platform/ShowWindowCommands.h"

#include <QByteArray>
#include <QRect>
#include <cstdint>

class QWidget;
namespace platform { class SettingsStore; }

// The frame's placement as the 48-byte little-endian record kept under
// "Settings", "Window Position": a leading word, then the length (48), flags,
// show command, minimised and maximised positions and the normal rectangle.
class CXTWindowPlacement {
public:
    static constexpr int RecordSize = 48;

    CXTWindowPlacement();

    // True when a value of exactly 48 bytes was read; anything else is absent.
    bool LoadWindowPos(const platform::SettingsStore& settings);
    bool SaveWindowPos(platform::SettingsStore& settings) const;

    // Fills the record from the window: its normal geometry and whether it is
    // maximised; a minimised window is recorded as normal.
    void readFrom(const QWidget& window);
    // Gives the window its normal geometry, moved onto the nearest screen
    // and shrunk to fit it; showing is the caller's, with showCommand().
    void applyTo(QWidget& window) const;
    // Where windows cannot be placed: only the normal size, shrunk to fit
    // the screen; the place is the window system's.
    void applySizeTo(QWidget& window) const;
    // Where a window's place cannot be known: the stored record's position
    // replaces the one read from the window, so it survives for a session
    // that can place windows. Nothing changes when no record is stored.
    void KeepStoredPosition(const platform::SettingsStore& settings);

    QByteArray toBytes() const;
    static bool fromBytes(const QByteArray& bytes, CXTWindowPlacement& placement);

    std::uint32_t leadingWord = 0;
    std::uint32_t length = RecordSize;
    std::uint32_t flags = 0;
    std::uint32_t showCommand = SW_SHOW;
    std::int32_t minPosition[2] = {0, 0};
    std::int32_t maxPosition[2] = {0, 0};
    QRect normalRect;   // kept as left, top, right (exclusive), bottom (exclusive)
};
