/*
 * Supplies the menu tree, toolbar order and button labels from which the frame builds its bars
 * while loading. Entries carry text and a command id but no behaviour. The id is the link to the
 * handlers, such as those CPictalFrame::mapFrameCommands registers, so an entry can be moved or
 * reworded without touching them.
 */
#include "frame/MenuTable.h"

#include "frame/CommandIds.h"

namespace {

// Copies text and id from the zoom table in table order, so a row added there appears in the Zoom
// submenu without a change here.
std::vector<MenuItem> zoomItems()
{
    std::vector<MenuItem> items;
    for (const zoom::MenuZoom& choice : zoom::MenuZooms)
        items.push_back(MenuItem::command(QString::fromLatin1(choice.text), choice.id));
    return items;
}

} // namespace

MenuResource mainMenuResource()
{
    using M = MenuItem;
    return {
        M::popup(QStringLiteral("&File"), {
            M::command(QStringLiteral("&Open...\tAlt+O"), cmd::FileOpen),
            M::command(QStringLiteral("&Close"), cmd::FileClose),
            M::separator(),
            M::command(QStringLiteral("&Next Image"), cmd::NextImage),
            M::command(QStringLiteral("&Previous"), cmd::PreviousImage),
            M::separator(),
            M::command(QStringLiteral("E&xit\tAlt+F4"), cmd::AppExit),
        }),
        M::popup(QStringLiteral("&View"), {
            M::popup(QStringLiteral("&Zoom"), zoomItems()),
            M::command(QStringLiteral("&Fit to window"), zoom::FitToWindowId),
            M::command(QStringLiteral("&Actual Pixels"), zoom::ActualPixelsId),
            M::separator(),
            M::command(QStringLiteral("&Toolbar"), cmd::ViewToolbar),
            M::command(QStringLiteral("&Status Bar"), cmd::ViewStatusBar),
        }),
        M::popup(QStringLiteral("&Help"), {
            M::command(QStringLiteral("Online &Help\tF1"), cmd::HelpOnline),
            M::separator(),
            M::popup(QStringLiteral("Corvane Software on the &Web"), {
                M::command(QStringLiteral("Corvane Software Home"), cmd::WebHome),
                M::command(QStringLiteral("Corvane Software Forums"), cmd::WebForums),
            }),
            M::separator(),
            M::command(QStringLiteral("&About Lumora"), cmd::AppAbout),
        }),
    };
}

std::vector<std::uint16_t> mainToolbarItems()
{
    // The zeros stand between groups and are not commands; only the four nonzero ids have a label
    // in mainToolbarLabels.
    return {cmd::FileOpen, 0, cmd::PreviousImage, cmd::NextImage, 0, cmd::HelpOnline};
}

// The frame finds each button by id through CommandToIndex, so the order here is free, but each id
// must also be in mainToolbarItems.
std::vector<ToolbarLabel> mainToolbarLabels()
{
    return {{cmd::FileOpen, "Open"}, {cmd::PreviousImage, "Previous"}, {cmd::NextImage, "Next"}, {cmd::HelpOnline, "Online Help"}};
}
