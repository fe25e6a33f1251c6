#!/usr/bin/env python3
"""A terminal that stops reading (a pseudo-terminal of the test's own, whose reader stops): a
signal still ends tavik within a second, the terminal's settings put back and, when the terminal
reads again, the bytes that put it back (the cursor shown) at the end of what it gets.

Usage: stalled_terminal_test.py TAVIK ROW, ROW one of
  cycle-sigterm, cycle-sighup, cycle-sigquit  the pictures drawn in the terminal (no display),
                                              the cycle's frames, then the terminal stops
  report-sigterm                              TERM=dumb, the terminal full before the start:
                                              the show's own writes (the reason, the report) wait
"""
import fcntl
import os
import pty
import signal
import struct
import subprocess
import sys
import termios
import threading
import time

from harness import TestFailure, check, clean_environment, wait_until

SHOW_CURSOR = b"\x1b[?25h"


class StalledTerminal:
    """A pseudo-terminal of 80x25 whose reader keeps what it reads until told to stop."""

    def __init__(self):
        self.master, self.slave = pty.openpty()
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.settings = termios.tcgetattr(self.master)  # the slave's, as a shell leaves them
        self.got = bytearray()
        self.lock = threading.Lock()
        self.reading = threading.Event()
        self.reading.set()
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()

    def read(self):
        while True:
            self.reading.wait()
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                return
            with self.lock:
                self.got += chunk

    def received(self):
        with self.lock:
            return bytes(self.got)

    def stop_reading(self):
        """The reader stops after its current read; returns once the terminal is full (what it
        holds unread no longer grows)."""
        self.reading.clear()
        queued = lambda: struct.unpack("i", fcntl.ioctl(self.master, termios.FIONREAD, b"\0\0\0\0"))[0]
        last = [-1, time.monotonic()]

        def full():
            now = queued()
            if now != last[0]:
                last[:] = [now, time.monotonic()]
            return now > 0 and time.monotonic() - last[1] > 0.5
        wait_until("the terminal full", full, 60)

    def fill(self):
        """Writes into the terminal until it holds no more, as a program it does not read would:
        again until no write is taken for a while, since the kernel moves the bytes on behind."""
        os.set_blocking(self.slave, False)
        last = time.monotonic()
        while time.monotonic() - last < 0.3:
            try:
                os.write(self.slave, b"." * 4096)
                last = time.monotonic()
            except BlockingIOError:
                time.sleep(0.02)
        os.set_blocking(self.slave, True)

    def read_again(self):
        os.set_blocking(self.master, False)
        self.reading.set()
        time.sleep(0.3)


def start(tavik, terminal, term):
    env = clean_environment()
    env["TERM"] = term

    def controlling():
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)
    return subprocess.Popen([tavik], stdin=terminal.slave, stdout=terminal.slave, stderr=terminal.slave, env=env,
                            start_new_session=True, preexec_fn=controlling)


def end_by(process, number, terminal):
    """Sends the signal to this test's own tavik; the seconds to its end and its exit code."""
    sent = time.monotonic()
    process.send_signal(number)
    try:
        code = process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        raise TestFailure(f"{number.name} did not end it in 10 s")
    took = time.monotonic() - sent
    check(termios.tcgetattr(terminal.master) == terminal.settings, "the terminal's settings are not put back")
    return took, code


def cycle(tavik, number):
    terminal = StalledTerminal()
    process = start(tavik, terminal, "xterm-256color")
    try:
        wait_until("the intro's cells", lambda: "\u2580".encode() in terminal.received(), 60)
        os.write(terminal.master, b"\r")
        before = len(terminal.received())
        wait_until("the cycle's frames", lambda: len(terminal.received()) - before > 300_000, 30)
        terminal.stop_reading()
        took, code = end_by(process, number, terminal)
    finally:
        if process.poll() is None:
            process.kill()
    terminal.read_again()
    tail = terminal.received()[-512:]
    print(f"{number.name} with the terminal full: exit {code} after {took:.3f} s")
    check(code == -number, f"exit code {code}, not death by {number.name}")
    check(SHOW_CURSOR in tail, f"the cursor not shown again at the end: {tail[-120:]!r}")


def report(tavik):
    terminal = StalledTerminal()
    terminal.reading.clear()
    terminal.fill()
    process = start(tavik, terminal, "dumb")
    try:
        time.sleep(1)  # its first writes wait for the terminal
        check(process.poll() is None, f"it ended before the signal, exit {process.poll()}")
        took, code = end_by(process, signal.SIGTERM, terminal)
    finally:
        if process.poll() is None:
            process.kill()
    print(f"SIGTERM with the terminal full from the start: exit {code} after {took:.3f} s")
    check(code == -signal.SIGTERM, f"exit code {code}, not death by SIGTERM")


ROWS = {
    "cycle-sigterm": lambda tavik: cycle(tavik, signal.SIGTERM),
    "cycle-sighup": lambda tavik: cycle(tavik, signal.SIGHUP),
    "cycle-sigquit": lambda tavik: cycle(tavik, signal.SIGQUIT),
    "report-sigterm": report,
}

if __name__ == "__main__":
    try:
        ROWS[sys.argv[2]](sys.argv[1])
        print("PASS")
        sys.exit(0)
    except TestFailure as failure:
        print(f"FAIL: {failure}")
        sys.exit(1)
