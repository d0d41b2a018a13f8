/*
 * Checks the About sheet through its widgets, from its caption and buttons to what its two pages
 * show and when they ask for it. Most tests hand a fake machine's sources to BuildAboutSheet and
 * then find the controls by their numeric object names. Only the sources are moved out of the
 * machine, so its counters can still be read to tell whether a page has asked anything. The
 * fixture in the middle builds a sheet with the General page alone, to feed it program files and
 * icons of its own.
 */
#include "about/AboutSheet.h"
#include "about/CAboutGeneralPage.h"
#include "about/CAboutSystemInfoPage.h"
#include "toolkit/CXTHyperLink.h"
#include "toolkit/DialogUnits.h"
#include "toolkit/PropertySheet.h"

#include "FakePlatform.h"
#include "VersionBlockFiles.h"

#include <QAccessible>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kHomePage = QStringLiteral("https://lumora.example.org/");
// The text the page carries before it has looked up a version, and keeps when it finds none. A
// successful lookup replaces @VERSION@.
const QString kProductTemplate =
    QStringLiteral("Corvane Lumora 2003\nVersion @VERSION@\nFor Windows\u00AE 95/98/ME/NT4/2000/XP/2003");

// A missing label yields a text naming its id, so a comparison fails with a readable message
// instead of following a null pointer.
QString textOf(const QWidget* parent, const char* id)
{
    const auto* label = parent->findChild<QLabel*>(QString::fromLatin1(id));
    return label ? label->text() : QStringLiteral("<no control %1>").arg(QString::fromLatin1(id));
}

QStringList buttonTexts(const PropertySheet& sheet)
{
    QStringList texts;
    // The sheet's own buttons, not those on its pages.
    for (const auto* button : sheet.findChildren<QPushButton*>()) {
        // The tab widget is an ancestor of the pages, so this leaves out a page's own buttons,
        // such as the copy button of System Info.
        if (!sheet.tabs()->isAncestorOf(button))
            texts << button->text().remove(u'&');
    }
    return texts;
}

TEST(AboutSheet, HasItsCaptionTabsAndButtons)
{
    // Declared before the sheet so that it outlives it, being its parent.
    QWidget owner;
    FakeMachine machine;
    const auto sheet = BuildAboutSheet(&owner, kHomePage, std::move(machine.sources));
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("About Lumora"));
    EXPECT_EQ(sheet->parentWidget(), &owner);

    QStringList tabs;
    for (int i = 0; i < sheet->tabs()->count(); ++i)
        tabs << sheet->tabs()->tabText(i);
    EXPECT_EQ(tabs, (QStringList{QStringLiteral("General"), QStringLiteral("System Info")}));
    EXPECT_TRUE(qobject_cast<CAboutGeneralPage*>(sheet->page(0)));
    EXPECT_TRUE(qobject_cast<CAboutSystemInfoPage*>(sheet->page(1)));

    QStringList buttons = buttonTexts(*sheet);
    // Sorted because the order in which findChildren lists the buttons is not what is tested.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("Cancel"), QStringLiteral("OK")})) << "no Apply button";
}

TEST(AboutSheet, RunsModallyOnTheGeneralPageAndIsGoneAfterwards)
{
    QWidget owner;
    owner.show();
    bool seen = false;
    // Queued beforehand, because RunAboutSheet does not return while the sheet is open; the timer
    // fires inside the sheet's own event loop.
    QTimer::singleShot(0, [&] {
        auto* sheet = qobject_cast<PropertySheet*>(QApplication::activeModalWidget());
        ASSERT_TRUE(sheet);
        // Checked after the run, as the expectations in this lambda would prove nothing if it had
        // never found the sheet.
        seen = true;
        EXPECT_EQ(sheet->tabs()->currentIndex(), 0);
        EXPECT_TRUE(sheet->page(0)->initialized());
        // Closes the sheet, which lets RunAboutSheet return.
        sheet->findChild<QPushButton*>(QStringLiteral("2"))->click();
    });
    RunAboutSheet(&owner, kHomePage);
    EXPECT_TRUE(seen);
    // No sheet is left among the owner's children, so it has been destroyed and not merely hidden.
    EXPECT_TRUE(owner.findChildren<PropertySheet*>().isEmpty());
}

