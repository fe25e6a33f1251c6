#!/usr/bin/env python3
"""tavik in a terminal with no display, as a person sees it over SSH: the intro's red bars and
grey welcome text as half-block cells in the largest 4:3 area of the pane, Enter, the pattern
cycle in shuffled colours (and with --resize-to, the intro drawn again at a new size), a key that ends it, the farewell in its place with the prompt at line
20, exit code 0, the terminal settings unchanged and the cursor shown again.

With --in-terminal, an X display is there and the program is asked for the terminal: no window
may appear. With --locale C the locale's character set has no half blocks: every cell of the
picture is a coloured space, one picture row a cell.

Usage: terminal_run_test.py TAVIK [--terminal COLUMNSxROWS] [--colorterm VALUE] [--resize-to COLUMNSxROWS]
                            [--in-terminal] [--locale NAME]
"""
import argparse
import collections
import os
import shutil
import sys

from farewell import check_farewell
from harness import (RED, Run, TestFailure, Terminal, XServer, check, clean_environment, half_cell_picture,
                     picture_image, require_tools, wait_until, workdir)
from window_run_test import BLACK, DEFAULT_COLOURS, LAST_GREY, check_prompt_at_line_20, on_a_bar, welcome_cells


def block(i, n, size):
    """Picture pixels [first, last) under half-cell i of n across a picture of `size`."""
    first = i * size // n
    return first, max(first + 1, (i + 1) * size // n)


def lit_box(picture):
    lit = [(x, y) for y, row in enumerate(picture) for x, c in enumerate(row) if c != BLACK]
    if not lit:
        return None
    xs, ys = [x for x, _ in lit], [y for _, y in lit]
    return min(xs), min(ys), max(xs), max(ys)


def area_problems(box, columns, rows):
    """The lit box against the largest 4:3 area of the canvas of half-cells, centred."""
    width, height = columns, 2 * rows
    if box is None:
        return ["nothing lit"]
    x0, y0, x1, y1 = box
    w, h = x1 - x0 + 1, y1 - y0 + 1
    if abs(w * 3 - h * 4) > 4 or (w != width and h != height):
        return [f"lit {box}, not the largest 4:3 area of {width}x{height} half-cells"]
    if abs(x0 - (width - 1 - x1)) > 1 or abs(y0 - (height - 1 - y1)) > 1:
        return [f"lit {box}, not centred in {width}x{height} half-cells"]
    return []


def intro_problems(picture, columns, rows):
    """Each half-cell against the 320x200 picture under it: red where a bar's outline is, black
    or the last grey where the welcome text is, black elsewhere; some grey in each inked cell."""
    box = lit_box(picture)
    problems = area_problems(box, columns, rows)
    if problems:
        return problems
    x0, y0, x1, y1 = box
    w, h = x1 - x0 + 1, y1 - y0 + 1
    text = welcome_cells()
    grey = collections.Counter()
    for hy in range(h):
        py0, py1 = block(hy, h, 200)
        for hx in range(w):
            px0, px1 = block(hx, w, 320)
            under = [(px, py) for py in range(py0, py1) for px in range(px0, px1)]
            if any(on_a_bar(px, py) for px, py in under):
                wanted = {RED}
            elif any(text.get((py // 8, px // 8)) for px, py in under):
                wanted = {BLACK, LAST_GREY}
            else:
                wanted = {BLACK}
            colour = picture[y0 + hy][x0 + hx]
            if colour not in wanted:
                problems.append(f"half-cell ({hx}, {hy}) is {colour}, not {' or '.join(map(str, wanted))}")
            elif colour == LAST_GREY:
                for cell in {(py // 8, px // 8) for px, py in under}:
                    grey[cell] += 1
    for (row, column), ink in text.items():
        if ink and not grey[row, column]:
            problems.append(f"text row {row + 1}, column {column + 1}: no grey half-cell")
    return problems


def cycle_problems(picture, columns, rows):
    """The cycle: mostly black, six or more colours, none of the unshuffled palette's."""
    counts = collections.Counter(c for row in picture for c in row)
    drawn = set(counts) - {BLACK}
    problems = []
    if counts.most_common(1)[0][0] != BLACK:
        problems.append(f"black is not the most common colour: {counts.most_common(3)}")
    if len(drawn) < 6:
        problems.append(f"only {len(drawn)} colours besides black: {sorted(drawn)}")
    if drawn & DEFAULT_COLOURS:
        problems.append(f"colours of the unshuffled palette: {sorted(drawn & DEFAULT_COLOURS)}")
    return problems


def spaces_only(problems_of):
    """For a terminal without half blocks: nothing but spaces, then `problems_of`."""
    def problems(picture, columns, rows, cells):
        found = [f"{c.char!r} at row {y + 1}" for y, row in enumerate(cells) for c in row if c.char != " "]
        if found:
            return ["not a space: " + ", ".join(found[:5])]
        return problems_of(picture, columns, rows)
    return problems


def intro_colours(picture, columns, rows):
    """The intro drawn a picture row a cell: its red bars and the welcome text's grey, on black,
    in the 4:3 area of the canvas of half-cells."""
    counts = collections.Counter(c for row in picture for c in row)
    problems = [f"no {name}" for name, colour in (("red", RED), ("grey", LAST_GREY)) if not counts[colour]]
    problems += [f"colour {c}" for c in counts if c not in (RED, LAST_GREY, BLACK)]
    return problems


def wait_for_cells(terminal, what, problems_of, timeout, keep, spaces=False):
    last = {}

    def right():
        cells = terminal.cells(whole_rows=True)
        picture = half_cell_picture(cells)
        last["picture"] = picture
        last["problems"] = (spaces_only(problems_of)(picture, terminal.columns, terminal.rows, cells) if spaces
                            else problems_of(picture, terminal.columns, terminal.rows))
        return picture if not last["problems"] else None

    try:
        return wait_until(what, right, timeout)
    except TestFailure as failure:
        picture_image(last["picture"]).save_png(keep)
        raise TestFailure(f"{failure}; the last capture:\n  " + "\n  ".join(last["problems"][:8]))


def body(tavik, work, terminal, resize_to, x=None, spaces=False):
    terminal.type("seq 100")
    terminal.keys("Enter")
    wait_until("a full terminal", lambda: "100" in terminal.lines(), 60)
    run = Run(tavik, work, terminal, quiet=True)
    intro = wait_for_cells(terminal, "the intro's bars and welcome text", intro_colours if spaces else intro_problems,
                           60, os.path.join(work, "intro-last.png"), spaces)
    picture_image(intro).save_png(os.path.join(work, "intro.png"))
    check(terminal.flags()[0] is False, "the cursor is shown over the picture")
    if resize_to:
        # The intro's picture no longer changes: only the resize can bring it again.
        terminal.columns, terminal.rows = resize_to
        terminal.tmux("resize-window", "-t", "e2e", "-x", str(resize_to[0]), "-y", str(resize_to[1]))
        intro = wait_for_cells(terminal, "the intro drawn again after a resize", intro_problems, 10,
                               os.path.join(work, "resized-last.png"))
        picture_image(intro).save_png(os.path.join(work, "resized.png"))

    terminal.keys("Enter")
    if x:
        check(not x.visible_windows("^tavik$"), "a window opened")
    cycle = wait_for_cells(terminal, "the pattern cycle", cycle_problems, 90, os.path.join(work, "cycle-last.png"),
                           spaces)
    picture_image(cycle).save_png(os.path.join(work, "cycle.png"))
    area, box = lit_box(intro), lit_box(cycle)
    check(area[0] <= box[0] and area[1] <= box[1] and box[2] <= area[2] and box[3] <= area[3],
          f"the cycle lit {box}, outside the picture area {area}")

    terminal.type("x")
    code, _ = run.wait_end(60)
    check(code == 0, f"exit code {code}")
    check_farewell(terminal)
    check_prompt_at_line_20(terminal)
    check(terminal.flags()[0], "the cursor is hidden after the run")


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("tavik")
    parser.add_argument("--terminal", default="80x25")
    parser.add_argument("--colorterm", default="truecolor")
    parser.add_argument("--resize-to", help="COLUMNSxROWS to resize the terminal to in the intro")
    parser.add_argument("--keep", help="a folder to copy the captures' pictures into")
    parser.add_argument("--in-terminal", action="store_true")
    parser.add_argument("--locale", help="LC_ALL for the program")
    args = parser.parse_args()
    columns, rows = map(int, args.terminal.split("x"))
    require_tools("tmux")
    work = workdir("terminal")
    terminal = x = None
    tavik = args.tavik
    try:
        env = clean_environment()
        if args.locale:
            tavik = os.path.join(work, "tavik-in-locale")
            with open(tavik, "w") as f:
                f.write(f"#!/bin/sh\nLC_ALL={args.locale} exec {args.tavik}\n")
            os.chmod(tavik, 0o755)
        if args.in_terminal:
            x = XServer(work)
            env = x.env
            tavik = os.path.join(work, "tavik-in-terminal")
            with open(tavik, "w") as f:
                f.write(f"#!/bin/sh\nexec {args.tavik} --in-terminal\n")
            os.chmod(tavik, 0o755)
        terminal = Terminal(work, env, rows, columns, args.colorterm)
        body(tavik, work, terminal, tuple(map(int, args.resize_to.split("x"))) if args.resize_to else None, x,
             spaces=args.locale is not None)
    except TestFailure as failure:
        print(f"FAIL: {failure}\n(captures in {work})")
        sys.exit(1)
    finally:
        if terminal:
            terminal.stop()
        if x:
            x.stop()
        if args.keep:
            os.makedirs(args.keep, exist_ok=True)
            for name in os.listdir(work):
                if name.endswith(".png"):
                    shutil.copy(os.path.join(work, name), os.path.join(args.keep, name))
    shutil.rmtree(work, ignore_errors=True)
    print("PASS")
