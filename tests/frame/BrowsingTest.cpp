/*
 * Drives a shown frame through Open, Close, Next and Previous and checks the title, the folder
 * list, the position in it and the view. A typical test fills the temporary folder, opens a file
 * by queueing the dialog's answer, and then steps with run(). That call waits for loading to end,
 * so the results can be read straight after it. Files that cannot be shown, such as folders,
 * broken pictures, devices and deleted files, are still named in the title while the view stays
 * empty.
 */
#include "BrowsingFixture.h"

#include <QApplication>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
// The bare title is what the frame shows with nothing open; an open file adds " - [name]" to it.
const QString kTitle = QStringLiteral("Corvane Lumora 2003");
} // namespace

using Browsing = BrowsingFixture;

TEST_F(Browsing, OpenListsThePicturesOfTheFolderAndNamesTheFileInTheTitle)
{
    makePicture(QStringLiteral("a.jpg"));
    makePicture(QStringLiteral("b.png"));
    writeText(QStringLiteral("notes.txt"));
    QDir(pictures.path()).mkdir(QStringLiteral("album.jpg"));

    openThroughDialog(path(QStringLiteral("b.png")));
    EXPECT_EQ(frame->windowTitle(), kTitle + QStringLiteral(" - [b.png]"));
    EXPECT_EQ(listedNames(), (QStringList{"a.jpg", "album.jpg", "b.png"}));
    // Positions count from zero. b.png is the third of three entries, so 2 is the last position,
    // which is why Previous is enabled below and Next is not.
    EXPECT_EQ(frame->pane().currentPosition, 2);
    EXPECT_TRUE(view().HasPicture());
    EXPECT_TRUE(view().hasFocus());
    EXPECT_TRUE(enabled(Close));
    EXPECT_TRUE(enabled(Previous));
    EXPECT_FALSE(enabled(Next));

    // A sub-folder with a picture's name is listed like a file and shows nothing.
    run(Previous);
    EXPECT_EQ(frame->windowTitle(), kTitle + QStringLiteral(" - [album.jpg]"));
    EXPECT_FALSE(view().HasPicture());
    EXPECT_EQ(frame->pane().currentPosition, 1);
}

TEST_F(Browsing, NextAndPreviousStopAtBothEndsWithoutWrapping)
{
    for (const char* name : {"img1.png", "img2.png", "img10.png"})
        makePicture(QString::fromLatin1(name));
    openThroughDialog(path(QStringLiteral("img1.png")));
    // Digits compare as numbers: a plain character comparison would put img10.png before img2.png.
    // The steps below rely on this order, so the test stops here if it differs.
    ASSERT_EQ(listedNames(), (QStringList{"img1.png", "img2.png", "img10.png"}));
    EXPECT_FALSE(enabled(Previous));
    // The command is sent although it is disabled. It must leave the position at 0 and not wrap
    // round to 2.
    run(Previous);
    EXPECT_EQ(frame->pane().currentPosition, 0);

    // Three steps from position 0 in a list of three: the first two reach positions 1 and 2, and
    // the third finds no further entry and stays on img10.png.
    const QString expected[] = {"img2.png", "img10.png", "img10.png"};
    for (const QString& name : expected) {
        run(Next);
        EXPECT_EQ(frame->windowTitle(), kTitle + " - [" + name + "]");
    }
    EXPECT_FALSE(enabled(Next));
    EXPECT_TRUE(enabled(Previous));
    run(Previous);
    EXPECT_EQ(frame->windowTitle(), kTitle + QStringLiteral(" - [img2.png]"));
}

TEST_F(Browsing, AFileOutsideTheSixteenExtensionsOpensAtPositionZero)
{
    makePicture(QStringLiteral("first.png"));
    makePicture(QStringLiteral("second.png"));
    // makePicture writes PNG bytes under this name, as jpeg is not among its suffixes, so the file
    // must decode although its extension and its content disagree.
    makePicture(QStringLiteral("photo.jpeg"));
    openThroughDialog(path(QStringLiteral("photo.jpeg")));
    EXPECT_TRUE(view().HasPicture());
    EXPECT_EQ(listedNames(), (QStringList{"first.png", "second.png"}));
    // The open file is not in the list, so the position falls back to 0, as if first.png were
    // open. Previous is therefore disabled, and Next goes to position 1, passing over first.png.
    EXPECT_EQ(frame->pane().currentPosition, 0);
    EXPECT_FALSE(enabled(Previous));
    run(Next);
    EXPECT_EQ(frame->windowTitle(), kTitle + QStringLiteral(" - [second.png]"));
}

