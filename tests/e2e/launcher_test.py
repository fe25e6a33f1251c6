#!/usr/bin/env python3
"""tavik started as a desktop's menu starts it: the menu entry's Exec line, in a session of its own
(no controlling terminal), standard input /dev/null, its output to files nobody reads. The window
is the console then: the intro, a line typed in the window, the cycle, a key, and the farewell
drawn in the window in the 8x16 font, its colours and its blinking name, still there 2 s later;
then a key or the window's close ends it with exit code 0 and nothing written. Ctrl+C in the
intro's input draws *Break* there and waits for a key. The intro's line given on a pipe, with no
terminal either, is still read from it, and the window is no console.

Usage: launcher_test.py TAVIK_HEADLESS DESKTOP_ENTRY SCENARIO
"""
import os
import shlex
import shutil
import subprocess
import sys
import time

from harness import Image, check, close_window, cycle_frame, main_of, press_until, wait_until

TEXT_WIDTH, TEXT_HEIGHT = 640, 400
# The farewell's blinking name: line 3, columns 12 to 23, in pixels of the 8x16 cells.
NAME = (11 * 8, 2 * 16, 23 * 8, 3 * 16)  # x0, y0, x1, y1, the last exclusive
BLUE = (0, 0, 170)


def entry_command(path):
    """The Exec line of the desktop entry, as a launcher splits it, once desktop-file-validate
    passes the entry; it must not ask for a terminal."""
    if shutil.which("desktop-file-validate"):
        result = subprocess.run(["desktop-file-validate", path], capture_output=True, text=True)
        check(result.returncode == 0 and ": error:" not in result.stdout + result.stderr
              and ": warning:" not in result.stdout + result.stderr,
              f"desktop-file-validate {path}: {result.stdout}{result.stderr}")
    fields = {}
    with open(path) as f:
        for line in f:
            key, _, value = line.rstrip("\n").partition("=")
            fields.setdefault(key, value)
    check(fields.get("Terminal") == "false", f"{path}: Terminal={fields.get('Terminal')}")
    check(fields.get("Type") == "Application", f"{path}: Type={fields.get('Type')}")
    return shlex.split(fields["Exec"])


def expected_farewell(headless, work):
    """The farewell's text screen as the adapter draws it, from the headless runner."""
    png = os.path.join(work, "farewell.png")
    subprocess.run([headless, "show", "--time", "43200", "--keys", "\\r", "--key-at-poll", "1",
                    "--text-png", png], check=True, stdout=subprocess.DEVNULL, timeout=60)
    image = Image.from_png(png)
    return [[image.pixel(x, y) for x in range(TEXT_WIDTH)] for y in range(TEXT_HEIGHT)]


def in_name(x, y):
    return NAME[0] <= x < NAME[2] and NAME[1] <= y < NAME[3]


def farewell_phase(x, expected, whole=True):
    """'shown' or 'hidden' (the name's blink) when the window shows the farewell, else None;
    not `whole`: from the name alone, which is quicker, so that both halves are seen under load."""
    rows = x.screenshot().picture(x.area, TEXT_WIDTH, TEXT_HEIGHT)
    for y in range(TEXT_HEIGHT if whole else 0):
        for px in range(TEXT_WIDTH):
            if not in_name(px, y) and rows[y][px] != expected[y][px]:
                return None
    name = [(rows[y][px], expected[y][px]) for y in range(NAME[1], NAME[3]) for px in range(NAME[0], NAME[2])]
    if all(got == want for got, want in name):
        return "shown"
    if all(got == BLUE for got, _ in name):
        return "hidden"
    return None


