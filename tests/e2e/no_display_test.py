#!/usr/bin/env python3
"""tavik where no graphics window can open and the terminal cannot show the picture either (no
terminal, TERM=dumb, or under 40x12 cells): the graphics mode is refused with the run-time error
report on standard output, one line on standard error with the reasons, exit code 0, and never
a silent run on an invisible driver.

Usage: no_display_test.py TAVIK
"""
import os
import re
import shutil
import subprocess
import sys

from harness import Run, Terminal, TestFailure, check, clean_environment, require_tools, wait_until, workdir

REPORT = re.compile(r"\nIllegal function call in module TAVIK    at address [0-9A-F]{4}:[0-9A-F]{4}\n")
REASON = re.compile(r"tavik: cannot open the graphics window: .+\n")


def without_terminal(tavik):
    """As in CI: no controlling terminal, no console, so no key wait and nothing on a terminal."""
    cases = {
        "no DISPLAY": clean_environment(),
        "a display that is not there": clean_environment(":4095"),
    }
    for name, env in cases.items():
        result = subprocess.run([tavik], env=env, stdin=subprocess.DEVNULL, capture_output=True,
                                start_new_session=True, timeout=20)
        out, err = result.stdout.decode(errors="replace"), result.stderr.decode(errors="replace")
        check(result.returncode == 0, f"{name}: exit code {result.returncode}")
        check(REPORT.fullmatch(out), f"{name}: standard output is {out!r}")
        check(REASON.fullmatch(err), f"{name}: standard error is {err!r}")


def in_a_terminal(tavik):
    """From a shell with no display on a terminal without colours: the report on the terminal,
    then a key read from it."""
    work = workdir("no-display")
    terminal = Terminal(work, clean_environment(), term="dumb")
    try:
        run = Run(tavik, work, terminal)
        wait_until("the key prompt", lambda: "Hit any key to return to system" in terminal.screen(), 60)
        lines = terminal.lines()
        # TERM=dumb gets plain lines, with no clearing: they follow the shell's command line.
        at = next((i for i, line in enumerate(lines) if REASON.fullmatch(line + "\n")), None)
        check(at is not None, "no reason line:\n" + "\n".join(lines))
        check(lines[at].endswith("; TERM=dumb"), "not the terminal's reason: " + lines[at])
        check(lines[at + 1] == "", "no blank line before the report:\n" + "\n".join(lines))
        check(re.fullmatch(REPORT.pattern.strip("\\n"), lines[at + 2]), "no report:\n" + "\n".join(lines))
        check(terminal.cursor() == (at + 4, 31), f"the cursor is at {terminal.cursor()}, not after the prompt")
        run.press_until_end(lambda: terminal.type("x"))
        code, _ = run.wait_end()
        check(code == 0, f"exit code {code}")
        check("rc=0" in terminal.lines()[at + 5:], "the shell did not go on after the report")
    finally:
        terminal.stop()
    shutil.rmtree(work, ignore_errors=True)


def in_a_small_terminal(tavik):
    """39x11 cells, one too few each way for a picture: the report (the text screen clipped over
    the reason), then a key read."""
    work = workdir("no-display-small")
    terminal = Terminal(work, clean_environment(), rows=11, columns=39, colorterm="truecolor")
    try:
        run = Run(tavik, work, terminal, quiet=True)
        wait_until("the key prompt", lambda: "Hit any key to return to system" in terminal.screen(), 60)
        text = terminal.screen().replace("\n", "")
        check("Illegal function call in module TAVIK" in text, "no report:\n" + terminal.screen())
        run.press_until_end(lambda: terminal.type("x"))
        code, _ = run.wait_end()
        check(code == 0, f"exit code {code}")
    finally:
        terminal.stop()
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    try:
        require_tools("tmux")
        without_terminal(sys.argv[1])
        in_a_terminal(sys.argv[1])
        in_a_small_terminal(sys.argv[1])
    except TestFailure as failure:
        print(f"FAIL: {failure}")
        sys.exit(1)
    print("PASS")
