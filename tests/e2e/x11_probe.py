#!/usr/bin/env python3
"""Asks a window what a window manager and the user ask of it (needs DISPLAY).

  x11_probe.py ping WINDOW TIMEOUT_MS
      Sends the window manager's _NET_WM_PING to WINDOW and prints the
      milliseconds its answer took; exits 1 when none came in time.
  x11_probe.py cover X Y W H HOLD_MS
      Lays a magenta window over the rectangle, says "covered" once it is
      there, and takes it away HOLD_MS later, which leaves the pixels under
      it for their window to repaint.
"""
import ctypes
import ctypes.util
import select
import sys
import time

CLIENT_MESSAGE = 33
MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
STRUCTURE_NOTIFY_MASK = 1 << 17
CW_BACK_PIXEL = 1 << 1
CW_OVERRIDE_REDIRECT = 1 << 9


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]


class SetWindowAttributes(ctypes.Structure):
    _fields_ = [("background_pixmap", ctypes.c_ulong), ("background_pixel", ctypes.c_ulong),
                ("border_pixmap", ctypes.c_ulong), ("border_pixel", ctypes.c_ulong),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("event_mask", ctypes.c_long),
                ("do_not_propagate_mask", ctypes.c_long), ("override_redirect", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("cursor", ctypes.c_ulong)]


def library():
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(Event)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XPending.argtypes = [ctypes.c_void_p]
    x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(Event)]
    x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
    x11.XCreateWindow.restype = ctypes.c_ulong
    x11.XCreateWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint, ctypes.c_uint, ctypes.c_int, ctypes.c_uint, ctypes.c_void_p,
                                  ctypes.c_ulong, ctypes.POINTER(SetWindowAttributes)]
    x11.XMapRaised.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XUnmapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    return x11


def open_display(x11):
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("cannot open the display")
    return display


# next_event: the next event, or None once the deadline has passed.
def next_event(x11, display, deadline):
    event = Event()
    while not x11.XPending(display):
        left = deadline - time.monotonic()
        if left <= 0:
            return None
        select.select([x11.XConnectionNumber(display)], [], [], left)
    x11.XNextEvent(display, ctypes.byref(event))
    return event


def ping(window, timeout_ms):
    x11 = library()
    display = open_display(x11)
    root = x11.XDefaultRootWindow(display)
    protocols = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    net_wm_ping = x11.XInternAtom(display, b"_NET_WM_PING", 0)
    # The answer goes to the root window, to the window manager and to those
    # that listen there for structure changes; toolkits differ in which.
    x11.XSelectInput(display, root, STRUCTURE_NOTIFY_MASK | SUBSTRUCTURE_NOTIFY_MASK)
    stamp = int(time.time() * 1000) & 0x7FFFFFFF
    message = Event()
    message.xclient.type = CLIENT_MESSAGE
    message.xclient.window = window
    message.xclient.message_type = protocols
    message.xclient.format = 32
    message.xclient.l[0] = net_wm_ping
    message.xclient.l[1] = stamp
    message.xclient.l[2] = window
    start = time.monotonic()
    x11.XSendEvent(display, window, 0, 0, ctypes.byref(message))
    x11.XFlush(display)
    deadline = start + timeout_ms / 1000
    while True:
        event = next_event(x11, display, deadline)
        if event is None:
            sys.exit(1)
        answer = event.xclient
        if (event.type == CLIENT_MESSAGE and answer.message_type == protocols and answer.l[0] == net_wm_ping
                and answer.l[1] == stamp and answer.l[2] == window):
            print(round((time.monotonic() - start) * 1000))
            return


def cover(x, y, width, height, hold_ms):
    x11 = library()
    display = open_display(x11)
    attributes = SetWindowAttributes()
    attributes.background_pixel = 0xFF00FF
    attributes.override_redirect = 1
    # Copy from the parent for depth, class and visual.
    window = x11.XCreateWindow(display, x11.XDefaultRootWindow(display), x, y, width, height, 0, 0, 0, None,
                               CW_BACK_PIXEL | CW_OVERRIDE_REDIRECT, ctypes.byref(attributes))
    x11.XSelectInput(display, window, STRUCTURE_NOTIFY_MASK)
    x11.XMapRaised(display, window)
    deadline = time.monotonic() + 5
    while True:
        event = next_event(x11, display, deadline)
        if event is None:
            sys.exit("the cover was not mapped")
        if event.type == MAP_NOTIFY:
            break
    x11.XSync(display, 0)
    print("covered", flush=True)
    time.sleep(hold_ms / 1000)
    x11.XDestroyWindow(display, window)
    x11.XSync(display, 0)


def main():
    command = sys.argv[1]
    if command == "ping":
        ping(int(sys.argv[2], 0), int(sys.argv[3]))
    elif command == "cover":
        cover(*(int(value) for value in sys.argv[2:7]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
