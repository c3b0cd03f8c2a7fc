#!/usr/bin/env python3
"""Checks through the accessibility bus that every control of a program's windows has a name.

    accessible_names.py PID WINDOW [STEP...]

PID is the program's process id, WINDOW the title of the window checked first. Each STEP opens
a further window and checks it: "BUTTON>TITLE" presses the button named BUTTON in the window
checked last (through its accessible action) and waits for a new window whose title holds
TITLE.

For every window it prints the controls it found with their role and name, and ends with
status 1 and the list of the controls without a name, when there are any; status 2 when the
program or a window could not be found.
"""

import sys
import time

import pyatspi

WAIT_S = 20

# The roles a screen reader stops at; any other object that takes the focus (a picture that
# can be clicked, say) counts as well.
CONTROL_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON,
    pyatspi.ROLE_TOGGLE_BUTTON,
    pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_COMBO_BOX,
    pyatspi.ROLE_TEXT,
    pyatspi.ROLE_ENTRY,
    pyatspi.ROLE_PASSWORD_TEXT,
    pyatspi.ROLE_SPIN_BUTTON,
    pyatspi.ROLE_LIST,
    pyatspi.ROLE_LIST_BOX,
    pyatspi.ROLE_TABLE,
    pyatspi.ROLE_TREE,
    pyatspi.ROLE_TREE_TABLE,
    pyatspi.ROLE_SLIDER,
    pyatspi.ROLE_PAGE_TAB,
    pyatspi.ROLE_LINK,
}


def wait_for(find, what):
    deadline = time.monotonic() + WAIT_S
    while True:
        found = find()
        if found is not None:
            return found
        if time.monotonic() > deadline:
            print(f"not found: {what}")
            sys.exit(2)
        time.sleep(0.2)


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:  # an application that went away meanwhile
            continue
    return None


def window(app, fits, checked=()):
    """The first shown window of `app` whose title `fits`, other than those `checked`."""
    for top in app:
        if top is None or top in checked or not fits(top.name):
            continue
        if top.getState().contains(pyatspi.STATE_SHOWING):
            return top
    return None


def controls(node):
    """The controls below `node` that are shown, in the tree's order."""
    for child in node:
        if child is None:
            continue
        state = child.getState()
        if not state.contains(pyatspi.STATE_SHOWING):
            continue
        if child.getRole() in CONTROL_ROLES or state.contains(pyatspi.STATE_FOCUSABLE):
            yield child
        yield from controls(child)


def button(top, name):
    for control in controls(top):
        if control.getRole() == pyatspi.ROLE_PUSH_BUTTON and control.name == name:
            return control
    return None


def press(control):
    action = control.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("press", "Press", "click"):
            action.doAction(i)
            return
    action.doAction(0)


def check(top):
    """Prints the window's controls; returns those without a name."""
    found = list(controls(top))
    print(f"{top.name}: {len(found)} controls")
    unnamed = []
    for control in found:
        name = control.name.strip()
        print(f"  {control.getRoleName()}: {name!r}")
        if not name:
            unnamed.append(f"{top.name}: {control.getRoleName()} {control.description!r}")
    return unnamed


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    pid = int(argv[1])
    app = wait_for(lambda: application(pid), f"application of process {pid}")
    top = wait_for(lambda: window(app, lambda name: name == argv[2]), f"window {argv[2]!r}")
    checked = [top]
    unnamed = check(top)
    for step in argv[3:]:
        name, _, title = step.partition(">")
        control = button(top, name)
        if control is None:
            print(f"not found: button {name!r} in {top.name!r}")
            return 2
        press(control)
        top = wait_for(lambda: window(app, lambda name: title in name, checked), f"window {title!r}")
        checked.append(top)
        unnamed += check(top)
    if unnamed:
        print("controls without a name:")
        for line in unnamed:
            print(f"  {line}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
