#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints the benchmark table of scripts/bench.sh from the benchmarks' JSON
files in the given folder, with the floors measured here and now: the time
a 9600-baud line needs for the same bytes, and a pseudo-terminal round trip
through cat."""
import json
import os
import platform
import pty
import select
import statistics
import subprocess
import sys
import time

LINE_RATE = 9600 / 10 / 11  # reply lines a second at 9600 baud, 8N1
# The network benchmark's routes of a dump, by its "route" argument.
ROUTES = {0: "over a pty", 1: "through ser2net (tcp)", 2: "through ser2net (RFC 2217)",
          3: "to orbex-devsim --listen"}
SKIPPED = []  # the benchmarks that reported an error, with it


def pty_round_trip_ms(rounds=200):
    master, slave = pty.openpty()
    tty = os.ttyname(slave)
    os.close(slave)
    subprocess.run(["stty", "-F", tty, "raw", "-echo"], check=True)
    cat = subprocess.Popen(["cat"], stdin=open(tty, "rb"), stdout=open(tty, "wb"))
    times = []
    try:
        for _ in range(rounds):
            start = time.perf_counter()
            os.write(master, b"?")
            select.select([master], [], [], 2)
            os.read(master, 16)
            times.append((time.perf_counter() - start) * 1000)
    finally:
        cat.kill()
        cat.wait()
        os.close(master)
    return statistics.median(times)


def load(folder, name):
    try:
        with open(os.path.join(folder, name + ".json")) as f:
            benchmarks = json.load(f)["benchmarks"]
    except (OSError, ValueError, KeyError):
        return {}
    # A skipped benchmark has no counters: named below the table instead.
    for b in benchmarks:
        if b.get("error_occurred"):
            SKIPPED.append(f'{b["name"]}: {b.get("error_message", "")}')
    return {b["name"]: b for b in benchmarks if not b.get("error_occurred")}


def main():
    folder = sys.argv[1]
    rtt = pty_round_trip_ms()
    rows = []  # figure, measured, goal, floor, ratio to the floor

    def row(figure, value, unit, goal, floor=None, floor_text=""):
        ratio = f"{value / floor:.2f}x" if floor else ""
        rows.append((figure, f"{value:,.3g} {unit}" if value < 1000 else f"{value:,.0f} {unit}",
                     goal, floor_text, ratio))

    def first(group, prefix):
        return next((b for n, b in group.items() if n.startswith(prefix)), None)

    replies = load(folder, "replies")
    if b := first(replies, "DriverReplies"):
        row("driver ingest", b["lines_per_s"], "lines/s", "", LINE_RATE,
            f"{LINE_RATE:.1f} lines/s (9600 baud)")
    if b := first(replies, "EndToEndReplies"):
        row("end to end through a pty", b["lines_per_s"], "lines/s", "", LINE_RATE,
            f"{LINE_RATE:.1f} lines/s (9600 baud)")
    start = load(folder, "start")
    if b := first(start, "StartToFirstQuery"):
        row("start to first query (median of 20)", b["program_ms_median"], "ms",
            "<= 1.5x bare window", b["minimal_window_ms_median"],
            f'{b["minimal_window_ms_median"]:.0f} ms (bare window, one byte)')
    console = load(folder, "console")
    if b := first(console, "ConsoleLogMemory/arrival_times:0"):
        row("console log: memory per line (1,000,000 lines)", b["bytes_per_line"], "bytes",
            "<= 150 bytes")
        row("console log: memory left after Clear", b["MB_left_after_clear"], "MB", "about 0")
    if b := first(console, "ConsoleLogMemory/arrival_times:1"):
        row("console log: memory per line, arrival times", b["bytes_per_line"], "bytes",
            "<= 150 bytes")
    if b := first(console, "ConsoleLog/50000"):
        row("console log: lines/s after 50,000 lines", b["items_per_second"], "lines/s",
            ">= 50,000", LINE_RATE, f"{LINE_RATE:.1f} lines/s (9600 baud)")
    if b := first(console, "ConsoleClickDuringFlood"):
        row("console: click during a 60x flood (max of 5)", b["click_ms_max"], "ms", "<= 100 ms",
            rtt, f"{rtt:.3f} ms (pty round trip)")
    profiles = load(folder, "profiles")
    for name, figure in (("PacedDump", "orbexctl dump"), ("PacedRestore", "orbexctl restore")):
        if b := first(profiles, name):
            row(figure, b["real_time"], "ms", "", b["line_s"] * 1000,
                f'{b["line_s"] * 1000:,.0f} ms (9600-baud line time)')
    if b := first(load(folder, "reconnect"), "BM_ReconnectAfterReplug"):
        row("reconnect after a replug (median)", b["median_ms"], "ms", "", rtt,
            f"{rtt:.3f} ms (pty round trip)")
    network = load(folder, "network")
    for name, b in network.items():
        if name.startswith("ReconnectAfterServerReturns"):
            row(f"network: {name}", b["back_ms"], "ms", "", rtt, f"{rtt:.3f} ms (pty round trip)")
    # A dump over a network route against the same dump over a pseudo-terminal.
    pty_dump = first(network, "PacedDumpBy/route:0")
    for route, figure in ROUTES.items():
        if b := first(network, f"PacedDumpBy/route:{route}"):
            if pty_dump and route:
                row(f"orbexctl dump {figure}", b["real_time"], "ms", "", pty_dump["real_time"],
                    f'{pty_dump["real_time"]:,.0f} ms (the same dump over a pty)')
            else:
                row(f"orbexctl dump {figure}", b["real_time"], "ms", "")

    cpu = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo")
                if l.startswith("model name")), platform.processor())
    print(f"Machine: {cpu}, {os.cpu_count()} cores, {platform.system()} {platform.release()}, "
          f"{time.strftime('%Y-%m-%d')}\n")
    print("| Figure | Measured | Goal | Floor | Ratio to floor |")
    print("|---|---|---|---|---|")
    for r in rows:
        print("| " + " | ".join(r) + " |")
    if SKIPPED:
        print("\nSkipped: " + "; ".join(SKIPPED))


main()