TEST_F(Browsing, AFileDeletedAfterListingOpensAsBackgroundAndDropsOutOfTheList)
{
    makePicture(QStringLiteral("a.png"));
    makePicture(QStringLiteral("b.png"));
    makePicture(QStringLiteral("c.png"));
    openThroughDialog(path(QStringLiteral("a.png")));
    QFile::remove(path(QStringLiteral("b.png")));
    run(Next);
    EXPECT_EQ(frame->windowTitle(), kTitle + QStringLiteral(" - [b.png]"));
    EXPECT_FALSE(view().HasPicture());
    // The step went to b.png from the list made at the open. The list then holds only what is
    // still on disk, and as the current file is no longer in it, the position falls back to 0.
    EXPECT_EQ(listedNames(), (QStringList{"a.png", "c.png"}));
    EXPECT_EQ(frame->pane().currentPosition, 0);
}

TEST_F(Browsing, PositionPrefersTheExactCaseAndFallsBackToIgnoringIt)
{
    makePicture(QStringLiteral("CAT.JPG"), {20, 20}, Qt::blue);
    openThroughDialog(path(QStringLiteral("cat.jpg")));   // not on disk under that case
    EXPECT_EQ(listedNames(), QStringList{"CAT.JPG"});
    EXPECT_EQ(frame->pane().currentPosition, 0);

    makePicture(QStringLiteral("Bat.jpg"));
    // This needs a file system that tells case apart. On one that does not, the picture would
    // replace CAT.JPG and the list would be one entry short.
    makePicture(QStringLiteral("cat.jpg"), {20, 20}, Qt::green);
    openThroughDialog(path(QStringLiteral("cat.jpg")));
    // Bat.jpg comes first because the order ignores case; a plain comparison would put CAT.JPG
    // before it. Looking for cat.jpg without regard to case would stop at position 1, so the 2
    // below shows that the exact name is preferred.
    ASSERT_EQ(listedNames(), (QStringList{"Bat.jpg", "CAT.JPG", "cat.jpg"}));
    EXPECT_EQ(frame->pane().currentPosition, 2);
    openThroughDialog(path(QStringLiteral("CAT.JPG")));
    EXPECT_EQ(frame->pane().currentPosition, 1);
}

TEST_F(Browsing, AnUndecodableFileIsNamedAndSteppingGoesOn)
{
    makePicture(QStringLiteral("a.png"));
    writeText(QStringLiteral("broken.png"));
    makePicture(QStringLiteral("c.png"));
    openThroughDialog(path(QStringLiteral("broken.png")));
    EXPECT_EQ(frame->windowTitle(), kTitle + QStringLiteral(" - [broken.png]"));
    EXPECT_FALSE(view().HasPicture());
    // Zooming depends on a picture being shown, while Next depends only on the place in the list,
    // so a file that fails to decode does not block the way to c.png.
    EXPECT_FALSE(enabled(Zoom100));
    EXPECT_TRUE(enabled(Next));
    run(Next);
    EXPECT_TRUE(view().HasPicture());
}

// A FIFO, a socket or a device under a picture's name shows the background,
// at once: stepping onto it neither waits nor reads it.
TEST_F(Browsing, StepsOverAFifoAndADeviceWithoutWaiting)
{
    makePicture(QStringLiteral("a.png"));
    // Opening a FIFO to read normally blocks until someone opens it to write, and here nobody
    // does.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("b.png"))).constData(), 0600), 0);
    // Reading this device never reaches an end. The entry is a symbolic link, so its kind shows
    // only when the link is followed.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path(QStringLiteral("c.png"))));
    makePicture(QStringLiteral("d.png"));
    // Should the viewer wait on the FIFO, a writer comes after ten seconds to
    // end the test with a failure rather than a hang.
    std::atomic<bool> stepped{false};
    std::atomic<bool> released{false};
    // Started before the open, because opening a.png may already decode the next file ahead and so
    // touch the FIFO.
    std::thread watchdog([&] {
        for (int i = 0; i < 100 && !stepped; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!stepped) {
            // Set only when the watchdog has to step in. Opening the FIFO for reading and writing
            // counts as a writer, which lets a blocked reader go on.
            released = true;
            ::close(::open(QFile::encodeName(path(QStringLiteral("b.png"))).constData(), O_RDWR | O_NONBLOCK));
        }
    });
    openThroughDialog(path(QStringLiteral("a.png")));
    ASSERT_EQ(listedNames(), (QStringList{"a.png", "b.png", "c.png", "d.png"}));
    for (const char* name : {"b.png", "c.png"}) {
        run(Next);
        EXPECT_EQ(frame->windowTitle(), kTitle + " - [" + QString::fromLatin1(name) + "]");
        EXPECT_FALSE(view().HasPicture());
    }
    // Ends the watchdog's loop after at most one more sleep of 100 ms. The join then makes sure
    // that released has its final value when it is checked.
    stepped = true;
    watchdog.join();
    EXPECT_FALSE(released) << "opening the FIFO waited for a writer";
    run(Next);
    EXPECT_TRUE(view().HasPicture());
}