TEST(AboutSheet, GeneralPageShowsTheProgramsVersionIconAndLink)
{
    FakeMachine machine;
    const auto sheet = BuildAboutSheet(nullptr, kHomePage, std::move(machine.sources));
    const PropertyPage* page = sheet->page(0);
    // Nothing is asked before the page is first shown.
    EXPECT_EQ(textOf(page, "1031"), kProductTemplate);
    // The template holds just the first 256 characters of the notice; the full text comes in when
    // the page is shown.
    EXPECT_EQ(textOf(page, "1002").size(), 256);

    sheet->show();
    EXPECT_EQ(textOf(page, "1031"),
              QStringLiteral("Corvane Lumora 2003\nVersion 1.0.0.3\nFor Windows\u00AE 95/98/ME/NT4/2000/XP/2003"));
    const QString warning = textOf(page, "1002");
    EXPECT_GT(warning.size(), 256);
    EXPECT_TRUE(warning.endsWith(u'.')) << "the whole notice, not the template's cut copy";

    const auto* link = page->findChild<CXTHyperLink*>(QStringLiteral("1010"));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->text(), QStringLiteral("Visit Corvane Software's home page"));
    EXPECT_EQ(link->GetURL(), kHomePage);

    const auto* icon = page->findChild<QLabel*>(QStringLiteral("1043"));
    ASSERT_TRUE(icon);
    EXPECT_FALSE(icon->pixmap().isNull());
    // Measured in device-independent pixels, so the check also holds on a screen whose scale gives
    // the pixmap more real ones.
    EXPECT_EQ(icon->pixmap().deviceIndependentSize().toSize(), QSize(32, 32));
}

TEST(AboutSheet, GeneralPageLaysOutTheTemplateInDialogUnits)
{
    CAboutGeneralPage page(kHomePage);
    // The expected boxes are converted with the page's own font, since dialog units depend on it
    // and fixed pixel numbers would fail under another font.
    const DialogUnits units(page.font());
    EXPECT_EQ(page.size(), units.size(261, 198));
    const struct {
        const char* id;
        QRect box;
    } controls[] = {
        {"1031", {38, 7, 216, 27}},
        {"1002", {38, 68, 216, 56}},
        {"1043", {7, 7, 20, 20}},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.id);
        const auto* control = page.findChild<QWidget*>(QString::fromLatin1(c.id));
        // Ends the test here, before the pointer is used below.
        ASSERT_TRUE(control);
        EXPECT_EQ(control->geometry(), units.rect(c.box.x(), c.box.y(), c.box.width(), c.box.height()));
    }
    // The link starts where the template puts it and is wide enough for its whole text.
    const auto* link = page.findChild<QWidget*>(QStringLiteral("1010"));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->geometry().topLeft(), units.rect(38, 183, 120, 8).topLeft());
    EXPECT_EQ(link->height(), units.y(8));
    // Either bound may be the larger one: the template's 120 units, or the room the text needs in
    // the current font.
    EXPECT_GE(link->width(), std::max(units.x(120), link->sizeHint().width()));
}

// Gives each test a temporary folder for program files and a way to show a General page that reads
// one of them. The folder lives as long as the fixture, so a file is still there when the page
// looks for it.
class GeneralPageSourcesTest : public ::testing::Test {
protected:
    // Shows a General page that reads the version of `program` and gets `icon`.
    std::unique_ptr<PropertySheet> showPage(const QString& program, const QIcon& icon)
    {
        auto sheet = std::make_unique<PropertySheet>(QStringLiteral("About Lumora"), nullptr);
        // Both functions capture by value, since the page keeps them after showPage and its
        // reference parameters are gone.
        sheet->AddPage(new CAboutGeneralPage(kHomePage, {[program] { return program; }, [icon] { return icon; }}));
        sheet->show();
        return sheet;
    }

    QTemporaryDir m_dir;
};

TEST_F(GeneralPageSourcesTest, ShowsTheProductVersionOfTheProgramFile)
{
    // The two versions differ so that showing the wrong one fails the test. 65535 is the largest
    // number a part can hold, which also proves that the parts are read as unsigned.
    const QString program = writeProgram(
        m_dir, QStringLiteral("lumora"), BuildVersionInfo(versionFields({65535, 65535, 65535, 65535}, {1, 0, 3, 12})));
    const auto sheet = showPage(program, QIcon());
    // Section 1 is the second line of the text, counted from zero.
    EXPECT_EQ(textOf(sheet->page(0), "1031").section(u'\n', 1, 1), QStringLiteral("Version 65535.65535.65535.65535"));
}

