#include <QApplication>
#include <gtest/gtest.h>

// Widget tests need one QApplication for the whole run; the platform comes
// from QT_QPA_PLATFORM (offscreen under CTest, xcb under the Xvfb checks).
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Test discovery runs the program without CTest's environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
