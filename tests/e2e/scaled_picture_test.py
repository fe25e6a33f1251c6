#!/usr/bin/env python3
"""The window's picture on an X screen is what PictureScaler draws of it, pixel for pixel: the
probe shows the show's frames from the intro into the cycle as the window does, and at several
of them the screenshot must equal the scaler's drawing. With Render the X server scales the
picture (and must), without it (--no-render) the program does. --depth 30: a display of 10-bit
channels, into which the server converts the picture's 8-bit ones, each read back as it was.

Usage: scaled_picture_test.py PROBE WIDTHxHEIGHT [--no-render] [--depth BITS]
"""
import argparse
import os
import subprocess
import sys

from harness import TestFailure, XServer, check, require_tools, workdir

EVERY, COUNT = 97, 1250  # frames 97, 194, ...: the intro's at 320x200 and the cycle's at 640x480


def first_difference(shot, expected):
    """(x, y, on screen, wanted) of the first pixel that differs, or None."""
    planes = (shot.red, shot.green, shot.blue)
    wanted = tuple(expected[i::3] for i in range(3))
    if all(p == w for p, w in zip(planes, wanted)):
        return None
    at = min(next(i for i, (a, b) in enumerate(zip(p, w)) if a != b) for p, w in zip(planes, wanted) if p != w)
    return (at % shot.width, at // shot.width, tuple(p[at] for p in planes), tuple(w[at] for w in wanted))


def body(probe, work, width, height, render, depth):
    x = XServer(work, width, height, depth, options=() if render else ("-extension", "RENDER"))
    process = subprocess.Popen([probe, str(EVERY), str(COUNT), work], env=x.env, text=True, stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE)
    try:
        scaler = process.stdout.readline().strip()
        check(scaler == ("server" if render else "client"), f"the picture is scaled by the {scaler or '?'}")
        compared = 0
        for line in process.stdout:
            _, number, path = line.split()
            shot = x.screenshot()
            with open(path, "rb") as f:
                expected = f.read()
            check(len(expected) == 3 * shot.width * shot.height, f"{path}: not of the screen's size")
            wrong = first_difference(shot, expected)
            if wrong:
                shot.save_png(os.path.join(work, f"shot-{number}.png"))
                raise TestFailure(f"frame {number}: pixel ({wrong[0]}, {wrong[1]}) is {wrong[2]}, "
                                  f"the scaler's is {wrong[3]}")
            os.remove(path)
            compared += 1
            process.stdin.write("\n")
            process.stdin.flush()
        check(process.wait(60) == 0, f"the probe ended with {process.returncode}")
        check(compared == COUNT // EVERY, f"{compared} frames compared, not {COUNT // EVERY}")
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        x.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("probe")
    parser.add_argument("screen")
    parser.add_argument("--no-render", action="store_true")
    parser.add_argument("--depth", type=int, default=24)
    args = parser.parse_args()
    require_tools("Xvfb", "xwd")
    width, height = map(int, args.screen.split("x"))
    work = workdir("scaled-picture")
    try:
        body(args.probe, work, width, height, not args.no_render, args.depth)
    except TestFailure as failure:
        print(f"FAIL: {failure}\n(screenshots and logs in {work})")
        sys.exit(1)
    print("PASS")


if __name__ == "__main__":
    main()
