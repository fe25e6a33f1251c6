#!/usr/bin/env bash
# The programs' answers without a show, as a shell sees them: -h as --help, the usage within 80
# columns, a write error on --help or --version (a full disk) reported with exit 1, and
# tavik-headless --help.
# Usage: command_line_test.sh TAVIK TAVIK_HEADLESS
set -uo pipefail
tavik=$1 headless=$2
failed=0
fail() { echo "FAIL: $*"; failed=1; }

help=$("$tavik" --help); code=$?
((code == 0)) || fail "tavik --help: exit $code"
[[ $("$tavik" -h) == "$help" ]] || fail "tavik -h does not print what --help does"
wide=$(awk 'length > 80' <<<"$help")
[[ -z $wide ]] || fail "tavik --help has lines over 80 columns:"$'\n'"$wide"

out=$("$headless" --help); code=$?
((code == 0)) && [[ $out == *"usage: tavik-headless show"* ]] || fail "tavik-headless --help: exit $code, printed: $out"
wide=$(awk 'length > 80' <<<"$out")
[[ -z $wide ]] || fail "tavik-headless --help has lines over 80 columns:"$'\n'"$wide"

if [[ -w /dev/full ]]; then
  for run in "$tavik --help" "$tavik --version" "$headless --help"; do
    err=$($run 2>&1 >/dev/full); code=$?
    ((code == 1)) || fail "$run >/dev/full: exit $code, not 1"
    [[ $err == *"cannot write"* && $(wc -l <<<"$err") == 1 ]] || fail "$run >/dev/full: said '$err'"
  done
else
  echo "note: no /dev/full here; the write errors were not tried"
fi

((failed == 0)) && echo "PASS"
exit $failed
