#!/usr/bin/env python3
"""The window's figures, measured and printed (never asserted as timings): the intro in the
window against the same intro headless with the real clock and the adapter pace, each with the
program on one CPU and not; the CPU the program uses in the cycle; a paced pass of the cycle;
a key in the cycle to the window gone, without a window manager and with evilwm. It checks only
that each measurement could be made.

Usage: figures_test.py TAVIK TAVIK_HEADLESS
"""
import operator
import os
import shlex
import shutil
import statistics
import subprocess
import sys
import time

from harness import (Run, Terminal, TestFailure, XServer, check, into_the_cycle, require_tools, wait_until,
                     workdir)
from window_run_test import intro_problems

# One CPU the test may use, the last of those it was given.
ONE_CPU = max(os.sched_getaffinity(0))
CYCLE_SECONDS = 5.0
RUNS = 3


def wrapper(work, tavik, confined):
    """A command for the pane that runs tavik, on one CPU when `confined`."""
    path = os.path.join(work, "tavik-one-cpu" if confined else "tavik-any-cpu")
    with open(path, "w") as f:
        prefix = f"taskset -c {ONE_CPU} " if confined else ""
        f.write(f"#!/bin/sh\nexec {prefix}{shlex.quote(os.path.realpath(tavik))} \"$@\"\n")
    os.chmod(path, 0o755)
    return path


def headless_intro(headless, confined):
    """Seconds from start to the end of the fade: the typed-ahead Ctrl+C is read by the intro's
    input, which begins there, and the report ends the run."""
    command = ([ "taskset", "-c", str(ONE_CPU)] if confined else []) + [
        headless, "show", "--real-clock", "--paced", "--keys", "\x03"]
    started = time.monotonic()
    result = subprocess.run(command, capture_output=True, text=True, timeout=60)
    seconds = time.monotonic() - started
    check("*Break*" in result.stdout, f"no break report headless: {result.stdout!r} {result.stderr!r}")
    return seconds


def window_intro(tavik, work, x, terminal, confined):
    """The same in the window: Ctrl+C typed as soon as the window shows; the report's prompt
    appears on the terminal when the intro's input begins."""
    started = time.monotonic()
    run = Run(wrapper(work, tavik, confined), work, terminal)
    window = wait_until("the window", lambda: x.visible_windows("^tavik$"), 10)[0]
    x.run("xdotool", "windowfocus", "--sync", window)
    x.key("ctrl+c")
    wait_until("the break report", lambda: "*Break*" in terminal.screen(), 30)
    seconds = time.monotonic() - started
    if not confined:
        print(f"CPU in the report's key wait: {waiting_cpu(terminal.program_pid(tavik)) * 100:.1f} % of one core")
    run.press_until_end(lambda: x.key("space"))
    run.wait_end()
    return seconds


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def waiting_cpu(pid, seconds=2.0):
    """The share of one core the program uses while it waits for a key."""
    check(pid, "no program process")
    time.sleep(0.5)  # the pause before the wait, and the last frames
    before, at = cpu_seconds(pid), time.monotonic()
    time.sleep(seconds)
    return (cpu_seconds(pid) - before) / (time.monotonic() - at)


def dots_frame(shot, area):
    """The cycle's first phase: few lit pixels, most of them alone (every pixel of a line, a box
    or a circle has a lit neighbour)."""
    x0, y0, x1, y1 = area
    scale_x, scale_y = (x1 - x0 + 1) / 640, (y1 - y0 + 1) / 480
    take = operator.itemgetter(*[x0 + int((px + 0.5) * scale_x) for px in range(640)])
    mask = shot._mask()

    def row(py):
        start = (y0 + int((py + 0.5) * scale_y)) * shot.width
        return take(mask[start:start + shot.width])

    lit = alone = 0
    for py in range(1, 478, 8):
        above, middle, below = row(py - 1), row(py), row(py + 1)
        for px in range(1, 639):
            if middle[px]:
                lit += 1
                alone += not any(above[px - 1:px + 2]) and not any(below[px - 1:px + 2]) and not (
                    middle[px - 1] or middle[px + 1])
    return 0 < lit < 0.08 * 60 * 638 and alone > 0.6 * lit


