#pragma once

#include <QPixmap>
#include <QToolBar>
#include <cstdint>
#include <vector>

class CommandRouter;

// A flat toolbar of command buttons with text labels beside their images.
// Items are command ids, 0 standing for a separator; the images come from
// one strip of square images, one per button in order.
class CXTToolBar : public QToolBar {
    Q_OBJECT
public:
    CXTToolBar(CommandRouter& router, std::uint16_t barId, QWidget* parent);

    bool LoadToolBar(const std::vector<std::uint16_t>& items, const QPixmap& imageStrip, int imageSize);
    // Index of the item with this command, or -1.
    int CommandToIndex(std::uint16_t id) const;
    bool SetButtonText(int index, const QString& text);
    // Images for disabled buttons, one per button in order; kept by the bar.
    bool SetDisabledImageList(const std::vector<QPixmap>& images);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static std::vector<QPixmap> split(const QPixmap& strip, int imageSize);
    std::vector<std::uint16_t> buttonIds() const;

    CommandRouter& m_router;
    std::vector<std::uint16_t> m_items;
    std::vector<QPixmap> m_images;
};
