/*
 * Checks that NamedMutex excludes other objects of the same name, even inside one process, and
 * that it reports why it cannot work. Each test builds a RuntimeSandbox before its mutexes, so
 * their folders are the sandbox's own.
 */
#include "support/RuntimeSandbox.h"

#include "platform/instances/NamedMutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

TEST(NamedMutex, AHolderUnderTheSameNameMakesOthersWait)
{
    RuntimeSandbox sandbox;
    platform::NamedMutex holder(QStringLiteral("mutex test"));
    platform::NamedMutex waiter(QStringLiteral("mutex test"));
    platform::NamedMutex other(QStringLiteral("other mutex"));
    ASSERT_TRUE(holder.valid());
    ASSERT_TRUE(holder.lock());

    std::atomic<bool> acquired = false;
    // The waiting needs its own thread, since lock() blocks until the holder lets go.
    std::thread thread([&] {
        waiter.lock();
        acquired = true;
        waiter.unlock();
    });
    {
        // A different name is not held.
        platform::NamedMutexLocker unrelated(other);
        EXPECT_TRUE(unrelated.locked());
    }
    // The pause gives the thread time to reach lock(). If it starts later, the check still passes,
    // so a slow machine causes no false failure.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(acquired);
    holder.unlock();
    thread.join();
    EXPECT_TRUE(acquired);
}

TEST(NamedMutex, WithoutAnySafeFolderThereIsNoMutexAndItSaysWhy)
{
    RuntimeSandbox sandbox;
    const auto openToTheGroup = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                QFile::WriteGroup | QFile::ExeGroup;
    ASSERT_TRUE(QFile::setPermissions(sandbox.path(), openToTheGroup));
    ASSERT_TRUE(QFile::setPermissions(sandbox.cachePath(), openToTheGroup));
    platform::NamedMutex mutex(QStringLiteral("mutex test"));
    EXPECT_FALSE(mutex.valid());
    EXPECT_FALSE(mutex.lock());
    // Both folders are named, in the order tried.
    EXPECT_EQ(mutex.error(), sandbox.path() + QStringLiteral(": open to other users; ") + sandbox.cachePath() +
                                 QStringLiteral(": open to other users"));
}

}  // namespace
