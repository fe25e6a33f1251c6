#!/usr/bin/env python3
"""Every way out of tavik leaves the terminal as it was found: the same settings (stty -g), the
cursor visible, the attributes reset for the shell's next text, and no escape sequences or key
echoes left on the screen. One row of the table a run (the row of every deadly signal: one run
a signal).

tavik runs under `sh -c`, not straight from the interactive bash: bash puts back the terminal
settings of a job that a signal killed, which would hide a way out that does not.

Usage: restore_test.py TAVIK ROW
"""
import os
import re
import shlex
import signal
import subprocess
import sys
import time

from farewell import FAREWELL, FAREWELL_LINES
from harness import (Run, TestFailure, check, children_of, close_window, cycle_frame, into_the_cycle, main_of,
                     program_of, wait_until)

KEY_PROMPT = "Hit any key to return to system"
STRAY = re.compile(r"\x1b|\^\[|\[\?\d+[hl]|\[\d*(;\d+)*m")
SGR = re.compile(r"\x1b\[([\d;]*)m")


class ShRun(Run):
    """tavik started by `sh -c` from the pane's shell: `before` and `after` go around it there."""

    def __init__(self, tavik, work, terminal, around=("", ""), job_control=False):
        self.tavik, self.work, self.terminal = tavik, work, terminal
        w = shlex.quote(work)
        # The trap keeps sh going after a Ctrl+C typed for tavik; tavik gets the default action.
        script = (f"trap : INT; stty -g >{w}/before; {around[0]} \"$0\" {around[1]}; rc=$?; date +%s.%N >{w}/exit_time; "
                  f"stty -g >{w}/after; echo \"rc=$rc\"; {terminal.signal_waiter('done')}")
        # With job control (-m) a job started with & is in the background of the terminal.
        terminal.type(f"sh {'-mc' if job_control else '-c'} {shlex.quote(script)} {shlex.quote(tavik)}")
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

        return wait_until("the program's process", find, 60)

    def settings_before(self):
        with open(os.path.join(self.work, "before")) as f:
            return f.read()


def window(x):
    found = wait_until("the window", lambda: x.visible_windows("^tavik$"), 60)[0]
    x.run("xdotool", "windowfocus", "--sync", found)
    return found


def in_the_intro(x, terminal):
    window(x)
    wait_until("the first bar", lambda: x.screenshot().lit_box(), 60)


LAST_GREY = (182, 182, 182)  # the welcome text's last step of the fade, grey level 45


def in_the_input(x, terminal):
    window(x)
    wait_until("the end of the fade", lambda: LAST_GREY in x.screenshot().colours(step=1), 40)
    time.sleep(0.1)  # the fade's last delay, 55 ms


def in_the_cycle(x, terminal):
    into_the_cycle(x)


def in_the_terminal_cycle(x, terminal):
    """The pictures in the terminal: the intro's first cells, Enter typed ahead, the cycle's colours."""
    wait_until("the intro's cells", lambda: "\u2580" in terminal.screen(), 60)
    terminal.keys("Enter")

    def colours():
        return {c.fg for row in terminal.cells() for c in row if c.char == "\u2580"}
    wait_until("the cycle's colours in the terminal", lambda: len(colours()) >= 8, 30)


def in_the_key_wait(x, terminal):
    """No display: the report in the terminal, which then waits for a key."""
    wait_until("the key prompt", lambda: KEY_PROMPT in terminal.screen(), 60)


def ended(run, code, timeout=60):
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


def terminal_ctrl_c_in_silent_input(tavik, work, x, terminal):
    """The intro's line from a pipe that stays open and sends nothing: Ctrl+C typed in the
    terminal breaks it as it breaks a typed one, *Break*."""
    run = ShRun(tavik, work, terminal, SILENT_PIPE)
    in_the_input(x, terminal)
    terminal.keys("C-c")
    ended(run, 0)  # a key is not waited for: keys come from standard input
    check("*Break*" in terminal.screen(), "no *Break*")