def cycle_figures(tavik, work, x, terminal):
    """CPU in the cycle, a paced pass, and the key to the window gone."""
    run = Run(tavik, work, terminal, quiet=True)
    pid = run.pid()
    wait_until("the faded-in text", lambda: not intro_problems(x.screenshot(), x.area), 30)
    print(f"CPU in the intro's line input: {waiting_cpu(pid) * 100:.1f} % of one core")
    into_the_cycle(x)
    before, at = cpu_seconds(pid), time.monotonic()
    server_before = cpu_seconds(x.process.pid)
    time.sleep(CYCLE_SECONDS)
    used = (cpu_seconds(pid) - before) / (time.monotonic() - at)
    server = (cpu_seconds(x.process.pid) - server_before) / (time.monotonic() - at)
    print(f"CPU in the cycle: {used * 100:.1f} % of one core (the X server: {server * 100:.1f} %)")

    # A pass runs from the start of one dots phase to the start of the next.
    def onset():
        wait_until("the end of a dots phase", lambda: not dots_frame(x.screenshot(), x.area), 40)
        return wait_until("a dots phase", lambda: dots_frame(x.screenshot(), x.area) and time.monotonic(), 40)

    first = onset()
    second = onset()
    print(f"a paced pass in the window: {second - first:.2f} s")
    return run


def key_to_gone(x, run):
    pressed = time.monotonic()
    x.key("x")
    wait_until("the window gone", lambda: not x.visible_windows("^tavik$"), 10)
    gone = time.monotonic()
    code, _ = run.wait_end(20)
    check(code == 0, f"exit code {code}")
    return (gone - pressed) * 1000


def with_display(name, body, window_manager=False):
    work = workdir(name)
    x = XServer(work)
    terminal = wm = None
    failed = True
    try:
        if window_manager:
            wm = subprocess.Popen(["evilwm"], env=x.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(0.2)
        terminal = Terminal(work, x.env)
        result = body(work, x, terminal)
        failed = False
        return result
    except TestFailure as failure:
        raise TestFailure(f"{failure} (logs in {work})")
    finally:
        if terminal:
            terminal.stop()
        if wm:
            wm.terminate()
            wm.wait(5)
        x.stop()
        if not failed:
            shutil.rmtree(work, ignore_errors=True)


def main(tavik, headless):
    require_tools("Xvfb", "xdotool", "xwd", "tmux", "taskset", "evilwm")
    # The intro's busy waits are calibrated against one timer tick at its start, so one run
    # varies by a few per cent: the medians of a few.
    for confined in (False, True):
        where = f"on CPU {ONE_CPU}" if confined else "on any CPU"
        alone = [headless_intro(headless, confined) for _ in range(RUNS)]
        shown = [with_display("figures", lambda w, x, t: window_intro(tavik, w, x, t, confined))
                 for _ in range(RUNS)]
        a, s = statistics.median(alone), statistics.median(shown)
        print(f"intro {where}: window {s:.2f} s (runs {', '.join(f'{v:.2f}' for v in shown)}), "
              f"headless {a:.2f} s (runs {', '.join(f'{v:.2f}' for v in alone)}): {(s / a - 1) * 100:+.1f} %")
    gone = with_display("figures", lambda w, x, t: key_to_gone(x, cycle_figures(tavik, w, x, t)))
    print(f"key in the cycle to the window gone, no window manager: {gone:.0f} ms")

    def with_wm(work, x, terminal):
        run = Run(tavik, work, terminal, quiet=True)
        into_the_cycle(x)
        return key_to_gone(x, run)

    gone = with_display("figures-wm", with_wm, window_manager=True)
    print(f"key in the cycle to the window gone, evilwm: {gone:.0f} ms")


if __name__ == "__main__":
    try:
        main(sys.argv[1], sys.argv[2])
    except TestFailure as failure:
        print(f"FAIL: {failure}")
        sys.exit(1)
    print("PASS")
