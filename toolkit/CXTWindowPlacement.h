#pragma once

#include "platform/files/SettingsStore.h"
#include "platform/programs/ShowWindowCommands.h"

#include <QByteArray>
#include <QRect>
#include <cstdint>

class QWidget;

// The frame's placement as the 48-byte little-endian record kept under
// "Settings", "Window Position": a leading word, then the length (48), flags,
// show command, minimised and maximised positions and the normal rectangle.
class CXTWindowPlacement {
public:
    static constexpr int RecordSize = 48;

    CXTWindowPlacement();

    // True when a value of exactly 48 bytes was read; anything else is absent.
    bool LoadWindowPos(const platform::SettingsStore& settings);
    // Adds the record to `save`, the values to be written in one go.
    void SaveWindowPos(platform::SettingsStore::Entries& save) const;

    // Fills the record from the window: whether it is maximised (a
    // minimised window is recorded as normal) and its normal rectangle,
    // which the caller has kept as the window changed.
    void readFrom(const QWidget& window, const QRect& normal);
    // Gives the window its normal geometry where the user can reach it
    // (PlaceWithinReach); showing is the caller's, with showCommand.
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
