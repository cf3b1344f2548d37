#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks what a screen reader finds in the running program over AT-SPI:
the bars with their captions as names, the compact selector as a combo box
with its items, the drop-downs named by their captions, the bars' numbers
as their labels show them, the connection state under its stable name, and
the debug console's log as text that reads the line under its caret."""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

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


def xdotool(*arguments):
    subprocess.run(["xdotool", *arguments], check=True, timeout=10)


def press_console_key(bar):
    """Ctrl+Insert with the pointer resting on the status bar, as a user opens the console."""
    x, y, width, height = bar.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    xdotool("mousemove", "0", "0")
    time.sleep(0.2)  # two moves close together would be merged into one
    xdotool("mousemove", str(x + width // 2), str(y + height // 2))
    xdotool("key", "ctrl+Insert")


def check_console_log(app, nodes):
    bars = [node for r, _, node in nodes if r == "status bar"]
    if not bars:
        return ["no status bar to open the console from"]

    def log_of(found):
        return [node for r, n, node in found if r == "text" and n == "Reception RS232"]

    def has_lines(found):
        return any(node.queryText().characterCount > 0 for node in log_of(found))

    # The hot key is armed by the pointer's move: pressed again until the
    # console shows the replies that came before it opened.
    logs = []
    for _ in range(10):
        press_console_key(bars[0])
        logs = log_of(wait_for(app, has_lines, 5))
        if logs:
            break
    if not logs:
        return ["no text named 'Reception RS232' with lines in the console"]
    failures = []
    inserted = inserted_lines(logs[0], 30)
    if not inserted:
        failures.append("no new line of the log told as inserted text within 30 s")
    text = logs[0].queryText()
    # The caret follows the newest line while the log does; a reply may come
    # between two questions, so they are asked again until they agree.
    for _ in range(10):
        last = text.getText(0, -1).split("\n")[-1]
        line, _, _ = text.getTextAtOffset(text.caretOffset, pyatspi.TEXT_BOUNDARY_LINE_START)
        if line.rstrip("\n") == last and last.strip():
            print(f"the log's line at the caret: {line!r}; told as inserted: {inserted[-1:]!r}")
            return failures
        time.sleep(0.2)
    return failures + [f"the log's line at the caret is {line!r}, its last line {last!r}"]


def inserted_lines(log, timeout):
    """The text the log tells as inserted while it follows the device's replies
    (the program asks the device after two quiet seconds)."""
    heard = []
    loop = GLib.MainLoop()

    def on_insert(event):
        try:
            if event.source.getRoleName() == "text" and event.source.name == log.name:
                heard.append(event.any_data)
                loop.quit()
        except Exception:  # a node gone meanwhile
            pass

    pyatspi.Registry.registerEventListener(on_insert, "object:text-changed:insert")
    GLib.timeout_add(int(timeout * 1000), loop.quit)
    loop.run()
    pyatspi.Registry.deregisterEventListener(on_insert, "object:text-changed:insert")
    return [text for text in heard if text.strip()]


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
    failures += check_console_log(app, nodes)
    for failure in failures:
        print(failure)
    print(f"{len(nodes)} nodes, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
