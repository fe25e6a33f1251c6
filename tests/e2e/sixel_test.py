#!/usr/bin/env python3
"""tavik with no display in a terminal emulator that shows sixel images, one of a table: xterm as
a VT340, mlterm, konsole, and foot under weston nested in Xvfb. The intro, once complete, must be
the headless picture pixel for pixel in whole multiples (each picture pixel k by k), black all
around it to the terminal's edges, its last row too; Enter, the pattern cycle in the same area;
a key ends the show with exit code 0 and the terminal settings unchanged. Screenshots of the X
server the terminal (or weston) runs on.

Usage: sixel_test.py TAVIK TAVIK_HEADLESS TERMINAL
"""
import collections
import os
import shlex
import subprocess
import sys

from harness import Image, RED, TestFailure, XServer, check, enter_once_on_wayland, main_of, require_tools, wait_until
from window_run_test import cycle_problems

COLUMNS, ROWS = 160, 60
# The channel levels of the picture's colours (sixel sends them as percentages).
LEVELS = (0, 85, 170, 181, 182, 255)
BLACK = (0, 0, 0)
WESTON_SOCKET = "tavik-sixel"

# How each terminal is started around a command; whether it is a Wayland client of weston's.
TERMINALS = {
    "xterm": (["xterm", "-ti", "vt340", "-b", "0", "-geometry", f"{COLUMNS}x{ROWS}+0+0", "-e"], False),
    "mlterm": (["mlterm", "-g", f"{COLUMNS}x{ROWS}+0+0", "-e"], False),
    "konsole": (["konsole", "--nofork", "--hide-menubar", "--hide-tabbar", "-p", f"TerminalColumns={COLUMNS}",
                 "-p", f"TerminalRows={ROWS}", "-e"], False),
    "foot": (["foot", "-o", "pad=0x0", "-W", f"{COLUMNS}x{ROWS}"], True),
}
# The terminal's size as it tells it: rows, columns, pixels across and down.
SIZE = ("import fcntl, struct, sys, termios; "
        "print(*struct.unpack('HHHH', fcntl.ioctl(sys.stdin, termios.TIOCGWINSZ, bytes(8))))")


class Weston:
    """weston on the X display (its X11 back end), for a Wayland terminal."""

    def __init__(self, work, x):
        runtime = os.path.join(work, "runtime")
        os.mkdir(runtime, 0o700)
        self.env = dict(x.env, XDG_RUNTIME_DIR=runtime)
        self.log = open(os.path.join(work, "weston.log"), "w")
        self.process = subprocess.Popen(["weston", "--backend=x11-backend.so", f"--socket={WESTON_SOCKET}",
                                         "--idle-time=0", f"--width={x.width - 20}", f"--height={x.height - 20}"],
                                        env=self.env, stdout=self.log, stderr=self.log)
        wait_until("weston's socket", lambda: os.path.exists(os.path.join(runtime, WESTON_SOCKET)), 60)
        self.client_env = {k: v for k, v in self.env.items() if k != "DISPLAY"}
        self.client_env["WAYLAND_DISPLAY"] = WESTON_SOCKET

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()
        self.log.close()


def snapped(shot):
    return shot.snapped(LEVELS)


