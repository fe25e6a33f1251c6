#!/usr/bin/env python3
"""Typing faster than anyone does: hundreds of keystrokes at once reach the program in order
with none lost; characters beyond ASCII come as their code-page bytes, and one the code page
lacks gives no byte at all; a key held down through the intro repeats into its input, past the
255 characters that the line holds, with the bell for the rest, and the show goes on.

Usage: typing_test.py KEY_PROBE burst
       typing_test.py TAVIK held-in-intro
"""
import os
import string
import sys
import time

from harness import XServer, check, into_the_cycle, main_of, probe_keys, require_tools, wait_until, workdir
from restore_test import FAREWELL, ShRun, ended, restored, window

BURST = (string.ascii_letters + string.digits + " .,;-") * 8
# Typed one by one, each with the code it must give; None: no key.
BEYOND_ASCII = [("a", 0x61), ("é", 0x82), ("ü", 0x81), ("£", 0x9C), ("€", None), ("b", 0x62)]


def probe_codes(probe, work, x, strokes):
    """The character codes the window gives for what `strokes(x)` types."""
    return [code for code, _ in probe_keys(probe, work, x, strokes)[:-1]]


def burst(probe):
    require_tools("Xvfb", "xdotool")
    work = workdir("typing")
    x = XServer(work)
    try:
        got = probe_codes(probe, work, x, lambda x: x.run("xdotool", "type", "--delay", "0", BURST))
        check(bytes(got) == BURST.encode(), f"{len(got)} keys for {len(BURST)} typed: {bytes(got)!r}")

        def one_by_one(x):
            for character, _ in BEYOND_ASCII:
                x.run("xdotool", "type", "--delay", "30", character)
        got = probe_codes(probe, work, x, one_by_one)
        want = [code for _, code in BEYOND_ASCII if code is not None]
        check(got == want, f"beyond ASCII: want {want}, got {got}")
    finally:
        x.stop()


def held_in_intro(tavik, work, x, terminal):
    output = os.path.join(work, "pane-output")
    terminal.tmux("pipe-pane", "-t", "e2e", "-o", f"cat >>{output}")
    run = ShRun(tavik, work, terminal)
    window(x)
    x.run("xdotool", "keydown", "a")
    try:
        # The intro takes about 5 s; at the usual 25 repeats a second the line is full after 10 s.
        wait_until("the bell for a full line", lambda: os.path.exists(output) and b"\a" in open(output, "rb").read(), 30)
    finally:
        x.run("xdotool", "keyup", "a")
    into_the_cycle(x)  # its Return ends the input; a second one would end the cycle
    x.key("space")
    ended(run, 0)
    check(terminal.lines()[0] == FAREWELL, "no farewell")
    restored(terminal)


if __name__ == "__main__":
    program, scenario = sys.argv[1], sys.argv[2]
    if scenario == "burst":
        try:
            burst(program)
        except Exception as failure:
            print(f"FAIL: {failure}")
            sys.exit(1)
        print("PASS")
    else:
        main_of(lambda work, x, terminal: held_in_intro(program, work, x, terminal))