def small_memory_start(tavik, work, x, terminal):
    """So little memory that the run cannot start (its threads, its frames): one line, exit 1,
    the terminal as it was."""
    run = ShRun(tavik, work, terminal, ("(ulimit -v 32768; exec", ")"))
    ended(run, 1)
    lines = [line for line in terminal.lines() if line.strip()]
    said = [line for line in lines if line.startswith("tavik: ")]
    check(len(said) == 1 and said[0].startswith("tavik: cannot start: "), "not one line for it:\n" + "\n".join(lines))
    check(not any("terminate" in line or "std::" in line for line in lines), "the library's lines:\n" + "\n".join(lines))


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
NO_CORE = "ulimit -c 0;"
# Every signal whose default action ends the process, besides SIGKILL, and SIGINT (a key) and
# SIGPIPE (ignored, a failed write instead).
DEADLY = [signal.SIGHUP, signal.SIGQUIT, signal.SIGTERM, signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM,
          signal.SIGXCPU, signal.SIGXFSZ, signal.SIGVTALRM, signal.SIGPROF, signal.SIGSYS, signal.SIGTRAP,
          signal.SIGPWR, signal.SIGSTKFLT, signal.SIGIO, signal.SIGSEGV, signal.SIGBUS, signal.SIGFPE,
          signal.SIGILL, signal.SIGABRT, signal.SIGRTMIN, signal.SIGRTMAX]


def fresh_screen(terminal):
    terminal.type("clear")
    terminal.keys("Enter")
    terminal.tmux("clear-history", "-t", "e2e")
    wait_until("a cleared screen", lambda: terminal.screen().strip() == "$", 60)


def every_deadly_signal_in_key_wait(tavik, work, x, terminal):
    """The whole table, one run a signal: each restores, ends the line, and dies of it."""
    for number in DEADLY:
        fresh_screen(terminal)
        run = ShRun(tavik, work, terminal, (NO_CORE + NO_DISPLAY[0], ""))
        in_the_key_wait(x, terminal)
        os.kill(run.pid(), number)
        try:
            ended(run, 128 + number)
            restored(terminal)
            line_ended_after_prompt(terminal)
        except TestFailure as failure:
            raise TestFailure(f"{signal.Signals(number).name}: {failure}")


def line_ended_after_prompt(terminal):
    """The shell's next text starts a line of its own, not after "Hit any key ..."."""
    lines = terminal.lines()
    at = next(i for i, line in enumerate(lines) if KEY_PROMPT in line)
    check(lines[at].rstrip().endswith(KEY_PROMPT), f"text after the key prompt: {lines[at]!r}")


def pane_settings(terminal):
    """stty -g of the pane's terminal, read from outside its session."""
    tty = terminal.tmux("display", "-p", "-t", "e2e", "#{pane_tty}").strip()
    fd = os.open(tty, os.O_RDONLY | os.O_NOCTTY)
    try:
        return subprocess.run(["stty", "-g"], stdin=fd, capture_output=True, text=True, check=True).stdout
    finally:
        os.close(fd)


def stat_of(pid):
    with open(f"/proc/{pid}/stat") as f:
        return f.read().rsplit(")", 1)[1].split()


def state_of(pid):
    return stat_of(pid)[0]


def in_foreground(pid):
    fields = stat_of(pid)
    return fields[2] == fields[5]  # its process group is the terminal's foreground group


def write_to_pane(terminal, text):
    tty = terminal.tmux("display", "-p", "-t", "e2e", "#{pane_tty}").strip()
    fd = os.open(tty, os.O_WRONLY | os.O_NOCTTY)
    try:
        os.write(fd, text.encode())
    finally:
        os.close(fd)


