/*
 * Checks how a web address reaches a browser, from cutting the registered command at its
 * placeholder to starting programs. The command tests work on text alone. The fixture tests put
 * recording scripts on PATH and a handler entry in a temporary data folder, then call OpenWebPage
 * and read what each script was given. The path they follow is xdg-open first, then the program
 * that xdg-mime names for HTML, either at once when there is no opener or later from the event
 * loop when the opener exits with an error.
 */
#include "FakePrograms.h"
#include "support/QtPrinting.h"
#include "support/ScopedEnvironment.h"

#include "platform/programs/OpenWebPage.h"
#include "platform/programs/ShowWindowCommands.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

namespace {

TEST(WebCommand, CutsAtTheQuotedPlaceholderFirstThenTheBareOne)
{
    struct Case {
        const char* registered;
        const char* cut;
    };
    const Case cases[] = {
        {R"(browser --new-window "%u" --private)", "browser --new-window "},
        {R"(browser --new-window %u --private)", "browser --new-window "},
        {R"(browser "%U")", "browser "},
        {R"(browser %F)", "browser "},
        {R"(browser --flag %u "%f")", "browser --flag %u "},  // the quoted one wins
        {R"(browser --flag)", "browser --flag"},               // no placeholder: whole
        {R"(browser %i --name %c)", "browser %i --name %c"},  // other codes are no placeholder
    };
    for (const Case& c : cases)
        EXPECT_EQ(CutAtAddressPlaceholder(QString::fromUtf8(c.registered)), QString::fromUtf8(c.cut)) << c.registered;
}

TEST(WebCommand, BuildsAnArgumentVectorWithTheAddressAsOneArgument)
{
    const QString address = QStringLiteral("https://example.org/a b?x=1&y=\"2\" ; $(id) `id` | 'q'");
    struct Case {
        const char* registered;
        QStringList arguments;
    };
    // Whatever follows the placeholder is dropped, so --private is missing from the first result,
    // and the address is appended even where no placeholder was registered. Remaining field codes
    // are resolved by the splitting: %i vanishes and 100%% becomes 100%.
    const Case cases[] = {
        {R"(browser --new-window "%u" --private)", {"browser", "--new-window", address}},
        {R"(browser %U)", {"browser", address}},
        {R"(browser)", {"browser", address}},
        {R"("/opt/My Browser/run" --x %f)", {"/opt/My Browser/run", "--x", address}},
        {R"(browser --icon %i %u)", {"browser", "--icon", address}},
        {R"(browser --percent=100%% %u)", {"browser", "--percent=100%", address}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildWebCommand(QString::fromUtf8(c.registered), address), c.arguments) << c.registered;
}

TEST(WebCommand, RefusesWhatCannotBeRunOrIsTooLong)
{
    // "b %u" is cut to "b ", so the line is "b", two spaces and the address.
    const QString fits(int(kMaxWebCommandLength) - 3, QLatin1Char('a'));
    // That makes 2 + 1 + (limit - 3) characters, exactly the limit, so one more must be refused.
    EXPECT_TRUE(BuildWebCommand(QStringLiteral("b %u"), fits));
    EXPECT_FALSE(BuildWebCommand(QStringLiteral("b %u"), fits + QLatin1Char('a')));
    EXPECT_FALSE(BuildWebCommand(QStringLiteral(R"("browser --open %u)"), QStringLiteral("x")));  // open quote
    EXPECT_FALSE(BuildWebCommand(QStringLiteral("%u"), QStringLiteral("x")));  // nothing left to run
    EXPECT_FALSE(BuildWebCommand(QString(), QStringLiteral("x")));
}

// OpenWebPage with the desktop's programs replaced by recording fakes.
class OpenWebPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // PATH is replaced, not extended, so an opener or browser installed on the machine cannot
        // be found. The fake scripts call their own tools by absolute path for the same reason.
        m_environment.set("PATH", QFile::encodeName(m_fakes.folder()));
        m_environment.set("XDG_DATA_HOME", QFile::encodeName(m_data.path()));
        m_environment.set("XDG_DATA_DIRS", QFile::encodeName(m_data.path() + QStringLiteral("/none")));
    }

    // Registers `exec` as the HTML handler, as "vendor-fakebrowser.desktop"
    // kept in a vendor subfolder.
    void registerHtmlHandler(const QByteArray& exec)
    {
        // The id has a hyphen where the file below has a folder, so finding the entry also
        // exercises the lookup in subfolders.
        m_fakes.add(QStringLiteral("xdg-mime"), 0, "vendor-fakebrowser.desktop");
        QDir().mkpath(m_data.path() + QStringLiteral("/applications/vendor"));
        QFile entry(m_data.path() + QStringLiteral("/applications/vendor/fakebrowser.desktop"));
        entry.open(QIODevice::WriteOnly);
        // The action group carries an Exec of its own, so a reader that ignores groups would start
        // wrongbrowser.
        entry.write("[Desktop Entry]\nType=Application\nName=Fake\nExec=" + exec +
                    "\n\n[Desktop Action private]\nExec=wrongbrowser %u\n");
    }

    // Lets the event loop run, so whatever the launcher does later happens.
    static void runEvents(int ms)
    {
        // Uses up the whole time even when no events are pending. Checks that something did not
        // happen need that wait, as they would otherwise pass too early.
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
    }

    FakePrograms m_fakes;
    QTemporaryDir m_data;
    ScopedEnvironment m_environment;
    // Blanks, quotes and shell characters are mixed in so that any splitting or expansion on the
    // way would change the recorded argument.
    const QString m_address = QStringLiteral("https://example.org/a page?q=1&r=$(touch pwned);echo 'x' \"y\" `id` | cat");
};

TEST_F(OpenWebPageTest, TheDesktopOpenerGetsTheAddressUntouchedAndNothingElseIsAsked)
{
    m_fakes.add(QStringLiteral("xdg-open"), 0);
    // The fallback is fully set up, so its absence below shows that it was not asked, not that it
    // could not run.
    registerHtmlHandler("fakebrowser %u");
    m_fakes.add(QStringLiteral("fakebrowser"));

    EXPECT_TRUE(OpenWebPage(m_address, SW_SHOWNORMAL));
    EXPECT_EQ(m_fakes.arguments(QStringLiteral("xdg-open")), QStringList{m_address});
    // Gives the event loop time to notice the opener's exit and start a fallback before the checks
    // that none ran.
    runEvents(500);
    EXPECT_FALSE(m_fakes.ran(QStringLiteral("xdg-mime")));
    EXPECT_FALSE(m_fakes.ran(QStringLiteral("fakebrowser")));
}

TEST_F(OpenWebPageTest, AnOpenerThatStaysInTheForegroundIsNotWaitedForAndNeedsNoFallback)
{
    m_fakes.add(QStringLiteral("xdg-open"), 0, {}, 10);
    registerHtmlHandler("fakebrowser %u");
    m_fakes.add(QStringLiteral("fakebrowser"));

    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(OpenWebPage(m_address, SW_SHOWNORMAL));
    // The opener stays 10 s; starting it takes a fork and an exec, which a
    // loaded machine may stretch past 100 ms, so the bound only has to tell
    // "started" from "waited".
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(m_fakes.arguments(QStringLiteral("xdg-open")), QStringList{m_address});
    runEvents(1000);
    EXPECT_FALSE(m_fakes.ran(QStringLiteral("xdg-mime")));
    EXPECT_FALSE(m_fakes.ran(QStringLiteral("fakebrowser")));
}

TEST_F(OpenWebPageTest, WhenTheOpenerFailsLaterTheRegisteredHtmlProgramOpensTheAddress)
{
    // The exit code is known only after the opener has been started, so OpenWebPage has already
    // answered true by then. The fallback starts from the event loop, which arguments() keeps
    // running while it waits.
    m_fakes.add(QStringLiteral("xdg-open"), 3);
    registerHtmlHandler(R"(fakebrowser --new-window "%u" --private)");
    m_fakes.add(QStringLiteral("fakebrowser"));
    m_fakes.add(QStringLiteral("wrongbrowser"));

    EXPECT_TRUE(OpenWebPage(m_address, SW_SHOWNORMAL));
    EXPECT_EQ(m_fakes.arguments(QStringLiteral("xdg-mime")),
              (QStringList{QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/html")}));
    // --private stood after the placeholder and is gone, while --new-window stays as an argument
    // of its own.
    EXPECT_EQ(m_fakes.arguments(QStringLiteral("fakebrowser")), (QStringList{QStringLiteral("--new-window"), m_address}));
    EXPECT_FALSE(m_fakes.ran(QStringLiteral("wrongbrowser")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("pwned")));
}

TEST_F(OpenWebPageTest, WithoutAnOpenerTheRegisteredProgramIsUsed)
{
    registerHtmlHandler("fakebrowser");
    m_fakes.add(QStringLiteral("fakebrowser"));

    EXPECT_TRUE(OpenWebPage(m_address, SW_SHOWNORMAL));
    EXPECT_EQ(m_fakes.arguments(QStringLiteral("fakebrowser")), QStringList{m_address});
}

// With no xdg-open on PATH, the fallback is tried within the call, so its failure can still be
// returned. The blocks build on each other: each replaces the xdg-mime answer or the entry of the
// one before and gets one step further.
TEST_F(OpenWebPageTest, WithoutAnOpenerAnswersFalseWhenTheRegisteredProgramCannotStart)
{
    {
        SCOPED_TRACE("no handler registered");
        m_fakes.add(QStringLiteral("xdg-mime"), 0);
        EXPECT_FALSE(OpenWebPage(m_address, SW_SHOWNORMAL));
    }
    {
        SCOPED_TRACE("the registered entry has no file");
        m_fakes.add(QStringLiteral("xdg-mime"), 0, "missing.desktop");
        EXPECT_FALSE(OpenWebPage(m_address, SW_SHOWNORMAL));
    }
    {
        SCOPED_TRACE("the registered program is not installed");
        registerHtmlHandler("notinstalled %u");
        EXPECT_FALSE(OpenWebPage(m_address, SW_SHOWNORMAL));
    }
    {
        SCOPED_TRACE("the command would be too long");
        registerHtmlHandler("fakebrowser %u");
        // The browser now exists and is registered, which leaves the length as the only reason to
        // refuse.
        m_fakes.add(QStringLiteral("fakebrowser"));
        EXPECT_FALSE(OpenWebPage(QString(600, QLatin1Char('a')), SW_SHOWNORMAL));
        EXPECT_FALSE(m_fakes.ran(QStringLiteral("fakebrowser")));
    }
    // The working handler from the last block is still in place, so it is the empty address that
    // is refused.
    EXPECT_FALSE(OpenWebPage(QString(), SW_SHOWNORMAL));
}

}  // namespace
