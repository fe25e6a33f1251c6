#!/usr/bin/env python3
"""tavik.scr /s under wine in Xvfb, in a fresh prefix of its own: the CPU in the cycle, a paced
pass, and a key to the saver's window gone and to its exit; with the preview parent, the CPU of
the settings dialog's preview (/p) at the stored speed max.

The CPU is taken over a pass's length, so that every phase of the cycle counts once: tavik.scr's
own, the wineserver's and the X server's, which tavik's drawing and messages keep busy, and
their sum; wine's other processes in the prefix (its device and service hosts, explorer), which
run as much beside any program, apart.

Usage: windows_saver.py TAVIK_SCR [PREVIEW_PARENT_EXE]
"""
import importlib.util
import os
import shutil
import subprocess
import sys
import tempfile
import time

from measure import TESTS, cpu_seconds, main_of, pass_onset, report

sys.path.insert(0, os.path.join(TESTS, "windows"))
import harness  # noqa: E402
import wine  # noqa: E402
from harness import TestFailure, check, wait_until  # noqa: E402

# The Windows saver's test, by its path: the end-to-end folder has a saver_test of its own.
_spec = importlib.util.spec_from_file_location("windows_saver_test", os.path.join(TESTS, "windows", "saver_test.py"))
saver_test = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(saver_test)


# A pass of the cycle at speed 1 takes 17.6 s.
CPU_SECONDS = 17.6


def prefix_processes(w):
    """The processes of `w`'s prefix, which is the figure's own: those with its WINEPREFIX."""
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/environ", "rb") as f:
                if f"WINEPREFIX={w.prefix}".encode() in f.read().split(b"\0"):
                    found.append(int(name))
        except OSError:
            pass
    return found


def command_of(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            return f.read().split(b"\0")[0].decode(errors="replace")
    except OSError:
        return ""


def report_cpu(what, process, w, x, note="", besides=()):
    """The shares of a core over CPU_SECONDS: the program, the wineserver, the X server, their
    sum, and wine's other processes; not those `besides` (the preview's parent)."""
    others = [pid for pid in prefix_processes(w) if pid != process.pid and pid not in besides]
    server = [pid for pid in others if os.path.basename(command_of(pid)).startswith("wineserver")]
    rest = [pid for pid in others if pid not in server]
    groups = {"own": [process.pid], "server": server, "x": [x.process.pid], "rest": rest}

    def seconds():
        total = {}
        for name, pids in groups.items():
            total[name] = 0.0
            for pid in pids:
                try:
                    total[name] += cpu_seconds(pid)
                except OSError:  # gone meanwhile
                    pass
        return total

    before, at = seconds(), time.monotonic()
    time.sleep(CPU_SECONDS)
    after, span = seconds(), time.monotonic() - at
    share = {name: (after[name] - before[name]) / span * 100 for name in groups}
    report(f"CPU of {what}: tavik.scr", f"{share['own']:.1f}", "% of a core", note)
    report(f"CPU of {what}: wineserver", f"{share['server']:.1f}", "% of a core")
    report(f"CPU of {what}: X server", f"{share['x']:.1f}", "% of a core")
    report(f"CPU of {what}: the three", f"{share['own'] + share['server'] + share['x']:.1f}", "% of a core",
           f"load average {os.getloadavg()[0]:.1f}")
    report(f"CPU of {what}: wine's other processes", f"{share['rest']:.1f}", "% of a core",
           f"{len(rest)} of them; as much beside any program")


def preview_at_max(w, x, parent_exe, scr):
    w.reg_add(saver_test.SETTINGS, "Speed", "max")
    parent = saver_test.PreviewParent(w, parent_exe)
    process = w.start([scr, "/p", str(parent.handle)])
    wait_until("the preview in the window", lambda: parent.ask("child") == "child 152 112", 60)
    report_cpu("/p at max", process, w, x, "the preview's 152x112", besides=[parent.process.pid])
    check(parent.ask("destroy") == "destroyed", "the preview's window was not destroyed")
    try:
        process.wait(30)
    except subprocess.TimeoutExpired:
        raise TestFailure("the preview did not end with its window")


def figures(scr, parent_exe=None):
    harness.require_tools("Xvfb", "xdotool", "xwd")
    work = tempfile.mkdtemp(prefix="tavik-wine-figures-")
    x = w = None
    try:
        x = harness.XServer(work, saver_test.WIDTH, saver_test.HEIGHT)
        w = wine.Wine(work, x.display)
        report("a fresh wine prefix", f"{w.boot_seconds:.1f}", "s")
        process = w.start([scr, "/s"])
        wait_until("the saver's window", lambda: saver_test.saver_window(x), 60)
        wait_until("the cycle", lambda: saver_test.letterboxed_cycle(x, x.screenshot()), 60)
        report_cpu("/s in the cycle", process, w, x, "over a pass's length")
        first = pass_onset(x)
        second = pass_onset(x)
        report("a paced pass in /s", f"{second - first:.2f}", "s")
        pressed = time.monotonic()
        x.key("x")
        wait_until("the saver's window gone", lambda: not saver_test.saver_window(x), 30)
        gone = time.monotonic()
        try:
            code = process.wait(30)
        except subprocess.TimeoutExpired:
            raise TestFailure("the saver did not end after a key")
        check(code == 0, f"exit code {code}")
        report("key to the saver's window gone", f"{(gone - pressed) * 1000:.0f}", "ms",
               f"to its exit: {(time.monotonic() - pressed) * 1000:.0f} ms")
        if parent_exe:
            preview_at_max(w, x, parent_exe, scr)
    except TestFailure as failure:
        raise TestFailure(f"{failure} (screenshots and logs in {work})")
    finally:
        if w:
            w.stop()
        if x:
            x.stop()
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main_of(figures, *sys.argv[1:])