def stop_and_continue(run, terminal, while_stopped=lambda: None, x=None):
    """SIGTSTP (what Ctrl+Z sends): the terminal as found and the window (`x`) hidden while
    stopped; continued, raw again and the window back."""
    pid = run.pid()
    os.kill(pid, signal.SIGTSTP)
    wait_until("the stop", lambda: state_of(pid) == "T", 60)
    check(pane_settings(terminal) == run.settings_before(), "the terminal is not as found while stopped")
    check(terminal.tmux("display", "-p", "-t", "e2e", "#{cursor_flag}").strip() == "1",
          "the cursor is hidden while stopped")
    if x:
        check(not x.visible_windows("^tavik$"), "the window shows while stopped")
    while_stopped()
    os.kill(pid, signal.SIGCONT)
    wait_until("raw mode again", lambda: pane_settings(terminal) != run.settings_before(), 60)
    check(state_of(pid) != "T", "still stopped")
    if x:
        window(x)


def stopped_and_continued_in_cycle(tavik, work, x, terminal):
    """The cycle goes on after a stop, and a key ends it."""
    run = ShRun(tavik, work, terminal)
    into_the_cycle(x)
    stop_and_continue(run, terminal, x=x)
    first = wait_until("the cycle shown again", lambda: cycle_frame(x), 60)
    wait_until("the cycle going on", lambda: (lambda shot: shot and shot.red != first.red)(cycle_frame(x)), 60)
    x.key("space")
    ended(run, 0)
    check(terminal.lines()[0] == FAREWELL, "no farewell")


def stopped_and_continued_in_intro(tavik, work, x, terminal):
    """The intro goes on from where it was stopped: its input, then the cycle."""
    run = ShRun(tavik, work, terminal)
    in_the_intro(x, terminal)
    stop_and_continue(run, terminal, x=x)
    x.key("Return")
    wait_until("the pattern cycle", lambda: cycle_frame(x), 40)
    x.key("space")
    ended(run, 0)
    check(terminal.lines()[0] == FAREWELL, "no farewell")


def stopped_and_continued_in_key_wait(tavik, work, x, terminal):
    """The text screen drawn again over what the shell wrote meanwhile; a key still ends it."""
    run = ShRun(tavik, work, terminal, NO_DISPLAY)
    in_the_key_wait(x, terminal)
    def shell_output():
        write_to_pane(terminal, "\x1b[H\x1b[2Jthe shell's\r\n")
        wait_until("the screen cleared", lambda: KEY_PROMPT not in terminal.screen(), 60)

    stop_and_continue(run, terminal, shell_output)
    wait_until("the key prompt again", lambda: KEY_PROMPT in terminal.screen(), 60)
    run.press_until_end(lambda: terminal.type("x"))
    ended(run, 0)


def stopped_then_sent_to_the_background(tavik, work, x, terminal):
    """Stopped, then `bg`: it runs on with the terminal left to the shell and is not stopped by
    giving it back at its end."""
    run = ShRun(tavik, work, terminal, ("", "; bg; wait"), job_control=True)
    into_the_cycle(x)
    pid = run.pid()
    os.kill(pid, signal.SIGTSTP)
    wait_until("running in the background", lambda: state_of(pid) != "T" and not in_foreground(pid), 60)
    time.sleep(0.3)  # time for a wrong take of the terminal
    check(state_of(pid) != "T", "stopped in the background")
    check(pane_settings(terminal) == run.settings_before(), "the terminal is raw while in the background")
    x.key("space")
    ended(run, 0)


def started_in_the_background(ending):
    def row(tavik, work, x, terminal):
        run = ShRun(tavik, work, terminal, ("", "& wait $!"), job_control=True)
        into_the_cycle(x)
        pid = run.pid()
        check(not in_foreground(pid), "not in the background")
        check(state_of(pid) != "T", "stopped in the background")
        check(pane_settings(terminal) == run.settings_before(), "the terminal is raw while in the background")
        if ending == "key":
            x.key("space")
            ended(run, 0)
            check(FAREWELL in terminal.screen(), "no farewell")
        else:
            os.kill(pid, signal.SIGTERM)
            ended(run, 128 + signal.SIGTERM)
    return row


