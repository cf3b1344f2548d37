#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Waits up to a minute for the running orbex-remote to show "Device
connected", read over AT-SPI as a screen reader reads it."""
import sys
import time

import pyatspi


def names(node, depth=0):
    if node is None or depth > 40:
        return
    try:
        yield node.name
        children = [node.getChildAtIndex(i) for i in range(node.childCount)]
    except Exception:  # a node gone while walking
        return
    for child in children:
        yield from names(child, depth + 1)


def main():
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == "ORBEX remote control":
                if "Device connected" in names(app):
                    print("orbex-remote: Device connected")
                    return 0
        time.sleep(0.2)
    print("orbex-remote never showed \"Device connected\"", file=sys.stderr)
    return 1


sys.exit(main())
