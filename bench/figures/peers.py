#!/usr/bin/env python3
"""What a screen costs against the screen-saver hacks that cost least, side by side in one run:
each program draws into a 1920x1080 window on an Xvfb of its own, all of them at once, and the
CPU of the program and of its X server (utime + stime from /proc) is read over the same seconds,
in a few rounds. The peers draw without pause (qix, greynetic, munch, from Debian's
xscreensaver-data-extra); tavik runs as a saver (--window-id) and as the show's window (the
intro's line from standard input, then the cycle). With a second tavik (TAVIK_BENCH_BEFORE for
script/bench), that one is measured beside it, as "before".

Usage: peers.py TAVIK WINDOW_CLIENT [BEFORE_TAVIK]
"""
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from measure import CpuMeter, main_of, report

from harness import TestFailure

HACKS = "/usr/libexec/xscreensaver"
PEERS = ["qix", "greynetic", "munch"]
SETTLE = 8.0     # past the intro, into the cycle
SECONDS = 20.0
ROUNDS = 3


class Xvfb:
    def __init__(self):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk:
                break
            number += chunk
        os.close(read)
        if not number.strip():
            raise TestFailure("Xvfb gave no display number")
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("SDL_VIDEODRIVER", "SDL_RENDER_DRIVER", "SDL_RENDER_VSYNC", "WAYLAND_DISPLAY")}
        self.env["DISPLAY"] = ":" + number.decode().strip()

    def stop(self):
        self.process.terminate()
        self.process.wait(10)


class Program:
    """One program on its own X server; "{window}" in its command is a 1920x1080 window's id."""

    def __init__(self, name, command, window_client, stdin=None):
        self.name = name
        self.x = Xvfb()
        self.client = None
        if "{window}" in command:
            self.client = subprocess.Popen([window_client, "1920", "1080"], env=self.x.env, stdin=subprocess.PIPE,
                                           stdout=subprocess.PIPE, text=True)
            window = hex(int(self.client.stdout.readline()))
            command = [window if c == "{window}" else c for c in command]
        self.process = subprocess.Popen(command, env=self.x.env, stdin=stdin or subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)

    def meter(self):
        """Its CPU and its X server's from now on; None when it has ended."""
        try:
            return CpuMeter(self.process.pid, self.x.process.pid)
        except OSError:
            return None

    def shares(self, meter):
        """Its share of a core and its X server's since `meter` started, in per cent."""
        try:
            if meter and self.process.poll() is None:
                return [share * 100 for share in meter.shares()]
        except OSError:
            pass
        raise TestFailure(f"{self.name} ended early")

    def stop(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
        if self.client:
            self.client.stdin.close()
            self.client.wait(10)
        self.x.stop()


def programs(builds, window_client, work):
    started = [Program(p, [os.path.join(HACKS, p), "-window-id", "{window}"], window_client) for p in PEERS]
    for label, tavik in builds:
        started.append(Program(f"tavik{label} saver", [tavik, "--window-id", "{window}"], window_client))
        line = tempfile.TemporaryFile(dir=work)
        line.write(b"\n")
        line.seek(0)
        started.append(Program(f"tavik{label} show's window", [tavik], window_client, stdin=line))
    return started


def measure(tavik, window_client, before=None):
    missing = [p for p in PEERS if not os.access(os.path.join(HACKS, p), os.X_OK)]
    if missing:
        print(f"SKIP: no {', '.join(missing)} in {HACKS} (package xscreensaver-data-extra)")
        sys.exit(77)
    builds = [("", tavik)] + ([(" before", before)] if before else [])
    shares = {}
    with tempfile.TemporaryDirectory() as work:
        for _ in range(ROUNDS):
            running = programs(builds, window_client, work)
            try:
                time.sleep(SETTLE)
                meters = [p.meter() for p in running]
                time.sleep(SECONDS)
                for p, meter in zip(running, meters):
                    shares.setdefault(p.name, []).append(p.shares(meter))
            finally:
                for p in running:
                    p.stop()
    note = f"1920x1080 on Xvfb, median of {ROUNDS} rounds of {SECONDS:g} s, all at once"
    for name, values in shares.items():
        own = [v[0] for v in values]
        server = [v[1] for v in values]
        both = [a + b for a, b in values]
        report(f"{name}: own CPU", f"{statistics.median(own):.2f}", "% core", note)
        report(f"{name}: X server CPU", f"{statistics.median(server):.2f}", "% core", "")
        report(f"{name}: together", f"{statistics.median(both):.2f}", "% core",
               f"rounds {min(both):.2f}-{max(both):.2f}")


if __name__ == "__main__":
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__.strip())
    main_of(measure, *sys.argv[1:])
