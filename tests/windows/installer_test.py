"""tavik-setup.exe under wine, each scenario in a fresh prefix of its own. Checked by files and
registry, and by exit codes where the installer has its own (an uninstaller started as users start
it hands over to a copy of itself and exits 0 at once: run in place with _?= it gives its own).

usage: installer_test.py SCENARIO SETUP_EXE VERSION WINDOW_EXE
  install  /S: both programs, the README for Windows, an uninstaller in the programs list, the two
           Start-menu entries, tavik not current; /S /CURRENT over it: tavik current and active;
           the uninstaller's icon and version; uninstall.exe /S leaves nothing, the user's
           settings as they were
  failed   /S /D= a folder that cannot be made: a non-zero exit, nothing registered or written
  running  uninstall.exe /S while another program holds tavik.scr open: exit 2, nothing
           removed; then while the installed tavik.scr /s runs: the saver ended, every file and
           the folder gone
  again    a second /S /CURRENT /D= another folder: it updates the first where it is; after the
           uninstall the user's own screen saver and ScreenSaveActive are back as they were
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import wine
from wine import TestFailure, check, wait_until
from resources_test import check_icon_and_version

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402

UNINSTALL = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\tavik"
DESKTOP = r"HKCU\Control Panel\Desktop"
SETTINGS = r"HKCU\Software\tavik"
FILES = {"tavik.exe", "tavik.scr", "README.txt", "uninstall.exe"}
SHORTCUTS = {"tavik.lnk", "tavik screen saver settings.lnk"}
USERS_SAVER = r"C:\windows\system32\users-own.scr"


def shortcuts(w):
    folder = start_menu_folder(w)
    return {f for f in os.listdir(folder) if "tavik" in f.lower()} if os.path.isdir(folder) else set()


def start_menu_folder(w):
    result = w.run(["cmd", "/c", "echo", "%APPDATA%"])
    appdata = result.stdout.decode(errors="replace").strip()
    return w.unix_path(appdata + r"\Microsoft\Windows\Start Menu\Programs")


def tavik_files(w):
    return [os.path.join(d, f) for d, _, fs in os.walk(os.path.join(w.prefix, "drive_c")) for f in fs
            if "tavik" in f.lower() and not f.lower().startswith("tavik-setup")]


def install(w, setup, *args, expect_entry=True):
    result = w.run([setup, "/S", *args], timeout=120)
    installed = w.reg_query(UNINSTALL, "InstallLocation")
    if expect_entry:
        check(installed, f"no entry in the user's programs list (exit code {result.returncode})")
    return result.returncode, installed


def uninstall(w, folder):
    w.run([os.path.join(folder, "uninstall.exe"), "/S"], timeout=60)
    # The uninstaller runs on from a copy of itself in the temporary folder.
    wait_until("the installed folder gone", lambda: not os.path.exists(folder), 60)
    wait_until("the programs list's entry gone", lambda: w.reg_query(UNINSTALL) is None, 30)


def set_users_saver(w):
    w.reg_add(DESKTOP, "SCRNSAVE.EXE", USERS_SAVER)
    w.reg_add(DESKTOP, "ScreenSaveActive", "0")


def check_users_saver(w):
    saver, active = w.reg_query(DESKTOP, "SCRNSAVE.EXE"), w.reg_query(DESKTOP, "ScreenSaveActive")
    check(saver == USERS_SAVER, f"SCRNSAVE.EXE is {saver!r}, not the user's own")
    check(active == "0", f"ScreenSaveActive is {active!r}, not the user's 0")


def scenario_install(work, w, setup, version, _x, _window):
    check(w.reg_query(DESKTOP, "SCRNSAVE.EXE") is None, "the fresh prefix has a screen saver already")
    started = time.monotonic()
    code, installed = install(w, setup)
    check(code == 0, f"/S exited {code}")
    folder = w.unix_path(installed)
    check(folder.startswith(w.prefix) and "AppData" in installed and "Program Files" not in installed,
          f"installed in {installed}, not in the user's own folder")
    present = set(os.listdir(folder)) if os.path.isdir(folder) else set()
    check(present == FILES, f"{installed} holds {sorted(present)}")
    print(f"installed in {time.monotonic() - started:.1f} s into {installed}: {', '.join(sorted(present))}")
    check(shortcuts(w) == SHORTCUTS, f"the Start menu has {sorted(shortcuts(w))}")
    with open(os.path.join(folder, "README.txt"), "rb") as f:
        readme = f.read()
    check(readme.startswith(b"\xef\xbb\xbf") and b"\r\n" in readme and b"\n" not in readme.replace(b"\r\n", b""),
          "README.txt is not UTF-8 with its mark and CRLF line ends")
    check(f"tavik {version} for Windows".encode() in readme, "README.txt does not name the version")
    check(w.reg_query(DESKTOP, "SCRNSAVE.EXE") is None, "/S without /CURRENT made tavik the current screen saver")
    uninstall_string = w.reg_query(UNINSTALL, "UninstallString")
    check(uninstall_string and uninstall_string.strip('"').endswith("uninstall.exe"), f"UninstallString {uninstall_string!r}")
    check(w.reg_query(UNINSTALL, "QuietUninstallString"), "no QuietUninstallString")
    check(w.reg_query(UNINSTALL, "DisplayVersion") == version, "the programs list shows another version")
    check_icon_and_version(os.path.join(folder, "uninstall.exe"), version)

    code, again = install(w, setup, "/CURRENT")
    check(code == 0 and again == installed, f"/S /CURRENT: exit code {code}, into {again}")
    current = w.reg_query(DESKTOP, "SCRNSAVE.EXE")
    check(current and current.lower() == (installed + "\\tavik.scr").lower(), f"SCRNSAVE.EXE is {current!r}")
    check(w.reg_query(DESKTOP, "ScreenSaveActive") == "1", "the screen saver is not active")
    print("the Start menu's two entries; /CURRENT made tavik current and active")

    # What the settings dialog stores, which the uninstaller takes away too.
    w.reg_add(SETTINGS, "Speed", "4")
    started = time.monotonic()
    uninstall(w, folder)
    print(f"uninstalled in {time.monotonic() - started:.1f} s")
    check(w.reg_query(SETTINGS) is None, "the settings are left in the registry")
    check(w.reg_query(DESKTOP, "SCRNSAVE.EXE") is None, "SCRNSAVE.EXE still names tavik")
    check(w.reg_query(DESKTOP, "ScreenSaveActive") is None, "ScreenSaveActive is left, which was not there before")
    check(not tavik_files(w), f"files left: {tavik_files(w)}")


def scenario_failed(work, w, setup, version, _x, _window):
    # A file where a folder of the path should be.
    blocker = w.unix_path(r"C:\blocker")
    with open(blocker, "w") as f:
        f.write("not a folder\n")
    code, installed = install(w, setup, "/CURRENT", r"/D=C:\blocker\tavik", expect_entry=False)
    check(code != 0, "the install into a folder that cannot be made exited 0")
    check(installed is None and w.reg_query(UNINSTALL) is None, "the failed install left an entry in the programs list")
    check(w.reg_query(DESKTOP, "SCRNSAVE.EXE") is None, "the failed install made tavik current")
    check(not shortcuts(w), f"the failed install left Start-menu entries: {sorted(shortcuts(w))}")
    check(not tavik_files(w), f"the failed install left files: {tavik_files(w)}")
    print(f"the install into C:\\blocker\\tavik (C:\\blocker a file): exit code {code}, nothing registered")


def scenario_running(work, w, setup, version, x, window_exe):
    code, installed = install(w, setup, "/CURRENT")
    folder = w.unix_path(installed)
    # A file that stays in use: the uninstall fails with its own exit code (run in place, as
    # _?= does, it gives it) and takes nothing away.
    holder = subprocess.Popen(w.command([window_exe]), env=w.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              text=True, bufsize=1)
    holder.stdout.readline()
    holder.stdin.write(f"hold {installed}\\tavik.scr\n")
    holder.stdin.flush()
    check(holder.stdout.readline().strip() == "held", "the test could not hold tavik.scr open")
    code = w.run([os.path.join(folder, "uninstall.exe"), "/S", f"_?={installed}"], timeout=60).returncode
    check(code == 2, f"the uninstall with tavik.scr in use exited {code}, not 2")
    check(set(os.listdir(folder)) == FILES, f"the failed uninstall left {sorted(os.listdir(folder))}")
    check(w.reg_query(UNINSTALL, "InstallLocation") == installed, "the failed uninstall took the programs list's entry")
    check(w.reg_query(DESKTOP, "SCRNSAVE.EXE"), "the failed uninstall put the screen saver back")
    holder.stdin.write("destroy\n")
    holder.stdin.close()
    holder.wait(30)  # the file let go as it ends

    saver = w.start([installed + "\\tavik.scr", "/s"])
    wait_until("the installed saver's window", lambda: x.visible_windows("^tavik$"), 30)
    uninstall(w, folder)
    try:
        saver.wait(30)
    except subprocess.TimeoutExpired:
        raise TestFailure("the saver runs on after the uninstall")
    check(not x.visible_windows("^tavik$"), "the saver's window is left")
    check(not tavik_files(w), f"files left: {tavik_files(w)}")
    check(not shortcuts(w), f"Start-menu entries left: {sorted(shortcuts(w))}")
    print("uninstall.exe /S while tavik.scr /s ran: the saver ended, nothing left")


def scenario_again(work, w, setup, version, _x, _window):
    set_users_saver(w)
    code, first = install(w, setup, "/CURRENT")
    check(code == 0, f"the first install exited {code}")
    code, second = install(w, setup, "/CURRENT", r"/D=C:\elsewhere\tavik")
    check(code == 0, f"the second install exited {code}")
    check(second == first, f"the second install moved the entry from {first} to {second}")
    check(not os.path.exists(w.unix_path(r"C:\elsewhere")), "the second install wrote into another folder too")
    current = w.reg_query(DESKTOP, "SCRNSAVE.EXE")
    check(current and current.lower() == (first + "\\tavik.scr").lower(), f"SCRNSAVE.EXE is {current!r}")
    uninstall(w, w.unix_path(first))
    check_users_saver(w)
    check(not tavik_files(w), f"files left: {tavik_files(w)}")
    print(f"the second install updated {first}; after the uninstall the user's screen saver is back, inactive as it was")


SCENARIOS = {"install": scenario_install, "failed": scenario_failed, "running": scenario_running,
             "again": scenario_again}


def main():
    scenario, setup, version, window_exe = sys.argv[1:5]
    work = tempfile.mkdtemp(prefix=f"tavik-wine-setup-{scenario}-")
    w = x = None
    try:
        if scenario == "running":
            harness.require_tools("Xvfb", "xdotool")
            x = harness.XServer(work, 1024, 768)
        w = wine.Wine(work, x.display if x else None)
        SCENARIOS[scenario](work, w, setup, version, x, window_exe)
    except TestFailure as failure:
        print(f"FAIL: {failure}\n(logs in {work})")
        sys.exit(1)
    finally:
        if w:
            w.stop()
        if x:
            x.stop()
    shutil.rmtree(work, ignore_errors=True)
    print("PASS")


if __name__ == "__main__":
    main()
