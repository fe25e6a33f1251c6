"""A wine prefix of the test's own, under an X server of the test's own.

The prefix is made fresh (wineboot), with no Mono or Gecko fetched and wine's X11 driver
unmanaged, so that a window goes at once without a window manager; stop() ends its wineserver
(wineserver -k under that prefix only), which ends every program still running in it.
"""
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from harness import TestFailure, check, wait_until  # noqa: E402,F401

WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"


class Wine:
    def __init__(self, workdir, display=None):
        self.prefix = os.path.join(workdir, "prefix")
        # What the programs write, for a failure to show; not a pipe, which wine's own processes
        # would hold open after the program ended.
        self.log = open(os.path.join(workdir, "wine.log"), "ab")
        self.env = dict(os.environ)
        for name in ("WAYLAND_DISPLAY", "DISPLAY", "TMUX", "TMUX_PANE"):
            self.env.pop(name, None)
        self.env.update(WINEPREFIX=self.prefix, WINEDLLOVERRIDES="mscoree,mshtml=", WINEDEBUG="-all",
                        WINEARCH="win64")
        if display:
            self.env["DISPLAY"] = display
        started = time.monotonic()
        self.run(["wineboot", "-i"], timeout=120)
        self.reg_add(r"HKCU\Software\Wine\X11 Driver", "Managed", "N")
        subprocess.run([WINESERVER, "-w"], env=self.env, timeout=60)
        # One server for the whole test, started here with the log for its output: a server that
        # a program started would hold that program's pipes open for seconds after it ended.
        subprocess.run([WINESERVER, "-p"], env=self.env, stdin=subprocess.DEVNULL, stdout=self.log,
                       stderr=self.log, timeout=30)
        self.boot_seconds = time.monotonic() - started

    def command(self, args):
        return [WINE] + list(args)

    def run(self, args, timeout=60):
        """Runs a program to its end; its output through files, since the system processes wine
        starts with a program inherit its standard handles and would hold a pipe open."""
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            code = subprocess.run(self.command(args), env=self.env, stdin=subprocess.DEVNULL, stdout=out,
                                  stderr=err, timeout=timeout).returncode
            out.seek(0)
            err.seek(0)
            return subprocess.CompletedProcess(args, code, out.read(), err.read())

    def start(self, args, **kwargs):
        kwargs.setdefault("stdout", self.log)
        kwargs.setdefault("stderr", self.log)
        return subprocess.Popen(self.command(args), env=self.env, **kwargs)

    def reg_add(self, key, name, value):
        result = self.run(["reg", "add", key, "/v", name, "/d", value, "/f"])
        check(result.returncode == 0, f"reg add {key} {name}: {result.stderr.decode(errors='replace')}")

    def reg_query(self, key, name=None):
        """The value's text, or None when the value (or key) is not there; with no name, whether
        the key is there."""
        args = ["reg", "query", key] + (["/v", name] if name else [])
        result = self.run(args)
        if result.returncode != 0:
            return None
        if name is None:
            return True
        for line in result.stdout.decode(errors="replace").splitlines():
            match = re.match(r"\s+(\S+)\s+REG_\w+\s*(.*)$", line)
            if match and match.group(1).lower() == name.lower():
                return match.group(2).strip()
        return None

    def unix_path(self, windows_path):
        result = self.run(["winepath", "-u", windows_path])
        return result.stdout.decode(errors="replace").strip()

    def stop(self):
        subprocess.run([WINESERVER, "-k"], env=self.env, timeout=30, capture_output=True)
