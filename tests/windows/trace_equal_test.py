"""The Windows headless runner under wine against the Linux one: for fixed times of day and key
scripts, the trace, the text screen, standard output and the exit code are the same, byte for byte.

usage: trace_equal_test.py LINUX_RUNNER WINDOWS_RUNNER WINE_RUN PREFIX SCRIPT_FOLDER
"""
import os
import shutil
import subprocess
import sys
import tempfile

# The show ended at several points: the first poll, mid-pass, after a comma's "Redo from start",
# keys already waiting, an extended key ending the cycle, and a script run.
CASES = [
    ["show", "--time", "43200.5", "--keys", r"\r", "--key-at-poll", "1"],
    ["show", "--time", "0", "--keys", r"hello\r", "--key-at-poll", "12345"],
    ["show", "--time", "86399.99", "--keys", r"a,b\rok\r", "--key-at-poll", "33901", "--key", r"\x00\x48"],
    ["show", "--time", "3723.25", "--keys", r"\r\x1b"],
]
# Scripts of service calls, the fuzzer's seeds: graphics, numbers, text and line input.
SCRIPTS = ["graphics.txt", "text.txt"]


def run(command, workdir, stdin=None):
    result = subprocess.run(command, cwd=workdir, input=stdin, capture_output=True, timeout=120)
    if result.stderr:
        print(f"{' '.join(command[-12:])}: standard error: {result.stderr[-600:]!r}")
    return result.returncode, result.stdout


def outputs(runner_command, case, workdir, stdin=None):
    trace = os.path.join(workdir, "trace.txt")
    text = os.path.join(workdir, "screen.txt")
    extra = ["--trace", "trace.txt", "--text-out", "screen.txt"] if case[0] == "show" else []
    code, out = run(runner_command + case + extra, workdir, stdin)
    found = {"exit code": code, "standard output": out}
    for name, path in (("trace", trace), ("text screen", text)):
        if os.path.exists(path):
            with open(path, "rb") as f:
                found[name] = f.read()
            os.remove(path)
    return found


def main():
    linux, windows, wine_run, prefix, scripts = sys.argv[1:6]
    failures = []
    with tempfile.TemporaryDirectory() as workdir:
        for name in SCRIPTS:
            shutil.copy(os.path.join(scripts, name), workdir)
        for case in CASES + [["script", name] for name in SCRIPTS]:
            native = outputs([linux], case, workdir)
            wine = outputs([wine_run, prefix, windows], case, workdir)
            lines = native.get("trace", b"").count(b"\n")
            for name in native.keys() | wine.keys():
                if native.get(name) != wine.get(name):
                    failures.append(f"{' '.join(case)}: the {name} differs")
            print(f"{' '.join(case)}: {lines} trace lines, {len(native['standard output'])} bytes of output,"
                  f" exit code {native['exit code']} / {wine['exit code']}")
            if case[0] == "show" and lines == 0:
                failures.append(f"{' '.join(case)}: no trace written")
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
