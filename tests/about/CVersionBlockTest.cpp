/*
 * Checks how a program's version block is read from its file. The fixture tests build a block,
 * write it into a small program file, load that and compare the product version text and the
 * translation; damaged variants must fail or answer empty. The remaining tests load real
 * executables: this test program, a copy of it whose file is replaced while it runs, and the
 * viewer. Load comes first in each case, and after a failed Load or a Reset the answers are empty
 * and 0.
 */
#include "about/CVersionBlock.h"

#include "VersionBlockFiles.h"

#include "about/ProgramVersion.h"
#include "platform/system/ProgramPath.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class CVersionBlockTest : public ::testing::Test {
protected:
    // Writes a program file holding the given block and returns its path. An empty block stands
    // for a program without a version section.
    QString program(const QString& name, const QByteArray& block) { return writeProgram(m_dir, name, block); }

    // Removed with its contents when the fixture is destroyed, so each test starts with an empty
    // folder.
    QTemporaryDir m_dir;
};

// Product and file version differ in most rows, so reading the wrong one shows. All zeros must
// give "0,0,0,0", not the empty text that means no version, and 65535 is the largest value a
// 16-bit part can hold.
TEST_F(CVersionBlockTest, AnswersTheProductVersionNotTheFileVersion)
{
    const struct {
        VersionParts product;
        VersionParts file;
        const char* text;
    } cases[] = {
        {{1, 0, 0, 3}, {1, 0, 0, 3}, "1,0,0,3"},
        {{65535, 65535, 65535, 65535}, {0, 0, 0, 0}, "65535,65535,65535,65535"},
        {{1, 0, 0, 3}, {2, 5, 17, 301}, "1,0,0,3"},
        {{1, 2, 3, 4}, {4, 3, 2, 1}, "1,2,3,4"},
        {{0, 0, 0, 0}, {9, 9, 9, 9}, "0,0,0,0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CVersionBlock block;
        ASSERT_TRUE(block.Load(program(QStringLiteral("viewer"), BuildVersionInfo(versionFields(c.product, c.file)))));
        EXPECT_EQ(block.ProductVersionText(), QString::fromLatin1(c.text));
    }
}

// The first pair is packed as language << 16 | code page: 0x0409 and 0x04B0 give 0x040904B0. The
// second pair must have no influence.
TEST_F(CVersionBlockTest, KeepsTheFirstTranslationLanguageHigh)
{
    VersionInfoFields fields = versionFields({1, 0, 0, 3}, {1, 0, 0, 3});
    fields.translations = {{0x0409, 0x04B0}, {0x0407, 0x04E4}};
    CVersionBlock block;
    ASSERT_TRUE(block.Load(program(QStringLiteral("viewer"), BuildVersionInfo(fields))));
    EXPECT_EQ(block.Translation(), 0x040904B0u);
}

TEST_F(CVersionBlockTest, FilesWithoutACompleteBlockFailToLoad)
{
    const VersionInfoFields good = versionFields({1, 0, 0, 3}, {1, 0, 3, 12});
    const QByteArray block = BuildVersionInfo(good);
    VersionInfoFields untranslated = good;
    untranslated.translations.clear();
    VersionNode emptyTranslation = MakeVersionInfoTree(good);
    // Goes to the last child of the last child and empties its value while the node itself stays,
    // unlike the case above, where the list has no translations at all.
    emptyTranslation.children.back().children.back().value.clear();
    QFile text(m_dir.filePath(QStringLiteral("text")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("#!/bin/sh\necho not a program with a version\n");
    text.close();

    const struct {
        const char* label;
        QString path;
    } cases[] = {
        {"no such file", m_dir.filePath(QStringLiteral("missing"))},
        {"a folder", m_dir.path()},
        {"not an ELF file", text.fileName()},
        {"no version section", program(QStringLiteral("plain"), QByteArray())},
        {"block cut short", program(QStringLiteral("cut"), block.left(block.size() - 6))},
        {"no translation", program(QStringLiteral("untranslated"), BuildVersionInfo(untranslated))},
        {"empty translation", program(QStringLiteral("empty"), SerializeVersionNode(emptyTranslation))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CVersionBlock version;
        // A good block is loaded first so that the failing load has something to clear; on a fresh
        // object the empty answers would prove nothing.
        ASSERT_TRUE(version.Load(program(QStringLiteral("good"), block)));
        EXPECT_FALSE(version.Load(c.path));
        EXPECT_EQ(version.ProductVersionText(), QString()) << "a failed load keeps no earlier block";
        EXPECT_EQ(version.Translation(), 0u);
    }
}

// Differs from the failures above: Load succeeds because the block is complete, and only the
// version text is empty.
TEST_F(CVersionBlockTest, ABlockWithoutItsFixedRecordLoadsButShowsNoVersion)
{
    VersionNode tree = MakeVersionInfoTree(versionFields({1, 0, 0, 3}, {1, 0, 0, 3}));
    tree.value[0] = '\0'; // spoils the signature
    CVersionBlock block;
    ASSERT_TRUE(block.Load(program(QStringLiteral("viewer"), SerializeVersionNode(tree))));
    EXPECT_EQ(block.ProductVersionText(), QString());
}

TEST_F(CVersionBlockTest, ResetFreesTheBlock)
{
    CVersionBlock block;
    ASSERT_TRUE(block.Load(program(QStringLiteral("viewer"), BuildVersionInfo(versionFields({1, 0, 0, 3}, {1, 0, 0, 3})))));
    block.Reset();
    EXPECT_EQ(block.ProductVersionText(), QString());
    EXPECT_EQ(block.Translation(), 0u);
}

// This test program is linked with the same version block as the viewer.
TEST(ProgramVersionBlock, TheRunningProgramIsVersion1003)
{
    const QString path = ProgramFilePath();
    CVersionBlock block;
    ASSERT_TRUE(block.Load(path)) << path.toStdString();
    EXPECT_EQ(block.ProductVersionText(), QStringLiteral("1,0,0,3"));
    EXPECT_EQ(block.Translation(), 0x040904B0u);
    EXPECT_EQ(ProgramProductVersion(), QStringLiteral("1,0,0,3"));

    // Everything stays in one expression so that the block returned by ReadVersionInfo is still
    // alive while its value is parsed. The path "\\" is a single backslash, the root, which holds
    // the fixed record.
    const auto info = ParseFixedFileInfo(*QueryVersionValue(*ReadVersionInfo(path), u"\\"));
    ASSERT_TRUE(info);
    // Each half packs two parts, so 1,0,0,3 is 0x00010000 and 0x00000003. If both versions were
    // equal, the checks above could not tell which one was read.
    EXPECT_NE(std::pair(info->fileVersionMS, info->fileVersionLS),
              std::pair(info->productVersionMS, info->productVersionLS))
        << "the file version is set apart from the product version";
}

// An upgrade replaces the program's file while it runs. A copy of this test
// program runs this test again in the role of the upgraded program: it puts
// another file under its own name, then reads its version as About does.
TEST(ProgramVersionBlock, IsStillReadAfterTheProgramFileWasReplaced)
{
    // The variable is set only for the copy started below, so the original program never deletes
    // its own file.
    if (qEnvironmentVariableIsSet("LUMORA_REPLACE_OWN_FILE")) {
        const QString own = QCoreApplication::applicationFilePath();
        // Removed first and then created anew: the running process keeps the old file's contents,
        // while the name now leads to a different file.
        ASSERT_TRUE(QFile::remove(own));
        QFile replacement(own);
        ASSERT_TRUE(replacement.open(QIODevice::WriteOnly));
        replacement.write("#!/bin/sh\n");
        replacement.close();
        EXPECT_EQ(ProgramProductVersion(), QStringLiteral("1,0,0,3"));
        // Ends the child's role here; going on would make it start a copy of its own.
        return;
    }
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("lumora"));
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), copy));
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LUMORA_REPLACE_OWN_FILE"), QStringLiteral("1"));
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    // The filter repeats this test's name and must change with it.
    run.start(copy, {QStringLiteral("--gtest_filter=ProgramVersionBlock.IsStillReadAfterTheProgramFileWasReplaced")});
    ASSERT_TRUE(run.waitForFinished(60000));
    const QByteArray output = run.readAll();
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0) << output.constData();
    // An exit code of 0 is not enough, because a filter that matches no test also ends
    // successfully.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
}

TEST(ProgramVersionBlock, TheViewerIsVersion1003)
{
#ifdef LUMORA_EXECUTABLE
    // The build passes the viewer's path as a string literal in LUMORA_EXECUTABLE.
    CVersionBlock block;
    ASSERT_TRUE(block.Load(QStringLiteral(LUMORA_EXECUTABLE)));
    EXPECT_EQ(block.ProductVersionText(), QStringLiteral("1,0,0,3"));
#else
    GTEST_SKIP() << "this build has no viewer executable";
#endif
}

} // namespace
