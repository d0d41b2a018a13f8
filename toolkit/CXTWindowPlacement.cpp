#include "toolkit/CXTWindowPlacement.h"

#include "platform/files/SettingsStore.h"
#include "toolkit/ScreenFit.h"

#include <QWidget>
#include <QtEndian>

#include <limits>

namespace {

const QString kSection = QStringLiteral("Settings");
const QString kValue = QStringLiteral("Window Position");

void put(QByteArray& bytes, int offset, std::uint32_t value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

std::uint32_t get(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<std::uint32_t>(bytes.constData() + offset);
}

std::int32_t getSigned(const QByteArray& bytes, int offset)
{
    return static_cast<std::int32_t>(get(bytes, offset));
}

} // namespace

CXTWindowPlacement::CXTWindowPlacement() = default;

QByteArray CXTWindowPlacement::toBytes() const
{
    QByteArray bytes(RecordSize, '\0');
    put(bytes, 0, leadingWord);
    put(bytes, 4, length);
    put(bytes, 8, flags);
    put(bytes, 12, showCommand);
    put(bytes, 16, static_cast<std::uint32_t>(minPosition[0]));
    put(bytes, 20, static_cast<std::uint32_t>(minPosition[1]));
    put(bytes, 24, static_cast<std::uint32_t>(maxPosition[0]));
    put(bytes, 28, static_cast<std::uint32_t>(maxPosition[1]));
    put(bytes, 32, static_cast<std::uint32_t>(normalRect.left()));
    put(bytes, 36, static_cast<std::uint32_t>(normalRect.top()));
    // right() and bottom() are the last pixels inside; the record keeps the
    // first ones outside.
    put(bytes, 40, static_cast<std::uint32_t>(std::int64_t{normalRect.right()} + 1));
    put(bytes, 44, static_cast<std::uint32_t>(std::int64_t{normalRect.bottom()} + 1));
    return bytes;
}

bool CXTWindowPlacement::fromBytes(const QByteArray& bytes, CXTWindowPlacement& placement)
{
    if (bytes.size() != RecordSize)
        return false;
    const std::int32_t left = getSigned(bytes, 32);
    const std::int32_t top = getSigned(bytes, 36);
    const std::int32_t right = getSigned(bytes, 40);
    const std::int32_t bottom = getSigned(bytes, 44);
    // A rectangle that is empty or inverted cannot be a window's place.
    if (right <= left || bottom <= top)
        return false;
    placement.leadingWord = get(bytes, 0);
    placement.length = get(bytes, 4);
    placement.flags = get(bytes, 8);
    placement.showCommand = get(bytes, 12);
    placement.minPosition[0] = getSigned(bytes, 16);
    placement.minPosition[1] = getSigned(bytes, 20);
    placement.maxPosition[0] = getSigned(bytes, 24);
    placement.maxPosition[1] = getSigned(bytes, 28);
    // Corner to corner: no width is computed, so sides near the ends of
    // the 32-bit range cannot overflow.
    placement.normalRect = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    return true;
}

bool CXTWindowPlacement::LoadWindowPos(const platform::SettingsStore& settings)
{
    const auto bytes = settings.readBinary(kSection, kValue);
    return bytes && fromBytes(*bytes, *this);
}

void CXTWindowPlacement::SaveWindowPos(platform::SettingsStore::Entries& save) const
{
    save.push_back({kSection, kValue, toBytes()});
}

void CXTWindowPlacement::readFrom(const QWidget& window, const QRect& normal)
{
    length = RecordSize;
    showCommand = window.isMaximized() && !window.isMinimized() ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    normalRect = normal;
}

void CXTWindowPlacement::applyTo(QWidget& window) const
{
    // The window comes back where the user left it, unless the user could
    // not reach it there: a place stored on a screen that is gone, or a size
    // beyond the whole desktop, comes back whole on the nearest screen.
    window.setGeometry(PlaceWithinReach(normalRect, kTitleHeightBeforeFraming, AvailableScreenAreas()));
    KeepFrameWithinReach(window);
}

void CXTWindowPlacement::applySizeTo(QWidget& window) const
{
    window.resize(PlaceWithinReach(normalRect, kTitleHeightBeforeFraming, AvailableScreenAreas()).size());
}

void CXTWindowPlacement::KeepStoredPosition(const platform::SettingsStore& settings)
{
    CXTWindowPlacement stored;
    if (!stored.LoadWindowPos(settings))
        return;
    const QPoint position = stored.normalRect.topLeft();
    // The record's far corner must still be a 32-bit number.
    constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max();
    if (std::int64_t{position.x()} + normalRect.width() > kLimit
        || std::int64_t{position.y()} + normalRect.height() > kLimit)
        return;
    normalRect.moveTopLeft(position);
}
