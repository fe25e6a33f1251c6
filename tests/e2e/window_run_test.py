#!/usr/bin/env python3
"""tavik from a shell in a terminal, on an X display, as a person sees it: the terminal cleared,
the intro's red bars and grey welcome text, Enter, the pattern cycle in shuffled colours, a key
that closes the window, the farewell in the terminal and the shell's prompt at line 20, exit
code 0 and the terminal settings unchanged.

Usage: window_run_test.py TAVIK [--end-key XDOTOOL_KEY] [--screen WIDTHxHEIGHT]
                          [--terminal COLUMNSxROWS] [--colorterm VALUE] [--window-manager PROGRAM]
                          [--depth BITS]
"""
import argparse
import collections
import os
import time

from farewell import FAREWELL_LINES, check_colours, check_farewell
from harness import RED, Run, TestFailure, check, inside, main_of, wait_until

BLACK = (0, 0, 0)
LAST_GREY = (182, 182, 182)  # attribute 28 of the intro, grey level 45
WELCOME = [(11, 5, "WELCOME TO MY TAVIK SCREEN SAVER"), (13, 8, "PRESS ANY KEY TO EXIT IT"),
           (15, 7, "= PRESS ENTER TO CONTINUE =")]
# The 640x480 mode's colours before the cycle's palette shuffle: dark ones (brown for dark
# yellow) and bright ones.
DARK = {(r, g, b) for r in (0, 170) for g in (0, 170) for b in (0, 170)} - {(170, 170, 0)} | {(170, 85, 0)}
DEFAULT_COLOURS = DARK | {(r, g, b) for r in (85, 255) for g in (85, 255) for b in (85, 255)}


def wait_for_picture(x, what, problems_of, timeout, keep):
    """Screenshots until one shows no problems; at the deadline, a failure with the last ones."""
    last = {}

    def right():
        shot = x.screenshot()
        last["shot"], last["problems"] = shot, problems_of(shot)
        return shot if not last["problems"] else None

    try:
        return wait_until(what, right, timeout)
    except TestFailure as failure:
        last["shot"].save_png(keep)
        raise TestFailure(f"{failure}; the last screenshot:\n  " + "\n  ".join(last["problems"][:8]))


def on_a_bar(px, py):
    """The red outlines left when the bars are done: x 0-20 and 299-319, y 0-199."""
    return any(left <= px <= left + 20 and (px in (left, left + 20) or py in (0, 199)) for left in (0, 299))


def welcome_cells():
    """Each cell of the three welcome lines, 0-based, and whether its character has ink."""
    return {(row - 1, column - 1 + i): char != " " for row, column, text in WELCOME for i, char in enumerate(text)}


