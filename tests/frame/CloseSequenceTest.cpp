/*
 * Closes a frame and checks what reaches the settings, in some tests by starting a second frame on
 * the same store. A test shows the frame at its saved placement first and sets its geometry
 * afterwards, since the placing would otherwise override it. The placement is written during the
 * close, so stored() and restart() are of use only after one.
 */
#include "FrameFixture.h"

#include "support/FileSizeLimit.h"
#include "toolkit/CXTWindowPlacement.h"
#include "toolkit/NormalGeometryKeeper.h"
#include "viewing/CPicturePane.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

namespace {

struct CloseSequence : FrameFixture {
    // Follows the order of a program start: build, load, then show at the stored placement. The
    // caller owns the new frame, which shares the settings with the fixture's own.
    std::unique_ptr<CPictalFrame> restart()
    {
        auto next = std::make_unique<CPictalFrame>(settings);
        EXPECT_TRUE(next->LoadFrame());
        next->ShowAtSavedPlacement(10);
        return next;
    }

    // Gives nothing when the placement cannot be loaded, so callers assert on the result before
    // they look into it.
    std::optional<CXTWindowPlacement> stored() const
    {
        CXTWindowPlacement placement;
        if (!placement.LoadWindowPos(settings))
            return std::nullopt;
        return placement;
    }
};

const QRect kNormal(QPoint(140, 90), QSize(640, 480));

} // namespace

TEST_F(CloseSequence, ClosingClearsThePictureAndStoresBarsAndPlacement)
{
    frame->ShowAtSavedPlacement(10);
    frame->setGeometry(kNormal);
    // The pane's fields are filled by hand, without loading a file, so that finding them empty
    // afterwards shows that the close cleared them.
    frame->pane().currentPath = QStringLiteral("/pictures/cat.jpg");
    frame->pane().folderList = {QStringLiteral("/pictures/cat.jpg")};
    ASSERT_TRUE(frame->close());

    EXPECT_TRUE(frame->pane().currentPath.isEmpty());
    EXPECT_TRUE(frame->pane().folderList.isEmpty());
    EXPECT_EQ(settings.readNumber(QStringLiteral("Control Bar State-Summary"), QStringLiteral("Bars")), 2u);
    const QSize screen = QGuiApplication::primaryScreen()->size();
    EXPECT_EQ(settings.readNumber(QStringLiteral("Control Bar State-Summary"), QStringLiteral("ScreenCX")),
              static_cast<std::uint32_t>(screen.width()));
    EXPECT_EQ(settings.readNumber(QStringLiteral("Control Bar State-Summary"), QStringLiteral("ScreenCY")),
              static_cast<std::uint32_t>(screen.height()));
    // The bars are numbered from zero, matching the count of 2 above: Bar0 is the toolbar and Bar1
    // the status bar.
    EXPECT_EQ(settings.readNumber(QStringLiteral("Control Bar State-Bar0"), QStringLiteral("BarID")), 59392u);
    EXPECT_EQ(settings.readNumber(QStringLiteral("Control Bar State-Bar1"), QStringLiteral("BarID")), 59393u);
    const auto placement = stored();
    ASSERT_TRUE(placement);
    EXPECT_EQ(placement->showCommand, SW_SHOWNORMAL);
    EXPECT_EQ(placement->normalRect, kNormal);
}

TEST_F(CloseSequence, PlacementComesBackNormalMaximisedOrFromMinimised)
{
    // A minimised window is stored as a normal one, so the next start does not come up minimised.
    // In all three cases the stored rectangle is the normal one, not the maximised or minimised
    // one.
    const struct {
        const char* name;
        Qt::WindowState state;
        std::uint32_t storedShow;
        bool maximisedAgain;
    } cases[] = {
        {"normal", Qt::WindowNoState, SW_SHOWNORMAL, false},
        {"maximised", Qt::WindowMaximized, SW_SHOWMAXIMIZED, true},
        {"minimised", Qt::WindowMinimized, SW_SHOWNORMAL, false},
    };
    for (const auto& c : cases) {
        auto first = std::make_unique<CPictalFrame>(settings);
        ASSERT_TRUE(first->LoadFrame());
        // The cases share one store, so after the first case this opens with the record the
        // previous case left. Setting the geometry next gives each case the same normal place.
        first->ShowAtSavedPlacement(10);
        first->setGeometry(kNormal);
        // A user takes a moment between resizing and maximising.
        QTest::qWait(NormalGeometryKeeper::MaximisingMomentMs + 100);
        first->setWindowState(c.state);
        QTest::qWait(10);
        first->close();
        const auto placement = stored();
        ASSERT_TRUE(placement) << c.name;
        EXPECT_EQ(placement->showCommand, c.storedShow) << c.name;
        EXPECT_EQ(placement->normalRect, kNormal) << c.name;

        const auto next = restart();
        EXPECT_EQ(next->isMaximized(), c.maximisedAgain) << c.name;
        EXPECT_FALSE(next->isMinimized()) << c.name;
        EXPECT_EQ(next->normalGeometry(), kNormal) << c.name;
        next->close();
    }
}

