// The display profile read from the root window of a private Xvfb.
#include "platform/display/DisplayColourProfile.h"

#include "support/ScopedEnvironment.h"
#include "support/TestXServer.h"

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Bool) would break its templates.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <memory>

namespace {

using DisplayPtr = std::unique_ptr<Display, int (*)(Display*)>;

void setRootProperty(Display* display, const char* name, Atom type, int format, const void* data, int count)
{
    XChangeProperty(display, DefaultRootWindow(display), XInternAtom(display, name, False), type, format,
                    PropModeReplace, static_cast<const unsigned char*>(data), count);
    XSync(display, False);
}

TEST(DisplayColourProfile, ReadsTheRootWindowsIccProfile)
{
    TestXServer server(TestXServer::Xvfb{"320x240x24"});
    if (!server.running())
        GTEST_SKIP() << "Xvfb is not installed";
    const DisplayPtr display(XOpenDisplay(server.name().c_str()), &XCloseDisplay);
    ASSERT_TRUE(display);

    EXPECT_TRUE(platform::rootWindowColourProfile(display.get()).empty()) << "no profile was ever set";

    std::vector<std::uint8_t> profile(3000);
    for (std::size_t i = 0; i < profile.size(); ++i)
        profile[i] = static_cast<std::uint8_t>(i * 13);
    setRootProperty(display.get(), "_ICC_PROFILE", XA_CARDINAL, 8, profile.data(), static_cast<int>(profile.size()));
    EXPECT_EQ(platform::rootWindowColourProfile(display.get()), profile);

    // 32-bit items are not a byte stream: a misbehaving setter, ignored.
    const long words[4] = {1, 2, 3, 4};
    setRootProperty(display.get(), "_ICC_PROFILE", XA_CARDINAL, 32, words, 4);
    EXPECT_TRUE(platform::rootWindowColourProfile(display.get()).empty());

    XDeleteProperty(display.get(), DefaultRootWindow(display.get()), XInternAtom(display.get(), "_ICC_PROFILE", False));
    XSync(display.get(), False);
    EXPECT_TRUE(platform::rootWindowColourProfile(display.get()).empty());
}

// Without colord, a Wayland session's profile is the one XWayland's root
// window carries for X programs, found through $DISPLAY; without an X
// server there is none.
TEST(DisplayColourProfile, OnWaylandWithoutColordTheSessionsXRootServes)
{
    TestXServer server(TestXServer::Xvfb{"320x240x24"});
    if (!server.running())
        GTEST_SKIP() << "Xvfb is not installed";
    ScopedEnvironment environment;
    environment.set("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/lumora-test-bus");
    environment.set("DISPLAY", QByteArray::fromStdString(server.name()));
    const DisplayPtr display(XOpenDisplay(server.name().c_str()), &XCloseDisplay);
    ASSERT_TRUE(display);
    const std::vector<std::uint8_t> profile(2000, 0x5a);
    setRootProperty(display.get(), "_ICC_PROFILE", XA_CARDINAL, 8, profile.data(), static_cast<int>(profile.size()));

    EXPECT_EQ(platform::waylandOutputColourProfile(QStringLiteral("HEADLESS-1")), profile);
    environment.set("DISPLAY", ":65002");
    EXPECT_TRUE(platform::waylandOutputColourProfile(QStringLiteral("HEADLESS-1")).empty());
}

TEST(DisplayColourProfile, NoX11SessionMeansNoProfile)
{
    // The tests run on Qt's offscreen platform.
    EXPECT_TRUE(platform::displayColourProfile().empty());
    EXPECT_TRUE(platform::rootWindowColourProfile(nullptr).empty());
}

} // namespace