def intro_problems(shot, area, blackened=frozenset()):
    """The intro's last picture: both red outlines, the welcome text in the last grey, all else black.
    The `blackened` cells (0-based row, column) may have been repainted in colour 0."""
    if shot.lit_box() != area:
        return [f"lit {shot.lit_box()}, not the whole picture area {area}"]
    problems = []
    cells = welcome_cells()
    grey = collections.Counter()
    for py, row in enumerate(shot.picture(area, 320, 200)):
        for px, colour in enumerate(row):
            cell = (py // 8, px // 8)
            if on_a_bar(px, py):
                wanted = {RED}
            elif cell in cells:
                wanted = {BLACK, LAST_GREY}
            else:
                wanted = {BLACK}
            if cell in blackened:
                wanted = wanted | {BLACK}
            if colour not in wanted:
                problems.append(f"pixel ({px}, {py}) is {colour}, not {' or '.join(map(str, wanted))}")
            elif colour == LAST_GREY:
                grey[cell] += 1
    for (row, column), ink in cells.items():
        if ink != (grey[row, column] > 0):
            problems.append(f"text row {row + 1}, column {column + 1}: {grey[row, column]} grey pixels")
    return problems


def cycle_problems(shot, area):
    """The 640x480 cycle: fine pixels, several colours of the shuffled palette, mostly black."""
    shortest = shot.shortest_lit_run(area[1], area[3] + 1)
    if shortest is None:  # the mode's black screen before the first figure
        return ["nothing lit yet"]
    if shortest > 3:
        return ["no pixels as fine as 640x480 gives"]
    counts = collections.Counter(colour for row in shot.picture(area, 640, 480) for colour in row)
    drawn = set(counts) - {BLACK}
    problems = []
    if counts.most_common(1)[0][0] != BLACK:
        problems.append(f"black is not the most common colour: {counts.most_common(3)}")
    if len(drawn) < 6:
        problems.append(f"only {len(drawn)} colours besides black: {sorted(drawn)}")
    if drawn & DEFAULT_COLOURS:
        problems.append(f"colours of the unshuffled palette: {sorted(drawn & DEFAULT_COLOURS)}")
    return problems


def check_prompt_at_line_20(terminal):
    """The shell goes on at line 20, where the farewell left the cursor, in the terminal's own colours."""
    lines = terminal.lines()
    check(lines[19] == "$" and not any(lines[20:]), "the prompt is not at line 20:\n" + "\n".join(lines))
    check(terminal.cursor() == (19, 2), f"the cursor is at {terminal.cursor()}, not after the prompt")
    prompt = terminal.cells()[19]
    check(all(c.fg is None and c.bg is None and not c.blink for c in prompt), f"the prompt is styled: {prompt}")


def body(tavik, end_key, work, x, terminal):
    area = x.area
    full_size = (terminal.columns, terminal.rows) >= (80, 25)
    terminal.type("seq 100")
    terminal.keys("Enter")
    wait_until("a full terminal", lambda: "100" in terminal.lines(), 60)

    started = time.monotonic()
    run = Run(tavik, work, terminal, quiet=full_size)
    window = wait_until("the window", lambda: x.visible_windows("^tavik$"), 60)[0]
    wait_until("the terminal cleared", lambda: not terminal.screen().strip(), 60)

    intro = wait_for_picture(x, "the intro's bars and welcome text", lambda shot: intro_problems(shot, area), 60,
                             os.path.join(work, "intro-last.png"))
    print(f"start to the bars and the faded-in text: {time.monotonic() - started:.1f} s")
    intro.save_png(os.path.join(work, "intro.png"))
    if area[0] > 0:
        check(intro.pixel(area[0] - 1, 540) == BLACK and intro.pixel(area[2] + 1, 540) == BLACK,
              "the border beside the bars is not black")
    if area[1] > 0:
        check(intro.pixel(600, area[1] - 1) == BLACK and intro.pixel(600, area[3] + 1) == BLACK,
              "the border above and below the picture is not black")
    # 320 pixels across 1280 or more screen pixels: no lit run narrower than 4.
    check(intro.shortest_lit_run(0, x.height) >= 4, "the intro's pixels are narrower than 320x200 gives")

    x.run("xdotool", "windowfocus", "--sync", window)
    x.key("Return")
    # A whole pass takes seconds to tens of seconds; its first phase, the dots, is mostly black.
    cycle = wait_for_picture(x, "the pattern cycle", lambda shot: cycle_problems(shot, area), 90,
                             os.path.join(work, "cycle-last.png"))
    cycle.save_png(os.path.join(work, "cycle.png"))
    check(inside(cycle.lit_box(), area), f"the cycle drew outside the picture area: {cycle.lit_box()}")

    pressed, pressed_wall = time.monotonic(), time.time()
    x.key(end_key)
    wait_until("the window to close", lambda: not x.visible_windows("^tavik$"), 60)
    closed = time.monotonic()
    code, ended = run.wait_end(60)
    print(f"{end_key} to the window closed: {(closed - pressed) * 1000:.0f} ms, "
          f"to the exit: {(ended - pressed_wall) * 1000:.0f} ms")
    check(code == 0, f"exit code {code}")

    if full_size:
        check_farewell(terminal)
        check_prompt_at_line_20(terminal)
    else:
        # Clipped to the terminal: the long line cut at its last column, not wrapped.
        lines = terminal.lines()
        screen = "\n".join(lines)
        long_line, name_line = FAREWELL_LINES[1:3]
        at = lines.index(long_line[:terminal.columns])
        check(lines[at + 1].rstrip() == name_line[:terminal.columns].rstrip(), "the farewell wrapped:\n" + screen)
        check("rc=0" in lines, "no exit code:\n" + screen)
        check_colours(terminal.cells()[at + 1], at + 1, with_name=True)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("tavik")
    parser.add_argument("--end-key", default="space", help="the key that ends the cycle, as xdotool names it")
    parser.add_argument("--screen", default="1920x1080")
    parser.add_argument("--terminal", default="80x25")
    parser.add_argument("--colorterm")
    parser.add_argument("--window-manager", help="a window manager to run on the display first")
    parser.add_argument("--depth", type=int, default=24, help="the display's colour bits")
    args = parser.parse_args()
    width, height = map(int, args.screen.split("x"))
    columns, rows = map(int, args.terminal.split("x"))
    main_of(lambda work, x, terminal: body(args.tavik, args.end_key, work, x, terminal), width, height, columns,
            rows, args.colorterm, args.window_manager, args.depth)
