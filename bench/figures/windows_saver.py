#!/usr/bin/env python3
"""tavik.scr /s under wine in Xvfb, in a fresh prefix of its own: the CPU in the cycle, a paced
pass, and a key to the saver's window gone and to its exit; with the preview parent, the CPU of
the settings dialog's preview (/p) at the stored speed max.

Usage: windows_saver.py TAVIK_SCR [PREVIEW_PARENT_EXE]
"""
import importlib.util
import os
import shutil
import subprocess
import sys
import tempfile
import time

from measure import TESTS, cpu_share, main_of, pass_onset, report

sys.path.insert(0, os.path.join(TESTS, "windows"))
import harness  # noqa: E402
import wine  # noqa: E402
from harness import TestFailure, check, wait_until  # noqa: E402

# The Windows saver's test, by its path: the end-to-end folder has a saver_test of its own.
_spec = importlib.util.spec_from_file_location("windows_saver_test", os.path.join(TESTS, "windows", "saver_test.py"))
saver_test = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(saver_test)


def preview_at_max(w, parent_exe, scr):
    w.reg_add(saver_test.SETTINGS, "Speed", "max")
    parent = saver_test.PreviewParent(w, parent_exe)
    process = w.start([scr, "/p", str(parent.handle)])
    wait_until("the preview in the window", lambda: parent.ask("child") == "child 152 112", 60)
    report("CPU of /p at max under wine", f"{cpu_share(process.pid, 5) * 100:.1f}", "% of a core",
           "the preview's 152x112")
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
        report("CPU of /s in the cycle under wine", f"{cpu_share(process.pid, 5) * 100:.1f}", "% of a core")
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
            preview_at_max(w, parent_exe, scr)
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
