#include "about/AboutSheet.h"

#include "about/CAboutGeneralPage.h"
#include "toolkit/PropertySheet.h"

std::unique_ptr<PropertySheet> BuildAboutSheet(QWidget* owner, const QString& homePageAddress)
{
    auto sheet = std::make_unique<PropertySheet>(QStringLiteral("About Lumora"), owner);
    sheet->AddPage(new CAboutGeneralPage(homePageAddress));
    return sheet;
}

void RunAboutSheet(QWidget* owner, const QString& homePageAddress)
{
    BuildAboutSheet(owner, homePageAddress)->DoModal();
}