TEST_F(GeneralPageSourcesTest, WithoutAVersionOrIconThePageKeepsItsTemplate)
{
    VersionInfoFields untranslated = versionFields({1, 0, 0, 3}, {1, 0, 0, 3});
    // With no translations MakeVersionInfoTree leaves out the VarFileInfo node, while the fixed
    // information is still written. The page is expected to keep its template even so.
    untranslated.translations.clear();
    const struct {
        const char* label;
        QString program;
    } cases[] = {
        {"no program path", QString()},
        {"no such file", m_dir.filePath(QStringLiteral("gone"))},
        {"no version block", writeProgram(m_dir, QStringLiteral("plain"), QByteArray())},
        {"no translation", writeProgram(m_dir, QStringLiteral("untranslated"), BuildVersionInfo(untranslated))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto sheet = showPage(c.program, QIcon());
        EXPECT_EQ(textOf(sheet->page(0), "1031"), kProductTemplate);
        EXPECT_TRUE(sheet->page(0)->findChild<QLabel*>(QStringLiteral("1043"))->pixmap().isNull());
        EXPECT_EQ(sheet->page(0)->findChild<CXTHyperLink*>(QStringLiteral("1010"))->GetURL(), kHomePage);
        // A failed lookup has to stay silent, so no message box may be open among the
        // application's windows.
        for (const QWidget* window : QApplication::topLevelWidgets())
            EXPECT_FALSE(window->isVisible() && qobject_cast<const QMessageBox*>(window)) << "no message";
    }
}

// Each page gathers what it shows the first time it is shown: System Info
// asks nothing, the display layer included, until its tab is chosen.
TEST(AboutSheet, SystemInfoGathersOnlyWhenItsTabIsFirstChosen)
{
    FakeMachine machine;
    const auto sheet = BuildAboutSheet(nullptr, kHomePage, std::move(machine.sources));
    sheet->show();
    EXPECT_TRUE(sheet->page(0)->initialized());
    EXPECT_FALSE(sheet->page(1)->initialized());
    EXPECT_EQ(machine.displayRequests, 0);
    // The pointer still reaches the fake system after the sources have moved into the sheet, so it
    // counts what the page asks.
    EXPECT_EQ(machine.system->memoryQueries, 0);

    sheet->tabs()->setCurrentIndex(1);
    EXPECT_TRUE(sheet->page(1)->initialized());
    EXPECT_EQ(machine.displayRequests, 1);
    const auto* list = sheet->page(1)->findChild<QTreeWidget*>(QStringLiteral("1003"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->topLevelItemCount(), 16);
    // Row 6, counted from zero, is the display resolution, whose value comes from the display
    // layer requested just before.
    EXPECT_EQ(list->topLevelItem(6)->text(1), QStringLiteral("1280 x 1024 (1920 x 1200 max)"));

    // Leaving the tab and coming back shows the page a second time. A page that gathered on each
    // showing would raise both counters.
    sheet->tabs()->setCurrentIndex(0);
    sheet->tabs()->setCurrentIndex(1);
    EXPECT_EQ(machine.displayRequests, 1);
    // Six is what one gathering costs.
    EXPECT_EQ(machine.system->memoryQueries, 6) << "gathered once";
}

// Every page and control says what it is to assistive technology.
TEST(AboutSheet, PagesAndControlsHaveNames)
{
    FakeMachine machine;
    const auto sheet = BuildAboutSheet(nullptr, kHomePage, std::move(machine.sources));
    sheet->show();
    // Shows the second page as well, so that it has been filled before its names are read.
    sheet->tabs()->setCurrentIndex(1);
    const auto nameOf = [](QWidget* widget) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        return accessible ? accessible->text(QAccessible::Name) : QStringLiteral("<none>");
    };
    EXPECT_EQ(nameOf(sheet->page(0)), QStringLiteral("General"));
    EXPECT_EQ(nameOf(sheet->page(1)), QStringLiteral("System Info"));
    EXPECT_EQ(nameOf(sheet->page(1)->findChild<QTreeWidget*>(QStringLiteral("1003"))), QStringLiteral("System information"));
    EXPECT_EQ(nameOf(sheet->page(0)->findChild<QLabel*>(QStringLiteral("1043"))), QStringLiteral("Lumora icon"));
    // Looks at whatever takes the focus, without a list to keep up to date. The page of the tab
    // not chosen is hidden, so its controls are passed over here.
    for (QWidget* control : sheet->findChildren<QWidget*>()) {
        // A control whose focus goes to another is named by that one.
        if (control->isVisibleTo(sheet.get()) && control->focusPolicy() != Qt::NoFocus && !control->focusProxy())
            EXPECT_FALSE(nameOf(control).isEmpty()) << control->metaObject()->className() << " " << control->objectName().toStdString();
    }
}

} // namespace