def stack_overflow(tavik, work, x, terminal):
    """A stack too small for the window's start (at 32 KiB the crash comes only at times): the
    crash handler runs on its own stack and restores."""
    run = ShRun(tavik, work, terminal, ("ulimit -c 0; (ulimit -s 16; exec", ")"))
    ended(run, 128 + signal.SIGSEGV)


def recorded(terminal, work):
    """All the pane's output from now on, into a file; its path."""
    path = os.path.join(work, "pane.raw")
    terminal.tmux("pipe-pane", "-o", "-t", "e2e", f"cat >>{shlex.quote(path)}")
    return path


MARK = "run-begins"
MARK_TYPED = "echo run-'begins';"  # what the command line shows is not the mark itself


def program_output(path):
    """What the pane was sent between the mark and the exit code line."""
    wait_until("the recorded end", lambda: b"rc=" in open(path, "rb").read().split(MARK.encode() + b"\r\n")[-1], 60)
    data = open(path, "rb").read()
    return data.split(MARK.encode() + b"\r\n", 1)[1].split(b"rc=", 1)[0]


def dumb_terminal(tavik, work, x, terminal):
    """TERM=dumb: not one escape sequence; the farewell as plain lines."""
    raw = recorded(terminal, work)
    run = ShRun(tavik, work, terminal, (MARK_TYPED + " env TERM=dumb", ""))
    into_the_cycle(x)
    x.key("space")
    ended(run, 0)
    out = program_output(raw)
    check(b"\x1b" not in out, f"escape sequences for a dumb terminal: {out[:300]!r}")
    lines = [line.rstrip() for line in terminal.lines()]
    start = lines.index(MARK) + 1
    check(lines[start:start + len(FAREWELL_LINES)] == FAREWELL_LINES, "the farewell is not plain lines:\n" + "\n".join(lines))


def no_colour(tavik, work, x, terminal):
    """NO_COLOR: no colours, everything else as usual (the name still blinks)."""
    raw = recorded(terminal, work)
    run = ShRun(tavik, work, terminal, (MARK_TYPED + " env NO_COLOR=1", ""))
    into_the_cycle(x)
    x.key("space")
    ended(run, 0)
    check(terminal.lines()[0] == FAREWELL, "no farewell")
    params = {p for sgr in SGR.findall(program_output(raw).decode(errors="replace")) for p in sgr.split(";")}
    check(params <= {"", "0", "5", "7", "8"}, f"colour attributes with NO_COLOR: {sorted(params)}")
    cells = terminal.cells()[2]
    start = "".join(c.char for c in cells).index("Orvan Mesko")
    name = cells[start:start + len("Orvan Mesko")]
    check("".join(c.char for c in name) == "Orvan Mesko" and all(c.blink for c in name), f"the name: {name}")
    check(all(c.fg is None and c.bg is None for row in terminal.cells()[:15] for c in row), "coloured cells")


def no_controlling_terminal(tavik, work, x, terminal):
    """setsid: the text screen on standard output, the report shown, no key waited for."""
    run = ShRun(tavik, work, terminal, ("env -u DISPLAY setsid -w", ""))
    ended(run, 0)
    check("Illegal function call in module TAVIK" in terminal.screen(), "no report on the terminal")
    check(KEY_PROMPT not in terminal.screen(), "a key waited for that cannot come")


def no_controlling_terminal_farewell(tavik, work, x, terminal):
    run = ShRun(tavik, work, terminal, ("setsid -w", ""))
    into_the_cycle(x)
    x.key("space")
    ended(run, 0)
    check(terminal.lines()[0] == FAREWELL, "no farewell")


