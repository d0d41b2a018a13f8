/*
 * Builds the General page in two stages. The constructor lays out the controls and caches pointers
 * to two of them; OnInitDialog later puts in the full legal notice, the version read from the
 * program's file, the icon and the link address. The stages meet through the numeric control ids,
 * which serve as object names for findChild, so an id must be the same in both.
 */
#include "about/CAboutGeneralPage.h"

#include "about/CVersionBlock.h"
#include "about/VersionText.h"
#include "platform/system/ProgramPath.h"
#include "resources/ApplicationIcon.h"
#include "toolkit/CXTHyperLink.h"
#include "toolkit/DialogControls.h"
#include "toolkit/DialogUnits.h"

#include <QLabel>

#include <algorithm>

namespace {

constexpr int kProductText = 1031;
constexpr int kLegalWarning = 1002;
constexpr int kHomePageLink = 1010;
constexpr int kIcon = 1043;
// The icon control shows the icon at the classic large-icon size.
constexpr int kIconSize = 32;

// The text is built on the first call and shared by reference afterwards.
const QString& legalWarning()
{
    static const QString text = QStringLiteral(
        "Warning: this program is protected by copyright law and international treaties. "
        "You may use it and pass on unchanged copies of it free of charge. Selling it, "
        "changing it, or copying or distributing it or any part of it in any other way "
        "without the written permission of Corvane Software is not allowed and may lead "
        "to civil and criminal penalties.");
    return text;
}

// Template 101, in dialog units.
void buildTemplate(QWidget* page)
{
    const DialogUnits units(page->font());
    AddStaticText(page, units, kProductText,
              QStringLiteral("Corvane Lumora 2003\nVersion @VERSION@\nFor Windows\u00AE 95/98/ME/NT4/2000/XP/2003"),
              {38, 7, 216, 27});
    AddStaticText(page, units, 0, QStringLiteral("Copyright \u00A9 2003 Corvane Software. All rights reserved."),
              {38, 37, 216, 29});
    // The template's copy of the notice is cut at 256 characters; the page
    // puts in the whole one when it starts.
    AddStaticText(page, units, kLegalWarning, legalWarning().left(256), {38, 68, 216, 56});

    auto* link = new CXTHyperLink(QStringLiteral("Visit Corvane Software's home page"), page);
    // The link is created here by hand, so it has to be given the object name under which
    // DoDataExchange looks for it.
    link->setObjectName(ControlName(kHomePageLink));
    units.place(link, 38, 183, 120, 8);
    // The template's width was measured for another font; never cut the text.
    link->resize(std::max(link->width(), link->sizeHint().width()), link->height());

    AddIconControl(page, units, kIcon, {7, 7, 20, 20})->setAccessibleName(QStringLiteral("Lumora icon"));
}

} // namespace

GeneralPageSources GeneralPageSources::Program()
{
    // Both members hold callables, so the path and the icon are fetched when OnInitDialog calls
    // them, not when the page is built.
    return {ProgramFilePath, ApplicationIcon};
}

CAboutGeneralPage::CAboutGeneralPage(const QString& homePageAddress, GeneralPageSources sources)
    : PropertyPage(QStringLiteral("General"), 261, 198)
    , m_homePageAddress(homePageAddress)
    , m_sources(std::move(sources))
{
    // The controls must exist before DoDataExchange searches for them; in the other order both
    // cached pointers would stay null.
    buildTemplate(this);
    DoDataExchange();
}

void CAboutGeneralPage::DoDataExchange()
{
    m_homePageLink = findChild<CXTHyperLink*>(ControlName(kHomePageLink));
    m_icon = findChild<QLabel*>(ControlName(kIcon));
}

bool CAboutGeneralPage::OnInitDialog()
{
    PropertyPage::OnInitDialog();
    findChild<QLabel*>(ControlName(kLegalWarning))->setText(legalWarning());

    const QString programFile = m_sources.programFilePath();
    auto* productText = findChild<QLabel*>(ControlName(kProductText));
    CVersionBlock version;
    if (version.Load(programFile)) {
        productText->setText(InsertVersion(productText->text(), DottedVersion(version.ProductVersionText())));
        version.Reset();
    }

    const QIcon icon = m_sources.applicationIcon();
    // A null icon leaves the control as the template made it. The size is in logical pixels: at a
    // device pixel ratio of 2, 32 x 32 asks for up to 64 x 64 real ones.
    if (!icon.isNull())
        SetIcon(m_icon, icon.pixmap(QSize(kIconSize, kIconSize), devicePixelRatioF()));

    m_homePageLink->SetURL(m_homePageAddress);
    return true;
}
