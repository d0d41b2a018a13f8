/*
 * Puts the two About pages into one property sheet and runs it modally. The temporary pointer in
 * RunAboutSheet keeps the sheet alive until DoModal returns, then destroys it.
 */
#include "about/AboutSheet.h"

#include "about/CAboutGeneralPage.h"
#include "about/CAboutSystemInfoPage.h"
#include "toolkit/PropertySheet.h"

std::unique_ptr<PropertySheet> BuildAboutSheet(QWidget* owner, const QString& homePageAddress,
                                               SystemInfoSources machine)
{
    auto sheet = std::make_unique<PropertySheet>(QStringLiteral("About Lumora"), owner);
    sheet->AddPage(new CAboutGeneralPage(homePageAddress));
    sheet->AddPage(new CAboutSystemInfoPage(std::move(machine)));
    return sheet;
}

void RunAboutSheet(QWidget* owner, const QString& homePageAddress)
{
    BuildAboutSheet(owner, homePageAddress, SystemInfoSources::forThisMachine())->DoModal();
}
