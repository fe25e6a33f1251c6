#!/usr/bin/env python3
"""tavik against terminals and starts that do not go as planned, one row of a table each.

On a pseudo-terminal of the test's own, with no display unless the row names one, which answers
the cell-size and device-attributes queries as the row says (a sane answer, a huge cell, junk,
no answer at all) and may have an Enter typed before the program starts: the picture is drawn
(as cells, or sixel at a believable size), an Enter ends the intro, a key ends the cycle, the
farewell comes and the exit code is 0. The peak memory of each run is printed, not asserted.

In tmux, where what the terminal shows can be read back: the reason on standard error stays
readable and the shell's prompt comes after it: for the refused graphics mode with standard
output redirected, and in a 30x10 terminal where it wraps; for standard input that cannot be
read, while the pictures are drawn on the terminal. And a report given over the pictures is
seen while its key is awaited, and again on the text screen once the terminal is given back.

Usage: hostile_terminal_test.py TAVIK ROW
"""
import fcntl
import os
import pty
import re
import resource
import select
import shlex
import shutil
import signal
import struct
import sys
import termios
import time

from harness import (Run, Terminal, TestFailure, XServer, check, clean_environment, require_tools, wait_until,
                     workdir)

VT340 = b"\x1b[?63;1;2;4;6;9;15;16;22;28c"  # offers sixel
VT220 = b"\x1b[?62;1;2;6;9;15;16;22;28c"
ASK_CELL, ASK_ATTRIBUTES, ASK_STATUS = b"\x1b[16t", b"\x1b[c", b"\x1b[5n"
# What may still come of the pictures after a key on a slow link: half a second of it (the
# program that waited for the whole picture sent 13 KB and more here at 2000 bytes a second).
LINK_TAIL = 0.5
# The pictures' end: attributes reset, erased, the cursor home and shown.
TEXT_SCREEN_START = b"\x1b[0m\x1b[2J\x1b[H\x1b[?25h"
SGR_24 = re.compile(rb"[34]8;2;(\d+);(\d+);(\d+)")
SIXEL_COLOUR = re.compile(rb"#\d+;2;(\d+);(\d+);(\d+)")
SIXEL_SIZE = re.compile(rb'"1;1;(\d+);(\d+)')
FAREWELL_START = b"Thanks For using"
NO_DISPLAY_99 = b"tavik: cannot open the graphics window: there is no display 99"