// Opened at its stored place, then moved and resized: the close stores the
// new place, not the one it opened at.
TEST_F(CloseSequence, AWindowMovedBeforeClosingStoresItsNewPlace)
{
    frame->ShowAtSavedPlacement(10);
    frame->setGeometry(kNormal);
    frame->close();
    const auto next = restart();
    // Had the window not opened at its stored place, the check at the end would not show that a
    // later move replaces it.
    ASSERT_EQ(next->geometry(), kNormal);
    const QRect moved(QPoint(60, 40), QSize(600, 420));
    next->setGeometry(moved);
    next->close();
    const auto placement = stored();
    ASSERT_TRUE(placement);
    EXPECT_EQ(placement->normalRect, moved);
}

TEST_F(CloseSequence, ABadStoredRecordLeavesTheDefaultPlace)
{
    settings.writeBinary(QStringLiteral("Settings"), QStringLiteral("Window Position"), QByteArray(47, '\x01'));
    // Read before the frame is shown, so it is the size that loading alone gives.
    const QSize defaultSize = frame->size();
    frame->ShowAtSavedPlacement(10);
    EXPECT_FALSE(frame->isMaximized());
    EXPECT_EQ(frame->size(), defaultSize);
}

// A close writes all its values in one go. On a disk too full for them the
// settings of that close are lost, never the file: a separate, smaller
// write of the placement alone would fit here and change the file.
TEST_F(CloseSequence, ACloseThatCannotSaveKeepsTheFileAndSaysSoOnce)
{
    const QByteArray handWritten = "; set by hand\n[Options]\nDefaultImageFolder=/home/me/Pictures\n";
    QFile file(settings.filePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(handWritten);
    file.close();
    frame->ShowAtSavedPlacement(10);
    frame->setGeometry(kNormal);

    testing::internal::CaptureStderr();
    {
        // Writing may go only 200 bytes past the present length of the file. The limit lives in
        // its own block and is gone before the file is read back.
        const FileSizeLimit limit(handWritten.size() + 200);
        ASSERT_TRUE(frame->close());
    }
    const std::string said = testing::internal::GetCapturedStderr();

    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), handWritten);
    // The whole output is compared, so a second message, or any other text, would fail the test.
    EXPECT_EQ(QString::fromStdString(said),
              QStringLiteral("Lumora could not save its settings: %1: File too large\n").arg(settings.filePath()));
}

// Moved to a screen of a larger scale, a window mutter had maximised and
// restored comes out at its minimum. The next start must not be that small.
TEST_F(CloseSequence, AFrameShrunkToItsMinimumIsStoredAtItsLastSize)
{
    frame->ShowAtSavedPlacement(10);
    frame->setGeometry(kNormal);
    const QSize minimum = frame->minimumSize();
    ASSERT_FALSE(minimum.isEmpty()) << "the frame's bars give it a minimum";
    const QRect shrunk(QPoint(700, 300), minimum);
    frame->setGeometry(shrunk);
    // The frame must really have taken its minimum size, or the stored size below would prove
    // nothing.
    ASSERT_EQ(frame->geometry(), shrunk);
    ASSERT_TRUE(frame->close());

    const auto placement = stored();
    ASSERT_TRUE(placement);
    // Place and size come from different moments: the corner (700, 300) is where the window was
    // closed, and 640 by 480 is the last size above the minimum.
    EXPECT_EQ(placement->normalRect, QRect(shrunk.topLeft(), kNormal.size()));
}
