/*
 * Checks the addresses behind the help, home page and forums: the first must be a local file that
 * can be read and holds the expected title, the other two valid https URLs that differ from each
 * other.
 */
#include "support/QtPrinting.h"

#include "frame/WebAddresses.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QUrl>

namespace {

TEST(WebAddresses, HelpIsTheInstalledPageFoundFromTheProgramsFolder)
{
    const QUrl help(OnlineHelpAddress());
    ASSERT_TRUE(help.isLocalFile()) << qPrintable(help.toString());
    EXPECT_TRUE(help.toLocalFile().endsWith(QLatin1String("/share/lumora/help/index.html")));
    QFile page(help.toLocalFile());
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_TRUE(page.readAll().contains("<title>Lumora Help</title>"));
}

TEST(WebAddresses, HomeAndForumsAreWebAddresses)
{
    for (const QString& address : {HomePageAddress(), ForumsAddress()}) {
        // Strict parsing reports malformed characters that the default tolerant mode would repair.
        const QUrl url(address, QUrl::StrictMode);
        EXPECT_TRUE(url.isValid()) << qPrintable(address);
        EXPECT_EQ(url.scheme(), QStringLiteral("https"));
    }
    EXPECT_NE(HomePageAddress(), ForumsAddress());
}

}  // namespace