# name: (answers to the cell-size and attributes queries (None: none), how the picture is drawn,
# what is typed before the start, the arguments, whether an X display is there, the address
# space allowed (MB; None: no limit), the window size in cells (COLUMNS x ROWS unless given),
# the key that ends the cycle ("x" unless given), the locale, a sequence of the terminal's own
# sent in the cycle in two parts, and the stage where the terminal hangs up instead, the run's
# SIGHUP ignored as nohup does).
PTY_ROWS = {
    "sixel": dict(cell=b"\x1b[6;16;8t", attributes=VT340, drawn="sixel"),
    "huge-cell": dict(cell=b"\x1b[6;99999;99999t", attributes=VT340, drawn="cells", memory=2048),
    "junk-answers": dict(cell=b"\x1b[6;;t\x1b[6;16", attributes=b"\x1b[?6x\x1b[?;c\x1bP\x07zz", drawn="cells"),
    "no-answer": dict(cell=None, attributes=None, drawn="cells"),
    # A window size no terminal has: the picture in a block of a size one can have, centred.
    "huge-window": dict(cell=None, attributes=VT220, drawn="cells", size=(65535, 65535), memory=2048),
    # Offered sixel with a believable cell, but not at 65535 cells a side.
    "huge-window-sixel": dict(cell=b"\x1b[6;16;8t", attributes=VT340, drawn="cells", size=(65535, 65535),
                              memory=2048),
    "enter-typed-ahead": dict(cell=None, attributes=VT220, drawn="cells", typed_ahead=b"\r"),
    "no-display-99": dict(cell=None, attributes=VT220, drawn="cells", args=["--display-index", "99"],
                          display=True),
    "no-display-99-stderr-file": dict(cell=None, attributes=VT220, drawn="cells",
                                      args=["--display-index", "99"], display=True, stderr_file=True),
    # An 8-bit PseudoColor display: the window cannot be drawn, which one line says.
    "display-8-bit": dict(cell=None, attributes=VT220, drawn="cells", display=8, stderr_file=True,
                          line=b"tavik: cannot open the graphics window: the display's colours are 8-bit PseudoColor"),
    # Answers that come 1.5 s after the queries, later than the program waits (as on a busy
    # machine): sixel from then on, and no keys.
    "late-sixel-answer": dict(cell=b"\x1b[6;16;8t", attributes=VT340, drawn="sixel", answer_after=1.5),
    # The answer in the form of a terminal that says it is level 1 but draws sixel.
    "level-1-sixel": dict(cell=b"\x1b[6;16;8t", attributes=b"\x1b[?61;4;6;7;14;21;22;23;24;28;32;42c", drawn="sixel"),
    # Letters the code page cannot show end the cycle as any other.
    "cyrillic-key": dict(cell=None, attributes=VT220, drawn="cells", end_key="\u0436".encode()),
    "euro-key": dict(cell=None, attributes=VT220, drawn="cells", end_key="\u20ac".encode()),
    "cjk-key": dict(cell=None, attributes=VT220, drawn="cells", end_key="\u4e2d".encode()),
    "emoji-key": dict(cell=None, attributes=VT220, drawn="cells", end_key="\U0001f600".encode()),
    # Esc alone, which waits a moment for a sequence's rest.
    "esc-key": dict(cell=None, attributes=VT220, drawn="cells", end_key=b"\x1b"),
    # A single-byte locale: its byte is one key, with nothing more to wait for.
    "latin-1-key": dict(cell=None, attributes=VT220, drawn="cells", end_key=b"\xe9", locale="en_US.ISO-8859-1"),
    "latin-1-key-ff": dict(cell=None, attributes=VT220, drawn="cells", end_key=b"\xff", locale="en_US.ISO-8859-1"),
    # The terminal's own sequences, split across two reads: no key.
    "split-attributes-answer": dict(cell=None, attributes=VT220, drawn="cells", split=(b"\x1b[?62;1;", b"2;6c")),
    "split-cell-size-answer": dict(cell=None, attributes=VT220, drawn="cells", split=(b"\x1b[6;1", b"6;8t")),
    "split-mouse-report": dict(cell=None, attributes=VT220, drawn="cells", split=(b"\x1b[<0;1", b"2;5M")),
    "split-after-escape": dict(cell=None, attributes=VT220, drawn="cells", split=(b"\x1b", b"[?62;1;2;6c")),
    # A link that carries 2000 bytes a second: a key cuts the picture short, little of it still
    # to come after the key (the terminal answers the status query, as terminals do).
    "slow-link-sixel": dict(cell=b"\x1b[6;16;8t", attributes=VT340, drawn="sixel", size=(40, 14), link=2000),
    "slow-link-cells": dict(cell=None, attributes=VT220, drawn="cells", size=(40, 12), link=2000),
    # 100 bytes a second: the picture waits for the terminal's answers, a few bytes at a time.
    "slow-link-100-sixel": dict(cell=b"\x1b[6;16;8t", attributes=VT340, drawn="sixel", size=(40, 14), link=100,
                                typed_ahead=b"\r"),
    "slow-link-100-cells": dict(cell=None, attributes=VT220, drawn="cells", size=(40, 12), link=100,
                                typed_ahead=b"\r"),
    # The terminal hangs up under a run that ignores SIGHUP: the end, at every stage.
    "hangup-in-intro-line": dict(cell=None, attributes=VT220, drawn="cells", hangup="line"),
    "hangup-in-cycle": dict(cell=None, attributes=VT220, drawn="cells", hangup="cycle"),
}
COLUMNS, ROWS = 100, 30


