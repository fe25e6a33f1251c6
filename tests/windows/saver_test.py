"""tavik.scr under wine in Xvfb, each scenario in a fresh prefix of its own.

usage: saver_test.py SCENARIO TAVIK_SCR [PREVIEW_PARENT_EXE]
  saver      /s: the cycle letterboxed 4:3 in several colours; a mouse move of a pixel does not
             end it, a key does (exit 0, at once), and so does a click
  monitors   /s over two monitors, when wine under Xvfb can give two (it cannot: said so)
  configure  /c: the trackbar moved and OK stores the speed, Esc stores nothing, a stored speed
             between the steps shown as the nearest, a junk one as 1; /s then draws at the speed
  preview    /p HWND into a window of the test's own: it runs, follows the window's size, and
             ends when the window is destroyed; the desktop's window refused
  ends       /s ends as Windows' own savers do: on the wheel, on a side button, on a first big
             move from where the pointer was at the start, when another program's window takes
             the activation
  help       /? and a bad option: on the streams when the saver has them, in a message box when
             it has none (started as Windows starts it)
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import wine
from wine import TestFailure, check, wait_until

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402

WIDTH, HEIGHT = 1280, 1024


class Skipped(Exception):
    pass
SETTINGS = r"HKCU\Software\tavik"


def saver_window(x):
    return x.visible_windows("^tavik$")


def start_saver(w, x, scr):
    process = w.start([scr, "/s"])
    wait_until("the saver's window", lambda: saver_window(x), 30)
    return process


def letterboxed_cycle(x, shot):
    """The cycle drawn in the 4:3 area only, in at least several colours."""
    box = shot.lit_box()
    if not box or not harness.inside(box, x.area):
        return False
    return len(shot.colours()) >= 6


def wait_exit(process, what, timeout=10):
    try:
        code = process.wait(timeout)
    except subprocess.TimeoutExpired:
        raise TestFailure(f"{what}: the saver did not end")
    if code != 0:
        raise TestFailure(f"{what}: exit code {code}")


def saver(work, x, w, scr, _):
    x.run("xdotool", "mousemove", "600", "500")
    process = start_saver(w, x, scr)
    shot = wait_until("the cycle, letterboxed, in several colours",
                      lambda: (lambda s: letterboxed_cycle(x, s) and s)(x.screenshot()), 30)
    shot.save_png(os.path.join(work, "saver.png"))
    x0, y0, x1, y1 = x.area
    print(f"the cycle in {x1 - x0 + 1}x{y1 - y0 + 1} at ({x0}, {y0}) of {WIDTH}x{HEIGHT},"
          f" {len(shot.colours())} colours")
    # The pointer's first report is where it is; a pixel or two later is no move.
    x.run("xdotool", "mousemove_relative", "--", "1", "0")
    x.run("xdotool", "mousemove_relative", "--", "0", "-2")
    time.sleep(1.0)
    check(process.poll() is None, "a mouse move of a pixel or two ended the saver")
    pressed = time.monotonic()
    x.key("x")
    wait_until("the saver's window gone", lambda: not saver_window(x), 10)
    gone = time.monotonic()
    wait_exit(process, "the key")
    print(f"key to the saver's window gone: {(gone - pressed) * 1000:.0f} ms,"
          f" to its exit: {(time.monotonic() - pressed) * 1000:.0f} ms")
    check(time.monotonic() - pressed < 1.0, "the saver took a second or more to end after the key")

    process = start_saver(w, x, scr)
    time.sleep(1)
    x.run("xdotool", "click", "1")
    wait_exit(process, "the click")
    process = start_saver(w, x, scr)
    time.sleep(1)
    x.run("xdotool", "mousemove_relative", "--", "40", "30")
    wait_exit(process, "a real mouse move")


def ends(work, x, w, scr, parent_exe):
    for what, act in (("the wheel", lambda: x.run("xdotool", "click", "4")),
                      ("the wheel sideways", lambda: x.run("xdotool", "click", "6")),
                      ("a side button", lambda: x.run("xdotool", "click", "8")),
                      ("a first move of 40 pixels", lambda: x.run("xdotool", "mousemove", "640", "530"))):
        x.run("xdotool", "mousemove", "600", "500")
        process = start_saver(w, x, scr)
        check(process.poll() is None, f"the saver ended before {what}")
        act()
        wait_exit(process, what)
        wait_until("the saver's window gone", lambda: not saver_window(x), 10)
    process = start_saver(w, x, scr)
    other = PreviewParent(w, parent_exe)
    check(other.ask("activate") == "active", "the other program's window did not take the activation")
    wait_exit(process, "another program's activation")
    other.process.stdin.close()
    print("/s ended on the wheel, on a side button, on a first big move and on another program's activation")


def help_and_errors(work, x, w, scr, _):
    result = w.run([scr, "/?"])
    out = result.stdout.decode(errors="replace")
    check(result.returncode == 0 and out.startswith("tavik.scr, the tavik screen saver") and "/p HWND" in out,
          f"/? with a standard output: {result.returncode} {out!r}")
    result = w.run([scr, "/x"])
    err = result.stderr.decode(errors="replace").strip()
    check(result.returncode == 2 and err == "tavik.scr: unknown option '/x'; try /s, /p HWND or /c",
          f"/x with a standard error: {result.returncode} {err!r}")
    # start gives a program of the windows subsystem no standard streams, as Windows' own
    # launchers do: what it says is then in a message box. Under another name, since start runs
    # a .scr as a screen saver whatever it is given.
    copy = os.path.join(work, "tavik-saver.exe")
    shutil.copy(scr, copy)
    for args, code in ((["/?"], 0), (["/x"], 2)):
        process = w.start(["start", "/wait", "/unix", copy] + args)
        box = wait_until(f"the message box of {args[0]}", lambda: x.visible_windows("^tavik$"), 30)
        check(process.poll() is None, f"{args[0]} ended with its message box still up")
        x.run("xdotool", "windowfocus", "--sync", box[0])
        x.key("Return")
        try:
            got = process.wait(20)
        except subprocess.TimeoutExpired:
            raise TestFailure(f"{args[0]}: the message box's OK did not end it")
        check(got == code, f"{args[0]} in a message box: exit code {got}, not {code}")
    print("/? and /x: on the streams when there are some, else in a message box; exit codes 0 and 2")


def monitors(work, x, w, scr, _):
    # Xvfb's Xinerama puts every screen at (0, 0), and wine takes RandR's one output for one
    # monitor even with two RandR monitors set: there is no second monitor to test here.
    x.run("xrandr", "--setmonitor", "left", "1280/338x1024/270+0+0", "screen")
    x.run("xrandr", "--setmonitor", "right", "1024/270x768/203+1280+0", "none")
    process = start_saver(w, x, scr)
    windows = saver_window(x)
    x.key("x")
    wait_exit(process, "the key")
    raise Skipped(f"wine under Xvfb gives one monitor (the saver made {len(windows)} window);"
                  " the other monitors' black windows are not tested here")


def pass_colours(x, seconds):
    """The colours the screen shows over `seconds`: one pass's palette is 15 colours and black."""
    seen = set()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        seen |= x.screenshot().colours(step=3)
        time.sleep(0.2)
    return seen