def open_files(limit):
    """So few descriptors: one line naming the cause, never a hang."""
    def row(tavik, work, x, terminal):
        run = ShRun(tavik, work, terminal, (f"(ulimit -n {limit}; exec", ")"))
        if limit < 7:  # the standard three, the terminal, the signal pipe and the key queue's wake-up
            ended(run, 1)
            check(f"tavik: cannot start: too many open files (ulimit -n is {limit})" in terminal.screen(),
                  "no cause:\n" + terminal.screen())
            return
        # No descriptor for the window; the terminal, opened at the start, shows the pictures.
        wait_until("the pictures in the terminal", lambda: "\u2580" in terminal.screen(), 60)
        run.press_until_end(lambda: terminal.keys("Enter"), 30)  # the intro's Enter, then the cycle's key
        ended(run, 0)
        # Given when the terminal was given back, after the farewell, so that no picture erased it.
        check(f"tavik: cannot open the graphics window: too many open files (ulimit -n is {limit}); "
              "the pictures are drawn in the terminal" in terminal.screen().replace("\n", ""),
              "no cause:\n" + terminal.screen())
    return row


def input_a_directory(tavik, work, x, terminal):
    """Standard input that cannot be read: its cause on standard error, then the report."""
    run = ShRun(tavik, work, terminal, ("", "</"))
    window(x)
    ended(run, 0, 40)
    screen = terminal.screen()
    check("tavik: standard input cannot be read: Is a directory" in screen, "no cause:\n" + screen)
    check("Input past end of file in module TAVIK" in screen, "no report on the terminal")

LOST_DISPLAY = "tavik: lost the connection to the display"
LOST_DISPLAY_EXIT = 3


def lost_display(stage, how):
    """The display gone under the run: the terminal put back, one line, its own exit code."""
    def row(tavik, work, x, terminal):
        run = ShRun(tavik, work, terminal)
        stage(x, terminal)
        if how == "server-killed":
            x.process.kill()  # this test's own Xvfb
        else:
            x.run("xdotool", "windowkill", window(x))
        ended(run, LOST_DISPLAY_EXIT)
        screen = terminal.screen()
        check(screen.count(LOST_DISPLAY) == 1, "not one lost-display line:\n" + screen)
        check("X connection" not in screen and "XIO" not in screen, "Xlib's own message:\n" + screen)
    return row


def signal_while_display_frozen(number):
    """The X server stopped: the end cannot wait for the window, and comes anyway."""
    def row(tavik, work, x, terminal):
        run = ShRun(tavik, work, terminal)
        into_the_cycle(x)
        os.kill(x.process.pid, signal.SIGSTOP)  # this test's own Xvfb
        try:
            time.sleep(0.2)  # the window's next frame waits for the server
            sent = time.time()
            os.kill(run.pid(), number)
            got, at = run.wait_end(10)
            check(x.process.poll() is None and state_of(x.process.pid) == "T", "the X server is not stopped")
            print(f"{signal.Signals(number).name} to the end with the display stopped: {at - sent:.3f} s")
            check(got == 128 + number, f"exit code {got}, not {128 + number}")
        finally:
            os.kill(x.process.pid, signal.SIGCONT)
    return row


def signal_while_terminal_stopped(number):
    """The emulator stopped (this test's own tmux server) while the cycle is drawn in it, so that
    the terminal takes no more: the signal still ends the run within a second, the settings put
    back, and once the emulator goes on it shows the shell's prompt with the cursor."""
    def row(tavik, work, x, terminal):
        run = ShRun(tavik, work, terminal, IN_TERMINAL)
        in_the_terminal_cycle(x, terminal)
        pid = run.pid()
        server = int(terminal.tmux("display", "-p", "#{pid}"))
        os.kill(server, signal.SIGSTOP)
        try:
            time.sleep(0.5)  # the cycle's frames fill what the terminal holds
            waits = [open(f"/proc/{pid}/task/{t}/wchan").read() for t in os.listdir(f"/proc/{pid}/task")]
            sent = time.time()
            os.kill(pid, number)
            exit_time = os.path.join(work, "exit_time")
            wait_until("the end", lambda: os.path.exists(exit_time) and os.path.getsize(exit_time) > 0, 60)
            with open(exit_time) as f:
                print(f"{signal.Signals(number).name} with the terminal stopped (threads waiting in {waits}): "
                      f"the end {float(f.read()) - sent:.3f} s after")
        finally:
            os.kill(server, signal.SIGCONT)
        ended(run, 128 + number)
    return row