class PtyRun:
    """tavik on a pseudo-terminal of its own; a thread-free reader that answers the queries."""

    def __init__(self, tavik, row, work, env):
        self.row, self.out, self.answered, self.asked_at = row, b"", set(), {}
        self.link, self.link_from, self.statuses = row.get("link"), time.monotonic(), 0
        self.stderr_path = os.path.join(work, "stderr") if row.get("stderr_file") else None
        go_read, go_write = os.pipe()
        self.pid, self.master = pty.fork()
        if self.pid == 0:
            os.close(go_write)
            os.read(go_read, 1)  # until the parent has typed ahead
            if self.stderr_path:
                fd = os.open(self.stderr_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
                os.dup2(fd, 2)
            if row.get("memory"):
                limit = row["memory"] << 20
                resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
            if row.get("hangup"):
                signal.signal(signal.SIGHUP, signal.SIG_IGN)
            os.execve(tavik, [tavik, *row.get("args", [])], env)
        os.close(go_read)
        columns, rows = row.get("size", (COLUMNS, ROWS))
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        if row.get("typed_ahead"):
            os.write(self.master, row["typed_ahead"])
            time.sleep(0.2)  # in the cooked terminal's line before the program starts
        os.write(go_write, b"x")
        os.close(go_write)
        self.exit_code = None
        self.peak_kb = 0

    def pump(self, seconds=0.05):
        """Reads what came, answering each query once; also notes the peak memory."""
        ready, _, _ = select.select([self.master], [], [], seconds)
        if ready:
            try:
                # A slow link's reads are small: a twentieth of a second's bytes.
                data = os.read(self.master, max(1, min(256, self.link // 20)) if self.link else 1 << 16)
            except OSError:
                data = b""
            if self.link:  # the bytes come through one after another, at the link's rate
                self.link_from = max(self.link_from, time.monotonic()) + len(data) / self.link
                time.sleep(max(0.0, self.link_from - time.monotonic()))
            self.out += data
            if self.link:  # answered once all before it is read
                asked = self.out.count(ASK_STATUS)
                if asked > self.statuses:
                    os.write(self.master, b"\x1b[0n" * (asked - self.statuses))
                    self.statuses = asked
        for query, key in ((ASK_CELL, "cell"), (ASK_ATTRIBUTES, "attributes")):
            if query in self.out and key not in self.answered:
                # A late answer: once the program has stopped waiting for it.
                seen = self.asked_at.setdefault(key, time.monotonic())
                if time.monotonic() < seen + self.row.get("answer_after", 0):
                    continue
                self.answered.add(key)
                if self.row[key] is not None:
                    os.write(self.master, self.row[key])
        try:
            with open(f"/proc/{self.pid}/status") as f:
                for line in f:
                    if line.startswith("VmHWM:"):
                        self.peak_kb = max(self.peak_kb, int(line.split()[1]))
        except OSError:
            pass
        if self.exit_code is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.exit_code = os.waitstatus_to_exitcode(status)
        return self.out

    def drain(self, timeout=60):
        """After the end: everything the program wrote, up to the end of the pseudo-terminal's
        output (EOF, or EIO once no process holds its other side)."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            ready, _, _ = select.select([self.master], [], [], 1.0)
            if not ready:
                continue
            try:
                data = os.read(self.master, 1 << 16)
            except OSError:
                return self.out
            if not data:
                return self.out
            self.out += data
        raise TestFailure(f"the terminal's output did not end {timeout} s after the program")

    def wait(self, what, predicate, timeout):
        deadline = time.monotonic() + timeout
        while not predicate(self.pump()):
            # An ended program's last output may be more than one read: all of it first.
            if self.exit_code is not None and not predicate(self.drain()):
                raise TestFailure(f"the program ended (exit code {self.exit_code}) before {what}")
            check(time.monotonic() < deadline, f"timed out after {timeout} s waiting for {what}")

    def quiet_for(self, seconds, timeout):
        """Until nothing was written for `seconds`: the intro's fade-in is done."""
        deadline = time.monotonic() + timeout
        last, size = time.monotonic(), len(self.out)
        while time.monotonic() - last < seconds:
            self.pump()
            if len(self.out) != size:
                last, size = time.monotonic(), len(self.out)
            check(self.exit_code is None, f"the program ended (exit code {self.exit_code}) in the intro")
            check(time.monotonic() < deadline, "the intro did not stop drawing")

    def unread(self):
        """Bytes sent to the program that it has not read yet: its side's input queue."""
        # The program's side, by its standard input (it runs by now); none once it has ended.
        try:
            slave = os.open(os.readlink(f"/proc/{self.pid}/fd/0"), os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
        except OSError:
            return 0
        try:
            return struct.unpack("i", fcntl.ioctl(slave, termios.FIONREAD, b"\0" * 4))[0]
        finally:
            os.close(slave)

    def hang_up(self):
        """As a terminal that goes away: the program's side hangs up."""
        os.close(self.master)
        self.master = None

    def kill(self):
        if self.exit_code is None:
            try:
                os.kill(self.pid, 9)
                os.waitpid(self.pid, 0)
            except (ProcessLookupError, ChildProcessError):
                pass
        if self.master is not None:
            os.close(self.master)


def sent_in_two(run, first, rest):
    """A sequence in two reads: the second part once the program has read the first, 150 ms
    later; then the cycle still draws for a while after it has read that too (pictures of the
    cycle well after the farewell would have come)."""
    os.write(run.master, first)
    run.wait("the first part read", lambda out: run.unread() == 0, 60)
    time.sleep(0.15)
    os.write(run.master, rest)
    run.wait("the second part read", lambda out: run.unread() == 0, 60)
    after = len(run.out)
    run.wait("the cycle drawn on", lambda out: sum(cycle_colour(c) for c in colours(out[after:])) >= 2000
             or FAREWELL_START in out[after:], 60)
    print(f"{sum(cycle_colour(c) for c in colours(run.out[after:]))} cycle colours after the sequence")
    check(FAREWELL_START not in run.out[after:], "the sequence ended the cycle as keys")


def hung_up(run, name):
    """The terminal hangs up; the run ends by itself, with 0."""
    run.hang_up()
    deadline = time.monotonic() + 60
    while run.exit_code is None:
        check(time.monotonic() < deadline, "still running 60 s after the hangup")
        time.sleep(0.05)
        pid, status = os.waitpid(run.pid, os.WNOHANG)
        if pid:
            run.exit_code = os.waitstatus_to_exitcode(status)
    check(run.exit_code == 0, f"exit code {run.exit_code} after the hangup")
    print(f"{name}: ended with 0 after the hangup")


def cycle_colour(rgb):
    """A colour of the shuffled palette: not black, a grey or the intro's red."""
    r, g, b = rgb
    return not (r == g == b) and rgb != (170, 0, 0)


def colours(out):
    return [tuple(int(v) for v in m.groups()) for m in SGR_24.finditer(out)] + \
           [tuple(round(int(v) * 255 / 100) for v in m.groups()) for m in SIXEL_COLOUR.finditer(out)]


def pty_row(tavik, name):
    row = PTY_ROWS[name]
    work = workdir("hostile")
    x = XServer(work, depth=24 if row.get("display") is True else row["display"]) if row.get("display") else None
    env = clean_environment(x.display if x else None)
    env.update(TERM="xterm-256color", COLORTERM="truecolor", LANG=row.get("locale", "C.UTF-8"))
    env.pop("LC_ALL", None)
    env.pop("LC_CTYPE", None)
    run = PtyRun(tavik, row, work, env)
    try:
        if row["drawn"] == "sixel":
            run.wait("a sixel image", lambda out: b"\x1bP" in out and SIXEL_SIZE.search(out), 60)
            sizes = [tuple(map(int, m.groups())) for m in SIXEL_SIZE.finditer(run.out)]
            check(all(w <= 8192 and h <= 8192 for w, h in sizes), f"sixel images of {sizes}")
        elif row.get("locale", "").endswith("UTF-8") or "locale" not in row:
            run.wait("half-block cells", lambda out: "\u2580".encode() in out or "\u2584".encode() in out, 60)
            check(b"\x1bP" not in run.out, "a sixel image where cells were to be drawn")
        else:  # no half blocks in the character set: coloured spaces
            run.wait("coloured cells", lambda out: len(colours(out)) > 100, 60)
            check(b"\x1bP" not in run.out and not re.search(rb"[\x80-\xff]", run.out), "not plain cells")
        drawn_at = len(run.out)
        if not row.get("typed_ahead"):
            run.quiet_for(1.0, 60)
            if row.get("hangup") == "line":
                return hung_up(run, name)
            os.write(run.master, b"\r")
        # At 100 bytes a second the intro's pictures take a few minutes.
        began = time.monotonic()
        run.wait("the pattern cycle's colours", lambda out: any(cycle_colour(c) for c in colours(out[drawn_at:])),
                 60 if row.get("link", 2000) >= 2000 else 400)
        print(f"{name}: the cycle's colours {time.monotonic() - began:.1f} s after the intro's first picture")
        if row.get("hangup") == "cycle":
            return hung_up(run, name)
        if row.get("split"):
            sent_in_two(run, *row["split"])
        ended_at = len(run.out)
        os.write(run.master, row.get("end_key", b"x"))
        run.wait("the farewell", lambda out: FAREWELL_START in out, 60)
        check(FAREWELL_START not in run.out[:ended_at], "the farewell came before the key")
        if row.get("link"):
            # Up to the text screen's start (its reset and erase), the last of the pictures.
            farewell = run.out.index(FAREWELL_START, ended_at)
            tail = run.out.rfind(TEXT_SCREEN_START, ended_at, farewell) - ended_at
            check(tail >= 0, "no reset before the farewell")
            print(f"{name}: {tail} bytes of the pictures came after the key, "
                  f"{farewell - ended_at - tail} more before the farewell's text")
            check(tail <= row["link"] * LINK_TAIL, f"{tail} bytes of the pictures came after the key")
            # An image cut short is ended before the text screen: nothing of it is left open.
            before = run.out[:run.out.index(FAREWELL_START, ended_at)]
            check(before.rfind(b"\x1bP") < before.rfind(b"\x1b\\") or b"\x1bP" not in before,
                  "an image left open before the farewell")
        run.wait("the end", lambda out: run.exit_code is not None, 60)
        run.drain()
        check(run.exit_code == 0, f"exit code {run.exit_code}")
        if row.get("display"):
            if run.stderr_path:
                with open(run.stderr_path, "rb") as f:
                    err = f.read()
                check(err.count(b"\n") == 1 and err.startswith(row.get("line", NO_DISPLAY_99)), f"standard error is {err!r}")
            else:
                # On the terminal after its last erase, where the shell's prompt follows it.
                after = run.out[run.out.rfind(b"\x1b[2J"):]
                check(NO_DISPLAY_99 in after, "no line about display 99 after the farewell:\n" + repr(after[-400:]))
        print(f"{name}: peak resident memory {run.peak_kb / 1024:.1f} MB")
    finally:
        run.kill()
        if x:
            x.stop()
    shutil.rmtree(work, ignore_errors=True)


GRAPHICS_REASON = ("tavik: cannot open the graphics window: ", r".+; [a-z0-9 ]+")
# name: (the terminal's size, the command after the program's name, the reason (its start and
# the pattern of the rest; None: none), what the terminal shows after it (the last before the
# prompt), and whether a key is asked for ("break": after a Ctrl-C over the pictures)).
TMUX_ROWS = {
    "reason-stdout-redirected": ((80, 25), " >{work}/out", GRAPHICS_REASON, [], False),
    "reason-stdout-redirected-30x10": ((30, 10), " >{work}/out", GRAPHICS_REASON, [], False),
    "reason-wrapped-30x10": ((30, 10), "", GRAPHICS_REASON, ["Illegal function call", "Hit any key"], True),
    # Read while the pictures are drawn on the terminal: the reason and the report after them.
    "reason-stdin-unreadable": ((80, 25), " </", ("tavik: standard input cannot be read: ", "Is a directory"),
                                ["Input past end of file in module TAVIK"], False),
    # The report over the pictures while its key is awaited, and on the text screen after them.
    "break-over-pictures": ((80, 25), "", None, ["*Break*", "Hit any key to return to system"], "break"),
}


class RedirectedRun(Run):
    """Run, with `redirect` after the program's name on the shell's line."""

    def __init__(self, tavik, work, terminal, redirect):
        self.tavik, self.work, self.terminal, self.quiet = tavik, work, terminal, True
        w = shlex.quote(work)
        terminal.type(f"stty -g >{w}/before; {shlex.quote(tavik)}{redirect}; rc=$?; date +%s.%N >{w}/exit_time; "
                      f"stty -g >{w}/after; echo \"rc=$rc\" >{w}/rc; {terminal.signal_waiter('done')}")
        terminal.keys("Enter")


def after_the_reason(lines, columns, start, rest_of_reason):
    """The lines after the reason, which wraps at the terminal's width: its rows run on, each
    whole but the last."""
    screen = "\n".join(lines)
    top = next((i for i, line in enumerate(lines) if line.startswith(start[:columns])), None)
    check(top is not None, "the reason's start is not on the terminal:\n" + screen)
    reason, i = "", top
    while len(lines[i]) == columns and i + 1 < len(lines):
        reason += lines[i]
        i += 1
    reason += lines[i]
    check(re.fullmatch(re.escape(start) + rest_of_reason, reason), "the reason is not whole:\n" + screen)
    return lines[i + 1:]


def tmux_row(tavik, name):
    (columns, rows), command, reason_pattern, after, asks_key = TMUX_ROWS[name]
    require_tools("tmux")
    work = workdir("hostile-tmux")
    terminal = Terminal(work, clean_environment(), rows=rows, columns=columns)
    try:
        run = RedirectedRun(tavik, work, terminal, command.format(work=shlex.quote(work)))
        if asks_key == "break":
            wait_until("the pictures", lambda: "\u2580" in terminal.screen(), 60)
            terminal.keys("C-c")
        if asks_key:
            wait_until("the key prompt", lambda: "Hit any key" in terminal.screen().replace("\n", ""), 60)
            run.press_until_end(lambda: terminal.type("x"), 60)
        code, _ = run.wait_end(60)
        check(code == 0, f"exit code {code}")
        lines = terminal.lines()
        screen = "\n".join(lines)
        if reason_pattern:
            rest = after_the_reason(lines, columns, *reason_pattern)
        else:
            check(lines[0] == after[0], "the report is not at the top:\n" + screen)
            rest = lines
        if after:
            text = "".join(rest)
            check(all(t in text for t in after), "not all of " + repr(after) + " on the terminal:\n" + screen)
            rest = rest[next(j for j in range(len(rest)) if after[-1] in "".join(rest[:j + 1])) + 1:]
        check(rest and rest[0].startswith("$"), "the shell's prompt is not on the line after the text:\n" + screen)
    finally:
        terminal.stop()
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    try:
        tavik, row = sys.argv[1], sys.argv[2]
        (pty_row if row in PTY_ROWS else tmux_row)(tavik, row)
    except TestFailure as failure:
        print(f"FAIL: {failure}")
        sys.exit(1)
    print("PASS")
