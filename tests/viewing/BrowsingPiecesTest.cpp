/*
 * Covers the pieces used to pick a picture: splitting a path, recognising an extension, and the
 * open dialog with its filters. The path and extension tests are plain calls on strings. The
 * dialog tests build real QFileDialogs and need the event loop, either to look into a modal dialog
 * while it is open or to let its file model load a folder.
 */
#include "viewing/CPathParts.h"
#include "platform/files/NativeFileName.h"
#include "viewing/OpenPictureDialog.h"
#include "viewing/PictureExtensions.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <climits>
#include <gtest/gtest.h>

// The folder runs up to and including the last slash, and the extension starts at the last dot
// after it. The dot in "/a.b/README" therefore gives no extension, while ".hidden" is all
// extension and has an empty name.
TEST(PathParts, SplitsFolderNameAndExtension)
{
    const struct {
        const char* path;
        const char* folder;
        const char* name;
        const char* extension;
    } cases[] = {
        {"/home/me/cat.jpg", "/home/me/", "cat", ".jpg"},
        {"/cat.JPG", "/", "cat", ".JPG"},
        {"/a.b/archive.tar.gz", "/a.b/", "archive.tar", ".gz"},
        {"/a.b/README", "/a.b/", "README", ""},
        {"/pics/.hidden", "/pics/", "", ".hidden"},
        {"/pics/dir/", "/pics/dir/", "", ""},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        const CPathParts parts(QString::fromUtf8(c.path));
        EXPECT_TRUE(parts.drive.isEmpty());
        EXPECT_EQ(parts.folder, QString::fromUtf8(c.folder)) << c.path;
        EXPECT_EQ(parts.name, QString::fromUtf8(c.name)) << c.path;
        EXPECT_EQ(parts.extension, QString::fromUtf8(c.extension)) << c.path;
    }
}

TEST(PathParts, KeepsEveryPathThePlatformCanOpenAndCutsLongerOnesOnAWholeCharacter)
{
    // One slash, PATH_MAX - 6 letters and four characters of extension make PATH_MAX - 1 bytes,
    // which leaves room for the terminating null within PATH_MAX.
    const QString longest = u'/' + QString(PATH_MAX - 6, u'a') + QStringLiteral(".png");   // PATH_MAX - 1 bytes
    ASSERT_EQ(QFile::encodeName(longest).size(), PATH_MAX - 1);
    EXPECT_EQ(CPathParts(longest).path, longest);
    EXPECT_EQ(CPathParts(longest).extension, QStringLiteral(".png"));

    // Four-byte characters after two single bytes: the byte limit falls inside one.
    QString tooLong = QStringLiteral("/a");
    // size() counts UTF-16 units, and each of these characters adds two units but four bytes, so
    // the result is far over the limit in bytes.
    while (tooLong.size() < 2 * PATH_MAX)
        tooLong += QString::fromUtf8("\xf0\x9f\x98\x80");
    const CPathParts cut(tooLong);
    // With a PATH_MAX of 4096 the limit is 4095 bytes: 2 + 1023 * 4 = 4094 fits, and one more
    // character would not.
    EXPECT_EQ(QFile::encodeName(cut.path).size(), PATH_MAX - 2) << "the most whole characters that fit";
    EXPECT_TRUE(tooLong.startsWith(cut.path));
    EXPECT_EQ(QFile::decodeName(QFile::encodeName(cut.path)), cut.path) << "no character split in two";

    // A byte that is not UTF-8 counts as the one byte it is.
    const QString escaped = QStringLiteral("/") + QString(PATH_MAX + 1, QChar(char16_t{0xDCFF}));
    // The string has PATH_MAX + 2 units that count as one byte each, so the cut can fill the limit
    // exactly.
    EXPECT_EQ(platform::encodeFileName(CPathParts(escaped).path).size(), PATH_MAX - 1);
}

