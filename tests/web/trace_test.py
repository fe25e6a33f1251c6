"""The runner built for node runs the same program as the native one: for each case, the same
exit code, standard output and error, trace and text screen, byte for byte.

    trace_test.py NATIVE_RUNNER WEB_RUNNER
"""
import os
import shutil
import subprocess
import sys
import tempfile

SCRIPT = r"""SetScreenMode Mode640
SeedRandom 1.5
Rnd
Rnd
SeedRandom -0.000123
Rnd
TimeOfDay
RoundToInt 2.5
RoundToInt -3.5e2
FloorToInt 1e-3
Mul32 65536 65536
Div32 -7 2
ReadTickByte
SetPalette 3 2762301
DrawCircle 320 240 100.75 3
DrawCircle 10 10 .5 4
SetScreenMode ModeText
SetColor 14 1
LocateCursor 3 70
PrintText "past the line's end" stay
Snapshot text.txt
Div32 1 0
"""

# (name, arguments after the runner); a show writes its trace and its text screen.
CASES = [
    ("one line, the first poll ends the cycle", ["show", "--time", "0", "--keys", r"hello\r", "--key-at-poll", "1"]),
    ("into the second pass", ["show", "--time", "43200.5", "--keys", r"\r", "--key-at-poll", "70000"]),
    ("editing keys, Esc and a comma, then an extended key in the cycle",
     ["show", "--time", "61234.56", "--keys", r"ab\x00Kc\x08\x1bx\x00G\x00Sz,y\rq\r", "--key-at-poll", "5",
      "--key", r"\x00;"]),
    ("Ctrl+C in the line", ["show", "--time", "86399.99", "--keys", r"ab\x03"]),
    ("no key left for the line", ["show", "--time", "3600", "--keys", "abc"]),
    ("a command line it cannot parse", ["show", "--time", "86400"]),
]


def run(runner, args, work, name):
    out = os.path.join(work, name)
    os.mkdir(out)
    extra = ["--trace", "trace.txt", "--text-out", "text.txt"] if args[0] == "show" else []
    command = ([runner] if not runner.endswith(".js") else ["node", runner]) + args + extra
    ran = subprocess.run(command, cwd=out, capture_output=True, timeout=120,
                         input=SCRIPT.encode() if args[0] == "script" else None)
    files = {}
    for file in sorted(os.listdir(out)):
        with open(os.path.join(out, file), "rb") as f:
            files[file] = f.read()
    return {"exit code": ran.returncode, "standard output": ran.stdout, "standard error": ran.stderr,
            **files}


def main():
    native, web = sys.argv[1], sys.argv[2]
    if not os.path.exists(web):
        print(f"SKIP: {web} is not built (script/web builds it)")
        sys.exit(77)
    work = tempfile.mkdtemp(prefix="tavik-web-trace-")
    failures = []
    cases = CASES + [("a service script with numbers and a refused call", ["script"])]
    for number, (name, args) in enumerate(cases):
        a, b = run(native, args, work, f"{number}-native"), run(web, args, work, f"{number}-web")
        if a != b:
            differing = [key for key in sorted(set(a) | set(b)) if a.get(key) != b.get(key)]
            failures.append(f"{name}: {', '.join(differing)} differ (in {work})")
        elif args[0] == "show" and args[-1] != "86400" and not a.get("trace.txt"):
            failures.append(f"{name}: no trace written")
        else:
            print(f"same: {name} ({len(a.get('trace.txt', a['standard output']))} bytes, exit code {a['exit code']})")
    if failures:
        print("FAIL:\n" + "\n".join(failures))
        sys.exit(1)
    shutil.rmtree(work, ignore_errors=True)
    print("PASS")


if __name__ == "__main__":
    main()
