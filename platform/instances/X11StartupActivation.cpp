/*
 * Gives a window the focus over an X connection of its own, opened and closed within one call. The
 * timestamp cut from the startup id is first stored as the window's user time and then sent with
 * the activation request, so the window manager sees both with the same value. The message that
 * ends the start goes out last, and also when the id has no timestamp. The result tells whether
 * activation was asked for, not whether it was granted.
 */
#include "platform/instances/X11StartupActivation.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace platform {
namespace {

using DisplayPtr = std::unique_ptr<Display, decltype(&XCloseDisplay)>;

// The source indication of _NET_ACTIVE_WINDOW: 1 stands for a normal application, as opposed to a
// pager.
constexpr long kSourceApplication = 1;
constexpr int kMessageBytes = 20;  // a client message carries 20 bytes of text

Atom atom(Display* display, const char* name)
{
    return XInternAtom(display, name, False);
}

// The event goes to the root window, where the window manager listens, while `about` names the
// window meant. `data` is a reference to an array so that sizeof covers all five longs; a plain
// pointer would copy just one.
void sendToRoot(Display* display, Window about, Atom type, const long (&data)[5], long mask)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = about;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    std::memcpy(event.xclient.data.l, data, sizeof data);
    XSendEvent(display, DefaultRootWindow(display), False, mask, &event);
}

// Toolkits keep the user time on a helper window named on the top-level.
Window userTimeWindow(Display* display, Window window)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* value = nullptr;
    Window result = window;
    // The property is believed when type, format and count all fit; otherwise the window itself
    // carries the user time.
    if (XGetWindowProperty(display, window, atom(display, "_NET_WM_USER_TIME_WINDOW"), 0, 1, False, XA_WINDOW,
                           &type, &format, &count, &remaining, &value) == Success &&
        value && type == XA_WINDOW && format == 32 && count == 1) {
        // Xlib hands out format 32 items as longs, as wide as a Window, even where a long has 64
        // bits.
        std::memcpy(&result, value, sizeof result);
    }
    // Xlib may have allocated the value even when the checks above turned it down.
    if (value)
        XFree(value);
    return result;
}

void setUserTime(Display* display, Window window, unsigned long timestamp)
{
    // Xlib reads format 32 data as longs, so a 32-bit variable here would be read past its end on
    // 64-bit systems.
    const long value = static_cast<long>(timestamp);
    XChangeProperty(display, userTimeWindow(display, window), atom(display, "_NET_WM_USER_TIME"), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&value), 1);
}

void requestActivation(Display* display, Window window, unsigned long timestamp)
{
    const long data[5] = {kSourceApplication, static_cast<long>(timestamp), 0, 0, 0};
    sendToRoot(display, window, atom(display, "_NET_ACTIVE_WINDOW"), data,
               SubstructureRedirectMask | SubstructureNotifyMask);
}

// Startup-notification text goes out in 20-byte pieces, the first under
// its own message type, from a window of the sender's.
void broadcastStartupMessage(Display* display, const QByteArray& message)
{
    // Never mapped; its id is what lets a receiver put the pieces of one message together, so they
    // all carry the same one.
    const Window sender = XCreateSimpleWindow(display, DefaultRootWindow(display), -100, -100, 1, 1, 0, 0, 0);
    const Atom begin = atom(display, "_NET_STARTUP_INFO_BEGIN");
    const Atom more = atom(display, "_NET_STARTUP_INFO");
    // The zero ends the message for the receiver and counts as text. For id "a_TIME5" the message
    // has 20 characters, 21 with the zero, so a second event goes out carrying just the zero.
    const QByteArray text = message + '\0';
    for (qsizetype offset = 0; offset < text.size(); offset += kMessageBytes) {
        // A zeroed event for each piece keeps the unused tail of a short last one empty.
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.display = display;
        event.xclient.window = sender;
        event.xclient.message_type = offset == 0 ? begin : more;
        event.xclient.format = 8;
        std::memcpy(event.xclient.data.b, text.constData() + offset, std::min<qsizetype>(kMessageBytes, text.size() - offset));
        XSendEvent(display, DefaultRootWindow(display), False, PropertyChangeMask, &event);
    }
    XDestroyWindow(display, sender);
}

}  // namespace

unsigned long startupIdTimestamp(const QByteArray& startupId)
{
    // The last match counts, as the text before it may hold "_TIME" too: "app_TIME1_TIME42" gives
    // 42. Anything but digits after it fails the conversion and gives 0.
    const qsizetype at = startupId.lastIndexOf("_TIME");
    if (at < 0)
        return 0;
    bool ok = false;
    const unsigned long timestamp = startupId.mid(at + 5).toULong(&ok);
    return ok ? timestamp : 0;
}

QByteArray startupRemoveMessage(const QByteArray& startupId)
{
    QByteArray quoted = startupId;
    // Backslashes go first; the other way round, those added before quotes would be doubled and
    // the quote would end the id early.
    quoted.replace('\\', "\\\\").replace('"', "\\\"");
    return "remove: ID=\"" + quoted + '"';
}

bool activateWithStartupId(unsigned long window, const QByteArray& startupId)
{
    if (startupId.isEmpty() || window == 0)
        return false;
    const DisplayPtr display(XOpenDisplay(nullptr), &XCloseDisplay);
    if (!display)
        return false;
    const unsigned long timestamp = startupIdTimestamp(startupId);
    // Without a timestamp no activation is requested, but the launcher's busy feedback still has
    // to be ended below.
    if (timestamp) {
        setUserTime(display.get(), window, timestamp);
        requestActivation(display.get(), window, timestamp);
    }
    broadcastStartupMessage(display.get(), startupRemoveMessage(startupId));
    XFlush(display.get());
    return timestamp != 0;
}

}  // namespace platform
