#!/usr/bin/env python3
"""Every way out of tavik leaves the terminal as it was found: the same settings (stty -g), the
cursor visible, the attributes reset for the shell's next text, and no escape sequences or key
echoes left on the screen. One row of the table a run.

tavik runs under `sh -c`, not straight from the interactive bash: bash puts back the terminal
settings of a job that a signal killed, which would hide a way out that does not.

Usage: restore_test.py TAVIK ROW
"""
import os
import re
import shlex
import signal
import sys
import time

from harness import Run, check, children_of, close_window, into_the_cycle, main_of, program_of, wait_until

FAREWELL = "Thanks For using my Screen Saver!"
FAREWELL_LINES = [
    FAREWELL,
    "Remember I'm Only 14. With that in mind this dosen't suck that bad.",
    "My name Is Orvan Mesko You will probablly see it somewhere in the Future.",
    "But most of my work will be under my Call Sign! Which I",
    "will keep to myself.",
    "",
    "This is mearly a Programing Exercise. I did this Early in 93.",
    "It is August 4th today. So It's been A while since Scince I",
    "SCREWED with it.",
    "",
    "I am currently working on a game. It has now- Sound Blaster",
    "Support. With some nice digitized sounds. And pretty VGA Graphics.",
    "But the actuall game is Pretty Pathetic For NOW that is.",
    "",
    "L8r",
]
KEY_PROMPT = "Hit any key to return to system"
STRAY = re.compile(r"\x1b|\^\[|\[\?\d+[hl]|\[\d*(;\d+)*m")
SGR = re.compile(r"\x1b\[([\d;]*)m")


class ShRun(Run):
    """tavik started by `sh -c` from the pane's shell: `before` and `after` go around it there."""

    def __init__(self, tavik, work, terminal, around=("", "")):
        self.tavik, self.work, self.terminal = tavik, work, terminal
        w = shlex.quote(work)
        # The trap keeps sh going after a Ctrl+C typed for tavik; tavik gets the default action.
        script = (f"trap : INT; stty -g >{w}/before; {around[0]} \"$0\" {around[1]}; rc=$?; date +%s.%N >{w}/exit_time; "
                  f"stty -g >{w}/after; echo \"rc=$rc\"; {terminal.signal_waiter('done')}")
        terminal.type(f"sh -c {shlex.quote(script)} {shlex.quote(tavik)}")
        terminal.keys("Enter")

    def pid(self):
        real = os.path.realpath(self.tavik)

        def find():
            shell = int(self.terminal.tmux("display", "-p", "-t", "e2e", "#{pane_pid}"))
            for sh in children_of(shell):
                for pid in children_of(sh):
                    if program_of(pid) == real:
                        return pid
            return None

        return wait_until("the program's process", find, 10)


def window(x):
    found = wait_until("the window", lambda: x.visible_windows("^tavik$"), 10)[0]
    x.run("xdotool", "windowfocus", "--sync", found)
    return found


def in_the_intro(x, terminal):
    window(x)
    wait_until("the first bar", lambda: x.screenshot().lit_box(), 10)


LAST_GREY = (182, 182, 182)  # the welcome text's last step of the fade, grey level 45


def in_the_input(x, terminal):
    window(x)
    wait_until("the end of the fade", lambda: LAST_GREY in x.screenshot().colours(step=1), 40)
    time.sleep(0.1)  # the fade's last delay, 55 ms


def in_the_cycle(x, terminal):
    into_the_cycle(x)


def in_the_terminal_cycle(x, terminal):
    """The pictures in the terminal: the intro's first cells, Enter typed ahead, the cycle's colours."""
    wait_until("the intro's cells", lambda: "\u2580" in terminal.screen(), 10)
    terminal.keys("Enter")

    def colours():
        return {c.fg for row in terminal.cells() for c in row if c.char == "\u2580"}
    wait_until("the cycle's colours in the terminal", lambda: len(colours()) >= 8, 30)


