/*
 * Checks the System Info page alone, without a sheet around it, by comparing the rows of its list
 * and the text its button copies. Each test adjusts a fake machine, moves its sources into a page
 * and calls initializeOnce(), which fills the list in place of a first showing. Changes to the
 * sources themselves must come before that move, while the fakes behind them can still be reached
 * through pointers afterwards. Rows are compared by position, so their order is part of what is
 * tested.
 */
#include "about/CAboutSystemInfoPage.h"

#include "FakePlatform.h"
#include "about/KernelVersionApi.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using Rows = std::vector<std::pair<QString, QString>>;

QTreeWidget* listOf(QWidget& page)
{
    return page.findChild<QTreeWidget*>(QStringLiteral("1003"));
}

// Reads the texts back from the widget, so the tests see what a user would. The list must exist,
// as it is not checked here.
Rows rowsOf(QWidget& page)
{
    Rows rows;
    QTreeWidget* list = listOf(page);
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows.emplace_back(list->topLevelItem(i)->text(0), list->topLevelItem(i)->text(1));
    return rows;
}

QString copiedText(QWidget& page)
{
    // Emptied first, so that text left by an earlier test cannot pass for a fresh copy.
    QGuiApplication::clipboard()->clear();
    page.findChild<QPushButton*>(QStringLiteral("1011"))->click();
    return QGuiApplication::clipboard()->text();
}

// What the default fake machine must give, in display order. Other tests rely on the positions:
// Internet Explorer is row 14, and the program's own version comes last, so dropping it leaves the
// other rows where they are.
const Rows kFullRows = {
    {"Windows Platform", "Windows XP Professional"},
    {"Windows Version", "5.1.2600"},
    {"Additional Platform Info", "Debian GNU/Linux 12 (bookworm)"},
    {"Windows Directory", ""},
    {"System Directory", ""},
    {"Temp Directory", "/tmp/"},
    {"Display Resolution", "1280 x 1024 (1920 x 1200 max)"},
    {"Display Depth", "24 bits (32 bits max)"},
    {"Physical RAM", "2,147,483,648 bytes (25% free)"},
    {"Page File Size", "0 bytes (0% free)"},
    {"Virtual Memory", "1,000 bytes (99% free)"},
    {"Free Disk Space", "85,476,585,472 bytes"},
    {"Free Disk Space (User)", "1,073,741,824 bytes"},
    {"Processor", "Intel(R) Xeon(R) Processor"},
    {"Internet Explorer Version", ""},
    {"Lumora Version", "1.0.0.3"},
};

TEST(CAboutSystemInfoPageTest, ListsTheMachineInOrder)
{
    FakeMachine machine;
    CAboutSystemInfoPage page(std::move(machine.sources));
    page.initializeOnce();
    EXPECT_EQ(rowsOf(page), kFullRows);
}

TEST(CAboutSystemInfoPageTest, GathersOnlyOnce)
{
    FakeMachine machine;
    // Fetched before the sources move, to change the fake behind the page's back later on.
    FixedSystem* system = machine.system;
    CAboutSystemInfoPage page(std::move(machine.sources));
    EXPECT_EQ(listOf(page)->topLevelItemCount(), 0);
    EXPECT_EQ(machine.displayRequests, 0) << "no display layer before the page shows";
    page.initializeOnce();
    // A second gathering would now show 1 byte of physical memory, so the unchanged rows below
    // prove that none took place.
    system->memory->totalPhysical = 1;
    page.initializeOnce();
    EXPECT_EQ(rowsOf(page), kFullRows);
    EXPECT_EQ(system->memoryQueries, 6);
    EXPECT_EQ(machine.displayRequests, 1);
}

TEST(CAboutSystemInfoPageTest, ListAndButtonAsTheTemplateSays)
{
    FakeMachine machine;
    CAboutSystemInfoPage page(std::move(machine.sources));
    page.initializeOnce();
    EXPECT_EQ(page.caption(), QStringLiteral("System Info"));
    QTreeWidget* list = listOf(page);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->columnCount(), 2);
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("Data"));
    EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("Value"));
    const int width = list->contentsRect().width();
    ASSERT_GT(width, 8);
    // The division comes first and drops the remainder: a width of 500 gives 62, so the first
    // column gets 186 and the second the remaining 314.
    EXPECT_EQ(list->columnWidth(0), 3 * (width / 8));
    EXPECT_EQ(list->columnWidth(0) + list->columnWidth(1), width);
    EXPECT_FALSE(list->isSortingEnabled());
    EXPECT_FALSE(list->header()->sectionsClickable());

    auto* button = page.findChild<QPushButton*>(QStringLiteral("1011"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("&Copy To Clipboard"));
    // The button lies wholly below the list, whatever the font makes of their sizes.
    EXPECT_LT(list->geometry().bottom(), button->geometry().top());
}

