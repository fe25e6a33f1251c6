"""tavik under the real screen-saver daemon: xscreensaver run as an unprivileged user, with its
own HOME whose .xscreensaver lists tavik alone. -activate: the cycle in the daemon's window;
-deactivate: the tavik process gone, nothing of it left. Prints the CPU of the hack during the
cycle and the time from -deactivate to the process gone."""
import os
import shutil
import subprocess
import sys
import time

from harness import (TestFailure, XServer, check, children_of, cycle_frame, picture_area,
                     require_tools, wait_until, workdir)

NOBODY = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
SETTINGS = """mode:\t\tone
selected:\t0
programs:\t{tavik} --root
timeout:\t0:30:00
lock:\t\tFalse
fade:\t\tFalse
unfade:\t\tFalse
splash:\t\tFalse
dpmsEnabled:\tFalse
"""


def descendants(pid):
    found = []
    for child in children_of(pid):
        found += [child] + descendants(child)
    return found


def program(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            return f.read().split(b"\0")[0].decode()
    except OSError:
        return ""


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def main(tavik):
    require_tools("Xvfb", "xwd", "xscreensaver", "xscreensaver-command", "setpriv")
    work = workdir("saver-daemon")
    home = os.path.join(work, "home")
    os.mkdir(home)
    hack = os.path.join(home, "tavik")  # where the unprivileged user can run it
    shutil.copy(tavik, hack)
    with open(os.path.join(home, ".xscreensaver"), "w") as f:
        f.write(SETTINGS.format(tavik=hack))
    for path in (work, home, hack, os.path.join(home, ".xscreensaver")):
        os.chown(path, 65534, 65534)
    os.chmod(work, 0o755)
    x = XServer(work, 1280, 720)
    env = dict(x.env, HOME=home)
    log = open(os.path.join(work, "daemon.log"), "w")
    daemon = subprocess.Popen(NOBODY + ["xscreensaver", "-no-splash"], env=env, stdout=log, stderr=log)
    command = lambda what: subprocess.run(NOBODY + ["xscreensaver-command", what], env=env,
                                          capture_output=True, text=True, timeout=20)
    try:
        wait_until("the daemon", lambda: command("-version").returncode == 0, 20)
        check(command("-activate").returncode == 0, "-activate failed")
        pid = wait_until("tavik started by the daemon",
                         lambda: [p for p in descendants(daemon.pid) if program(p) == hack], 20)[0]
        area = picture_area(x.width, x.height)

        def in_area():
            shot = cycle_frame(x)
            box = shot and shot.lit_box()
            return shot if box and box[0] >= area[0] and box[2] <= area[2] else None

        shot = wait_until("the cycle in the daemon's window", in_area, 20)
        shot.save_png(os.path.join(work, "daemon.png"))
        print(f"daemon.png: lit {shot.lit_box()}, {len(shot.colours())} colours, picture area {area}")
        before, start = cpu_seconds(pid), time.monotonic()
        time.sleep(3)
        print(f"CPU of the hack in the cycle: {100 * (cpu_seconds(pid) - before) / (time.monotonic() - start):.0f} %")
        asked = time.monotonic()
        check(command("-deactivate").returncode == 0, "-deactivate failed")
        wait_until("tavik gone", lambda: not os.path.exists(f"/proc/{pid}") or program(pid) != hack, 5)
        print(f"-deactivate to the tavik process gone: {time.monotonic() - asked:.3f} s")
        time.sleep(0.5)
        left = [p for p in descendants(daemon.pid) if program(p) == hack]
        check(not left, f"tavik processes left: {left}")
        print("PASS")
        return 0
    except TestFailure as failure:
        print(f"FAIL: {failure}")
        return 1
    finally:
        daemon.terminate()
        try:
            daemon.wait(5)
        except subprocess.TimeoutExpired:
            daemon.kill()
        x.stop()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
