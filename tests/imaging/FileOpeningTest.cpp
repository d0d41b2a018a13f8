// What Load does before any reader runs: only regular files are opened, a
// FIFO or device never blocks it, and a file no reader can take from its head
// is not read whole.
#include "TestPictures.h"

#include "imaging/CheckedSize.h"
#include "imaging/CxImage.h"
#include "imaging/PictureFile.h"
#include "platform/files/NativeFileName.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// Bytes this process has read through read() and pread() so far.
std::uint64_t bytesRead()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:")
            return value;
    }
    return 0;
}

// Loads path; should the load wait on the FIFO, a writer is attached after
// ten seconds so the test ends and fails instead of hanging.
bool loadWithoutWaitingOn(const QString& path, const QString& fifo, bool& hadToRelease)
{
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    hadToRelease = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (done.wait_for(lock, std::chrono::seconds(10), [&] { return finished; }))
            return;
        hadToRelease = true;
        ::close(::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK));
    });
    CxImage image;
    const bool loaded = image.Load(path);
    {
        std::lock_guard lock(mutex);
        finished = true;
    }
    done.notify_one();
    watchdog.join();
    return loaded;
}

TEST(FileOpening, OnlyRegularFilesAreOpened)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("b.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString socketPath = dir.filePath(QStringLiteral("s.png"));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketName = QFile::encodeName(socketPath);
    ASSERT_LT(static_cast<std::size_t>(socketName.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketName.constData(), static_cast<std::size_t>(socketName.size()));
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const QString device = dir.filePath(QStringLiteral("zero.png"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));

    for (const QString& path : {fifo, socketPath, device, QStringLiteral("/dev/null"), QStringLiteral("/dev/urandom")}) {
        SCOPED_TRACE(path.toStdString());
        bool hadToRelease = false;
        EXPECT_FALSE(loadWithoutWaitingOn(path, fifo, hadToRelease));
        EXPECT_FALSE(hadToRelease) << "opening waited for a writer";
        imaging::PictureFile file;
        EXPECT_FALSE(file.open(path));
    }
    ::close(listener);
}

// Refusing is not enough: a FIFO or device is never opened at all, since
// opening alone can block or set a device going.
TEST(FileOpening, NothingButARegularFileIsEverOpened)
{
    QTemporaryDir dir;
    QStringList paths{dir.filePath(QStringLiteral("pipe.png"))};
    ASSERT_EQ(::mkfifo(QFile::encodeName(paths[0]).constData(), 0600), 0);
    // A device of our own, so that nobody else opens it meanwhile.
    const QString device = dir.filePath(QStringLiteral("null.png"));
    if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0)
        paths << device;
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(path).constData(), IN_OPEN), 0);
        {
            imaging::PictureFile file;
            EXPECT_FALSE(file.open(path));
        }
        CxImage image;
        EXPECT_FALSE(image.Load(path));
        alignas(inotify_event) char events[4096];
        EXPECT_LT(::read(watch, events, sizeof events), 0) << "the file was opened";
        ::close(watch);
    }
}

// Read calls this thread has made so far.
std::uint64_t readCalls()
{
    const int fd = ::open("/proc/thread-self/io", O_RDONLY | O_CLOEXEC);
    char text[512] = {};
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    const char* field = got > 0 ? std::strstr(text, "syscr: ") : nullptr;
    return field ? std::strtoull(field + 7, nullptr, 10) : 0;
}

// A small file comes in one read with its head; a larger one in two, the
// head and the rest, whichever part is asked for first.
TEST(FileOpening, ASmallFileIsReadInOneCallALargerOneInTwo)
{
    QTemporaryDir dir;
    const std::uint64_t overhead = [] {
        const std::uint64_t before = readCalls();
        return readCalls() - before;
    }();
    ASSERT_GT(overhead, 0u) << "the thread's read count is not available";
    struct Case {
        std::size_t size;
        std::uint64_t reads;
    };
    const Case cases[] = {{1, 1}, {65536, 1}, {65537, 2}, {300000, 2}};
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("f%1.bin").arg(c.size));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(QByteArray(static_cast<qsizetype>(c.size), 'x')), static_cast<qint64>(c.size));
        out.close();
        for (const bool headFirst : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.size << (headFirst ? " head first" : " whole first"));
            imaging::PictureFile file;
            ASSERT_TRUE(file.open(path));
            const std::uint64_t before = readCalls();
            if (headFirst)
                file.head();
            EXPECT_EQ(file.bytes().size(), c.size);
            file.head();
            EXPECT_EQ(readCalls() - before - overhead, c.reads);
        }
    }
}