def differences(shot, headless, origin, k):
    """Picture pixels the screenshot does not show at their place, each sampled at the middle of
    its k x k square, to sixel's per cent: a row either way is allowed for the intro's rows, which
    200 lines make 2.4 of 640x480's tall and whose boundaries fall a little otherwise on the
    headless picture."""
    ox, oy = origin
    wrong = []
    for py in range(headless.height):
        sy = oy + py * k + k // 2
        for px in range(headless.width):
            got = shot.pixel(ox + px * k + k // 2, sy)
            near = [headless.pixel(px, y) for y in (py - 1, py, py + 1) if 0 <= y < headless.height]
            if not any(max(abs(a - b) for a, b in zip(got, want)) <= 3 for want in near):
                wrong.append(f"({px}, {py}) shows {got}, not {headless.pixel(px, py)}")
    return wrong


def border_problems(shot, box, cells):
    """Black everywhere in the terminal's cells outside the picture: the cells' region is the
    black box around the picture, which must be the terminal's whole size in pixels."""
    x0, y0, x1, y1 = box
    width, height = cells
    # The cells' region: from the picture out to where black ends, along its middle row and column.
    def reach(x, y, dx, dy):
        while 0 <= x + dx < shot.width and 0 <= y + dy < shot.height and shot.pixel(x + dx, y + dy) == BLACK:
            x, y = x + dx, y + dy
        return x, y
    middle_x, middle_y = (x0 + x1) // 2, (y0 + y1) // 2
    left, right = reach(x0, middle_y, -1, 0)[0], reach(x1, middle_y, 1, 0)[0]
    top, bottom = reach(middle_x, y0, 0, -1)[1], reach(middle_x, y1, 0, 1)[1]
    problems = []
    if right - left + 1 < width or bottom - top + 1 < height:
        problems.append(f"black only over {right - left + 1}x{bottom - top + 1} pixels of the terminal's "
                        f"{width}x{height}")
    others = collections.Counter()
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            if not (x0 <= x <= x1 and y0 <= y <= y1) and shot.pixel(x, y) != BLACK:
                others[shot.pixel(x, y)] += 1
    if others:
        problems.append(f"not black around the picture: {others.most_common(3)}")
    return problems


def body(tavik, headless_tool, name, work, x):
    command, wayland = TERMINALS[name]
    require_tools(command[0])
    headless_png = os.path.join(work, "headless-intro.png")
    subprocess.run([headless_tool, "show", "--keys", "\r", "--key-at-poll", "1", "--picture-size", "640x480",
                    "--intro-png", headless_png], check=True, capture_output=True, timeout=60)
    headless = Image.from_png(headless_png)
    headless_box = headless.box_of(RED)

    w = shlex.quote(work)
    # The program has no display: it must find the terminal by itself.
    # A Wayland terminal may start at 80x24 and get its size a moment later.
    script = (f"until [ \"$(stty size)\" = '{ROWS} {COLUMNS}' ]; do sleep 0.05; done; "
              f"python3 -c {shlex.quote(SIZE)} >{w}/size.new; mv {w}/size.new {w}/size; stty -g >{w}/before; "
              f"env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_DEBUG {shlex.quote(tavik)}; echo $? >{w}/rc; "
              f"stty -g >{w}/after; touch {w}/done; sleep 60")
    weston = Weston(work, x) if wayland else None
    log = open(os.path.join(work, "terminal.log"), "w")
    # A Wayland terminal's side of the protocol (in its log), to see when weston gives it the keyboard.
    env = dict(weston.client_env, WAYLAND_DEBUG="client") if weston else x.env
    terminal = subprocess.Popen(command + ["bash", "-c", script], env=env, stdout=log, stderr=log)
    try:
        size = wait_until("the terminal's size", lambda: open(f"{work}/size").read().split()
                          if os.path.exists(f"{work}/size") else None, 20)
        rows, columns, xpixels, ypixels = map(int, size)
        cell = (xpixels // columns, ypixels // rows)
        check(cell[0] > 0 and cell[1] > 0, f"{name} gives no pixel size: {size}")
        # Above the two free last rows, the whole multiple of 640x480 that fits.
        k = min(columns * cell[0] // 640, (rows - 2) * cell[1] // 480)
        print(f"{name}: {columns}x{rows} cells of {cell[0]}x{cell[1]}, the picture {640 * k}x{480 * k}")
        # The pointer out of the picture: on weston's panel, else off the terminal.
        x.run("xdotool", "mousemove", *((str(x.width // 2), "5") if weston else (str(x.width - 1), str(x.height - 1))))
        last = {}

        def intro():
            shot = snapped(x.screenshot())
            last["shot"] = shot
            box = shot.box_of(RED)
            if box is None:
                last["problems"] = ["no red"]
                return None
            bw, bh = box[2] - box[0] + 1, box[3] - box[1] + 1
            hw, hh = headless_box[2] - headless_box[0] + 1, headless_box[3] - headless_box[1] + 1
            if (bw, bh) != (hw * k, hh * k):
                last["problems"] = [f"the bars' box is {bw}x{bh}, not {k} times {hw}x{hh}"]
                return None
            origin = (box[0] - headless_box[0] * k, box[1] - headless_box[1] * k)
            problems = differences(shot, headless, origin, k)
            area = (origin[0], origin[1], origin[0] + 640 * k - 1, origin[1] + 480 * k - 1)
            problems = problems or border_problems(shot, area, (columns * cell[0], rows * cell[1]))
            last["problems"], last["area"] = problems, area
            return shot if not problems else None

        try:
            shot = wait_until("the intro as the headless picture", intro, 60)
        except TestFailure as failure:
            last["shot"].save_png(os.path.join(work, "intro-last.png"))
            raise TestFailure(f"{failure}: " + "; ".join(last["problems"][:6]))
        shot.save_png(os.path.join(work, "intro.png"))
        area = last["area"]

        if weston:
            window = x.run("xdotool", "search", "--onlyvisible", "--class", "Weston Compositor").stdout.split()[0]
        else:
            window = wait_until("the terminal's window", lambda: x.run(
                "xdotool", "search", "--onlyvisible", "--pid", str(terminal.pid), check_rc=False).stdout.split(), 10)[-1]
        x.run("xdotool", "windowfocus", "--sync", window)

        def cycle():
            shot = snapped(x.screenshot())
            last["shot"] = shot
            last["problems"] = cycle_problems(shot, area)
            return shot if not last["problems"] else None

        intro_area = shot.crop(area)
        if weston:
            # Back onto weston's panel after a click on the terminal, out of the picture.
            enter_once_on_wayland(x, window, os.path.join(work, "terminal.log"), (x.width // 2, x.height // 2))
            x.run("xdotool", "mousemove", str(x.width // 2), "5")
        else:
            x.key("Return")
        wait_until("the intro's end", lambda: snapped(x.screenshot()).crop(area).red != intro_area.red, 60)
        try:
            shot = wait_until("the pattern cycle", cycle, 60)
        except TestFailure as failure:
            last["shot"].save_png(os.path.join(work, "cycle-last.png"))
            raise TestFailure(f"{failure}: " + "; ".join(last["problems"][:6]))
        shot.save_png(os.path.join(work, "cycle.png"))
        x.key("x")
        wait_until("the end", lambda: os.path.exists(os.path.join(work, "done")), 60)
        with open(os.path.join(work, "rc")) as f:
            check(f.read().strip() == "0", "exit code not 0")
        with open(os.path.join(work, "before")) as a, open(os.path.join(work, "after")) as b:
            check(a.read() == b.read(), "the terminal settings were not restored")
    finally:
        terminal.terminate()
        try:
            terminal.wait(5)
        except subprocess.TimeoutExpired:
            terminal.kill()
        log.close()
        if weston:
            weston.stop()


if __name__ == "__main__":
    tavik_path, headless_path, terminal_name = sys.argv[1:4]
    main_of(lambda work, x, terminal: body(tavik_path, headless_path, terminal_name, work, x), 1920, 1200)
