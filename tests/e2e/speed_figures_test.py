#!/usr/bin/env python3
"""--speed in the window, measured and printed (never asserted as timings): a pass of the cycle
at speed 1 and 2, and at max the CPU of the program and how many dots phases begin in a while.
It checks that each measurement could be made and that max is no longer held to the pace.

Usage: speed_figures_test.py TAVIK
"""
import os
import shlex
import shutil
import sys
import time

from figures_test import cpu_seconds, dots_frame, with_display
from harness import Run, TestFailure, check, into_the_cycle, require_tools, wait_until

WATCH_SECONDS = 6.0


def at_speed(work, tavik, speed):
    path = os.path.join(work, f"tavik-speed-{speed}")
    with open(path, "w") as f:
        f.write(f"#!/bin/sh\nexec {shlex.quote(os.path.realpath(tavik))} --speed {speed}\n")
    os.chmod(path, 0o755)
    return path


def onset(x):
    """The time a dots phase begins: the start of a pass."""
    wait_until("the end of a dots phase", lambda: not dots_frame(x.screenshot(), x.area), 40)
    return wait_until("a dots phase", lambda: dots_frame(x.screenshot(), x.area) and time.monotonic(), 40)


def pass_seconds(tavik, speed):
    def body(work, x, terminal):
        run = Run(at_speed(work, tavik, speed), work, terminal, quiet=True)
        into_the_cycle(x)
        first = onset(x)
        second = onset(x)
        x.key("x")
        run.wait_end(20)
        return second - first

    return with_display("speed", body)


def unpaced(tavik):
    """CPU of the program and the cycle's passes seen while watching, at --speed max."""
    def body(work, x, terminal):
        run = Run(at_speed(work, tavik, "max"), work, terminal, quiet=True)
        into_the_cycle(x)
        pid = terminal.program_pid(tavik)
        check(pid, "no program process")
        before, at = cpu_seconds(pid), time.monotonic()
        dots, was_dots, end = 0, False, time.monotonic() + WATCH_SECONDS
        while time.monotonic() < end:
            now_dots = dots_frame(x.screenshot(), x.area)
            dots += now_dots and not was_dots
            was_dots = now_dots
        cpu = (cpu_seconds(pid) - before) / (time.monotonic() - at)
        x.key("x")
        run.wait_end(20)
        return cpu, dots

    return with_display("speed-max", body)


def main(tavik):
    require_tools("Xvfb", "xdotool", "xwd", "tmux")
    one, two = pass_seconds(tavik, 1), pass_seconds(tavik, 2)
    print(f"a pass in the window: {one:.2f} s at --speed 1, {two:.2f} s at --speed 2 "
          f"({two / one:.2f} of it)")
    cpu, dots = unpaced(tavik)
    print(f"--speed max: {cpu * 100:.0f} % of one core in the cycle; "
          f"{dots} dots phases begun in {WATCH_SECONDS:.0f} s of screenshots")
    # Held to the pace the show's thread sleeps most of the time; unpaced it never does.
    check(cpu > 0.7, f"--speed max used only {cpu * 100:.0f} % of a core")


if __name__ == "__main__":
    try:
        main(sys.argv[1])
    except TestFailure as failure:
        print(f"FAIL: {failure}")
        sys.exit(1)
    print("PASS")
