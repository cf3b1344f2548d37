#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks what a screen reader finds in the running program over AT-SPI:
the bars with their captions as names, the compact selector as a combo box
with its items, the drop-downs named by their captions, the bars' numbers
as their labels show them, and the connection state under its stable name."""
import sys
import time

import pyatspi

APP_NAME = "ORBEX remote control"


def find_app(timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == APP_NAME:
                return app
        time.sleep(0.2)
    return None


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    for i in range(node.childCount):
        yield from walk(node.getChildAtIndex(i), depth + 1)


def nodes_of(app):
    found = []
    for node in walk(app):
        try:
            found.append((node.getRoleName(), node.name, node))
        except Exception:  # a node gone while walking
            pass
    return found


def wait_for(app, condition, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        nodes = nodes_of(app)
        if condition(nodes):
            return nodes
        time.sleep(0.2)
    return nodes_of(app)


def main():
    app = find_app(60)
    if app is None:
        print("the program did not appear on the accessibility bus")
        return 1
    # The status panel names the state once the emulator answered.
    nodes = wait_for(app, lambda ns: any(n == "Device connected" for _, n, _ in ns), 60)
    failures = []

    def expect(role, name):
        matches = [node for r, n, node in nodes if r == role and n == name]
        if not matches:
            failures.append(f"no {role} named {name!r}")
        return matches

    # A bar's numbers are those its label shows, not the device's raw ones.
    for bar in expect("scroll bar", "H. Pos"):
        value = bar.queryValue()
        if (value.minimumValue, value.maximumValue) != (-128, 127):
            failures.append(f"H. Pos range {value.minimumValue} to {value.maximumValue}")
    expect("combo box", "Output Standard")  # not named after its chosen item
    for caption in ("H. Pos", "V. Pos", "H. Size", "V. Size", "Black Level", "Red Level",
                    "Green Level", "Blue Level", "H. Phase", "Subcarrier Phase",
                    "Anti-Flicker Level"):
        for bar in expect("scroll bar", caption):
            value = bar.queryValue()
            if not value.minimumValue <= value.currentValue <= value.maximumValue:
                failures.append(f"{caption}: value {value.currentValue} out of its range")
    for combo in expect("combo box", "Output Rate"):
        items = [combo.getChildAtIndex(i).name for i in range(combo.childCount)]
        if items != ["internal", "genlock"]:
            failures.append(f"Output Rate items {items}")
    expect("label", "Device connected")
    unnamed = [r for r, n, _ in nodes if r in ("scroll bar", "combo box", "push button",
                                               "radio button") and not n]
    if unnamed:
        failures.append(f"unnamed controls: {unnamed}")
    for failure in failures:
        print(failure)
    print(f"{len(nodes)} nodes, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
