"""The Windows programs need only the system's own DLLs (no mingw run-time, no C++ library):
every DLL that objdump -p lists for them is one Windows ships. Prints the files' sizes.

usage: dlls_test.py OBJDUMP FILE...
"""
import os
import re
import subprocess
import sys

SYSTEM = {"kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "comctl32.dll", "msvcrt.dll",
          "winmm.dll", "shell32.dll", "ole32.dll", "oleaut32.dll", "version.dll", "shlwapi.dll"}


def main():
    objdump, files = sys.argv[1], sys.argv[2:]
    failed = False
    for path in files:
        dump = subprocess.run([objdump, "-p", path], capture_output=True, text=True, check=True).stdout
        dlls = sorted({name.lower() for name in re.findall(r"DLL Name: (\S+)", dump)})
        foreign = [d for d in dlls if d not in SYSTEM]
        print(f"{os.path.basename(path)}: {os.path.getsize(path) / 1024:.0f} KiB, {', '.join(dlls)}")
        if not dlls or foreign:
            print(f"FAILED: {os.path.basename(path)} needs {', '.join(foreign) or 'no DLL at all?'}")
            failed = True
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
