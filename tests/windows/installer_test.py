"""tavik-setup.exe under wine, in a fresh prefix: /S installs both programs for the user and an
uninstaller in the user's programs list, /CURRENT with it makes tavik the current screen saver;
the uninstaller's /S leaves nothing behind. Checked by files and registry, not by exit codes
(a setup that cannot run at all still exits 0).

usage: installer_test.py SETUP_EXE
"""
import os
import shutil
import sys
import tempfile
import time

import wine
from wine import TestFailure, check, wait_until

UNINSTALL = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\tavik"
DESKTOP = r"HKCU\Control Panel\Desktop"
SETTINGS = r"HKCU\Software\tavik"
FILES = {"tavik.exe", "tavik.scr", "README.txt", "uninstall.exe"}


def main():
    setup = sys.argv[1]
    work = tempfile.mkdtemp(prefix="tavik-wine-setup-")
    w = None
    try:
        w = wine.Wine(work)
        check(w.reg_query(DESKTOP, "SCRNSAVE.EXE") is None, "the fresh prefix has a screen saver already")
        started = time.monotonic()
        w.run([setup, "/S", "/CURRENT"], timeout=120)
        installed = w.reg_query(UNINSTALL, "InstallLocation")
        check(installed, "no entry in the user's programs list")
        folder = w.unix_path(installed)
        check(folder.startswith(w.prefix) and "AppData" in installed and "Program Files" not in installed,
              f"installed in {installed}, not in the user's own folder")
        present = set(os.listdir(folder)) if os.path.isdir(folder) else set()
        check(present == FILES, f"{installed} holds {sorted(present)}")
        print(f"installed in {time.monotonic() - started:.1f} s into {installed}: {', '.join(sorted(present))}")
        uninstall = w.reg_query(UNINSTALL, "UninstallString")
        check(uninstall and uninstall.strip('"').endswith("uninstall.exe"), f"UninstallString {uninstall!r}")
        check(w.reg_query(UNINSTALL, "QuietUninstallString"), "no QuietUninstallString")
        current = w.reg_query(DESKTOP, "SCRNSAVE.EXE")
        check(current and current.lower() == (installed + "\\tavik.scr").lower(), f"SCRNSAVE.EXE is {current!r}")
        check(w.reg_query(DESKTOP, "ScreenSaveActive") == "1", "the screen saver is not active")

        # What the settings dialog stores, which the uninstaller takes away too.
        w.reg_add(SETTINGS, "Speed", "4")
        started = time.monotonic()
        w.run([os.path.join(folder, "uninstall.exe"), "/S"], timeout=60)
        # The uninstaller runs on from a copy of itself in the temporary folder.
        wait_until("the installed folder gone", lambda: not os.path.exists(folder), 60)
        wait_until("the programs list's entry gone", lambda: w.reg_query(UNINSTALL) is None, 30)
        print(f"uninstalled in {time.monotonic() - started:.1f} s")
        check(w.reg_query(SETTINGS) is None, "the settings are left in the registry")
        check(w.reg_query(DESKTOP, "SCRNSAVE.EXE") is None, "SCRNSAVE.EXE still names tavik")
        left = [os.path.join(d, f) for d, _, fs in os.walk(os.path.join(w.prefix, "drive_c")) for f in fs
                if "tavik" in f.lower() and not f.lower().startswith("tavik-setup")]
        check(not left, f"files left: {left}")
    except TestFailure as failure:
        print(f"FAIL: {failure}\n(logs in {work})")
        sys.exit(1)
    finally:
        if w:
            w.stop()
    shutil.rmtree(work, ignore_errors=True)
    print("PASS")


if __name__ == "__main__":
    main()
