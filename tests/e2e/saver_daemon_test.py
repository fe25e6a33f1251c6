"""tavik under the real screen-saver daemon: xscreensaver run as an unprivileged user, with its
own HOME whose .xscreensaver is as xscreensaver-settings writes it, with the line the README says
to add below `programs:` (read from the README) and the other hacks of the list disabled, in the
random mode; tavik found on the PATH, as the daemon's hacks folder holds it. -activate: the cycle
in the daemon's window; -deactivate: the tavik process gone, nothing of it left. Prints the CPU
of the hack during the cycle and the time from -deactivate to the process gone.

saver_daemon_test.py TAVIK README"""
import os
import re
import shutil
import subprocess
import sys
import time

from harness import (TestFailure, XServer, check, children_of, cycle_frame, picture_area,
                     require_tools, wait_until, workdir)

NOBODY = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
SETTINGS = """mode:\t\tone
selected:\t0
timeout:\t0:30:00
lock:\t\tFalse
fade:\t\tFalse
unfade:\t\tFalse
splash:\t\tFalse
dpmsEnabled:\tFalse
"""
# As xscreensaver-settings writes the list, the README's line put where it says.
PROGRAMS = """programs:\t\t\t\t\t\t\t\t      \\
{line}
-\t\t\t\tmaze --root\t\t\t\t    \\n\\
-  GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\
-\t\t\t\tattraction --root\t\t\t    \\n\\

"""
SYSTEM_DEFAULTS = "/etc/X11/app-defaults/XScreenSaver"


def descendants(pid):
    found = []
    for child in children_of(pid):
        found += [child] + descendants(child)
    return found


def program(pid):
    """The file the process runs."""
    try:
        return os.readlink(f"/proc/{pid}/exe")
    except OSError:
        return ""


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def documented_line(readme):
    """The README's line for the programs: resource of ~/.xscreensaver."""
    with open(readme) as f:
        lines = [line.rstrip("\n") for line in f if re.fullmatch(r"\s+tavik --root\s+\\n\\\n", line)]
    check(len(lines) == 1, f"{readme} has {len(lines)} lines for programs:, not one")
    return lines[0]


def run_daemon(name, work, hack, line, system):
    """The daemon with the line in ~/.xscreensaver, or (system) in a copy of the system's
    defaults that the daemon alone reads: Xt finds an application's defaults file through
    XFILESEARCHPATH, and a mount namespace cannot be had in every container."""
    home = os.path.join(work, name)
    os.mkdir(home)
    shutil.copy(hack, os.path.join(home, "tavik"))  # where the unprivileged user can run it
    hack = os.path.join(home, "tavik")
    with open(os.path.join(home, ".xscreensaver"), "w") as f:
        f.write(SETTINGS + ("" if system else PROGRAMS.format(line=line)))
    for path in (home, hack, os.path.join(home, ".xscreensaver")):
        os.chown(path, 65534, 65534)
    daemon_command = NOBODY + ["xscreensaver", "-no-splash"]
    if system:
        real = os.path.realpath(SYSTEM_DEFAULTS)
        with open(real) as f:
            defaults = f.read()
        check("\n*programs:" in defaults, f"no *programs: in {real}")
        head, rest = defaults.split("\n*programs:", 1)
        first, rest = rest.split("\n", 1)
        defaults_dir = os.path.join(work, "app-defaults")
        os.mkdir(defaults_dir)
        with open(os.path.join(defaults_dir, "XScreenSaver"), "w") as f:  # Xt looks for %N, the class
            f.write(f"{head}\n*programs:{first}\n{line}\n{rest}")
    x = XServer(home, 1280, 720)
    env = dict(x.env, HOME=home, PATH=home + os.pathsep + os.environ["PATH"])
    if system:
        env["XFILESEARCHPATH"] = os.path.join(defaults_dir, "%N")
    log = open(os.path.join(work, name + "-daemon.log"), "w")
    daemon = subprocess.Popen(daemon_command, env=env, stdout=log, stderr=log)
    command = lambda what: subprocess.run(NOBODY + ["xscreensaver-command", what], env=env,
                                          capture_output=True, text=True, timeout=20)
    try:
        wait_until(f"{name}: the daemon", lambda: command("-version").returncode == 0, 60)
        check(command("-activate").returncode == 0, f"{name}: -activate failed")
        pid = wait_until(f"{name}: tavik started by the daemon (see {log.name})",
                         lambda: [p for p in descendants(daemon.pid) if program(p) == hack], 20)[0]
        area = picture_area(x.width, x.height)

        def in_area():
            shot = cycle_frame(x)
            box = shot and shot.lit_box()
            return shot if box and box[0] >= area[0] and box[2] <= area[2] else None

        shot = wait_until(f"{name}: the cycle in the daemon's window", in_area, 60)
        shot.save_png(os.path.join(work, name + ".png"))
        print(f"{name}.png: lit {shot.lit_box()}, {len(shot.colours())} colours, picture area {area}")
        if not system:
            before, start = cpu_seconds(pid), time.monotonic()
            time.sleep(3)
            print(f"CPU of the hack in the cycle: {100 * (cpu_seconds(pid) - before) / (time.monotonic() - start):.0f} %")
        asked = time.monotonic()
        check(command("-deactivate").returncode == 0, f"{name}: -deactivate failed")
        wait_until(f"{name}: tavik gone", lambda: not os.path.exists(f"/proc/{pid}") or program(pid) != hack, 60)
        print(f"{name}: -deactivate to the tavik process gone: {time.monotonic() - asked:.3f} s")
        time.sleep(0.5)
        left = [p for p in descendants(daemon.pid) if program(p) == hack]
        check(not left, f"{name}: tavik processes left: {left}")
    finally:
        daemon.terminate()
        try:
            daemon.wait(5)
        except subprocess.TimeoutExpired:
            daemon.kill()
        x.stop()


def main(tavik, readme):
    require_tools("Xvfb", "xwd", "xscreensaver", "xscreensaver-command", "setpriv")
    work = workdir("saver-daemon")
    os.chmod(work, 0o755)
    try:
        line = documented_line(readme)
        print(f"the README's line: {line!r}")
        run_daemon("user", work, tavik, line, system=False)
        run_daemon("system", work, tavik, line, system=True)
        print("PASS")
        return 0
    except TestFailure as failure:
        print(f"FAIL: {failure}")
        return 1


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:3]))