class Launched:
    """The program as a launcher starts it, its output in files."""

    def __init__(self, command, x, work, stdin=subprocess.DEVNULL):
        self.out_path, self.err_path = os.path.join(work, "out"), os.path.join(work, "err")
        with open(self.out_path, "w") as out, open(self.err_path, "w") as err:
            self.process = subprocess.Popen(command, env=x.env, stdin=stdin, stdout=out,
                                            stderr=err, start_new_session=True)

    def output(self):
        with open(self.out_path) as out, open(self.err_path) as err:
            return out.read(), err.read()

    def running(self):
        return self.process.poll() is None

    def ended(self, press, timeout=20):
        """Presses (a key before the program waits is dropped) until the end; the exit code."""
        press_until("the end", lambda: not self.running(), press, timeout)
        return self.process.returncode

    def stop(self):
        if self.running():
            self.process.kill()
            self.process.wait()


def into_the_farewell(x, run, expected):
    window = wait_until("the window", lambda: x.visible_windows("^tavik$"), 10)[0]
    x.run("xdotool", "windowfocus", "--sync", window)
    x.run("xdotool", "type", "--delay", "20", "hello")
    x.key("Return")
    wait_until("the pattern cycle", lambda: cycle_frame(x), 30)
    x.key("space")
    wait_until("the farewell drawn in the window", lambda: farewell_phase(x, expected), 20)
    return window


def farewell(x, run, expected, end):
    window = into_the_farewell(x, run, expected)
    # The name blinks: both halves are seen.
    phases = set()
    wait_until("the name in both halves of its blink",
               lambda: phases.add(farewell_phase(x, expected, whole=False)) or {"shown", "hidden"} <= phases, 20)
    time.sleep(2)
    check(run.running(), f"ended by itself after the farewell, exit code {run.process.returncode}")
    check(farewell_phase(x, expected), "the farewell is no longer drawn 2 s later")
    if end == "key":
        code = run.ended(lambda: x.key("x"))
    else:
        close_window(x.display, window)
        code = run.ended(lambda: None)
    check(code == 0, f"exit code {code}")


def break_in_intro(x, run, expected):
    window = wait_until("the window", lambda: x.visible_windows("^tavik$"), 10)[0]
    x.run("xdotool", "windowfocus", "--sync", window)
    x.key("a", "ctrl+c")
    wait_until("the report's key wait", lambda: "Hit any key to return to system" in run.output()[0], 20)
    shot = x.screenshot().picture(x.area, 320, 200)
    # *Break* is drawn on the intro's screen, in its text rows from the top.
    check(any(pixel != (0, 0, 0) for row in shot[8:16] for pixel in row[0:64]), "no *Break* drawn in the window")
    time.sleep(1)
    check(run.running(), "the report waits for no key")
    code = run.ended(lambda: x.key("space"))
    check(code == 0, f"exit code {code}")
    check("*Break*" in run.output()[0], "no *Break* in the output")


def piped_input(x, run, expected):
    run.process.stdin.write(b"hello\n")
    run.process.stdin.flush()
    window = wait_until("the window", lambda: x.visible_windows("^tavik$"), 10)[0]
    wait_until("the pattern cycle, no key typed", lambda: cycle_frame(x), 30)
    x.run("xdotool", "windowfocus", "--sync", window)
    x.key("space")
    code = run.ended(lambda: None)
    check(code == 0, f"exit code {code}")


SCENARIOS = {
    "farewell-key": lambda x, run, expected: farewell(x, run, expected, "key"),
    "farewell-closed": lambda x, run, expected: farewell(x, run, expected, "close"),
    "break-in-intro": break_in_intro,
    "piped-input": piped_input,
}


def main():
    headless, entry, name = sys.argv[1], sys.argv[2], sys.argv[3]
    scenario = SCENARIOS[name]

    def body(work, x, _terminal):
        expected = expected_farewell(headless, work)
        run = Launched(entry_command(entry), x, work, subprocess.PIPE if name == "piped-input" else subprocess.DEVNULL)
        try:
            scenario(x, run, expected)
        finally:
            run.stop()
        out, err = run.output()
        check(err == "", f"standard error: {err!r}")
        check(name == "break-in-intro" or out == "", f"standard output: {out!r}")

    main_of(body)


if __name__ == "__main__":
    main()