def in_the_key_wait(x, terminal):
    """No display: the report in the terminal, which then waits for a key."""
    wait_until("the key prompt", lambda: KEY_PROMPT in terminal.screen(), 10)


def ended(run, code, timeout=10):
    got, _ = run.wait_end(timeout)  # also compares the terminal's settings before and after
    check(got == code, f"exit code {got}, not {code}")


def key_in_cycle(tavik, work, x, terminal):
    run = ShRun(tavik, work, terminal)
    into_the_cycle(x)
    x.key("space")
    ended(run, 0)
    check(terminal.lines()[0] == FAREWELL, "no farewell")


def report_from_redirected_input(tavik, work, x, terminal):
    """Standard input from /dev/null: the intro's input ends in the report, in graphics mode."""
    run = ShRun(tavik, work, terminal, ("", "</dev/null"))
    window(x)
    ended(run, 0, 40)  # after the whole intro
    check("Input past end of file in module TAVIK" in terminal.screen(), "no report on the terminal")


def report_into_a_pipe_without_reader(tavik, work, x, terminal):
    """The report cannot be written; the end goes on as it would have (the pipe's status is 0)."""
    run = ShRun(tavik, work, terminal, ("", "</dev/null | true"))
    window(x)
    ended(run, 0, 40)


def key_after_report(tavik, work, x, terminal):
    run = ShRun(tavik, work, terminal, NO_DISPLAY)
    in_the_key_wait(x, terminal)
    run.press_until_end(lambda: terminal.type("x"))
    ended(run, 0)


def terminal_ctrl_c_in_intro(tavik, work, x, terminal):
    """Ctrl+C typed in the terminal during the bars is a key for the intro's input: *Break*."""
    run = ShRun(tavik, work, terminal)
    in_the_intro(x, terminal)
    terminal.keys("C-c")
    wait_until("the key prompt", lambda: KEY_PROMPT in terminal.screen(), 30)
    run.press_until_end(lambda: x.key("space"))
    ended(run, 0)
    check("*Break*" in terminal.screen(), "no *Break*")


def window_closed_in_input(tavik, work, x, terminal):
    run = ShRun(tavik, work, terminal)
    found = window(x)
    in_the_input(x, terminal)
    close_window(x.display, found)
    ended(run, 0)


def resize(terminal, columns, rows):
    terminal.tmux("resize-window", "-t", "e2e", "-x", str(columns), "-y", str(rows))
    wait_until("the new size", lambda: len(terminal.lines()) >= rows and
               terminal.tmux("display", "-p", "-t", "e2e", "#{pane_width}x#{pane_height}").strip()
               == f"{columns}x{rows}", 5)


def farewell_drawn_for(terminal, columns):
    """Each farewell line cut at the terminal's width, none wrapped onto the next row."""
    shown = [line.rstrip() for line in terminal.lines()]
    end = next(i for i, line in enumerate(shown) if line.startswith("rc="))
    expected = [line[:columns].rstrip() for line in FAREWELL_LINES]
    block = shown[:end]
    while block and not block[-1]:
        block.pop()  # the rows between the farewell and the command line
    check(len(block) >= 5 and any(expected[i:i + len(block)] == block for i in range(len(expected))),
          f"the farewell is not cut at {columns} columns:\n" + "\n".join(shown))


def resized_in_cycle(tavik, work, x, terminal):
    """Smaller than the text screen when the farewell comes: its top-left part, cut, not wrapped."""
    run = ShRun(tavik, work, terminal)
    into_the_cycle(x)
    resize(terminal, 40, 10)
    x.key("space")
    ended(run, 0)
    farewell_drawn_for(terminal, 40)


