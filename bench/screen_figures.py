#!/usr/bin/env python3
"""What a screen costs, side by side in one run: each program draws into a 1920x1080 window on an
Xvfb of its own, all at once, and the CPU of the program and of its X server (utime + stime from
/proc) is read over the same seconds, in a few rounds. The peers are screen-saver hacks that draw
without pause (qix, greynetic, munch); tavik runs as a saver (--window-id) and as the show's window
(the intro's line from standard input, then the cycle).

Usage: screen_figures.py [--seconds S] [--rounds N] [--settle S] LABEL=TAVIK [LABEL=TAVIK ...]
Needs Xvfb, the hacks in /usr/libexec/xscreensaver and tavik_window_client (TAVIK_WINDOW_CLIENT).
Prints one table: per program, own CPU, X server and both together, in % of one core.
"""
import argparse
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HACKS = "/usr/libexec/xscreensaver"
PEERS = ["qix", "greynetic", "munch"]
TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """utime + stime of a process and its threads, in seconds; None when it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        return None
    return (int(fields[11]) + int(fields[12])) / TICKS


class Xvfb:
    def __init__(self, work):
        self.work = work
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        deadline = time.monotonic() + 30
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            chunk = os.read(read, 16)
            if not chunk:
                break
            number += chunk
        os.close(read)
        if not number.strip():
            raise RuntimeError("Xvfb gave no display number")
        self.display = ":" + number.decode().strip()

    def env(self):
        env = {k: v for k, v in os.environ.items()
               if k not in ("SDL_VIDEODRIVER", "SDL_RENDER_DRIVER", "SDL_RENDER_VSYNC", "WAYLAND_DISPLAY")}
        env["DISPLAY"] = self.display
        return env

    def stop(self):
        self.process.terminate()
        self.process.wait(10)


class Program:
    """One program on its own X server, in its own window."""

    def __init__(self, name, command, work, window_client, stdin=None):
        self.name = name
        self.x = Xvfb(work)
        self.client = None
        if "{window}" in " ".join(command):
            self.client = subprocess.Popen([window_client, "1920", "1080"], env=self.x.env(), stdin=subprocess.PIPE,
                                           stdout=subprocess.PIPE, text=True)
            window = hex(int(self.client.stdout.readline()))
            command = [c.replace("{window}", window) for c in command]
        self.process = subprocess.Popen(command, env=self.x.env(), stdin=stdin or subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)

    def reading(self):
        return cpu_seconds(self.process.pid), cpu_seconds(self.x.process.pid)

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


def start_all(tavik_builds, work, window_client):
    programs = []
    for peer in PEERS:
        programs.append(Program(peer, [os.path.join(HACKS, peer), "-window-id", "{window}"], work, window_client))
    for label, tavik in tavik_builds:
        programs.append(Program(f"tavik {label}, saver (--window-id)", [tavik, "--window-id", "{window}"],
                                work, window_client))
        # The show's window: the intro's line comes from standard input, then the cycle.
        line = tempfile.TemporaryFile(dir=work)
        line.write(b"\n")
        line.seek(0)
        programs.append(Program(f"tavik {label}, the show's window", [tavik], work, window_client, stdin=line))
    return programs


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=float, default=20.0)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--settle", type=float, default=8.0, help="seconds before measuring: past the intro")
    parser.add_argument("builds", nargs="+", metavar="LABEL=TAVIK")
    args = parser.parse_args()
    builds = [b.split("=", 1) if "=" in b else ("", b) for b in args.builds]
    window_client = os.environ.get("TAVIK_WINDOW_CLIENT", "tavik_window_client")
    missing = [p for p in PEERS if not os.access(os.path.join(HACKS, p), os.X_OK)]
    if missing:
        sys.exit(f"screen_figures: no {', '.join(missing)} in {HACKS} (package xscreensaver-data-extra)")
    shares = {}
    with tempfile.TemporaryDirectory() as work:
        for _ in range(args.rounds):
            programs = start_all(builds, work, window_client)
            try:
                time.sleep(args.settle)
                first = [p.reading() for p in programs]
                started = time.monotonic()
                time.sleep(args.seconds)
                last = [p.reading() for p in programs]
                wall = time.monotonic() - started
                for p, a, b in zip(programs, first, last):
                    if None in a or None in b:
                        print(f"screen_figures: {p.name} ended early", file=sys.stderr)
                        continue
                    own, server = (b[0] - a[0]) / wall * 100, (b[1] - a[1]) / wall * 100
                    shares.setdefault(p.name, []).append((own, server))
            finally:
                for p in programs:
                    p.stop()
    print(f"CPU in % of one core, 1920x1080 windows on Xvfb, {args.rounds} rounds of {args.seconds:g} s "
          "(median; range)")
    print(f"| {'program':<40} | {'own':>16} | {'X server':>16} | {'together':>16} |")
    print(f"|{'-' * 42}|{'-' * 18}|{'-' * 18}|{'-' * 18}|")

    def cell(values):
        return f"{statistics.median(values):5.2f} ({min(values):.2f}-{max(values):.2f})"

    for name, values in shares.items():
        own = [v[0] for v in values]
        server = [v[1] for v in values]
        both = [a + b for a, b in values]
        print(f"| {name:<40} | {cell(own):>16} | {cell(server):>16} | {cell(both):>16} |")


if __name__ == "__main__":
    main()
