/*
 * Checks NamedSection, a block of shared memory that its users find by name and that is backed by
 * a file. The fixture opens and closes sections while holding one named mutex, and the tests
 * follow the file from the first user to the last, or to a user who leaves without closing.
 */
#include "support/RuntimeSandbox.h"

#include "platform/instances/NamedSection.h"
#include "platform/files/RuntimeFolder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

class NamedSectionTest : public ::testing::Test {
protected:
    // The lock covers only the opening; the section returned lives on after it is released.
    std::unique_ptr<platform::NamedSection> open(std::size_t size)
    {
        platform::NamedMutexLocker guard(m_guard);
        return std::make_unique<platform::NamedSection>(m_name, size, guard);
    }
    void close(platform::NamedSection& section)
    {
        platform::NamedMutexLocker guard(m_guard);
        section.close(guard);
    }
    QString file() const { return RuntimeSandbox::objectPath(m_name); }

    // Members are built in this order, so the sandbox is in place before the mutex is created, and
    // it goes away after it.
    RuntimeSandbox m_sandbox;
    const QString m_name = QStringLiteral("section test");
    platform::NamedMutex m_guard{QStringLiteral("section guard")};
};

TEST(NamedSectionSize, RoundsUpToTheGranularity)
{
    EXPECT_EQ(platform::roundUpToGranularity(0), 0u);
    EXPECT_EQ(platform::roundUpToGranularity(1), 65536u);
    EXPECT_EQ(platform::roundUpToGranularity(4008), 65536u);
    EXPECT_EQ(platform::roundUpToGranularity(65536), 65536u);
    // One byte over a unit costs a whole further one: 2 * 65536 = 131072.
    EXPECT_EQ(platform::roundUpToGranularity(65537), 131072u);
    EXPECT_EQ(platform::roundUpToGranularity(0xFFFFFFFFu), 0u);  // would not fit
}

TEST_F(NamedSectionTest, UsersShareOneBlockAndTheCreatorsSize)
{
    auto first = open(65536);
    ASSERT_TRUE(first->valid()) << qPrintable(first->error());
    EXPECT_FALSE(first->alreadyExisted());
    // The second user asks for twice the size but gets the block as it was created, so 65537 bytes
    // are already one too many.
    auto second = open(131072);
    ASSERT_TRUE(second->valid());
    EXPECT_TRUE(second->alreadyExisted());
    EXPECT_EQ(second->size(), 65536u);
    EXPECT_EQ(second->map(65537), nullptr) << "a view never reaches past the end";

    void* written = first->map(4008);
    void* read = second->map(4008);
    ASSERT_TRUE(written && read);
    // Seven bytes are the six letters and the closing zero that EXPECT_STREQ needs.
    std::memcpy(written, "shared", 7);
    EXPECT_STREQ(static_cast<const char*>(read), "shared");
    platform::NamedSection::unmap(written, 4008);
    platform::NamedSection::unmap(read, 4008);

    close(*first);
    EXPECT_TRUE(QFileInfo::exists(file())) << "still in use by the second";
    close(*second);
    EXPECT_FALSE(QFileInfo::exists(file())) << "the last user discards it";
}

TEST_F(NamedSectionTest, ABlockLeftWithoutUsersStartsAfreshAndZeroed)
{
    {
        auto gone = open(65536);
        void* view = gone->map(16);
        std::memcpy(view, "left behind", 12);
        platform::NamedSection::unmap(view, 16);
        // Leaving without close() is what a killed user does: the file stays.
    }
    ASSERT_TRUE(QFileInfo::exists(file()));
    auto next = open(65536);
    // The file alone does not count as an existing block; without users it is treated as new.
    EXPECT_FALSE(next->alreadyExisted());
    const auto* bytes = static_cast<const unsigned char*>(next->map(65536));
    ASSERT_NE(bytes, nullptr);
    EXPECT_TRUE(std::all_of(bytes, bytes + 65536, [](unsigned char b) { return b == 0; }));
    platform::NamedSection::unmap(const_cast<unsigned char*>(bytes), 65536);
    close(*next);
}

TEST_F(NamedSectionTest, RefusesALinkPlacedWhereTheFileShouldBe)
{
    // The target does not exist, so following the link would create it, which the last check would
    // notice.
    const QString target = m_sandbox.path() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QFile::link(target, file()));
    auto linked = open(65536);
    EXPECT_FALSE(linked->valid());
    EXPECT_FALSE(QFileInfo::exists(target));
}

}  // namespace
