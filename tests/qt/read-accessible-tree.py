#!/usr/bin/env python3
"""Reads one program's accessibility tree from the AT-SPI registry, as a screen reader does,
and prints it as JSON on standard output.

    read-accessible-tree.py PID

For the application with that process id: its name, and for every object below it its role
(AT-SPI's role name, as a screen reader announces it), name, states, bounds in screen and in
window coordinates, and for text its contents, caret and the caret's bounds. Prints
{"found": false} when no application of that process is on the bus (not yet, say).
"""
import json
import signal
import sys

import pyatspi

# Never hang a test: a process that stopped answering on the bus would keep every call waiting.
signal.alarm(30)


def box(extents):
    return [extents.x, extents.y, extents.width, extents.height]


def node(accessible, depth=0):
    states = accessible.getState()
    item = {
        "role": accessible.getRoleName(),
        "name": accessible.name,
        "states": sorted(s.value_nick for s in states.getStates()),
        "children": [],
    }
    try:
        component = accessible.queryComponent()
        item["screen"] = box(component.getExtents(pyatspi.DESKTOP_COORDS))
        item["window"] = box(component.getExtents(pyatspi.WINDOW_COORDS))
    except NotImplementedError:
        pass
    try:
        text = accessible.queryText()
        item["text"] = text.getText(0, -1)
        caret = text.caretOffset
        item["caret"] = caret
        item["caretScreen"] = list(text.getCharacterExtents(caret, pyatspi.DESKTOP_COORDS))
        selections = [list(text.getSelection(i)) for i in range(text.getNSelections())]
        item["selections"] = selections
    except NotImplementedError:
        pass
    if depth < 8:
        for child in accessible:
            if child is not None:
                item["children"].append(node(child, depth + 1))
    return item


def main():
    pid = int(sys.argv[1])
    desktop = pyatspi.Registry.getDesktop(0)
    for application in desktop:
        if application is None:
            continue
        try:
            if application.get_process_id() != pid:
                continue
        except Exception:  # an application that went away while listed
            continue
        print(json.dumps({"found": True, "application": node(application)}, ensure_ascii=False))
        return 0
    print(json.dumps({"found": False}))
    return 0


if __name__ == "__main__":
    sys.exit(main())
