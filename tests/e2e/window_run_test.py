#!/usr/bin/env python3
"""tavik from a shell in a terminal, on an X display: intro, Enter, pattern cycle, a key, the
farewell in the terminal, the shell back with exit code 0 and its terminal settings unchanged.

Usage: window_run_test.py TAVIK [--screen WIDTHxHEIGHT] [--terminal COLUMNSxROWS] [--colorterm VALUE]
"""
import argparse
import os
import re
import sys
import time

from harness import RED, Run, check, cycle_frame, inside, main_of, wait_until


def body(tavik, work, x, terminal):
    area = x.area
    run = Run(tavik, work, terminal)
    window = wait_until("the window", lambda: x.visible_windows("^tavik$"), 10)[0]

    # The intro, 320x200: its red bars run down both edges of the picture area, full height.
    def intro_frame():
        shot = x.screenshot()
        return shot if shot.pixel(area[2] - 1, area[3] - 1) == RED and shot.lit_box() == area else None

    intro = wait_until("the intro's bars along both edges", intro_frame, 40)
    intro.save_png(os.path.join(work, "intro.png"))
    check(intro.pixel(area[0] + 1, 540) == RED, f"left bar is {intro.pixel(area[0] + 1, 540)}")
    if area[0] > 0:
        check(intro.pixel(area[0] - 1, 540) == (0, 0, 0) and intro.pixel(area[2] + 1, 540) == (0, 0, 0),
              "the border beside the bars is not black")
    if area[1] > 0:
        check(intro.pixel(600, area[1] - 1) == (0, 0, 0) and intro.pixel(600, area[3] + 1) == (0, 0, 0),
              "the border above and below the picture is not black")
    # 320 pixels across 1280 or more screen pixels: no lit run narrower than 4.
    check(intro.shortest_lit_run(0, x.height) >= 4, "the intro's pixels are narrower than 320x200 gives")

    x.run("xdotool", "windowfocus", "--sync", window)
    x.key("Return")

    cycle = wait_until("the pattern cycle", lambda: cycle_frame(x), 20)
    cycle.save_png(os.path.join(work, "cycle.png"))
    check(inside(cycle.lit_box(), area), f"the cycle drew outside the picture area: {cycle.lit_box()}")

    pressed = time.time()
    x.key("space")
    code, ended = run.wait_end()
    print(f"key to exit: {(ended - pressed) * 1000:.1f} ms")
    check(code == 0, f"exit code {code}")
    check(not x.visible_windows("^tavik$"), "the window is still there")

    lines = terminal.lines()
    screen = "\n".join(lines)
    styled = terminal.screen(escapes=True).split("\n")
    if (terminal.columns, terminal.rows) >= (80, 21):
        # The farewell stays; the shell goes on at row 20, where the text cursor was left.
        check(lines[0] == "Thanks For using my Screen Saver!", "no farewell:\n" + screen)
        check(lines.index("rc=0") == 19, "the shell did not go on at row 20:\n" + screen)
    else:
        # Clipped to the terminal: the long line cut at its last column, not wrapped.
        long_line = "Remember I'm Only 14. With that in mind this dosen't suck that bad."
        at = lines.index(long_line[:terminal.columns])
        check(lines[at + 1].startswith("My name Is"), "the farewell wrapped:\n" + screen)
        check("rc=0" in lines, "no exit code:\n" + screen)
    name = next(i for i, line in enumerate(lines) if line.startswith("My name Is Orvan Mesko "))
    # The name blinks red on blue; the rest is dark grey on the terminal's own background.
    if terminal.colorterm_is_24_bit:
        red, blue, grey = "\x1b[38;2;170;0;0m", "\x1b[48;2;0;0;170m", "\x1b[38;2;85;85;85m"
    else:
        red, blue, grey = "\x1b[31m", "\x1b[44m", "\x1b[90m"
    check("\x1b[5m" in styled[name] and red in styled[name] and blue in styled[name],
          "the name is not blinking red on blue: " + repr(styled[name]))
    check(re.search(re.escape(grey) + r"(\x1b\[[0-9;]*m)*You will", styled[name]),
          "the text is not dark grey: " + repr(styled[name]))


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("tavik")
    parser.add_argument("--screen", default="1920x1080")
    parser.add_argument("--terminal", default="80x25")
    parser.add_argument("--colorterm")
    args = parser.parse_args()
    width, height = map(int, args.screen.split("x"))
    columns, rows = map(int, args.terminal.split("x"))
    main_of(lambda work, x, terminal: body(args.tavik, work, x, terminal), width, height, columns, rows,
            args.colorterm)
