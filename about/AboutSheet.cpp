#include "about/AboutSheet.h"

#include "about/CAboutGeneralPage.h"
#include "about/CAboutSystemInfoPage.h"
#include "about/ProgramVersion.h"
#include "platform/DisplayModes.h"
#include "toolkit/PropertySheet.h"

std::unique_ptr<PropertySheet> BuildAboutSheet(QWidget* owner, const QString& homePageAddress)
{
    auto sheet = std::make_unique<PropertySheet>(QStringLiteral("About Lumora"), owner);
    sheet->AddPage(new CAboutGeneralPage(homePageAddress));
    sheet->AddPage(new CAboutSystemInfoPage(
        SystemInfoSources::forThisMachine(platform::systemDisplayModes(), ProgramProductVersion)));
    return sheet;
}

void RunAboutSheet(QWidget* owner, const QString& homePageAddress)
{
    BuildAboutSheet(owner, homePageAddress)->DoModal();
}