def shrunk_in_intro_grown_in_cycle(tavik, work, x, terminal):
    run = ShRun(tavik, work, terminal)
    in_the_intro(x, terminal)
    resize(terminal, 80, 24)
    into_the_cycle(x)
    resize(terminal, 80, 25)
    x.key("space")
    ended(run, 0)
    farewell_drawn_for(terminal, 80)
    check(terminal.lines()[0] == FAREWELL, "the farewell does not start on the first row")


def signal_in(stage, number, around=("", "")):
    def row(tavik, work, x, terminal):
        run = ShRun(tavik, work, terminal, around)
        stage(x, terminal)
        os.kill(run.pid(), number)
        ended(run, 128 + number)
    return row


# No display, and a terminal that cannot show the pictures either: the report.
NO_DISPLAY = ("env -u DISPLAY TERM=dumb", "")
# No display: the pictures in the terminal.
IN_TERMINAL = ("env -u DISPLAY COLORTERM=truecolor", "")
# Standard input a pipe that stays open and sends nothing: the intro's input blocks in a read.
SILENT_PIPE = ('f=$(mktemp -u); mkfifo "$f"; sleep 60 >"$f" & s=$!;', '<"$f"; r=$?; kill $s; rm "$f"; (exit $r)')

ROWS = {
    "key-in-cycle": key_in_cycle,
    "report-from-redirected-input": report_from_redirected_input,
    "key-after-report": key_after_report,
    "terminal-ctrl-c-in-intro": terminal_ctrl_c_in_intro,
    "window-closed-in-input": window_closed_in_input,
    "resized-in-cycle": resized_in_cycle,
    "shrunk-in-intro-grown-in-cycle": shrunk_in_intro_grown_in_cycle,
    "sigterm-in-intro": signal_in(in_the_intro, signal.SIGTERM),
    "sighup-in-input": signal_in(in_the_input, signal.SIGHUP),
    "sigterm-in-redirected-input": signal_in(in_the_input, signal.SIGTERM, SILENT_PIPE),
    "sigquit-in-cycle": signal_in(in_the_cycle, signal.SIGQUIT),
    "sigterm-in-key-wait": signal_in(in_the_key_wait, signal.SIGTERM, NO_DISPLAY),
    "sighup-in-key-wait": signal_in(in_the_key_wait, signal.SIGHUP, NO_DISPLAY),

    # A crash signal: restore, then die as the signal says.
    "sigsegv-in-cycle": signal_in(in_the_cycle, signal.SIGSEGV),
    "sigabrt-in-input": signal_in(in_the_input, signal.SIGABRT),
    "sigsegv-in-key-wait": signal_in(in_the_key_wait, signal.SIGSEGV, NO_DISPLAY),
    "sigterm-in-terminal-cycle": signal_in(in_the_terminal_cycle, signal.SIGTERM, IN_TERMINAL),
    "sigsegv-in-terminal-cycle": signal_in(in_the_terminal_cycle, signal.SIGSEGV, IN_TERMINAL),
    "report-into-a-pipe-without-reader": report_into_a_pipe_without_reader,
}


def restored(terminal):
    """What every row ends with, besides the settings that the run compares."""
    check(terminal.tmux("display", "-p", "-t", "e2e", "#{cursor_flag}").strip() == "1", "the cursor is hidden")
    screen = terminal.screen()
    check(not STRAY.search(screen), "stray escapes on the terminal:\n" + screen)
    styled = terminal.screen(escapes=True).split("\n")
    rc = next((line for line in styled if re.fullmatch(r"rc=\d+\s*", SGR.sub("", line))), "")
    check(rc, "no exit code line on the terminal")
    attributes = [a for a in SGR.findall(rc) if a not in ("", "0", "39", "49", "39;49")]
    check(not attributes, f"the shell's next text has the attributes {attributes}: {rc!r}")


if __name__ == "__main__":
    tavik, row = sys.argv[1], ROWS[sys.argv[2]]
    main_of(lambda work, x, terminal: (row(tavik, work, x, terminal), restored(terminal)))
