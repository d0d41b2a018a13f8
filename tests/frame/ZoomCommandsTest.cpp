#include "BrowsingFixture.h"

#include <QApplication>

namespace {
constexpr std::uint16_t Open = 57601, Zoom50 = 32791, Zoom100 = 32788, Zoom200 = 32792, Fit = 32787, Actual = 32814;
constexpr std::uint16_t AllZooms[] = {32789, 32809, 32810, 32790, 32811, 32791, 32812, 32788,
                                      32792, 32793, 32794, 32795, 32796, 32797, 32798, 32800};

struct ZoomCommands : BrowsingFixture {
    // The zoom items that carry a check mark.
    std::vector<std::uint16_t> checkedZooms()
    {
        std::vector<std::uint16_t> ids;
        for (std::uint16_t id : AllZooms)
            if (checked(id))
                ids.push_back(id);
        if (checked(Actual))
            ids.push_back(Actual);
        if (checked(Fit))
            ids.push_back(Fit);
        return ids;
    }
};
} // namespace

TEST_F(ZoomCommands, TheFirstDialogOpenShowsActualPixelsWhateverTheEmptyViewWasSetTo)
{
    makePicture(QStringLiteral("a.png"), {300, 200});
    makePicture(QStringLiteral("b.png"), {300, 200});
    view().OnZoomCommand(1117);   // "Fit to window" from the right-click menu of the empty view
    ASSERT_TRUE(view().IsFitToWindow());
    ASSERT_EQ(view().GetZoom(), 10);

    openThroughDialog(path(QStringLiteral("a.png")));
    EXPECT_EQ(view().GetZoom(), 100);
    EXPECT_FALSE(view().IsFitToWindow());
    EXPECT_EQ(checkedZooms(), (std::vector<std::uint16_t>{Zoom100, Actual}));

    // Later opens keep the zoom in force, or fit when fitting is on.
    frame->SendCommand(Zoom200);
    openThroughDialog(path(QStringLiteral("b.png")));
    EXPECT_EQ(view().GetZoom(), 200);
    frame->SendCommand(Fit);
    const int fitted = view().GetZoom();
    frame->SendCommand(Zoom50);
    frame->SendCommand(Fit);
    frame->SendCommand(32785 /* Next */);
    EXPECT_TRUE(view().IsFitToWindow());
    EXPECT_EQ(view().GetZoom(), fitted);
}

TEST_F(ZoomCommands, FitCarriesTheMarkOfTheComputedZoomOnlyWhenItIsAMenuValue)
{
    const QSize client = view().size();
    ASSERT_GT(client.width(), 100);
    const struct {
        QSize picture;
        std::vector<std::uint16_t> marks;
    } cases[] = {
        {client * 2, {Zoom50, Fit}},
        {QSize(client.width() * 100 / 47, 10), {Fit}},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString name = QStringLiteral("p%1.png").arg(n++);
        makePicture(name, c.picture);
        openThroughDialog(path(name));
        frame->SendCommand(Fit);
        EXPECT_EQ(checkedZooms(), c.marks) << "zoom " << view().GetZoom();
    }
}

TEST_F(ZoomCommands, AFixedZoomEndsFitModeAndSurvivesAResize)
{
    makePicture(QStringLiteral("a.png"), {1600, 1200});
    openThroughDialog(path(QStringLiteral("a.png")));
    frame->SendCommand(Fit);
    ASSERT_TRUE(view().IsFitToWindow());
    frame->SendCommand(Zoom200);
    EXPECT_FALSE(view().IsFitToWindow());
    frame->resize(frame->size() + QSize(120, 90));
    QApplication::processEvents();
    EXPECT_EQ(view().GetZoom(), 200);
    EXPECT_EQ(checkedZooms(), std::vector<std::uint16_t>{Zoom200});
}

TEST_F(ZoomCommands, WithoutAPictureTheItemsAreDisabledAndUnmarkedAndDoNothing)
{
    for (std::uint16_t id : AllZooms)
        EXPECT_FALSE(enabled(id)) << id;
    EXPECT_FALSE(enabled(Fit));
    EXPECT_FALSE(enabled(Actual));
    EXPECT_TRUE(checkedZooms().empty());
    frame->SendCommand(Zoom200);
    frame->SendCommand(Fit);
    EXPECT_EQ(view().GetZoom(), 100);
    EXPECT_FALSE(view().IsFitToWindow());
}
