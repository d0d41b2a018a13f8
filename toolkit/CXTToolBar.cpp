/*
 * Builds a row of buttons from command ids, using the router's actions and images cut from one
 * strip. The item list keeps its separators, so item indexes count them, while images are numbered
 * by button alone; buttonIds leads from one numbering to the other. LoadToolBar fills both lists
 * and must run before button texts or disabled images are set.
 */
#include "toolkit/CXTToolBar.h"

#include "toolkit/CommandRouter.h"

#include <QAction>
#include <QEvent>
#include <QIcon>
#include <QToolButton>

CXTToolBar::CXTToolBar(CommandRouter& router, std::uint16_t barId, QWidget* parent)
    : QToolBar(parent)
    , m_router(router)
{
    setObjectName(QString::number(barId));
    // The bar is fixed below the menu bar: it can be neither moved nor floated.
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setContextMenuPolicy(Qt::PreventContextMenu);
    setAccessibleName(QStringLiteral("Toolbar"));
    // Qt's button for the buttons a narrow bar cannot show has no name.
    if (auto* more = findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(QStringLiteral("More buttons"));
}

std::vector<QPixmap> CXTToolBar::split(const QPixmap& strip, int imageSize)
{
    std::vector<QPixmap> images;
    // A remainder narrower than one image is dropped: a strip 50 wide with images of 16 gives
    // three, at 0, 16 and 32.
    for (int x = 0; x + imageSize <= strip.width(); x += imageSize)
        images.push_back(strip.copy(x, 0, imageSize, imageSize));
    return images;
}

bool CXTToolBar::LoadToolBar(const std::vector<std::uint16_t>& items, const QPixmap& imageStrip, int imageSize)
{
    if (imageStrip.isNull() || imageSize <= 0)
        return false;
    m_items = items;
    m_images = split(imageStrip, imageSize);
    setIconSize(QSize(imageSize, imageSize));
    clear();
    std::size_t image = 0;
    for (const std::uint16_t id : items) {
        if (id == 0) {
            addSeparator();
            continue;
        }
        QAction* action = m_router.action(id);
        // Separators use up no image, and a button beyond the last image keeps the icon its action
        // already has.
        if (image < m_images.size())
            action->setIcon(QIcon(m_images[image++]));
        addAction(action);
        // The button exists only once the action has been added, so the filter comes after
        // addAction.
        widgetForAction(action)->installEventFilter(this);
    }
    return true;
}

bool CXTToolBar::eventFilter(QObject* watched, QEvent* event)
{
    // Qt would make a tip of the menu text, keys that do nothing included;
    // the bar's buttons have no tips of their own.
    if (event->type() == QEvent::ToolTip)
        return true;
    return QToolBar::eventFilter(watched, event);
}

int CXTToolBar::CommandToIndex(std::uint16_t id) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i] == id)
            return static_cast<int>(i);
    }
    return -1;
}

bool CXTToolBar::SetButtonText(int index, const QString& text)
{
    // The index counts separators: in {5, 0, 7}, index 2 is command 7 and index 1 is refused.
    if (index < 0 || index >= static_cast<int>(m_items.size()) || m_items[static_cast<std::size_t>(index)] == 0)
        return false;
    // A tool button shows the icon text, so a menu item with the same action keeps its own text.
    m_router.action(m_items[static_cast<std::size_t>(index)])->setIconText(text);
    return true;
}

std::vector<std::uint16_t> CXTToolBar::buttonIds() const
{
    std::vector<std::uint16_t> ids;
    for (const std::uint16_t id : m_items) {
        if (id != 0)
            ids.push_back(id);
    }
    return ids;
}

bool CXTToolBar::SetDisabledImageList(const std::vector<QPixmap>& images)
{
    const std::vector<std::uint16_t> ids = buttonIds();
    // Too few images are refused before any icon changes; surplus ones are ignored.
    if (images.size() < ids.size())
        return false;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        QIcon icon;
        // setIcon replaces the whole icon, so the normal image has to be put in again beside the
        // disabled one.
        if (i < m_images.size())
            icon.addPixmap(m_images[i], QIcon::Normal);
        icon.addPixmap(images[i], QIcon::Disabled);
        m_router.action(ids[i])->setIcon(icon);
    }
    return true;
}
