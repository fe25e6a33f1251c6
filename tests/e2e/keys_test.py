#!/usr/bin/env python3
"""Keystrokes sent to the window through the X server come out as the PC keyboard's codes,
one key for each keystroke, none for modifiers alone.

Usage: keys_test.py KEY_PROBE
"""
import shutil
import sys

from harness import TestFailure, XServer, check, probe_keys, require_tools, workdir

# xdotool key name, and the (code, scan) it must give; None: no key at all.
STROKES = [
    ("Return", (13, 28)), ("BackSpace", (8, 14)), ("Tab", (9, 15)), ("shift+Tab", (0, 15)),
    ("a", (97, 30)), ("shift+a", (65, 30)), ("space", (32, 57)), ("shift+1", (33, 2)),
    ("ctrl+a", (1, 30)), ("ctrl+c", (3, 46)), ("ctrl+Return", (10, 28)),
    ("alt+x", (0, 45)), ("alt+1", (0, 120)),
    ("F1", (0, 59)), ("shift+F2", (0, 85)), ("ctrl+F12", (0, 138)), ("alt+F4", (0, 107)),
    ("Left", (0, 75)), ("ctrl+Right", (0, 116)), ("alt+Up", (0, 152)),
    ("Home", (0, 71)), ("End", (0, 79)), ("Prior", (0, 73)), ("Next", (0, 81)),
    ("Insert", (0, 82)), ("Delete", (0, 83)), ("KP_End", (0, 79)),
    ("ctrl+Pause", (0, 0)), ("Pause", None), ("shift", None), ("ctrl", None), ("alt", None),
]


def main(probe):
    require_tools("Xvfb", "xdotool")
    work = workdir("keys")
    x = XServer(work)
    try:
        got = probe_keys(probe, work, x,
                         lambda x: x.run("xdotool", "key", "--delay", "15", *[name for name, _ in STROKES]))
        want = [key for _, key in STROKES if key] + [(27, 1)]  # the Esc that ends the probe
        for i, (name, key) in enumerate((n, k) for n, k in STROKES if k):
            check(i < len(got) and got[i] == key,
                  f"{name}: want {key}, got {got[i] if i < len(got) else 'nothing'} (all: {got})")
        check(got == want, f"{len(got)} keys for {len(want)} keystrokes: {got}")
    finally:
        x.stop()
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    try:
        main(sys.argv[1])
    except TestFailure as failure:
        print(f"FAIL: {failure}")
        sys.exit(1)
    print("PASS")
