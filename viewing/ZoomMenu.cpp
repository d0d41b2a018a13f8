/*
 * Builds the right-click zoom menu and translates its command ids back to percentages. Both
 * directions count from FirstContextId through MenuZooms, so the table's order ties an id to its
 * zoom.
 */
#include "viewing/ZoomMenu.h"

#include "viewing/ZoomTable.h"

#include <QAction>
#include <QMenu>

namespace zoommenu {
namespace {

QAction* addCommand(QMenu& menu, const QString& text, int id, bool checked)
{
    QAction* action = menu.addAction(text);
    action->setData(id);
    // An unchecked checkable item would show an empty box beside it.
    action->setCheckable(checked);
    action->setChecked(checked);
    return action;
}

} // namespace

int PercentForId(int id)
{
    if (id == zoom::ContextActualPixelsId)
        return 100;
    // Id 1108 gives index 7, which is 100 %; the fit command, 1117, gives 16, just past the table,
    // and so returns 0.
    const int index = id - zoom::FirstContextId;
    if (index < 0 || index >= static_cast<int>(zoom::MenuZooms.size()))
        return 0;
    return zoom::MenuZooms[static_cast<std::size_t>(index)].percent;
}

std::unique_ptr<QMenu> BuildZoomContextMenu(int zoom, bool fitToWindow, QWidget* owner)
{
    auto menu = std::make_unique<QMenu>(owner);
    QMenu* zoomMenu = menu->addMenu(QStringLiteral("Zoom"));
    int id = zoom::FirstContextId;
    // Ids run from 1101 to 1116; a longer table would run into the fit command's 1117. A zoom that
    // matches no entry leaves the submenu unmarked.
    for (const zoom::MenuZoom& choice : zoom::MenuZooms)
        addCommand(*zoomMenu, QString::fromLatin1(choice.text), id++, zoom == choice.percent);
    addCommand(*menu, QStringLiteral("Fit to window"), zoom::ContextFitToWindowId, fitToWindow);
    addCommand(*menu, QStringLiteral("Actual Pixels"), zoom::ContextActualPixelsId, zoom == 100);
    return menu;
}

} // namespace zoommenu
