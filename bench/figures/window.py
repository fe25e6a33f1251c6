#!/usr/bin/env python3
"""The window's figures: the intro in the window against the same intro headless with the real
clock and the adapter pace, each with the program on one CPU and not; the CPU the program uses
waiting for a key and in the cycle; a paced pass of the cycle; a key in the cycle to the window
gone, without a window manager and with evilwm.

Usage: window.py TAVIK TAVIK_HEADLESS
"""
import os
import shlex
import shutil
import statistics
import subprocess
import sys
import time

from measure import cpu_share, cpu_shares, main_of, pass_onset, report

from harness import Run, Terminal, TestFailure, XServer, check, into_the_cycle, require_tools, wait_until, workdir
from window_run_test import intro_problems

# One CPU the program may use, the last of those it was given.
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
    command = (["taskset", "-c", str(ONE_CPU)] if confined else []) + [
        headless, "show", "--real-clock", "--paced", "--keys", "\x03"]
    started = time.monotonic()
    result = subprocess.run(command, capture_output=True, text=True, timeout=120)
    seconds = time.monotonic() - started
    check("*Break*" in result.stdout, f"no break report headless: {result.stdout!r} {result.stderr!r}")
    return seconds


def waiting_cpu(pid):
    check(pid, "no program process")
    time.sleep(0.5)  # the pause before the wait, and the last frames
    return cpu_share(pid, 2.0)


def window_intro(tavik, work, x, terminal, confined):
    """The same in the window: Ctrl+C typed as soon as the window shows; the report's prompt
    appears on the terminal when the intro's input begins."""
    started = time.monotonic()
    run = Run(wrapper(work, tavik, confined), work, terminal)
    window = wait_until("the window", lambda: x.visible_windows("^tavik$"), 60)[0]
    x.run("xdotool", "windowfocus", "--sync", window)
    x.key("ctrl+c")
    wait_until("the break report", lambda: "*Break*" in terminal.screen(), 60)
    seconds = time.monotonic() - started
    cpu = waiting_cpu(terminal.program_pid(tavik))
    run.press_until_end(lambda: x.key("space"), 60)
    run.wait_end(60)
    return seconds, cpu


def cycle_figures(tavik, work, x, terminal):
    """CPU in the cycle, a paced pass, and the key to the window gone."""
    run = Run(tavik, work, terminal, quiet=True)
    pid = run.pid()
    wait_until("the faded-in text", lambda: not intro_problems(x.screenshot(), x.area), 60)
    report("CPU in the intro's line input", f"{waiting_cpu(pid) * 100:.1f}", "% of a core")
    into_the_cycle(x)
    used, server = cpu_shares(CYCLE_SECONDS, pid, x.process.pid)
    report("CPU in the cycle", f"{used * 100:.1f}", "% of a core", f"the X server: {server * 100:.1f} %")
    first = pass_onset(x)
    second = pass_onset(x)
    report("a paced pass in the window", f"{second - first:.2f}", "s")
    return run


def key_to_gone(x, run):
    pressed = time.monotonic()
    x.key("x")
    wait_until("the window gone", lambda: not x.visible_windows("^tavik$"), 30)
    gone = time.monotonic()
    code, _ = run.wait_end(30)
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
        runs = [with_display("figures", lambda w, x, t: window_intro(tavik, w, x, t, confined))
                for _ in range(RUNS)]
        shown = [seconds for seconds, _ in runs]
        a, s = statistics.median(alone), statistics.median(shown)
        if not confined:
            report("CPU in the report's key wait", f"{statistics.median(c for _, c in runs) * 100:.1f}",
                   "% of a core", f"the median of {RUNS} runs")
        report(f"intro in the window, {where}", f"{s:.2f}", "s",
               f"runs {', '.join(f'{v:.2f}' for v in shown)}; {(s / a - 1) * 100:+.1f} % on headless")
        report(f"intro headless, {where}", f"{a:.2f}", "s", f"runs {', '.join(f'{v:.2f}' for v in alone)}")
    gone = with_display("figures", lambda w, x, t: key_to_gone(x, cycle_figures(tavik, w, x, t)))
    report("key in the cycle to the window gone, no window manager", f"{gone:.0f}", "ms")

    def with_wm(work, x, terminal):
        run = Run(tavik, work, terminal, quiet=True)
        into_the_cycle(x)
        return key_to_gone(x, run)

    gone = with_display("figures-wm", with_wm, window_manager=True)
    report("key in the cycle to the window gone, evilwm", f"{gone:.0f}", "ms")


if __name__ == "__main__":
    main_of(main, sys.argv[1], sys.argv[2])
