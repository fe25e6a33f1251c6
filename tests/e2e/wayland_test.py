#!/usr/bin/env python3
"""tavik under Wayland: weston nested in Xvfb (its X11 back end) is the display, SDL's Wayland
driver draws the show there. The intro's red bars show in weston's own screenshot, Enter typed
into weston reaches the program and starts the cycle, whose colours show next, and a letter
ends it with the farewell on the terminal.

Usage: wayland_test.py TAVIK
"""
import os
import re
import shlex
import struct
import subprocess
import sys
import time
import zlib

from harness import (RED, Run, Terminal, TestFailure, XServer, check, enter_once_on_wayland, require_tools, wait_until,
                     workdir)
from window_run_test import DEFAULT_COLOURS

SOCKET = "tavik-wayland"
WIDTH, HEIGHT = 1024, 768


def read_png(path):
    """Rows of (r, g, b) of an 8-bit RGB or RGBA PNG, as weston-screenshooter writes it."""
    with open(path, "rb") as f:
        data = f.read()
    check(data[:8] == b"\x89PNG\r\n\x1a\n", f"{path}: not a PNG")
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour_type = header[:4]
    check(depth == 8 and colour_type in (2, 6), f"{path}: depth {depth}, colour type {colour_type}")
    step = 3 if colour_type == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * step
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up, corner = previous[i], previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(line[x * step:x * step + 3]) for x in range(0, width, 4)])
        previous = line
    return rows


class Weston:
    """weston on the X display, with its debug protocol for screenshots."""

    def __init__(self, work, x):
        self.runtime = os.path.join(work, "runtime")
        os.mkdir(self.runtime, 0o700)
        self.shots = os.path.join(work, "shots")
        os.mkdir(self.shots)
        self.env = dict(x.env, XDG_RUNTIME_DIR=self.runtime)
        self.log = open(os.path.join(work, "weston.log"), "w")
        self.process = subprocess.Popen(
            ["weston", "--backend=x11-backend.so", f"--socket={SOCKET}", "--debug", "--idle-time=0",
             f"--width={WIDTH}", f"--height={HEIGHT}"], env=self.env, stdout=self.log, stderr=self.log)
        wait_until("weston's socket", lambda: os.path.exists(os.path.join(self.runtime, SOCKET)), 60)
        # A client of weston's, without X: SDL must take the Wayland driver.
        self.client_env = {k: v for k, v in self.env.items() if k != "DISPLAY"}
        self.client_env.update(WAYLAND_DISPLAY=SOCKET, SDL_VIDEODRIVER="wayland")

    def screenshot(self):
        for name in os.listdir(self.shots):
            os.remove(os.path.join(self.shots, name))
        subprocess.run(["weston-screenshooter"], env=self.client_env, cwd=self.shots, capture_output=True,
                       timeout=60)
        names = os.listdir(self.shots)
        return read_png(os.path.join(self.shots, names[0])) if names else None

    def colours(self):
        shot = self.screenshot()
        return {c for row in shot[::4] for c in row} if shot else set()

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()
        self.log.close()


def body(tavik, work, x):
    weston = Weston(work, x)
    terminal = None
    try:
        terminal = Terminal(work, weston.client_env)
        # The program's side of the protocol, to see when weston gives its surface the keyboard.
        protocol = os.path.join(work, "protocol.log")
        traced = os.path.join(work, "tavik-traced")
        with open(traced, "w") as f:
            f.write(f"#!/bin/sh\nWAYLAND_DEBUG=client exec {shlex.quote(os.path.realpath(tavik))} \"$@\" "
                    f"2>>{shlex.quote(protocol)}\n")
        os.chmod(traced, 0o755)
        run = Run(traced, work, terminal, quiet=True)
        wait_until("the intro's red bars in weston", lambda: RED in weston.colours(), 60)
        compositor = wait_until("weston's window", lambda: x.run(
            "xdotool", "search", "--onlyvisible", "--class", "Weston Compositor", check_rc=False).stdout.split(), 30)[0]
        x.run("xdotool", "windowfocus", "--sync", compositor)

        enter_once_on_wayland(x, compositor, protocol, (WIDTH // 2, HEIGHT // 2))

        # The cycle's shuffled colours: many, and none of the unshuffled palette.
        def cycle_shown():
            return len(weston.colours() - {(0, 0, 0)} - DEFAULT_COLOURS) >= 6

        wait_until("the pattern cycle in weston", cycle_shown, 120)
        x.key("x")
        code, _ = run.wait_end(60)
        check(code == 0, f"exit code {code}")
        check("Thanks For using my Screen Saver!" in terminal.screen(), "no farewell:\n" + terminal.screen())
    finally:
        if terminal:
            terminal.stop()
        weston.stop()


def main(tavik):
    require_tools("Xvfb", "xdotool", "tmux", "weston", "weston-screenshooter")
    work = workdir("wayland")
    x = XServer(work)
    try:
        body(tavik, work, x)
    except TestFailure as failure:
        print(f"FAIL: {failure}\n(logs in {work})")
        sys.exit(1)
    finally:
        x.stop()
    subprocess.run(["rm", "-rf", work])
    print("PASS")


if __name__ == "__main__":
    main(sys.argv[1])