def small_address_space(tavik, work, x, terminal):
    """ulimit -v 200000 (the GL driver's requests once failed there): the show, or else the
    refused graphics mode or the lost display, the terminal put back each way."""
    run = ShRun(tavik, work, terminal, ("(ulimit -v 200000; exec", ")"))
    exit_time = os.path.join(work, "exit_time")
    wait_until("the window or the end", lambda: x.visible_windows("^tavik$") or os.path.exists(exit_time), 60)
    if not os.path.exists(exit_time):
        into_the_cycle(x)
        x.key("space")
        ended(run, 0)
        check(terminal.lines()[0] == FAREWELL, "no farewell")
        print("the show ran in 200000 KiB")
        return
    got, _ = run.wait_end()
    screen = terminal.screen()
    refused = got == 0 and "Illegal function call in module TAVIK" in screen
    lost = got == LOST_DISPLAY_EXIT and screen.count(LOST_DISPLAY) == 1
    check(refused or lost, f"exit code {got}:\n{screen}")

ROWS = {
    "key-in-cycle": key_in_cycle,
    "report-from-redirected-input": report_from_redirected_input,
    "key-after-report": key_after_report,
    "terminal-ctrl-c-in-intro": terminal_ctrl_c_in_intro,
    "window-closed-in-input": window_closed_in_input,
    "terminal-ctrl-c-in-silent-input": terminal_ctrl_c_in_silent_input,
    "small-memory-start": small_memory_start,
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

    "every-deadly-signal-in-key-wait": every_deadly_signal_in_key_wait,
    "sigusr1-in-cycle": signal_in(in_the_cycle, signal.SIGUSR1),
    "sigtrap-in-cycle": signal_in(in_the_cycle, signal.SIGTRAP, (NO_CORE, "")),
    "stack-overflow": stack_overflow,
    "stopped-and-continued-in-cycle": stopped_and_continued_in_cycle,
    "stopped-and-continued-in-intro": stopped_and_continued_in_intro,
    "stopped-and-continued-in-key-wait": stopped_and_continued_in_key_wait,
    "stopped-then-bg": stopped_then_sent_to_the_background,
    "background-start-key-in-cycle": started_in_the_background("key"),
    "background-start-sigterm": started_in_the_background("sigterm"),
    "dumb-terminal": dumb_terminal,
    "no-colour": no_colour,
    "no-controlling-terminal": no_controlling_terminal,
    "no-controlling-terminal-farewell": no_controlling_terminal_farewell,
    "open-files-4": open_files(4),
    "open-files-5": open_files(5),
    "open-files-6": open_files(6),
    "open-files-7": open_files(7),
    "input-a-directory": input_a_directory,
    "display-killed-in-input": lost_display(in_the_input, "server-killed"),
    "display-killed-in-cycle": lost_display(in_the_cycle, "server-killed"),
    "window-killed-in-cycle": lost_display(in_the_cycle, "window-killed"),
    "sigterm-display-frozen": signal_while_display_frozen(signal.SIGTERM),
    "sighup-display-frozen": signal_while_display_frozen(signal.SIGHUP),
    "small-address-space": small_address_space,
    "sigterm-terminal-stopped": signal_while_terminal_stopped(signal.SIGTERM),
    "sigquit-terminal-stopped": signal_while_terminal_stopped(signal.SIGQUIT),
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