TEST(CAboutSystemInfoPageTest, CopiesTitleRuleAndOneLinePerRow)
{
    FakeMachine machine;
    machine.sources.productVersion = [] { return std::optional<QString>(); }; // no version block
    CAboutSystemInfoPage page(std::move(machine.sources));
    page.initializeOnce();
    ASSERT_EQ(listOf(page)->topLevelItemCount(), 15);

    const QString text = copiedText(page);
    QString expected = QStringLiteral("SYSTEM INFORMATION\r\n==================\r\n");
    // Stops one short of the end, since the row for the program's version is left out when there
    // is none.
    for (std::size_t i = 0; i + 1 < kFullRows.size(); ++i)
        expected += kFullRows[i].first + QStringLiteral(": ") + kFullRows[i].second + QStringLiteral("\r\n");
    EXPECT_EQ(text, expected);
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 17);
    // Title, rule and 15 rows make 17 lines. The same count for the bare line feed shows that none
    // occurs without a carriage return before it.
    EXPECT_EQ(text.count(QLatin1Char('\n')), 17);
    // A row with an empty value still keeps its name, colon and space.
    EXPECT_TRUE(text.endsWith(QStringLiteral("Internet Explorer Version: \r\n")));
}

TEST(CAboutSystemInfoPageTest, CopiesSymbolsAsTheyAre)
{
    FakeMachine machine;
    *machine.cpuid = RecordedCpuid();
    machine.cpuid->setVendor("GenuineIntel");
    machine.cpuid->setSignature(6, 7);
    CAboutSystemInfoPage page(std::move(machine.sources));
    page.initializeOnce();
    // The registered sign and the micro sign lie outside ASCII, so they would be the first to
    // suffer from a narrowing conversion on the way to the clipboard.
    EXPECT_TRUE(copiedText(page).contains(QString::fromUtf8("Processor: Pentium® III (0.25 µm)\r\n")));
}

TEST(CAboutSystemInfoPageTest, InternetExplorerOnlyOnExactSuccess)
{
    struct Case {
        long answer;
        const char* value;
    };
    // S_FALSE is not a failure code, so a test for mere success would let it through; the page
    // must accept S_OK alone.
    const Case cases[] = {{S_OK, "6.0.2900"}, {1 /* S_FALSE */, ""}, {E_FAIL, ""}};
    for (const Case& c : cases) {
        FakeMachine machine;
        machine.sources.internetExplorerVersion = [&c](std::uint32_t* major, std::uint32_t* minor, std::uint32_t* build) {
            *major = 6;
            *minor = 0;
            *build = 2900;
            // The numbers are filled in whatever the answer, so an empty row shows that the page
            // went by the answer and not by the numbers.
            return c.answer;
        };
        CAboutSystemInfoPage page(std::move(machine.sources));
        page.initializeOnce();
        EXPECT_EQ(rowsOf(page).at(14), std::make_pair(QStringLiteral("Internet Explorer Version"), QString::fromLatin1(c.value)))
            << c.answer;
    }
}

TEST(CAboutSystemInfoPageTest, FailedQuestionsLeaveValuesEmpty)
{
    FakeMachine machine;
    machine.windows->extended.reset(); // both version queries fail
    machine.system->distribution.reset();
    machine.system->temp.reset();
    machine.system->memory.reset();
    machine.system->disk.reset();
    machine.displays->current.reset();
    machine.cpuid->faulting = {0};
    machine.sources.productVersion = [] { return std::optional<QString>(); };
    CAboutSystemInfoPage page(std::move(machine.sources));
    page.initializeOnce();
    // Rows stay in place when their question fails, mostly with an empty value; the kernel-style
    // version falls back to zeros and the memory rows to 0 bytes, with 0% rather than a division
    // by the zero total. Only the program's version row disappears, which leaves 15.
    const Rows expected = {
        {"Windows Platform", ""},
        {"Windows Version", "0.0.0"},
        {"Additional Platform Info", ""},
        {"Windows Directory", ""},
        {"System Directory", ""},
        {"Temp Directory", ""},
        {"Display Resolution", ""},
        {"Display Depth", ""},
        {"Physical RAM", "0 bytes (0% free)"},
        {"Page File Size", "0 bytes (0% free)"},
        {"Virtual Memory", "0 bytes (0% free)"},
        {"Free Disk Space", ""},
        {"Free Disk Space (User)", ""},
        {"Processor", ""},
        {"Internet Explorer Version", ""},
    };
    EXPECT_EQ(rowsOf(page), expected);
}

TEST(CAboutSystemInfoPageTest, OnLinuxThePlatformRowIsEmptyAndTheVersionIsTheKernels)
{
    FakeMachine machine;
    machine.system->release = platform::KernelRelease{6, 18, 44};
    // Replaces the version source before the sources move into the page. It reads the release from
    // the same fake system that the line above has just set.
    machine.sources.version = std::make_unique<KernelVersionApi>(*machine.system);
    CAboutSystemInfoPage page(std::move(machine.sources));
    page.initializeOnce();
    const Rows rows = rowsOf(page);
    // The platform's name stays empty while the version row below still gets its three numbers, so
    // the two rows do not depend on each other.
    EXPECT_EQ(rows.at(0).second, QString());
    EXPECT_EQ(rows.at(1).second, QStringLiteral("6.18.44"));
}

} // namespace
