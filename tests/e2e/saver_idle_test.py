"""tavik --saver started by real idle daemons, with the lines the manual page gives:

swayidle   sway headless (two outputs) with a keyboard and a pointer on its seat; swayidle's
           timeout starts the saver four times: grim shows the cycle on the first output in the
           4:3 area and the second output black, both full screen; wtype's key ends the first
           run, a move of 2 pixels (swaymsg seat - cursor move) does not end the second and one
           of 60 does, a click the third, the wheel the fourth; exit status 0 each time. The runs
           after the first start when the seat's keyboard used last (wtype's) is gone, which
           gave SDL no keymap before the modifiers (SIGSEGV without the program's guard).
held-key   the same sway; a key of wtype's held down while the saver's window appears, so that
           its first keyboard focus comes with a key held, before any layout is known (SIGSEGV
           in SDL without the guard); a key after it ends the saver with 0. It reads no
           terminal (none of its descriptors is one) and writes nothing.
show       sway with nothing on its seat, as the show's fault was seen: the show (the intro's
           line from standard input) in its cycle ends on wtype's letter with status 0 (SDL,
           finding no keyboard when it started, started no text input and gave a letter no text
           before the program asked for text input).
xautolock  Xvfb: xautolock -locknow starts the saver: the cycle in the 4:3 area; a pointer
           move of 2 pixels does not end it and one of 40 does, then a key, a click, the wheel,
           SIGHUP and SIGTERM (as xss-lock ends its notifier) end later runs; exit status 0
           each time.

Usage: saver_idle_test.py TAVIK WAYLAND_SEAT MAN_PAGE SCENARIO
"""
import os
import re
import shlex
import signal
import subprocess
import sys
import time

from harness import TestFailure, XServer, check, children_of, inside, program_of, require_tools, wait_until, workdir
from sway import Sway, copy_programs, give_to_user, saver_shown

# How long the runs wait for what the daemons and the compositor do (polled, never slept).
DEADLINE = 30


def documented(man_page, command):
    """The manual page's example line that starts with `command`, as the manual shows it."""
    with open(man_page) as f:
        lines = [line.rstrip("\n").replace("\\-", "-").replace("\\e", "\\") for line in f]
    found = [line for line in lines if re.match(rf"(exec )?{command} ", line)]
    check(found, f"{man_page} has no line for {command}")
    return found[0].removeprefix("exec ")


def with_status(line, status):
    """The documented line with its `tavik --saver` made to write its exit status to `status`."""
    check("'tavik --saver'" in line, f"no 'tavik --saver' in {line!r}")
    return line.replace("'tavik --saver'", shlex.quote(f"tavik --saver; echo $? >> {status}"))


def statuses(path):
    try:
        with open(path) as f:
            return f.read().split()
    except FileNotFoundError:
        return []


def descendants(pid):
    found = []
    for child in children_of(pid):
        found += [child] + descendants(child)
    return found


def saver_of(daemon, tavik, known):
    """The tavik process the daemon has started that is not among `known`."""
    found = [p for p in descendants(daemon.pid) if program_of(p) == tavik and p not in known]
    return found[0] if found else None


def gone(pid):
    return not os.path.exists(f"/proc/{pid}") or open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()[0] == "Z"


def pictures_go_on(screenshot, count=2):
    """Waits for `count` new pictures, each differing from the one before: the program has served
    its window (and read its input) since."""
    last = screenshot()
    for _ in range(count):
        def changed():
            nonlocal last
            shot = screenshot()
            if shot.red != last.red or shot.green != last.green:
                last = shot
                return True
            return False
        wait_until("a new picture", changed, DEADLINE)


def ended(pid, status, runs, what):
    wait_until(f"the saver gone after {what}", lambda: gone(pid), DEADLINE)
    wait_until(f"the exit status after {what}", lambda: len(statuses(status)) >= runs, DEADLINE)
    check(statuses(status)[runs - 1] == "0", f"exit status {statuses(status)[runs - 1]} after {what}")