// A name that is not UTF-8 is listed apart from its neighbours and opens.
TEST_F(Browsing, NamesThatAreNotUtf8OpenWhenSteppedOnto)
{
    const QString first = makePicture(QStringLiteral("a.png"));
    QFile source(first);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray png = source.readAll();
    const QByteArray folder = QFile::encodeName(pictures.path()) + '/';
    // The bytes 0xff and 0xfe occur in no UTF-8 text. The files are made with system calls on the
    // raw bytes, so that no conversion from a QString can alter the names.
    for (const char* name : {"b\xff.png", "b\xfe.png"}) {
        const int fd = ::open((folder + name).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, png.constData(), static_cast<std::size_t>(png.size())), png.size());
        ::close(fd);
    }
    openThroughDialog(first);
    ASSERT_EQ(frame->pane().folderList.size(), 3);
    // The names differ only in the invalid byte. If both became the same replacement character,
    // the two entries would be equal and could not lead to different files.
    EXPECT_NE(frame->pane().folderList.at(1), frame->pane().folderList.at(2));
    for (int step = 1; step <= 2; ++step) {
        run(Next);
        EXPECT_EQ(frame->pane().currentPosition, step);
        EXPECT_TRUE(view().HasPicture()) << "step " << step;
    }
    for (const char* name : {"b\xff.png", "b\xfe.png"})
        ::unlink((folder + name).constData()); // QTemporaryDir cannot remove them
}

TEST_F(Browsing, CloseEmptiesEverythingAndDisablesItsCommands)
{
    makePicture(QStringLiteral("a.png"));
    makePicture(QStringLiteral("b.png"));
    openThroughDialog(path(QStringLiteral("a.png")));
    view().SetZoom(300);
    run(Close);
    EXPECT_EQ(frame->windowTitle(), kTitle);
    EXPECT_TRUE(frame->pane().folderList.isEmpty());
    EXPECT_TRUE(frame->pane().currentPath.isEmpty());
    EXPECT_FALSE(view().HasPicture());
    EXPECT_EQ(view().GetZoom(), 300) << "the zoom outlives Close";
    for (const std::uint16_t id : {Close, Next, Previous, Zoom100, Fit, Actual})
        EXPECT_FALSE(enabled(id)) << id;
    EXPECT_FALSE(checked(Zoom100));
    EXPECT_TRUE(enabled(Open));
}

TEST_F(Browsing, CancellingTheDialogChangesNothing)
{
    makePicture(QStringLiteral("a.png"));
    openThroughDialog(path(QStringLiteral("a.png")));
    // An empty answer stands for Cancel.
    answers.push_back(std::nullopt);
    run(Open);
    EXPECT_EQ(frame->windowTitle(), kTitle + QStringLiteral(" - [a.png]"));
    EXPECT_TRUE(view().HasPicture());
    EXPECT_EQ(listedNames(), QStringList{"a.png"});
}

TEST_F(Browsing, TheDialogStartsInTheDefaultFolderUnlessItIsEmptyOrTooLong)
{
    const struct {
        QString stored;
        QString expected;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral("/srv/pictures"), QStringLiteral("/srv/pictures")},
        {QStringLiteral("/") + QString(5000, u'x'), QString()},
    };
    for (const auto& c : cases) {
        // The same frame serves all cases, so the setting has to be read at each Open and not just
        // once at the start.
        settings.writeString(QStringLiteral("Options"), QStringLiteral("DefaultImageFolder"), c.stored);
        // Cancelling chooses no file, so no last chosen folder can take the place of an empty
        // setting in a later case.
        answers.push_back(std::nullopt);
        run(Open);
        EXPECT_EQ(dialogFolder, c.expected);
    }
}

// Without a folder set by hand the dialog goes back where the last file was
// chosen; a cancelled dialog does not move it; a set folder wins.
TEST_F(Browsing, WithoutADefaultFolderTheDialogReturnsToTheLastChosenOne)
{
    QTemporaryDir other;
    const QString elsewhere = other.filePath(QStringLiteral("b.png"));
    QImage(8, 8, QImage::Format_RGB32).save(elsewhere);
    makePicture(QStringLiteral("a.png"));

    openThroughDialog(path(QStringLiteral("a.png")));
    EXPECT_EQ(dialogFolder, QString()) << "the start folder at first";
    openThroughDialog(elsewhere);
    // The dialog gets its folder before it answers, so each check sees what the opens before it
    // left behind: here the folder of a.png, not the one just chosen.
    EXPECT_EQ(dialogFolder, pictures.path());
    answers.push_back(std::nullopt);
    run(Open);
    EXPECT_EQ(dialogFolder, other.path());
    // The second cancel shows that the first one did not reset the remembered folder.
    answers.push_back(std::nullopt);
    run(Open);
    EXPECT_EQ(dialogFolder, other.path());

    settings.writeString(QStringLiteral("Options"), QStringLiteral("DefaultImageFolder"), QStringLiteral("/srv/pictures"));
    answers.push_back(std::nullopt);
    run(Open);
    EXPECT_EQ(dialogFolder, QStringLiteral("/srv/pictures"));
}
