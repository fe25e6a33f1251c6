#!/usr/bin/env python3
"""A GoogleTest binary under wine, all its cases in one run: one wine start, not one a case. The
results come from the binary's XML report; each case that failed is printed with its messages.
A binary that ends without writing the report (a crash, an abort) fails with its output.

usage: gtest_binary.py WINE_RUN PREFIX BINARY [GTEST_ARGUMENTS...]
  e.g. --gtest_filter='KeyQueue.*' to run some cases by hand
"""
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree


def main(wine_run, prefix, binary, *arguments):
    name = os.path.splitext(os.path.basename(binary))[0]
    # In the working folder, by a relative name: a Unix path means nothing to the Windows program.
    report = f"{name}-results.xml"
    if os.path.exists(report):
        os.remove(report)
    # The output through a file: processes that wine starts with the program inherit its handles,
    # and a pipe would stay open after the program ended.
    with tempfile.TemporaryFile() as out:
        code = subprocess.run([wine_run, prefix, binary, f"--gtest_output=xml:{report}", *arguments],
                              stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                              timeout=900).returncode
        out.seek(0)
        output = out.read().decode(errors="replace")
    if not os.path.exists(report):
        print(output)
        print(f"FAIL: {name} ended with exit code {code} and wrote no report")
        return 1
    cases = ElementTree.parse(report).getroot().iter("testcase")
    total, failed = 0, []
    for case in cases:
        total += 1
        failures = case.findall("failure")
        if failures:
            failed.append((f"{case.get('classname')}.{case.get('name')}", failures))
    for case, failures in failed:
        print(f"FAILED {case}")
        for failure in failures:
            print("  " + (failure.text or failure.get("message") or "").replace("\n", "\n  "))
    print(f"{name}: {total} cases, {total - len(failed)} passed, {len(failed)} failed (exit code {code})")
    if failed or code != 0 or total == 0:
        if not failed:
            print(output)
        print(f"(the report: {os.path.abspath(report)})")
        return 1
    os.remove(report)
    return 0


if __name__ == "__main__":
    if len(sys.argv) < 4:
        print(__doc__.strip(), file=sys.stderr)
        sys.exit(2)
    sys.exit(main(*sys.argv[1:]))
