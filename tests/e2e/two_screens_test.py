"""The show on a desktop of two X screens (an Xvfb with -screen 0 and -screen 1, no Xinerama):
the picture on the first, the second black while the graphics screen shows, and its desktop
back once the program is gone. A white window of the test's own stands for the second desktop.

Usage: two_screens_test.py TAVIK CLIENT
"""
import os
import signal
import subprocess
import sys
import time

from harness import (Image, TestFailure, check, clean_environment, picture_area, require_tools,
                     wait_until, workdir)

SCREENS = ((1280, 720), (1024, 768))


def start_xvfb(work):
    log = open(os.path.join(work, "xvfb.log"), "w")
    read_end, write_end = os.pipe()
    screens = []
    for n, (w, h) in enumerate(SCREENS):
        screens += ["-screen", str(n), f"{w}x{h}x24"]
    process = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), *screens, "-nolisten", "tcp", "-noreset"],
                               pass_fds=(write_end,), stdout=log, stderr=log)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        check(chunk, "Xvfb ended before telling its display")
        number += chunk
    os.close(read_end)
    return process, ":" + number.decode().strip()


def shot(display, screen):
    data = subprocess.run(["xwd", "-root", "-silent", "-display", f"{display}.{screen}"], capture_output=True,
                          timeout=20, check=True).stdout
    return Image.from_xwd(data)


def main(tavik, client):
    require_tools("Xvfb", "xwd")
    work = workdir("two-screens")
    xvfb, display = start_xvfb(work)
    env = clean_environment(display)
    second = subprocess.Popen([client, *map(str, SCREENS[1])], env=dict(env, DISPLAY=f"{display}.1"), text=True,
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    program = None
    try:
        second.stdout.readline()
        check(wait_until("the second desktop", lambda: shot(display, 1).lit_box(), 60), "no white window")
        program = subprocess.Popen([tavik], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        area = picture_area(*SCREENS[0])

        def phase(what, done):
            def both():
                first = shot(display, 0)
                other = shot(display, 1)
                box = first.lit_box()
                ok = done(first) and box and box[0] >= area[0] and box[2] <= area[2] and other.lit_box() is None
                return (first, other) if ok else None

            first, other = wait_until(what, both, 30)
            first.save_png(os.path.join(work, f"{what}-screen0.png"))
            other.save_png(os.path.join(work, f"{what}-screen1.png"))
            print(f"{what}: screen 0 lit {first.lit_box()} in {area}, {len(first.colours())} colours; "
                  f"screen 1 {other.width}x{other.height} all black")

        phase("intro", lambda first: True)
        program.stdin.write(b"\n")  # the intro's line, read from standard input
        program.stdin.flush()
        phase("cycle", lambda first: len(first.colours()) >= 8)
        program.send_signal(signal.SIGTERM)
        program.wait(10)
        back = wait_until("the second desktop back", lambda: shot(display, 1).lit_box(), 60)
        print(f"after the end: screen 1 shows its desktop again, lit {back}")
        print(f"(screenshots in {work})")
        print("PASS")
        return 0
    except TestFailure as failure:
        print(f"FAIL: {failure}")
        return 1
    finally:
        if program and program.poll() is None:
            program.kill()
            program.wait()
        second.stdin.close()
        second.wait(5)
        xvfb.terminate()
        xvfb.wait(5)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
