"""The screen-saver mode: the cycle alone in a window of the test's own or the root window.

saver_test.py TAVIK CLIENT SCENARIO, SCENARIO one of: window (400x300, then 800x450: the picture
follows, letterboxed), preview (the settings dialog's command line, --root with --window-id, into
a small window), root, sigterm (--root and the window given in XSCREENSAVER_WINDOW, as the daemon
runs it), sigint, sighup, destroyed, bad-id (a window that is not there, by option and by
environment; a bad XSCREENSAVER_WINDOW; no display), refused (InputOnly, too large at the start or
grown too large), display-killed (the X server killed under --root), display-frozen (the X
server stopped, then SIGTERM, SIGHUP, SIGQUIT), environment-only (XSCREENSAVER_WINDOW without
--root, good or bad, leaves the show alone), depth-N (a display of N-bit colour; at 30 also
without Render).
"""
import os
import resource
import signal
import subprocess
import sys
import time

from harness import (TestFailure, XServer, check, cycle_frame, picture_area, require_tools,
                     wait_until, workdir)


class Client:
    """The test's own X window, driven through the window client's standard input."""

    def __init__(self, program, x, width, height, *kind):
        self.process = subprocess.Popen([program, str(width), str(height), *kind], env=x.env, text=True,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.id = int(self.process.stdout.readline())

    def do(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        check(self.process.stdout.readline().strip() == "ok", f"the window client did not do {command}")

    def stop(self):
        self.process.stdin.close()
        self.process.wait(5)


def start(tavik, x, work, *args, env=None, address_space=None):
    """address_space: a limit in bytes on the process's memory."""
    out, err = open(os.path.join(work, "out"), "w+"), open(os.path.join(work, "err"), "w+")
    limit = address_space and (lambda: resource.setrlimit(resource.RLIMIT_AS, (address_space, address_space)))
    process = subprocess.Popen([tavik, *args], env=env or x.env, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                               preexec_fn=limit)
    return process, out, err


def finish(process, out, err, code=0, timeout=60):
    """The exit code is `code`; returns standard output and standard error."""
    rc = process.wait(timeout)
    out.seek(0)
    err.seek(0)
    texts = out.read(), err.read()
    check(rc == code, f"exit code {rc}, not {code}; stderr: {texts[1]!r}")
    return texts


def picture_in(x, window_box, shot_name, work):
    """Waits for the cycle's picture to fill the 4:3 area of window_box (x0, y0, w, h), black
    around it; saves the screenshot."""
    x0, y0, w, h = window_box
    a = picture_area(w, h)
    area = (x0 + a[0], y0 + a[1], x0 + a[2], y0 + a[3])

    def shown():
        shot = cycle_frame(x)
        if shot is None:
            return None
        box = shot.lit_box()
        # Lit pixels only in the area, and spread over most of it.
        ok = (box and box[0] >= area[0] and box[1] >= area[1] and box[2] <= area[2] and box[3] <= area[3]
              and box[2] - box[0] > (area[2] - area[0]) // 2 and box[3] - box[1] > (area[3] - area[1]) // 2)
        return shot if ok else None

    shot = wait_until(f"the cycle in {area}", shown, 60)
    shot.save_png(os.path.join(work, shot_name))
    print(f"{shot_name}: lit {shot.lit_box()} in the picture area {area}")


def scenario(name, tavik, client_program, x, work):
    if name.startswith("depth-"):
        # A display of fewer or more colour bits than 24: drawn at any TrueColor depth, into a
        # window of the test's own and into the root; 8-bit PseudoColor is said in one line, exit 1.
        for into in ("window", "root"):
            client = Client(client_program, x, 400, 300) if into == "window" else None
            args, box = ((["--window-id", str(client.id)], (0, 0, 400, 300)) if client else
                         (["--root"], (0, 0, x.width, x.height)))
            process, out, err = start(tavik, x, work, *args)
            if name == "depth-8":
                stdout, stderr = finish(process, out, err, code=1)
                check(stdout == "" and stderr.count("\n") == 1 and "8-bit PseudoColor" in stderr,
                      f"{args}: printed {stdout!r} and {stderr!r}")
                print(f"{name} {args[0]}: {stderr.strip()}")
            else:
                picture_in(x, box, f"{name}-{into}.png", work)
                process.send_signal(signal.SIGTERM)
                check(finish(process, out, err) == ("", ""), f"{args}: it printed something")
            if client:
                client.stop()
        if name == "depth-30":
            # 10-bit channels are drawn only by Render: without it, said in one line.
            plain = XServer(work, 640, 480, 30, options=("-extension", "RENDER"))
            try:
                process, out, err = start(tavik, plain, work, "--root")
                stdout, stderr = finish(process, out, err, code=1)
                check(stdout == "" and stderr.count("\n") == 1 and "30-bit TrueColor" in stderr,
                      f"without Render: printed {stdout!r} and {stderr!r}")
                print(f"{name} without Render: {stderr.strip()}")
            finally:
                plain.stop()
        return
    if name == "bad-id":
        for args, env, line in (
                (["--window-id", "0x7ffffff"], {}, "tavik: no X window 134217727\n"),
                (["--root"], {"XSCREENSAVER_WINDOW": "0x7ffffff"}, "tavik: no X window 134217727\n"),
                (["--root"], {"XSCREENSAVER_WINDOW": "junk"}, "tavik: XSCREENSAVER_WINDOW is not a window id: 'junk'\n"),
                (["--root"], {"DISPLAY": None}, "tavik: cannot open the X display\n")):
            run_env = {k: v for k, v in dict(x.env, **env).items() if v is not None}
            process, out, err = start(tavik, x, work, *args, env=run_env)
            stdout, stderr = finish(process, out, err, code=1)
            check(stdout == "" and stderr == line, f"{args}: printed {stdout!r} and {stderr!r}")
        return
    if name == "refused":
        # Windows that cannot be drawn into: InputOnly; larger than a surface can be (X's largest)
        # or than the memory allowed (1 GiB for a surface of 1 GiB), at the start and grown to it
        # while the cycle is drawn. One line, exit 1.
        huge = "cannot be drawn into: Out of memory\n"
        for size, kind, grown, limit, line in (
                ((400, 300), ["input-only"], None, None, "is InputOnly: nothing can be drawn into it\n"),
                ((32767, 32767), [], None, None, "of 32767x32767 pixels " + huge),
                ((400, 300), [], (32767, 32767), None, "of 32767x32767 pixels " + huge),
                ((16384, 16384), [], None, 1 << 30, "of 16384x16384 pixels " + huge),
                ((400, 300), [], (16384, 16384), 1 << 30, "of 16384x16384 pixels " + huge)):
            client = Client(client_program, x, *size, *kind)
            process, out, err = start(tavik, x, work, "--window-id", str(client.id), address_space=limit)
            if grown:
                picture_in(x, (0, 0, *size), "before-growing.png", work)
                client.do(f"resize {grown[0]} {grown[1]}")
            stdout, stderr = finish(process, out, err, code=1)
            check(stdout == "" and stderr == f"tavik: X window {client.id} {line}",
                  f"{size} {kind} grown to {grown}, memory {limit}: printed {stdout!r} and {stderr!r}")
            print(f"{size} {kind} grown to {grown}, memory {limit}: {stderr.strip()}")
            client.stop()
        return
    if name == "display-killed":
        # The X server gone under --root: one line and exit 3, as in the show, not Xlib's message.
        process, out, err = start(tavik, x, work, "--root")
        picture_in(x, (0, 0, x.width, x.height), "root.png", work)
        x.process.kill()  # this test's own Xvfb
        ended = time.monotonic()
        stdout, stderr = finish(process, out, err, code=3)
        check(stdout == "" and stderr == "tavik: lost the connection to the display\n",
              f"printed {stdout!r} and {stderr!r}")
        print(f"X server killed: exit 3, the process gone {time.monotonic() - ended:.3f} s after")
        return
    if name == "display-frozen":
        # The X server stopped: the end cannot wait for the window; every asking signal still
        # ends the saver as it always does, with 0.
        for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT):
            process, out, err = start(tavik, x, work, "--root")
            picture_in(x, (0, 0, x.width, x.height), "root.png", work)
            os.kill(x.process.pid, signal.SIGSTOP)  # this test's own Xvfb
            try:
                time.sleep(0.2)  # the next frame waits for the server
                sent = time.monotonic()
                process.send_signal(number)
                check(finish(process, out, err) == ("", ""), f"{number.name}: it printed something")
                print(f"{number.name} with the X server stopped: exit 0 after {time.monotonic() - sent:.3f} s")
                check(x.process.poll() is None and open(f"/proc/{x.process.pid}/stat").read().split(")")[1].split()[0] == "T",
                      "the X server is not stopped")
            finally:
                os.kill(x.process.pid, signal.SIGCONT)
        return
    if name == "root":
        process, out, err = start(tavik, x, work, "--root")
        picture_in(x, (0, 0, x.width, x.height), "root.png", work)
        process.send_signal(signal.SIGTERM)
        check(finish(process, out, err) == ("", ""), "the root run printed something")
        return
    if name == "preview":
        # xscreensaver-settings runs the description's command with the window id added.
        client = Client(client_program, x, 200, 150)
        process, out, err = start(tavik, x, work, "--root", "--speed", "2", "--window-id", f"0x{client.id:X}")
        picture_in(x, (0, 0, 200, 150), "preview.png", work)
        process.send_signal(signal.SIGTERM)
        check(finish(process, out, err) == ("", ""), "the preview printed something")
        client.stop()
        return
    client = Client(client_program, x, 400, 300)
    if name == "environment-only":
        # Not a screen saver: --in-terminal with no terminal gives the show's report, exit 0.
        for given in ("junk", hex(client.id)):
            process, out, err = start(tavik, x, work, "--in-terminal", env=dict(x.env, XSCREENSAVER_WINDOW=given))
            stdout, stderr = finish(process, out, err)
            check("Illegal function call" in stdout, f"XSCREENSAVER_WINDOW={given}: printed {stdout!r} and {stderr!r}")
        client.stop()
        return
    if name == "sigterm":  # the daemon's way: --root, the window in the environment
        process, out, err = start(tavik, x, work, "--root", env=dict(x.env, XSCREENSAVER_WINDOW=hex(client.id)))
    else:
        process, out, err = start(tavik, x, work, "--window-id", hex(client.id) if name == "window" else str(client.id))
    picture_in(x, (0, 0, 400, 300), "preview.png", work)
    if name == "window":
        # Keys and the mouse are the daemon's: they do not end the screen saver.
        x.run("xdotool", "mousemove", "--window", str(client.id), "50", "50", "click", "1")
        x.run("xdotool", "key", "--window", str(client.id), "x", "Escape", "Return")
        time.sleep(0.5)
        check(process.poll() is None, f"a key or a click ended it, exit code {process.poll()}")
        client.do("resize 800 450")
        picture_in(x, (0, 0, 800, 450), "resized.png", work)
        process.send_signal(signal.SIGTERM)
    elif name == "destroyed":
        client.do("destroy")
    else:
        process.send_signal({"sigterm": signal.SIGTERM, "sigint": signal.SIGINT, "sighup": signal.SIGHUP}[name])
    ended = time.monotonic()
    check(finish(process, out, err) == ("", ""), "it printed something")
    print(f"{name}: exit 0, nothing printed, the process gone {time.monotonic() - ended:.3f} s after")
    client.stop()


def main(tavik, client_program, name):
    require_tools("Xvfb", "xwd", "xdotool")
    work = workdir("saver")
    x = XServer(work, 1280, 720, int(name[len("depth-"):]) if name.startswith("depth-") else 24)
    try:
        scenario(name, tavik, client_program, x, work)
        print("PASS")
        return 0
    except TestFailure as failure:
        print(f"FAIL: {failure}")
        return 1
    finally:
        x.stop()


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
