#!/usr/bin/env python3
"""How tavik ends other than by a key in the pattern cycle: Ctrl+C typed in the terminal, the
ending signals, the window closed, Ctrl+C in the intro's input. Each ends promptly with the
window gone and the terminal's settings as they were.

Usage: break_test.py TAVIK SCENARIO
"""
import os
import signal
import sys
import time

from farewell import FAREWELL, check_farewell
from harness import Run, check, close_window, into_the_cycle, main_of, wait_until
from window_run_test import intro_problems

# The break report goes into the window too, in the intro's invisible colour 0, blackening the
# cells of "*Break*" on text row 16 and of the key prompt on row 18.
REPORT_CELLS = frozenset((row, column) for row in (15, 16, 17) for column in range(31))


def ends_with_farewell(run, x, terminal):
    code, _ = run.wait_end()
    check(code == 0, f"exit code {code}")
    check(not x.visible_windows("^tavik$"), "the window is still there")
    check_farewell(terminal)
    lines = terminal.lines()
    check(lines[19] == "rc=0", "the shell did not go on at line 20:\n" + "\n".join(lines))


def terminal_ctrl_c_in_cycle(tavik, work, x, terminal):
    """Ctrl+C in the terminal is the key Ctrl+C: in the cycle it ends the show as any key does."""
    run = Run(tavik, work, terminal)
    into_the_cycle(x)
    terminal.keys("C-c")
    ends_with_farewell(run, x, terminal)


def terminal_key_in_cycle(tavik, work, x, terminal):
    """A letter typed in the terminal ends the cycle as one typed in the window does."""
    run = Run(tavik, work, terminal)
    into_the_cycle(x)
    terminal.type("q")
    ends_with_farewell(run, x, terminal)


def terminal_key_in_report_wait(tavik, work, x, terminal):
    """The report's key wait takes a key from the terminal too, with the window still open."""
    run = Run(tavik, work, terminal)
    window = wait_until("the window", lambda: x.visible_windows("^tavik$"), 60)[0]
    x.run("xdotool", "windowfocus", "--sync", window)
    x.key("ctrl+c")
    wait_until("the key prompt", lambda: "Hit any key to return to system" in terminal.screen(), 30)
    check(x.visible_windows("^tavik$"), "the window closed before the key")
    run.press_until_end(lambda: terminal.type("k"))
    code, _ = run.wait_end()
    check(code == 0, f"exit code {code}")
    check(not x.visible_windows("^tavik$"), "the window is still there")


def window_closed_in_cycle(tavik, work, x, terminal):
    """Closing the window during the cycle is the key that ends the show."""
    run = Run(tavik, work, terminal)
    window, _ = into_the_cycle(x)
    close_window(x.display, window)
    ends_with_farewell(run, x, terminal)


def window_closed_in_intro(tavik, work, x, terminal):
    """Closing the window before the cycle ends the program there and then, with exit code 0."""
    run = Run(tavik, work, terminal)
    window = wait_until("the window", lambda: x.visible_windows("^tavik$"), 60)[0]
    wait_until("the first bar", lambda: x.screenshot().lit_box(), 60)
    closed = time.time()
    close_window(x.display, window)
    code, ended = run.wait_end()
    print(f"close to exit: {(ended - closed) * 1000:.1f} ms")
    check(code == 0, f"exit code {code}")
    check(FAREWELL not in terminal.screen(), "the farewell was shown")


def ending_signal(number):
    def scenario(tavik, work, x, terminal):
        """The signal ends the program at once, with the window closed and the terminal restored."""
        run = Run(tavik, work, terminal)
        into_the_cycle(x)
        sent = time.time()
        os.kill(run.pid(), number)
        code, ended = run.wait_end()
        print(f"signal {number} to exit: {(ended - sent) * 1000:.1f} ms")
        check(code == 128 + number, f"exit code {code}, not death by signal {number}")
        check(not x.visible_windows("^tavik$"), "the window is still there")
        check(FAREWELL not in terminal.screen(), "the farewell was shown")
    return scenario


def ctrl_c_in_intro(when):
    def scenario(tavik, work, x, terminal):
        """Ctrl+C in the window for the intro's input: *Break*, the intro still on the screen and no
        cycle, then a key in the window ends the program."""
        run = Run(tavik, work, terminal)
        window = wait_until("the window", lambda: x.visible_windows("^tavik$"), 60)[0]
        x.run("xdotool", "windowfocus", "--sync", window)
        if when == "after the fade":
            wait_until("the end of the fade", lambda: not intro_problems(x.screenshot(), x.area), 60)
        x.key("ctrl+c")  # during the bars it is typed ahead, and read when the input starts
        # The report goes to standard output, the terminal behind the window, as well.
        wait_until("the key prompt", lambda: "Hit any key to return to system" in terminal.screen(), 30)
        check(x.visible_windows("^tavik$"), "the window closed before the key")
        problems = intro_problems(x.screenshot(), x.area, REPORT_CELLS)
        check(not problems, "the window does not show the intro's end:\n  " + "\n  ".join(problems[:8]))
        run.press_until_end(lambda: x.key("space"))
        code, _ = run.wait_end()
        check(code == 0, f"exit code {code}")
        check(not x.visible_windows("^tavik$"), "the window is still there")
        screen = terminal.screen()
        check("*Break*" in screen and FAREWELL not in screen, "no *Break* on the terminal:\n" + screen)
    return scenario


SCENARIOS = {
    "terminal-ctrl-c-in-cycle": terminal_ctrl_c_in_cycle,
    "terminal-key-in-cycle": terminal_key_in_cycle,
    "terminal-key-in-report-wait": terminal_key_in_report_wait,
    "window-closed-in-cycle": window_closed_in_cycle,
    "window-closed-in-intro": window_closed_in_intro,
    "sigterm": ending_signal(signal.SIGTERM),
    "sighup": ending_signal(signal.SIGHUP),
    "sigquit": ending_signal(signal.SIGQUIT),
    "ctrl-c-in-intro-input": ctrl_c_in_intro("during the bars"),
    "ctrl-c-after-fade": ctrl_c_in_intro("after the fade"),
}

if __name__ == "__main__":
    tavik, scenario = sys.argv[1], SCENARIOS[sys.argv[2]]
    main_of(lambda work, x, terminal: scenario(tavik, work, x, terminal))