TEST(PictureExtensionsTest, SixteenExtensionsRegardlessOfCase)
{
    for (const char* e : {".bmp", ".GIF", ".jpg", ".Jp2", ".jpc", ".j2k", ".pbm", ".pcx", ".pgm", ".pgx", ".PNG",
                          ".pnm", ".ppm", ".ras", ".tga", ".TIF"})
        EXPECT_TRUE(isPictureExtension(QString::fromLatin1(e))) << e;
    // Near misses: longer spellings, a missing dot and a trailing space are all refused, so
    // callers must pass the extension with its dot and nothing after it.
    for (const char* e : {".jpeg", ".tiff", ".txt", "", ".", "jpg", ".jpg "})
        EXPECT_FALSE(isPictureExtension(QString::fromLatin1(e))) << e;
}

TEST(OpenDialog, ThirteenFiltersWithTheirDescriptionsAndSpaceSeparatedPatterns)
{
    const QStringList filters = openDialogNameFilters();
    // Has to stop the test on failure, since the lines below index up to 12.
    ASSERT_EQ(filters.size(), 13);
    EXPECT_EQ(filters[0], QStringLiteral("Image Files (*.bmp *.gif *.jpg *.jp2 *.jpc *.j2k *.pbm *.pcx *.pgm *.pgx "
                                         "*.png *.pnm *.ppm *.ras *.tga *.tif)"));
    EXPECT_EQ(filters[4], QStringLiteral("JPEG2000 Images (*.jp2 *.jpc *.j2k)"));
    EXPECT_EQ(filters[8], QStringLiteral("PNM Images (*.pbm *.pgm *.pnm *.ppm)"));
    EXPECT_EQ(filters[12], QStringLiteral("All Files (*)"));

    QFileDialog dialog;
    configureOpenDialog(dialog, QStringLiteral("/tmp"));
    EXPECT_EQ(dialog.nameFilters(), filters);
    EXPECT_EQ(dialog.selectedNameFilter(), filters[0]);
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog.directory().absolutePath(), QStringLiteral("/tmp"));
}

TEST(OpenDialog, ShowsItsFocusFromTheStart)
{
    bool focusShown = false;
    QTimer look;
    // chooseFile blocks in the dialog's own event loop, so only a timer can look at the dialog. It
    // fires every 10 ms, does nothing until a modal dialog is up, and reads the attribute before
    // closing it.
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            focusShown = dialog->testAttribute(Qt::WA_KeyboardFocusChange);
            dialog->reject();
        }
    });
    // Must be started before chooseFile, which does not return until the dialog is closed.
    look.start(10);
    DialogPictureFileChooser chooser;
    // Rejecting the dialog comes back as no file at all, not as an empty name.
    EXPECT_EQ(chooser.chooseFile(nullptr, QStringLiteral("/tmp")), std::nullopt);
    EXPECT_TRUE(focusShown);
}

TEST(OpenDialog, PatternsMatchRegardlessOfCase)
{
    QTemporaryDir dir;
    for (const char* name : {"CAT.JPG", "dog.jpg", "notes.txt", "Photo.Tif", "README"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QFileDialog dialog;
    configureOpenDialog(dialog, dir.path());
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);

    // Returns the names the dialog offers under a filter. Loading happens in the background, so it
    // waits up to two seconds, but only if the folder has no rows yet: once loaded, the signal
    // might not come again.
    const auto shown = [&](const QString& filter) {
        dialog.selectNameFilter(filter);
        QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
        const QModelIndex root = model->index(dir.path());
        if (model->rowCount(root) == 0)
            loaded.wait(2000);
        QTest::qWait(300);   // the model applies a new filter after a short delay
        QStringList names;
        for (int row = 0; row < model->rowCount(root); ++row) {
            const QModelIndex index = model->index(row, 0, root);
            // The model can show entries that fail the filter as disabled rows instead of leaving
            // them out, so rows alone prove nothing.
            if (model->flags(index) & Qt::ItemIsEnabled)
                names << model->fileName(index);
        }
        // The sort is case-sensitive and puts capitals first, hence "README" before "dog.jpg" in
        // the expected lists.
        names.sort();
        return names;
    };
    const QStringList filters = openDialogNameFilters();
    EXPECT_EQ(shown(filters[3]), (QStringList{"CAT.JPG", "dog.jpg"}));
    EXPECT_EQ(shown(filters[0]), (QStringList{"CAT.JPG", "Photo.Tif", "dog.jpg"}));
    EXPECT_EQ(shown(filters[12]), (QStringList{"CAT.JPG", "Photo.Tif", "README", "dog.jpg", "notes.txt"}));
}