TEST(FileOpening, StatusOfTheOpenedFileIsKept)
{
    const QString path = testpictures::dataPath(QStringLiteral("library/png_rgb8.png"));
    imaging::PictureFile file;
    ASSERT_TRUE(file.open(path));
    struct stat expected {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &expected), 0);
    EXPECT_EQ(file.status().st_ino, expected.st_ino);
    EXPECT_EQ(file.status().st_dev, expected.st_dev);
    EXPECT_EQ(file.size(), static_cast<std::uint64_t>(expected.st_size));
    EXPECT_EQ(file.bytes().size(), file.size());
    EXPECT_EQ(file.head().size(), imaging::kHeadBytes);
}

// Head and whole agree with the file, whichever is asked first, on both sides
// of the size up to which the whole file comes with the head.
TEST(FileOpening, HeadAndWholeHoldTheFileInEitherOrder)
{
    QTemporaryDir dir;
    const std::size_t head = imaging::kHeadBytes;
    for (const std::size_t size : {std::size_t{1}, head - 1, head, head + 1, std::size_t{65536}, std::size_t{65537},
                                   std::size_t{300000}}) {
        QByteArray content(static_cast<qsizetype>(size), Qt::Uninitialized);
        for (std::size_t i = 0; i < size; ++i)
            content[static_cast<qsizetype>(i)] = static_cast<char>((i * 7 + i / 251) & 0xFF);
        const QString path = dir.filePath(QStringLiteral("f%1.bin").arg(size));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(content), static_cast<qint64>(size));
        out.close();
        const auto asBytes = [](imaging::FileBytes bytes) {
            return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
        };
        for (const bool headFirst : {true, false}) {
            SCOPED_TRACE(testing::Message() << size << (headFirst ? " head first" : " whole first"));
            imaging::PictureFile file;
            ASSERT_TRUE(file.open(path));
            QByteArray first = headFirst ? asBytes(file.head()) : asBytes(file.bytes());
            QByteArray second = headFirst ? asBytes(file.bytes()) : asBytes(file.head());
            if (!headFirst)
                std::swap(first, second);
            EXPECT_EQ(first, content.left(static_cast<qsizetype>(std::min(size, head))));
            EXPECT_EQ(second, content);
        }
    }
}

// Sparse files: large on paper, cheap on disk.
QString sparseFile(const QTemporaryDir& dir, const QString& name, const QByteArray& head, std::uint64_t size)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(head);
    EXPECT_TRUE(file.resize(static_cast<qint64>(size)));
    return path;
}

TEST(FileOpening, FilesNoReaderCanTakeOrTooLargeForAnyPictureAreNotRead)
{
    QTemporaryDir dir;
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8);
    const QString junk = sparseFile(dir, QStringLiteral("junk.png"), QByteArray("not a picture"), std::uint64_t{1} << 30);
    const QString huge = sparseFile(dir, QStringLiteral("huge.png"), png,
                                    imaging::kMaxDecodedPixels * imaging::kMaxBytesPerPixel + 1);
    for (const QString& path : {junk, huge}) {
        SCOPED_TRACE(path.toStdString());
        const std::uint64_t before = bytesRead();
        CxImage image;
        EXPECT_FALSE(image.Load(path));
        EXPECT_LT(bytesRead() - before, std::uint64_t{1} << 20);
    }
}

// A name that is not UTF-8, decoded as the folder listing decodes it, opens.
TEST(FileOpening, NamesThatAreNotUtf8Open)
{
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path()) + '/';
    const std::vector<std::uint8_t> png = testpictures::readBytes(testpictures::dataPath(QStringLiteral("library/png_rgb8.png")));
    ASSERT_FALSE(png.empty());
    for (const char* name : {"caf\xe9.png", "\xff\xfe.png"}) {
        SCOPED_TRACE(name);
        const QByteArray native = folder + name;
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, png.data(), png.size()), static_cast<ssize_t>(png.size()));
        ::close(fd);
        CxImage image;
        EXPECT_TRUE(image.Load(platform::decodeFileName(native.constData())));
        ::unlink(native.constData()); // QTemporaryDir cannot remove it
    }
}

} // namespace
