#!/usr/bin/env python3
"""The terminal's figures: tavik on a pseudo-terminal of 160x60 cells (8x16 pixels each) with no
display, as half-block cells in 24-bit colour and as sixel images (also in cells of 8x17, where
the picture is twice its size). For each, the bytes written a second over the first pass of the
cycle, on average and in its busiest second, how long that pass lasts (from one palette shuffle
to the next, seen as new colours in the bytes), and the CPU the program uses in the cycle.

Usage: terminal.py TAVIK
"""
import fcntl
import os
import pty
import re
import struct
import sys
import termios
import threading
import time

from measure import cpu_share, main_of, report

from harness import TestFailure, check, clean_environment, wait_until

COLUMNS, ROWS, CELL_WIDTH, CELL_HEIGHT = 160, 60, 8, 16
XTERM_VT340 = b"\x1b[?63;1;2;4;6;9;15;16;22;28c"  # offers sixel
XTERM_VT220 = b"\x1b[?62;1;2;6;9;15;16;22;28c"
CSI = re.compile(rb"\x1b\[([0-9;?]*)([@-~])")
SIXEL_COLOUR = re.compile(rb"#\d+;2;(\d+);(\d+);(\d+)")


class Colours:
    """When each colour was first seen in what the program writes, in the cells' renditions or in a
    sixel image's colour definitions. The palette is shuffled at the start of each pass, so a pass
    starts where colours not seen before appear after a while without any."""

    def __init__(self):
        self.seen, self.new_colours, self.rest = set(), [], b""

    def feed(self, data):
        data = self.rest + data
        # A sequence or colour definition cut at the end of a read is kept for the next one.
        cut = max(data.rfind(b"\x1b"), data.rfind(b"#"))
        if cut < 0 or cut < len(data) - 32:
            cut = len(data)
        data, self.rest = data[:cut], data[cut:]
        for m in SIXEL_COLOUR.finditer(data):
            self.colour(tuple(int(v) for v in m.groups()))
        for m in CSI.finditer(data):
            if m.group(2) != b"m":
                continue
            values = [int(v) for v in m.group(1).split(b";") if v.isdigit()]
            while values:
                v = values.pop(0)
                if v in (38, 48) and values[:1] == [2]:
                    self.colour(tuple(values[1:4]))
                    del values[:4]

    def colour(self, colour):
        if colour not in self.seen and colour != (0, 0, 0):
            self.seen.add(colour)
            self.new_colours.append(time.monotonic())

    def pass_starts(self, after, quiet=2.0):
        """The times after `after` when new colours appeared following `quiet` seconds without."""
        starts, last = [], None
        for t in self.new_colours:
            if t >= after and (last is None or t - last > quiet):
                starts.append(t)
            last = t
        return starts


class Program:
    """tavik on a pseudo-terminal of its own, answering the attributes query with `answer`."""

    def __init__(self, tavik, answer, cell_height=CELL_HEIGHT):
        env = clean_environment()
        env.update(TERM="xterm-256color", COLORTERM="truecolor")
        self.pid, self.master = pty.fork()
        if self.pid == 0:
            os.execve(tavik, [tavik], env)
        fcntl.ioctl(self.master, termios.TIOCSWINSZ,
                    struct.pack("HHHH", ROWS, COLUMNS, COLUMNS * CELL_WIDTH, ROWS * cell_height))
        self.answer, self.chunks, self.colours = answer, [], Colours()
        self.lock = threading.Lock()
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()

    def read(self):
        answered = False
        while True:
            try:
                data = os.read(self.master, 65536)
            except OSError:
                return
            if not data:
                return
            with self.lock:
                self.chunks.append((time.monotonic(), len(data)))
                self.colours.feed(data)
            if not answered and b"\x1b[c" in data:
                os.write(self.master, self.answer)
                answered = True

    def quiet_for(self, seconds):
        with self.lock:
            return self.chunks and time.monotonic() - self.chunks[-1][0] > seconds

    def idle(self, seconds=0.5):
        return cpu_share(self.pid, seconds) < 0.25

    def bytes_between(self, start, end):
        with self.lock:
            times = [(t, n) for t, n in self.chunks if start <= t < end]
        total = sum(n for _, n in times)
        peak, j, window = 0, 0, 0
        for i, (t, n) in enumerate(times):  # the busiest second: a window ending at each chunk
            window += n
            while times[j][0] <= t - 1.0:
                window -= times[j][1]
                j += 1
            peak = max(peak, window)
        return total, peak

    def end(self):
        os.write(self.master, b"x")
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                return os.waitstatus_to_exitcode(status)
            time.sleep(0.05)
        raise TestFailure("the program did not end after a key")


def into_the_cycle(program):
    # The intro's waits are busy loops, and a picture of its cells can stay the same for a second
    # while the bars grow: it is done when the program has drawn nothing for a second and no longer
    # keeps a core busy, reading the line.
    wait_until("the intro drawn", lambda: program.quiet_for(1.0) and program.idle(), 60)
    os.write(program.master, b"\r")
    return time.monotonic()


def locked(program, f):
    with program.lock:
        return f()


def figures(tavik, name, answer, cell_height=CELL_HEIGHT):
    program = Program(tavik, answer, cell_height)
    try:
        entered = into_the_cycle(program)
        first, second = wait_until("two passes' palettes", lambda: (lambda s: s[:2] if len(s) >= 2 else None)(
            locked(program, lambda: program.colours.pass_starts(entered))), 90)
        # The CPU of the second pass's first seconds, as in the window's figures.
        cpu = cpu_share(program.pid, 5)
        seconds = second - first
        total, peak = program.bytes_between(first, second)
        check(total > 0, f"{name}: nothing written in the cycle")
        report(f"{name}: a pass", f"{seconds:.2f}", "s", "the window's: 17.6 s")
        report(f"{name}: written over the pass", f"{total / seconds / 1e6:.2f}", "MB/s",
               f"{peak / 1e6:.2f} MB in its busiest second")
        report(f"{name}: CPU in the cycle", f"{cpu * 100:.1f}", "% of a core")
        code = program.end()
        check(code == 0, f"{name}: exit code {code}")
    finally:
        try:
            os.kill(program.pid, 9)
            os.waitpid(program.pid, 0)
        except (ProcessLookupError, ChildProcessError):
            pass


def main(tavik):
    figures(tavik, "half-block cells, 24-bit", XTERM_VT220)
    figures(tavik, "sixel, cells of 8x16 (the picture once)", XTERM_VT340)
    figures(tavik, "sixel, cells of 8x17 (the picture twice)", XTERM_VT340, 17)


if __name__ == "__main__":
    main_of(main, sys.argv[1])
