#pragma once

#include "frame/CPictalFrame.h"
#include "platform/files/SettingsStore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// A loaded main frame whose settings live in a temporary folder.
struct FrameFixture : ::testing::Test {
    QTemporaryDir dir;
    platform::SettingsStore settings{dir.filePath(QStringLiteral("Lumora.conf"))};
    // The frame's pictures decode with this; a test may hold them up.
    imaging::NeighbourCache::Decoder decoder = imaging::decodePictureFile;
    std::unique_ptr<CPictalFrame> frame;

    void SetUp() override
    {
        frame = std::make_unique<CPictalFrame>(settings, decoder);
        ASSERT_TRUE(frame->LoadFrame());
    }

    QAction* action(std::uint16_t id) { return frame->router().findAction(id); }
};
