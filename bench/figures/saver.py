#!/usr/bin/env python3
"""tavik --saver's figures: under sway headless (pixman, two outputs, a keyboard and a pointer on
its seat), the CPU of the program and of sway while the cycle is drawn, and a key (wtype) to the
saver's windows gone from the outputs and to its exit; the same CPU under Xvfb for comparison.

Usage: saver.py TAVIK WAYLAND_SEAT
"""
import os
import shutil
import statistics
import subprocess
import sys
import time

from measure import cpu_shares, main_of, report

from harness import TestFailure, XServer, check, wait_until, workdir
from sway import Sway, copy_programs, saver_shown

CYCLE_SECONDS = 18.0  # a whole pass, every phase
KEY_RUNS = 5


def under_sway(work, tavik, seat_helper):
    tavik, seat_helper = copy_programs(work, tavik, seat_helper)
    sway = Sway(work)
    helper = None
    try:
        helper = sway.popen(seat_helper, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        check(helper.stdout.readline().strip() == "ready", "the seat's keyboard and pointer")
        to_gone, to_exit = [], []
        for run in range(KEY_RUNS):
            saver = sway.popen(tavik, "--saver", stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            wait_until("the cycle under sway", lambda: saver_shown(sway.screenshot()), 30)
            if run == 0:
                mine, compositor = cpu_shares(CYCLE_SECONDS, saver.pid, sway.process.pid)
                report("CPU of tavik --saver in the cycle under sway headless", f"{mine * 100:.1f}", "% of a core",
                       f"over {CYCLE_SECONDS:.0f} s (a pass), 1280x720 and 1024x768 outputs, pixman")
                report("CPU of sway meanwhile", f"{compositor * 100:.1f}", "% of a core", "compositing its windows")
            pressed = time.monotonic()
            sway.run("wtype", "x")
            wait_until("the saver's windows gone",
                       lambda: not [a for a, _ in sway.fullscreen_views() if a == "tavik"], 30)
            to_gone.append(time.monotonic() - pressed)
            code = saver.wait(30)
            to_exit.append(time.monotonic() - pressed)
            check(code == 0, f"exit status {code}")
        report("key (wtype) to the saver's windows gone under sway", f"{statistics.median(to_gone) * 1000:.0f}", "ms",
               f"median of {KEY_RUNS}, longest {max(to_gone) * 1000:.0f} ms; the swaymsg that looks takes part")
        report("key (wtype) to the saver's exit under sway", f"{statistics.median(to_exit) * 1000:.0f}", "ms",
               f"median of {KEY_RUNS}, longest {max(to_exit) * 1000:.0f} ms")
    finally:
        if helper:
            helper.terminate()
            helper.wait(10)
        sway.stop()


def under_x(work, tavik):
    x = XServer(work, 1280, 720)
    saver = None
    try:
        saver = subprocess.Popen([tavik, "--saver"], env=x.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until("the saver's window under Xvfb", lambda: x.visible_windows("^tavik$"), 30)
        time.sleep(1)  # into the cycle's drawing, past the first pictures
        mine, server = cpu_shares(CYCLE_SECONDS, saver.pid, x.process.pid)
        report("CPU of tavik --saver in the cycle under Xvfb", f"{mine * 100:.1f}", "% of a core",
               f"over {CYCLE_SECONDS:.0f} s (a pass), 1280x720; Xvfb meanwhile {server * 100:.1f} %")
    finally:
        if saver:
            saver.terminate()
            saver.wait(10)
        x.stop()


def figures(tavik, seat_helper):
    for tool in ("sway", "swaymsg", "grim", "wtype", "Xvfb", "xdotool"):
        check(shutil.which(tool), f"missing tool: {tool}")
    work = workdir("saver-figures")
    try:
        os.chmod(work, 0o755)  # sway's folder in it is the unprivileged user's way in
        os.mkdir(os.path.join(work, "sway"))
        under_sway(os.path.join(work, "sway"), tavik, seat_helper)
        under_x(work, tavik)
    except TestFailure as failure:
        raise TestFailure(f"{failure} (logs in {work})")
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main_of(figures, sys.argv[1], sys.argv[2])
