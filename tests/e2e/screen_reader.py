#!/usr/bin/python3
"""The player's windows as a screen reader sees them, through AT-SPI on the
accessibility bus of the session bus in DBUS_SESSION_BUS_ADDRESS.

  screen_reader.py tree          one line per object: depth, role, name, and for
                                 one with actions: sensitive or insensitive, then
                                 each action with its keys ("Press=C;V")
  screen_reader.py press NAME    runs the press action of the push button NAME
  screen_reader.py tooltips      the text of each tooltip shown

Ends with 1 when the player is not on the bus (yet), or has no such button.
"""
import sys

import pyatspi


def player():
    for application in pyatspi.Registry.getDesktop(0):
        if application is not None and application.name == "loomtune":
            return application
    sys.exit(1)


def walk(accessible, depth=0):
    yield depth, accessible
    for child in accessible:
        if child is not None:
            yield from walk(child, depth + 1)


def actions_of(accessible):
    try:
        actions = accessible.queryAction()
    except NotImplementedError:
        return None
    return actions


# Newer AT-SPI names the push button's role "button".
ROLE_NAMES = {"button": "push button"}


def role_name(accessible):
    name = accessible.getRoleName()
    return ROLE_NAMES.get(name, name)


def describe(depth, accessible):
    line = f"{depth}|{role_name(accessible)}|{accessible.name}"
    actions = actions_of(accessible)
    if actions is not None and actions.nActions > 0:
        sensitive = accessible.getState().contains(pyatspi.STATE_SENSITIVE)
        line += "|sensitive" if sensitive else "|insensitive"
        for index in range(actions.nActions):
            line += f"|{actions.getName(index)}={actions.getKeyBinding(index)}"
    return line.replace("\n", " / ")


def press(name):
    for _, accessible in walk(player()):
        if role_name(accessible) == "push button" and accessible.name == name:
            actions = actions_of(accessible)
            for index in range(actions.nActions):
                if actions.getName(index) == "Press":
                    actions.doAction(index)
                    return
    sys.exit(1)


def main():
    command = sys.argv[1]
    if command == "tree":
        for depth, accessible in walk(player()):
            print(describe(depth, accessible))
    elif command == "press":
        press(sys.argv[2])
    elif command == "tooltips":
        for _, accessible in walk(player()):
            if role_name(accessible) == "tool tip":
                print(accessible.name)
    else:
        sys.exit(f"unknown command {command}")


if __name__ == "__main__":
    main()
