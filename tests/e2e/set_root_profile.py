#!/usr/bin/env python3
"""Publishes an ICC profile as the display's, the way colour-managed
desktops do: the bytes of FILE in the root window's _ICC_PROFILE property.
Usage: set_root_profile.py FILE   (needs DISPLAY)"""
import ctypes
import ctypes.util
import sys

XA_CARDINAL = 6
PROP_MODE_REPLACE = 0


def main():
    data = open(sys.argv[1], "rb").read()
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong,
                                    ctypes.c_int, ctypes.c_int, ctypes.c_char_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("cannot open the display")
    atom = x11.XInternAtom(display, b"_ICC_PROFILE", 0)
    x11.XChangeProperty(display, x11.XDefaultRootWindow(display), atom, XA_CARDINAL, 8, PROP_MODE_REPLACE,
                        data, len(data))
    x11.XCloseDisplay(display)


if __name__ == "__main__":
    main()
