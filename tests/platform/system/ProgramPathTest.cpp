/*
 * Checks that ProgramFilePath() leads to the same file as Qt's applicationFilePath(), by device
 * and inode, so two spellings of one path still agree.
 */
#include "platform/system/ProgramPath.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(ProgramPath, OpensTheRunningExecutable)
{
    struct stat running {};
    struct stat named {};
    ASSERT_EQ(stat(QFile::encodeName(ProgramFilePath()).constData(), &running), 0);
    ASSERT_EQ(stat(QFile::encodeName(QCoreApplication::applicationFilePath()).constData(), &named), 0);
    EXPECT_EQ(running.st_dev, named.st_dev);
    EXPECT_EQ(running.st_ino, named.st_ino);
}

} // namespace
