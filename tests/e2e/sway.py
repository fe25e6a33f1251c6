"""sway headless for the end-to-end runs: two outputs side by side drawn by the pixman renderer,
run as the unprivileged user when the test is root (sway refuses root), its programs (swaymsg,
grim, wtype, swayidle, the test's own) run as that user too, and grim's screenshots as Images.
"""
import json
import os
import shutil
import subprocess

from harness import Image, check, clean_environment, picture_area, wait_until

NOBODY = 65534
# name, width, height, x: the first is the primary, SDL's display 0.
OUTPUTS = (("HEADLESS-1", 1280, 720, 0), ("HEADLESS-2", 1024, 768, 1280))


def as_user():
    """The prefix that runs a command as the unprivileged user: none when the test is not root."""
    if os.geteuid() != 0:
        return []
    return ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups"]


def give_to_user(path):
    if os.geteuid() == 0:
        os.chown(path, NOBODY, NOBODY)


def copy_programs(work, *programs):
    """The programs copied where the user can run them (a build folder may be closed to it), in
    a folder to put on the PATH; their new paths. ThreadSanitizer's suppressions, when a run names
    them, are copied there too: a sanitized program that cannot read them does not start."""
    folder = os.path.join(work, "bin")
    os.makedirs(folder, exist_ok=True)
    os.chmod(folder, 0o755)
    options = os.environ.get("TSAN_OPTIONS", "").split(":")
    for i, option in enumerate(options):
        if option.startswith("suppressions="):
            copy = os.path.join(folder, "tsan.supp")
            shutil.copy(option.split("=", 1)[1], copy)
            os.chmod(copy, 0o644)
            options[i] = f"suppressions={copy}"
    if "TSAN_OPTIONS" in os.environ:
        os.environ["TSAN_OPTIONS"] = ":".join(options)
    copies = []
    for program in programs:
        copy = os.path.join(folder, os.path.basename(program))
        shutil.copy(program, copy)
        os.chmod(copy, 0o755)
        copies.append(copy)
    return copies


class Sway:
    def __init__(self, work):
        os.chmod(work, 0o755)
        self.work = work
        self.runtime = os.path.join(work, "runtime")
        os.mkdir(self.runtime, 0o700)
        give_to_user(self.runtime)
        config = os.path.join(work, "sway.config")
        with open(config, "w") as f:
            f.write("xwayland disable\n")
            for name, width, height, x in OUTPUTS:
                f.write(f"output {name} resolution {width}x{height} position {x} 0\n")
        os.chmod(config, 0o644)
        env = clean_environment()
        env.update(XDG_RUNTIME_DIR=self.runtime, HOME=work, WLR_BACKENDS="headless", WLR_RENDERER="pixman",
                   WLR_LIBINPUT_NO_DEVICES="1", WLR_HEADLESS_OUTPUTS=str(len(OUTPUTS)))
        self.log = open(os.path.join(work, "sway.log"), "w")
        self.process = subprocess.Popen(as_user() + ["sway", "-c", config], env=env, stdout=self.log,
                                        stderr=self.log)

        def sockets():
            names = os.listdir(self.runtime)
            display = [n for n in names if n.startswith("wayland-") and not n.endswith(".lock")]
            ipc = [n for n in names if n.startswith("sway-ipc.")]
            return (display[0], ipc[0]) if display and ipc else None

        display, ipc = wait_until(f"sway's sockets (see {self.log.name})", sockets, 20)
        self.env = dict(env, WAYLAND_DISPLAY=display, SWAYSOCK=os.path.join(self.runtime, ipc))
        wait_until("sway's two outputs", lambda: len(self.outputs()) == len(OUTPUTS), 20)

    def command(self, *args):
        return as_user() + list(args)

    def run(self, *args, check_rc=True):
        result = subprocess.run(self.command(*args), env=self.env, capture_output=True, text=True, timeout=20)
        check(not check_rc or result.returncode == 0, f"{args[0]} failed: {result.stderr.strip()}")
        return result

    def popen(self, *args, **kwargs):
        return subprocess.Popen(self.command(*args), env=dict(self.env, **kwargs.pop("env", {})), **kwargs)

    def outputs(self):
        result = self.run("swaymsg", "-r", "-t", "get_outputs", check_rc=False)
        return [o for o in json.loads(result.stdout or "[]") if o.get("active")] if result.returncode == 0 else []

    def fullscreen_views(self):
        """The output each full-screen view is on, by the views' app ids."""
        tree = json.loads(self.run("swaymsg", "-r", "-t", "get_tree").stdout)
        found = []

        def walk(node, output):
            if node.get("type") == "output":
                output = node["name"]
            if node.get("fullscreen_mode") and node.get("app_id") is not None:
                found.append((node["app_id"], output))
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child, output)

        walk(tree, None)
        return found

    def screenshot(self):
        """The outputs as one Image, as grim lays them out."""
        data = subprocess.run(self.command("grim", "-t", "ppm", "-"), env=self.env, capture_output=True,
                              timeout=20, check=True).stdout
        header = data.split(b"\n", 3)
        check(header[0] == b"P6" and header[2] == b"255", f"grim: not an 8-bit PPM: {data[:20]!r}")
        width, height = map(int, header[1].split())
        rgb = header[3]
        return Image(width, height, rgb[0::3], rgb[1::3], rgb[2::3])

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()
        self.log.close()


def output_box(index):
    """Where an output is in grim's picture: (x0, y0, x1, y1), inclusive."""
    _, width, height, x = OUTPUTS[index]
    return (x, 0, x + width - 1, height - 1)


def saver_shown(shot):
    """The cycle in the first output's 4:3 area, and the second output black: the screenshot, or None."""
    _, width, height, _ = OUTPUTS[0]
    area = picture_area(width, height)
    first = shot.crop(output_box(0))
    box = first.lit_box()
    # Scaled to the output's height: the cycle's figures reach across most of the area.
    drawn = (box and box[0] >= area[0] and box[2] <= area[2] and len(first.colours()) >= 8
             and box[2] - box[0] > 0.75 * (area[2] - area[0]) and box[3] - box[1] > 0.75 * (area[3] - area[1]))
    return shot if drawn and shot.crop(output_box(1)).lit_box() is None else None
