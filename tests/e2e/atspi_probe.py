#!/usr/bin/python3
"""Reads the viewer as a screen reader does, from the accessibility (AT-SPI)
bus of the session (needs DBUS_SESSION_BUS_ADDRESS).

  atspi_probe.py wait
      Waits until the application "Lumora" is on the bus; exits 1 if it
      never comes.
  atspi_probe.py focused
      Prints "role|name|description" of the object that has the focus.
  atspi_probe.py controls
      Prints "role|name|key binding" for every button, menu item, link,
      page tab, list and check box of every window, one a line.
  atspi_probe.py page
      Prints the name of the page of a tabbed dialog that is showing (the
      page tabs do not say which one is selected).
  atspi_probe.py press ROLE NAME
      Runs the first action of the first object of that role and name.
  atspi_probe.py names OUTPUT
      Until killed, appends the role of the object to OUTPUT for every
      change of an object's name that the bus carries. (Qt's events carry
      the object, not the name: a reader asks for the name when it speaks.)
"""
import sys
import time

import pyatspi

CONTROL_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_MENU, pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_LINK, pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_LIST, pyatspi.ROLE_TREE, pyatspi.ROLE_TABLE,
    pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_IMAGE,
}


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "Lumora":
            return app
    return None


def walk(obj):
    """Every object under obj that can still be read: a window just closed
    may still be listed while its objects are gone."""
    try:
        obj.getState()
        children = [obj.getChildAtIndex(i) for i in range(obj.childCount)]
    except Exception:
        return
    yield obj
    for child in children:
        if child is not None:
            yield from walk(child)


def focused_object(app):
    """The innermost object that says it has the focus. Qt 6.4 says so of
    a window's widget whose focus goes to a child, and of the current page
    tab wherever the focus is: that one counts only with its tab list."""
    found = None
    for obj in walk(app):
        if not obj.getState().contains(pyatspi.STATE_FOCUSED):
            continue
        if obj.getRole() == pyatspi.ROLE_PAGE_TAB and not obj.parent.getState().contains(pyatspi.STATE_FOCUSED):
            continue
        found = obj
    return found


def key_binding(obj):
    try:
        action = obj.queryAction()
    except NotImplementedError:
        return ""
    return action.getKeyBinding(0) if action.nActions else ""


def describe(obj):
    return f"{obj.getRoleName()}|{obj.name}"


def main():
    command = sys.argv[1]
    if command == "names":
        with open(sys.argv[2], "a", buffering=1) as out:
            def changed(event):
                try:
                    out.write(event.source.getRoleName() + "\n")
                except Exception:  # an object gone before it could be read
                    pass
            pyatspi.Registry.registerEventListener(changed, "object:property-change:accessible-name")
            pyatspi.Registry.start()
        return 0

    app = None
    for _ in range(200):
        app = application()
        if app is not None:
            break
        time.sleep(0.05)
    if app is None:
        print("Lumora is not on the accessibility bus", file=sys.stderr)
        return 1
    if command == "wait":
        return 0
    if command == "focused":
        obj = focused_object(app)
        if obj is None:
            return 1
        print(f"{describe(obj)}|{obj.description}")
        return 0
    if command == "controls":
        for obj in walk(app):
            if obj.getRole() in CONTROL_ROLES:
                print(f"{describe(obj)}|{key_binding(obj)}")
        return 0
    if command == "page":
        for obj in walk(app):
            parent = obj.parent
            if (parent is not None and parent.getRole() == pyatspi.ROLE_LAYERED_PANE
                    and obj.getState().contains(pyatspi.STATE_SHOWING)):
                print(obj.name)
                return 0
        return 1
    if command == "press":
        role, name = sys.argv[2], sys.argv[3]
        for obj in walk(app):
            if obj.getRoleName() == role and obj.name == name:
                obj.queryAction().doAction(0)
                return 0
        return 1
    print(__doc__, file=sys.stderr)
    return 2


sys.exit(main())
