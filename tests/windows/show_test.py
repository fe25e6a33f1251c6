"""tavik.exe under wine: the whole show from a console in a tmux pane, with its window in Xvfb, and
its command line. Each scenario in a fresh prefix of its own.

usage: show_test.py SCENARIO TAVIK_EXE [WINDOW_EXE]
  show   the window, the intro's line typed in the console and the window, the cycle, a key, the
         farewell read back from the console (texts, colours, the prompt at line 20), exit 0
  break  Ctrl+C typed in the console during the intro's input: *Break*, the key wait, exit 0
  altf4  Alt+F4 in the window during the intro ends the run as the window's close does: exit 0
  exposed  the intro drawn frame by frame from its damage into a window of 1200x900 is, pixel for
         pixel, the picture drawn whole afresh after the window was made smaller and then 1200x900
  own    started in a console of its own (as from the Start menu): the farewell stays, the
         console's title asking for a key, until a key, then exit 0
  cli    --help, /?, --version, a bad option and a Linux-only one, with their exit codes
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import wine
from wine import TestFailure, check, wait_until

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402
from restore_test import FAREWELL_LINES, KEY_PROMPT  # noqa: E402

NAME_ROW, NAME_COLUMNS = 2, range(11, 23)  # "Orvan Mesko " after "My name Is "
DARK_GREY, RED, BLUE = 8, 1, 4  # as wine's console writes them to the terminal, 16 colours


def start(x, w, terminal, exe, args=""):
    terminal.type(f"{wine.WINE} {exe} {args}; echo rc=$?")
    terminal.keys("Enter")
    return wait_until("the window", lambda: x.visible_windows("^tavik$"), 30)[0]


def exit_code(terminal, timeout=20):
    found = wait_until("the exit code", lambda: re.search(r"^rc=(\d+)", terminal.screen(), re.M), timeout)
    return int(found.group(1))


def check_farewell(terminal):
    lines = terminal.lines()
    screen = "\n".join(lines)
    check(lines[:len(FAREWELL_LINES)] == FAREWELL_LINES, "the farewell is not on lines 1 to 15:\n" + screen)
    check(not any(lines[len(FAREWELL_LINES):19]), "lines 16 to 19 are not empty:\n" + screen)
    check(lines[19].startswith("rc=0"), "the prompt's line is not line 20:\n" + screen)
    for number, row in enumerate(terminal.cells()[:len(FAREWELL_LINES)]):
        for column, cell in enumerate(row):
            where = f"line {number + 1}, column {column + 1}: {cell}"
            if number == NAME_ROW and column in NAME_COLUMNS:
                check(cell.bg == BLUE, "the name is not on blue at " + where)
                check(cell.char == " " or cell.fg == RED, "the name is not red at " + where)
            else:
                check(cell.bg in (None, 0), "a coloured background at " + where)
                check(cell.char == " " or cell.fg == DARK_GREY, "not dark grey at " + where)


def show(work, x, w, terminal, exe, *_):
    window = start(x, w, terminal, exe)
    x.run("xdotool", "windowfocus", "--sync", window)
    # Typed ahead, half in the window and half in the console: one line for the intro.
    x.run("xdotool", "type", "hel")
    time.sleep(0.3)
    terminal.type("lo")
    terminal.keys("Enter")
    shot = wait_until("the pattern cycle", lambda: harness.cycle_frame(x), 40)
    shot.save_png(os.path.join(work, "cycle.png"))
    check(harness.inside(shot.lit_box(), x.area), "the cycle is drawn outside the 4:3 area")
    x.key("x")
    wait_until("the window gone", lambda: not x.visible_windows("^tavik$"), 10)
    code = exit_code(terminal)
    check(code == 0, f"exit code {code}")
    check_farewell(terminal)
    print("the farewell read back from the console: the texts, dark grey, the name red on blue"
          " (steady: the console has no blinking cells), the prompt at line 20")


def break_in_input(work, x, w, terminal, exe, *_):
    start(x, w, terminal, exe)
    wait_until("the intro's text", lambda: len(x.screenshot().colours()) >= 3, 30)
    time.sleep(4)  # the fade ends and the input starts; earlier keys are typed ahead alike
    terminal.keys("C-c")
    wait_until("the report's key wait", lambda: KEY_PROMPT in terminal.screen(), 20)
    screen = terminal.screen()
    check("*Break*" in screen or "*Break*" in screen.replace("\n", ""), "no *Break*:\n" + screen)
    # Keys typed during the report's short pause are discarded: Space until the end.
    harness.press_until("the end after a key", lambda: re.search(r"^rc=\d+", terminal.screen(), re.M),
                        lambda: terminal.keys("Space"), 60)
    code = exit_code(terminal)
    check(code == 0, f"exit code {code}")


def alt_f4(work, x, w, terminal, exe, *_):
    window = start(x, w, terminal, exe)
    x.run("xdotool", "windowfocus", "--sync", window)
    x.key("alt+F4")
    wait_until("the window gone", lambda: not x.visible_windows("^tavik$"), 10)
    code = exit_code(terminal)
    check(code == 0, f"exit code {code}")


def planes(shot):
    return shot.red, shot.green, shot.blue


def steady_picture(x, what):
    """A screenshot that stays the same over three looks a second apart."""
    shots = []

    def steady():
        shots.append(planes(x.screenshot()))
        del shots[:-3]
        return len(shots) == 3 and shots[0] == shots[1] == shots[2] and shots[-1]

    return wait_until(what, lambda: (time.sleep(1), steady())[1], 60)


def exposed(work, x, w, terminal, exe, window_exe=None):
    start(x, w, terminal, exe)
    # A window that scales the picture by no whole number (3.75 and 4.5 times), all through the
    # intro: where the damage is cut shows in the stretch's rounding.
    size = (1200, 900)
    helper = wine_window(w, window_exe)
    check(helper.ask("tavik %d %d" % size) == "resized", "tavik's window was not found to resize")
    check(helper.ask("destroy") == "destroyed", "the helper's own window was not destroyed")
    helper.process.stdin.close()
    wait_until("the intro's text", lambda: len(x.screenshot().colours()) >= 3, 30)
    drawn = steady_picture(x, "the intro waiting for its line")
    # Smaller, the picture laid out again; the same size again, the whole picture afresh.
    helper = wine_window(w, window_exe)
    check(helper.ask("tavik 640 512") == "resized", "tavik's window was not found to resize")
    wait_until("the picture in the smaller window", lambda: planes(x.screenshot()) != drawn, 30)
    check(helper.ask("tavik %d %d" % size) == "resized", "tavik's window was not resized back")
    check(helper.ask("destroy") == "destroyed", "the helper's own window was not destroyed")
    afresh = steady_picture(x, "the picture at the same size again")
    helper.process.stdin.close()
    differing = sum(a != b for plane, again in zip(drawn, afresh) for a, b in zip(plane, again))
    if differing:
        for name, image in (("drawn", drawn), ("afresh", afresh)):
            harness.Image(x.width, x.height, *image).save_png(os.path.join(work, f"{name}.png"))
    check(differing == 0, f"{differing} colour values differ between the picture drawn from its damage and drawn afresh")
    x.key("alt+F4")
    code = exit_code(terminal)
    check(code == 0, f"exit code {code}")
    print("the intro drawn from its damage at %dx%d equals the picture drawn afresh, pixel for pixel" % size)


def wine_window(w, exe):
    process = w.start([exe], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)

    class Window:
        def ask(self, command):
            process.stdin.write(command + "\n")
            process.stdin.flush()
            return process.stdout.readline().strip()

    window = Window()
    window.process = process
    process.stdout.readline()  # its handle
    return window


def own_console(work, x, w, terminal, exe, *_):
    # start gives it a console window of its own, as Windows does for a program started from
    # Explorer or a shortcut.
    process = w.start(["start", "/wait", "/unix", exe])
    window = wait_until("the window", lambda: x.visible_windows("^tavik$"), 30)[0]
    x.run("xdotool", "windowfocus", "--sync", window)
    x.run("xdotool", "type", "hello")
    x.key("Return")
    wait_until("the pattern cycle", lambda: harness.cycle_frame(x), 40)
    x.key("x")
    wait_until("the window gone", lambda: not x.visible_windows("^tavik$"), 10)
    console = wait_until("the console asking for a key", lambda: x.visible_windows("press a key"), 20)[0]
    check(process.poll() is None, "the program ended with the farewell in a console that closes with it")
    x.run("xdotool", "windowfocus", "--sync", console)
    x.key("space")
    try:
        code = process.wait(20)
    except subprocess.TimeoutExpired:
        raise TestFailure("a key in its own console did not end it")
    check(code == 0, f"exit code {code}")
    print("in a console of its own the farewell stayed until a key; exit code 0")


def cli(work, x, w, terminal, exe, *_):
    def run(*args):
        result = w.run([exe, *args])
        return result.returncode, result.stdout.decode(errors="replace"), result.stderr.decode(errors="replace")

    code, out, err = run("--help")
    check(code == 0 and out.startswith("Usage: tavik [OPTION]") and "--speed F" in out, f"--help: {code} {out!r}")
    code, out, err = run("/?")
    check(code == 0 and out.startswith("Usage: tavik [OPTION]"), f"/?: {code} {out!r}")
    code, out, err = run("--version")
    check(code == 0 and out.strip() == "tavik 1.1.0", f"--version: {code} {out!r}")
    for args, line in ((["--bogus"], "tavik: unknown option '--bogus'; try 'tavik --help'"),
                       (["--speed", "17"], "tavik: --speed takes a number from 0.25 to 16, or max, not '17'; try 'tavik --help'"),
                       (["--root"], "tavik: option '--root' is not in the Windows program; try 'tavik --help'"),
                       (["extra"], "tavik: unexpected argument 'extra'; try 'tavik --help'")):
        code, out, err = run(*args)
        check(code == 2, f"{args}: exit code {code}")
        check(err.strip() == line and not out, f"{args}: standard error {err!r}, output {out!r}")
    print("--help, --version, a bad option, a bad speed, a Linux-only option and an operand: as on Linux")


SCENARIOS = {"show": show, "break": break_in_input, "altf4": alt_f4, "exposed": exposed, "own": own_console, "cli": cli}


def main():
    scenario, exe = sys.argv[1], sys.argv[2]
    extra = sys.argv[3:]  # exposed: a program with a window of its own
    harness.require_tools("Xvfb", "xdotool", "xwd", "tmux")
    work = tempfile.mkdtemp(prefix=f"tavik-wine-{scenario}-")
    x = w = terminal = None
    try:
        x = harness.XServer(work, 1280, 1024)
        w = wine.Wine(work, x.display)
        terminal = harness.Terminal(work, w.env)
        SCENARIOS[scenario](work, x, w, terminal, exe, *extra)
    except TestFailure as failure:
        if terminal:
            print(terminal.screen())
        print(f"FAIL: {failure}\n(screenshots and logs in {work})")
        sys.exit(1)
    finally:
        if terminal:
            terminal.stop()
        if w:
            w.stop()
        if x:
            x.stop()
    shutil.rmtree(work, ignore_errors=True)
    print("PASS")


if __name__ == "__main__":
    main()
