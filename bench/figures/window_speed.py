#!/usr/bin/env python3
"""--speed in the window: a pass of the cycle at speed 1 and 2, and at max the CPU of the program
and how many dots phases begin in a while.

Usage: window_speed.py TAVIK
"""
import os
import shlex
import sys
import time

from measure import CpuMeter, dots_frame, main_of, pass_onset, report
from window import with_display

from harness import Run, check, into_the_cycle, require_tools

WATCH_SECONDS = 6.0


def at_speed(work, tavik, speed):
    path = os.path.join(work, f"tavik-speed-{speed}")
    with open(path, "w") as f:
        f.write(f"#!/bin/sh\nexec {shlex.quote(os.path.realpath(tavik))} --speed {speed}\n")
    os.chmod(path, 0o755)
    return path


def pass_seconds(tavik, speed):
    def body(work, x, terminal):
        run = Run(at_speed(work, tavik, speed), work, terminal, quiet=True)
        into_the_cycle(x)
        first = pass_onset(x)
        second = pass_onset(x)
        x.key("x")
        run.wait_end(30)
        return second - first

    return with_display("speed", body)


def unpaced(tavik):
    """CPU of the program and the cycle's passes seen while watching, at --speed max."""
    def body(work, x, terminal):
        run = Run(at_speed(work, tavik, "max"), work, terminal, quiet=True)
        into_the_cycle(x)
        pid = terminal.program_pid(tavik)
        check(pid, "no program process")
        meter = CpuMeter(pid)
        dots, was_dots, end = 0, False, time.monotonic() + WATCH_SECONDS
        while time.monotonic() < end:
            now_dots = dots_frame(x.screenshot(), x.area)
            dots += now_dots and not was_dots
            was_dots = now_dots
        cpu, = meter.shares()
        x.key("x")
        run.wait_end(30)
        return cpu, dots

    return with_display("speed-max", body)


def main(tavik):
    require_tools("Xvfb", "xdotool", "xwd", "tmux")
    one, two = pass_seconds(tavik, 1), pass_seconds(tavik, 2)
    report("a pass in the window at --speed 1", f"{one:.2f}", "s")
    report("a pass in the window at --speed 2", f"{two:.2f}", "s", f"{two / one:.2f} of the pass at 1")
    cpu, dots = unpaced(tavik)
    report("CPU at --speed max in the cycle", f"{cpu * 100:.0f}", "% of a core")
    report("dots phases begun at --speed max", dots, "", f"in {WATCH_SECONDS:.0f} s of screenshots")


if __name__ == "__main__":
    main_of(main, sys.argv[1])