def configure(work, x, w, scr, _):
    check(w.reg_query(SETTINGS, "Speed") is None, "a speed is stored before the settings were used")
    process = w.start([scr, "/c"])
    wait_until("the settings dialog", lambda: x.visible_windows("^tavik settings$"), 30)
    time.sleep(0.5)
    x.key("Right", "Right", "Right", "Right")  # 1 -> 2 -> 4 -> 8 -> 16
    x.key("Return")
    wait_exit(process, "OK")
    stored = w.reg_query(SETTINGS, "Speed")
    check(stored == "16", f"the stored speed is {stored!r}, not '16'")

    process = w.start([scr, "/c"])
    wait_until("the settings dialog again", lambda: x.visible_windows("^tavik settings$"), 30)
    time.sleep(0.5)
    x.key("Left", "Escape")
    wait_exit(process, "Esc")
    check(w.reg_query(SETTINGS, "Speed") == "16", "Esc changed the stored speed")

    # A stored speed between the steps starts the trackbar at the nearest step, a junk one at 1:
    # OK at once stores the step shown.
    for stored, shown in (("2.5", "2"), ("12", "16"), ("fast", "1")):
        w.reg_add(SETTINGS, "Speed", stored)
        process = w.start([scr, "/c"])
        wait_until("the settings dialog", lambda: x.visible_windows("^tavik settings$"), 30)
        time.sleep(0.5)
        x.key("Return")
        wait_exit(process, f"OK with {stored!r} stored")
        got = w.reg_query(SETTINGS, "Speed")
        check(got == shown, f"with {stored!r} stored the dialog showed {got!r}, not {shown!r}")
    w.reg_add(SETTINGS, "Speed", "16")

    # At 16 times the pace a pass takes about a second: several palettes in a few seconds. At
    # the adapter's own pace the first pass takes 17 s, one palette.
    process = start_saver(w, x, scr)
    colours = pass_colours(x, 4)
    x.key("x")
    wait_exit(process, "the key")
    print(f"/s at the stored speed 16: {len(colours)} colours in 4 s")
    check(len(colours) > 16, f"/s drew {len(colours)} colours in 4 s: one pass, not at the stored speed")


