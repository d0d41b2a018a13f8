#!/usr/bin/python3
# Presses keys in the focused window of a headless mutter through its
# remote-desktop interface, as a keyboard would. Reads one chord a line
# from standard input ("alt F4": pressed in order, released in reverse) and
# prints "done" once mutter has taken it. The session lasts as long as this
# program runs: mutter ends a remote-desktop session when its caller goes.
# Debian's own python3, which has the GObject bindings.
import sys

from gi.repository import Gio, GLib

# X keysyms of the keys the checks use; a single character is its own.
KEYSYMS = {
    "alt": 0xFFE9, "super": 0xFFEB, "ctrl": 0xFFE3, "shift": 0xFFE1,
    "F4": 0xFFC1, "F10": 0xFFC7, "Up": 0xFF52, "Down": 0xFF54,
    "Return": 0xFF0D, "Escape": 0xFF1B, "Tab": 0xFF09,
}
SERVICE = "org.gnome.Mutter.RemoteDesktop"


def keysym(name):
    return KEYSYMS[name] if name in KEYSYMS else ord(name)


def call(bus, path, interface, method, arguments=None, reply=None):
    return bus.call_sync(SERVICE, path, interface, method, arguments,
                         GLib.VariantType(reply) if reply else None,
                         Gio.DBusCallFlags.NONE, 5000, None)


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    session = call(bus, "/org/gnome/Mutter/RemoteDesktop", SERVICE, "CreateSession",
                   reply="(o)").unpack()[0]
    interface = SERVICE + ".Session"

    def key(sym, pressed):
        call(bus, session, interface, "NotifyKeyboardKeysym", GLib.Variant("(ub)", (sym, pressed)))

    call(bus, session, interface, "Start")
    # The seat gets its keyboard with the first key: press one that does
    # nothing, so windows opened from now on get the keyboard at once.
    key(KEYSYMS["shift"], True)
    key(KEYSYMS["shift"], False)
    print("ready", flush=True)
    for line in sys.stdin:
        chord = [keysym(name) for name in line.split()]
        for sym in chord:
            key(sym, True)
        for sym in reversed(chord):
            key(sym, False)
        print("done", flush=True)
    call(bus, session, interface, "Stop")


if __name__ == "__main__":
    main()
