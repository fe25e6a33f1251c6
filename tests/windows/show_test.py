"""tavik.exe under wine: the whole show from a console in a tmux pane, with its window in Xvfb, and
its command line. Each scenario in a fresh prefix of its own.

usage: show_test.py SCENARIO TAVIK_EXE
  show   the window, the intro's line typed in the console and the window, the cycle, a key, the
         farewell read back from the console (texts, colours, the prompt at line 20), exit 0
  break  Ctrl+C typed in the console during the intro's input: *Break*, the key wait, exit 0
  altf4  Alt+F4 in the window during the intro ends the run as the window's close does: exit 0
  cli    --help, /?, --version, a bad option and a Linux-only one, with their exit codes
"""
import os
import re
import shutil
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


def show(work, x, w, terminal, exe):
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


def break_in_input(work, x, w, terminal, exe):
    start(x, w, terminal, exe)
    wait_until("the intro's text", lambda: len(x.screenshot().colours()) >= 3, 30)
    time.sleep(4)  # the fade ends and the input starts; earlier keys are typed ahead alike
    terminal.keys("C-c")
    wait_until("the report's key wait", lambda: KEY_PROMPT in terminal.screen(), 20)
    screen = terminal.screen()
    check("*Break*" in screen or "*Break*" in screen.replace("\n", ""), "no *Break*:\n" + screen)
    time.sleep(1)  # keys typed during the report's short pause are discarded
    terminal.keys("Space")
    code = exit_code(terminal)
    check(code == 0, f"exit code {code}")


def alt_f4(work, x, w, terminal, exe):
    window = start(x, w, terminal, exe)
    x.run("xdotool", "windowfocus", "--sync", window)
    x.key("alt+F4")
    wait_until("the window gone", lambda: not x.visible_windows("^tavik$"), 10)
    code = exit_code(terminal)
    check(code == 0, f"exit code {code}")


def cli(work, x, w, terminal, exe):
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


SCENARIOS = {"show": show, "break": break_in_input, "altf4": alt_f4, "cli": cli}


def main():
    scenario, exe = sys.argv[1], sys.argv[2]
    harness.require_tools("Xvfb", "xdotool", "xwd", "tmux")
    work = tempfile.mkdtemp(prefix=f"tavik-wine-{scenario}-")
    x = w = terminal = None
    try:
        x = harness.XServer(work, 1280, 1024)
        w = wine.Wine(work, x.display)
        terminal = harness.Terminal(work, w.env)
        SCENARIOS[scenario](work, x, w, terminal, exe)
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