class PreviewParent:
    def __init__(self, w, exe):
        self.process = w.start([exe], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
        self.handle = int(self.process.stdout.readline())

    def ask(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        return self.process.stdout.readline().strip()


def preview(work, x, w, scr, parent_exe):
    parent = PreviewParent(w, parent_exe)
    process = w.start([scr, "/p", str(parent.handle)])
    wait_until("the preview in the window", lambda: parent.ask("child") == "child 152 112", 30)
    check(process.poll() is None, "the preview ended by itself")
    check(parent.ask("size 400 300") == "sized", "the test's window did not resize")
    wait_until("the preview at the window's new size", lambda: parent.ask("child") == "child 400 300", 10)
    check(parent.ask("destroy") == "destroyed", "the test's window was not destroyed")
    gone = time.monotonic()
    wait_exit(process, "the window's end")
    print(f"the window destroyed to the preview's end: {(time.monotonic() - gone) * 1000:.0f} ms")
    print("the preview's pixels are not checked: under wine a child window drawn by another"
          " process does not show them")

    # The desktop's own window is no preview's: a child of it would cover the screen for good.
    desktop = parent.ask("desktop").split()[-1]
    result = w.run([scr, "/p", desktop], timeout=30)
    err = result.stderr.decode(errors="replace").strip()
    check(result.returncode == 1 and err == f"tavik: window {desktop} is the desktop, not a preview's window",
          f"/p with the desktop's window: exit code {result.returncode}, {err!r}")


SCENARIOS = {"saver": saver, "monitors": monitors, "configure": configure, "preview": preview, "ends": ends,
             "help": help_and_errors}


def main():
    scenario, scr = sys.argv[1], sys.argv[2]
    parent_exe = sys.argv[3] if len(sys.argv) > 3 else None
    harness.require_tools("Xvfb", "xdotool", "xwd")
    work = tempfile.mkdtemp(prefix=f"tavik-wine-{scenario}-")
    x = w = None
    skipped = None
    try:
        x = harness.XServer(work, WIDTH, HEIGHT)
        w = wine.Wine(work, x.display)
        print(f"a fresh wine prefix in {w.boot_seconds:.1f} s")
        SCENARIOS[scenario](work, x, w, scr, parent_exe)
    except Skipped as reason:
        skipped = reason
    except TestFailure as failure:
        print(f"FAIL: {failure}\n(screenshots and logs in {work})")
        sys.exit(1)
    finally:
        if w:
            w.stop()
        if x:
            x.stop()
    shutil.rmtree(work, ignore_errors=True)
    if skipped:
        print(f"SKIP: {skipped}")
        sys.exit(77)
    print("PASS")


if __name__ == "__main__":
    main()
