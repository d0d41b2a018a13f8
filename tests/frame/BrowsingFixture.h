#pragma once

#include "FrameFixture.h"

#include "viewing/CPicturePane.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QTest>
#include <deque>

// The commands the browsing tests send, by the numbers the menus carry.
inline constexpr std::uint16_t Open = 57601, Close = 57602, Next = 32785, Previous = 32786;
inline constexpr std::uint16_t Zoom100 = 32788, Zoom200 = 32792, Zoom50 = 32791, Fit = 32787, Actual = 32814;

// Answers the Open dialog from a queue instead of showing it.
class ScriptedChooser : public PictureFileChooser {
public:
    explicit ScriptedChooser(std::deque<std::optional<QString>>& answers, QString& lastFolder)
        : m_answers(answers), m_lastFolder(lastFolder) {}

    std::optional<QString> chooseFile(QWidget*, const QString& initialFolder) override
    {
        m_lastFolder = initialFolder;
        if (m_answers.empty())
            return std::nullopt;
        auto answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }

private:
    std::deque<std::optional<QString>>& m_answers;
    QString& m_lastFolder;
};

// A shown frame browsing a temporary folder of real pictures.
struct BrowsingFixture : FrameFixture {
    QTemporaryDir pictures;
    std::deque<std::optional<QString>> answers;
    QString dialogFolder;

    void SetUp() override
    {
        FrameFixture::SetUp();
        frame->pane().setFileChooser(std::make_unique<ScriptedChooser>(answers, dialogFolder));
        frame->resize(900, 700);
        frame->show();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    }

    QString path(const QString& name) const { return pictures.filePath(name); }

    // Writes a picture of the given size; the format follows the extension
    // unless it is not one Qt writes, then PNG bytes are written.
    QString makePicture(const QString& name, QSize size = {40, 30}, QColor colour = Qt::red) const
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const QString suffix = QFileInfo(name).suffix().toLower();
        const bool qtWrites = suffix == QStringLiteral("png") || suffix == QStringLiteral("bmp")
                           || suffix == QStringLiteral("jpg");
        EXPECT_TRUE(image.save(path(name), qtWrites ? nullptr : "PNG")) << name.toStdString();
        return path(name);
    }

    void writeText(const QString& name) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }

    // Runs a command and waits until the picture it opens, if any, is shown:
    // pictures decode off the interface thread.
    void run(std::uint16_t id)
    {
        frame->SendCommand(id);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !frame->IsLoading(); }, 20'000)) << "command " << id;
    }

    // File, Open with the dialog answering path.
    void openThroughDialog(const QString& fullPath)
    {
        answers.push_back(fullPath);
        run(Open);
    }

    QStringList listedNames() const
    {
        QStringList names;
        for (const QString& p : frame->pane().folderList)
            names << QFileInfo(p).fileName();
        return names;
    }

    bool enabled(std::uint16_t id) { return frame->router().query(id).enabled(); }
    bool checked(std::uint16_t id) { return frame->router().query(id).checked(); }
    CPictureView& view() { return frame->pane().view(); }
};
