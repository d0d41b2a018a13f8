#include "viewing/ZoomMenu.h"

#include <QAction>
#include <QMenu>

namespace zoommenu {
namespace {

QAction* addCommand(QMenu& menu, const QString& text, int id, bool checked)
{
    QAction* action = menu.addAction(text);
    action->setData(id);
    action->setCheckable(true);
    action->setChecked(checked);
    return action;
}

} // namespace

int PercentForId(int id)
{
    if (id == ActualPixelsId)
        return 100;
    const int index = id - FirstZoomId;
    if (index < 0 || index >= static_cast<int>(Percentages.size()))
        return 0;
    return Percentages[static_cast<std::size_t>(index)];
}

std::unique_ptr<QMenu> BuildZoomContextMenu(int zoom, bool fitToWindow, QWidget* owner)
{
    auto menu = std::make_unique<QMenu>(owner);
    QMenu* zoomMenu = menu->addMenu(QStringLiteral("Zoom"));
    for (std::size_t i = 0; i < Percentages.size(); ++i) {
        const int percent = Percentages[i];
        addCommand(*zoomMenu, QStringLiteral("%1%").arg(percent), FirstZoomId + static_cast<int>(i), zoom == percent);
    }
    addCommand(*menu, QStringLiteral("Fit to window"), FitToWindowId, fitToWindow);
    addCommand(*menu, QStringLiteral("Actual Pixels"), ActualPixelsId, zoom == 100);
    return menu;
}

} // namespace zoommenu
