#!/usr/bin/env python3
"""tavik in xterm as a VT340 (which shows sixel images) with no display of its own: the intro's
bars and welcome text and the pattern cycle as sixel pictures at about the picture's own size,
centred in the terminal with black around, a key that ends the show, exit code 0 and the
terminal settings unchanged. Screenshots of the X server xterm runs on.

Usage: sixel_test.py TAVIK
"""
import os
import shlex
import subprocess
import sys

from harness import RED, TestFailure, XServer, check, main_of, require_tools, wait_until, workdir
from window_run_test import cycle_problems, intro_problems

COLUMNS, ROWS = 160, 60
# The channel levels of the picture's colours (sixel sends them as percentages).
LEVELS = (0, 85, 170, 182, 255)


def picture_of(shot):
    """The picture: the box of the intro's red outlines, which span it, or the last one found."""
    return shot.box_of(RED)


def body(tavik, work, x):
    w = shlex.quote(work)
    # The program has no display: it must find the terminal by itself.
    script = (f"stty -g >{w}/before; env -u DISPLAY -u WAYLAND_DISPLAY {shlex.quote(tavik)}; echo $? >{w}/rc; "
              f"stty -g >{w}/after; touch {w}/done; sleep 60")
    log = open(os.path.join(work, "xterm.log"), "w")
    xterm = subprocess.Popen(["xterm", "-ti", "vt340", "-geometry", f"{COLUMNS}x{ROWS}+0+0", "-title", "sixel-e2e",
                              "-e", "bash", "-c", script], env=x.env, stdout=log, stderr=log)
    try:
        window = wait_until("xterm", lambda: x.visible_windows("^sixel-e2e$"), 10)[0]
        geometry = x.run("xdotool", "getwindowgeometry", window).stdout
        size = geometry.split("Geometry: ")[1].split()[0]
        width, height = map(int, size.split("x"))
        inner = (0, 0, width - 1, height - 1)
        area = {}

        def intro():
            shot = x.screenshot().crop(inner).snapped(LEVELS)
            box = picture_of(shot)
            if box is None:
                return None
            area["box"] = box
            return shot if not intro_problems(shot.crop(box), (0, 0, box[2] - box[0], box[3] - box[1])) else None

        try:
            shot = wait_until("the intro's bars and text as a sixel picture", intro, 60)
        except TestFailure:
            x.screenshot().save_png(os.path.join(work, "intro-last.png"))
            raise
        shot.save_png(os.path.join(work, "intro.png"))
        x0, y0, x1, y1 = area["box"]
        w_, h_ = x1 - x0 + 1, y1 - y0 + 1
        print(f"sixel picture: {w_}x{h_} pixels at ({x0}, {y0}) in a {shot.width}x{shot.height} terminal")
        check(620 <= w_ <= 660 and abs(w_ * 3 - h_ * 4) <= 12, f"the picture is {w_}x{h_}, not about 640x480")
        check(abs(x0 - (shot.width - 1 - x1)) <= shot.width // COLUMNS + 1, "the picture is not centred across")
        check(y0 > 8 and shot.crop((x0, 8, x1, y0 - 1)).lit_box() is None,
              "the terminal above the picture is not black")

        x.run("xdotool", "windowfocus", "--sync", window)
        x.key("Return")

        def cycle():
            shot = x.screenshot().crop(inner).crop(area["box"]).snapped(LEVELS)
            return shot if not cycle_problems(shot, (0, 0, w_ - 1, h_ - 1)) else None

        try:
            wait_until("the pattern cycle as a sixel picture", cycle, 90).save_png(os.path.join(work, "cycle.png"))
        except TestFailure:
            x.screenshot().save_png(os.path.join(work, "cycle-last.png"))
            raise
        x.key("x")
        wait_until("the end", lambda: os.path.exists(os.path.join(work, "done")), 20)
        with open(os.path.join(work, "rc")) as f:
            check(f.read().strip() == "0", "exit code not 0")
        with open(os.path.join(work, "before")) as a, open(os.path.join(work, "after")) as b:
            check(a.read() == b.read(), "the terminal settings were not restored")
    finally:
        xterm.terminate()
        xterm.wait(5)
        log.close()


if __name__ == "__main__":
    require_tools("xterm")
    main_of(lambda work, x, terminal: body(sys.argv[1], work, x), 1280, 1024)