def swayidle(work, tavik, seat_helper, man_page):
    tavik, seat_helper = copy_programs(work, tavik, seat_helper)
    sway = Sway(work)
    helper = daemon = None
    try:
        helper = sway.popen(seat_helper, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        check(helper.stdout.readline().strip() == "ready", "the seat's keyboard and pointer")
        status = os.path.join(work, "status")
        line = with_status(documented(man_page, "swayidle"), status).replace("timeout 300", "timeout 1")
        print(f"swayidle: {line}")
        give_to_user(work)  # the status file is the user's to write
        daemon = sway.popen(*shlex.split(line), env={"PATH": os.path.dirname(tavik) + os.pathsep + os.environ["PATH"]})
        known = []
        ends = [
            ("wtype's key", lambda: sway.run("wtype", "x")),
            ("a move of 60 pixels", lambda: sway.run("swaymsg", "seat", "-", "cursor", "move", "60", "40")),
            ("a click", lambda: [sway.run("swaymsg", "seat", "-", "cursor", action, "button1")
                                 for action in ("press", "release")]),
            ("the wheel", lambda: sway.run("swaymsg", "seat", "-", "cursor", "press", "button4")),
        ]
        for run, (what, end) in enumerate(ends, 1):
            pid = wait_until(f"run {run}: the saver started by swayidle", lambda: saver_of(daemon, tavik, known), DEADLINE)
            known.append(pid)
            # A window of its own on each output, full screen.
            wait_until(f"run {run}: the saver's windows full screen on both outputs",
                       lambda: sorted(o for a, o in sway.fullscreen_views() if a == "tavik") == ["HEADLESS-1", "HEADLESS-2"],
                       DEADLINE)
            wait_until(f"run {run}: the cycle on the first output, the second black", lambda: saver_shown(sway.screenshot()),
                       DEADLINE)
            if run == 1:
                sway.screenshot().save_png(os.path.join(work, "sway.png"))
            if run == 2:
                sway.run("swaymsg", "seat", "-", "cursor", "move", "2", "2")
                pictures_go_on(sway.screenshot)
                check(not gone(pid), "a move of 2 pixels ended the saver")
            end()
            ended(pid, status, run, what)
            print(f"run {run}: ended by {what}, status 0")
            # sway takes its own clicks for no activity: a nudge, so that swayidle idles anew.
            sway.run("swaymsg", "seat", "-", "cursor", "move", "1", "0")
    finally:
        for process in (daemon, helper):
            if process:
                process.terminate()
                process.wait(10)
        sway.stop()


def held_key(work, tavik, seat_helper, man_page):
    tavik, seat_helper = copy_programs(work, tavik, seat_helper)
    sway = Sway(work)
    helper = holder = saver = None
    try:
        helper = sway.popen(seat_helper, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        check(helper.stdout.readline().strip() == "ready", "the seat's keyboard and pointer")
        # A key held down on a keyboard of wtype's while the saver's window appears: the
        # window's first keyboard focus comes with it, before any layout is known.
        holder = sway.popen("wtype", "-P", "a", "-s", "4000", "-p", "a")
        saver = sway.popen(tavik, "--saver", stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        saver.stdin.write(b"typed into standard input\n")
        saver.stdin.flush()
        def shown():
            check(saver.poll() is None, f"the saver ended with {saver.returncode} as it appeared")
            return saver_shown(sway.screenshot())
        wait_until("the cycle on the first output", shown, DEADLINE)
        ttys = [os.readlink(f"/proc/{saver.pid}/fd/{fd}") for fd in os.listdir(f"/proc/{saver.pid}/fd")]
        check(not [t for t in ttys if t.startswith(("/dev/pts/", "/dev/tty"))], f"a terminal among {ttys}")
        holder.wait(DEADLINE)
        check(saver.poll() is None, f"the saver ended with {saver.returncode} before a key")
        sway.run("wtype", "x")
        out, err = saver.communicate(timeout=DEADLINE)
        check(saver.returncode == 0, f"exit status {saver.returncode}; standard error: {err!r}")
        check(not out and not err, f"written: {out!r} {err!r}")
        print("a key held as it appeared, then a key: status 0, nothing written")
    finally:
        for process in (saver, holder):
            if process and process.poll() is None:
                process.kill()
        if helper:
            helper.terminate()
            helper.wait(10)
        sway.stop()


def show(work, tavik, seat_helper, man_page):
    (tavik,) = copy_programs(work, tavik)
    sway = Sway(work)
    program = None
    try:
        program = sway.popen(tavik, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             env={"SDL_VIDEODRIVER": "wayland"})
        program.stdin.write(b"hi\n")
        program.stdin.close()

        def cycle():
            check(program.poll() is None, f"the show ended with {program.returncode}")
            return saver_shown(sway.screenshot())
        wait_until("the show's cycle on the first output", cycle, DEADLINE)
        # Nothing on the seat: each wtype is a keyboard of its own, which may come and go before
        # the program has bound it; letters until one reaches it.
        deadline = time.monotonic() + DEADLINE
        while program.poll() is None:
            check(time.monotonic() < deadline, f"the show still runs {DEADLINE} s after wtype's first letter")
            sway.run("wtype", "x")
            try:
                program.wait(1)
            except subprocess.TimeoutExpired:
                pass
        check(program.returncode == 0, f"exit status {program.returncode}: {program.stderr.read()!r}")
        print("the show ended by wtype's letter: status 0")
    finally:
        if program and program.poll() is None:
            program.kill()
        sway.stop()


def xautolock(work, tavik, seat_helper, man_page):
    x = XServer(work, 1280, 720)
    daemon = None
    try:
        status = os.path.join(work, "status")
        line = with_status(documented(man_page, "xautolock"), status)
        print(f"xautolock: {line}")
        env = dict(x.env, PATH=os.path.dirname(os.path.realpath(tavik)) + os.pathsep + os.environ["PATH"])
        daemon = subprocess.Popen(shlex.split(line), env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        tavik = os.path.realpath(tavik)
        known = []
        # xss-lock ends its notifier with SIGHUP when the user comes back, SIGTERM for the locker.
        ends = [
            ("a move of 40 pixels", ["mousemove_relative", "40", "30"]),
            ("a key", ["key", "x"]),
            ("a click", ["click", "1"]),
            ("the wheel", ["click", "4"]),
            ("SIGHUP", signal.SIGHUP),
            ("SIGTERM", signal.SIGTERM),
        ]
        for run, (what, end) in enumerate(ends, 1):
            # -locknow is taken once the daemon is up: again until the saver is there.
            def started():
                x.run("xautolock", "-locknow", check_rc=False)
                return wait_until_quietly(lambda: saver_of(daemon, tavik, known), 1)
            pid = wait_until(f"run {run}: the saver started by xautolock", started, DEADLINE)
            known.append(pid)

            def cycle():
                shot = x.screenshot()
                return len(shot.colours()) >= 8 and inside(shot.lit_box(), x.area)
            # The root keeps the last run's pictures: this run's window, then its pictures.
            wait_until(f"run {run}: the saver's window", lambda: x.visible_windows("^tavik$"), DEADLINE)
            wait_until(f"run {run}: the cycle in the 4:3 area", cycle, DEADLINE)
            pictures_go_on(x.screenshot, 1)
            if run == 1:
                x.run("xdotool", "mousemove_relative", "2", "2")
                pictures_go_on(x.screenshot)
                check(not gone(pid), "a move of 2 pixels ended the saver")
            if isinstance(end, list):
                x.run("xdotool", *end)
            else:
                os.kill(pid, end)  # the daemon's child: this test's own
            ended(pid, status, run, what)
            print(f"run {run}: ended by {what}, status 0")
    finally:
        if daemon:
            daemon.terminate()
            daemon.wait(10)
        x.stop()


def wait_until_quietly(predicate, timeout):
    try:
        return wait_until("", predicate, timeout)
    except TestFailure:
        return None


SCENARIOS = {"swayidle": (swayidle, ["sway", "swayidle", "swaymsg", "grim", "wtype"]),
             "held-key": (held_key, ["sway", "swaymsg", "grim", "wtype"]),
             "show": (show, ["sway", "swaymsg", "grim", "wtype"]),
             "xautolock": (xautolock, ["Xvfb", "xwd", "xdotool", "xautolock"])}


def main(tavik, seat_helper, man_page, scenario):
    body, tools = SCENARIOS[scenario]
    require_tools(*tools, *(["setpriv"] if os.geteuid() == 0 else []))
    work = workdir(f"saver-{scenario}")
    try:
        body(work, tavik, seat_helper, man_page)
    except TestFailure as failure:
        print(f"FAIL: {failure}\n(logs in {work})")
        return 1
    subprocess.run(["rm", "-rf", work])
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:5]))
