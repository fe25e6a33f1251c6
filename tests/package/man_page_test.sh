#!/usr/bin/env bash
# The manual page renders without a warning, as groff and man see it, and agrees with the
# program: the version in its title, and every option --help lists under OPTIONS.
# Usage: man_page_test.sh TAVIK MANPAGE     Exit 77 (skipped) without groff.
set -uo pipefail
tavik=$1 page=$2
command -v groff >/dev/null || { echo "SKIP: groff is not installed (script/setup test installs it)"; exit 77; }
failed=0
fail() { echo "FAIL: $*"; failed=1; }

warnings=$(groff -ww -z -man "$page" 2>&1)
[[ -z $warnings ]] || fail "groff -ww -z -man warns:"$'\n'"$warnings"
if command -v man >/dev/null; then
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "man --warnings -l warns:"$'\n'"$warnings"
else
  echo "note: man is not installed; only groff's check ran"
fi

version=$("$tavik" --version)
title=$(grep -m1 '^\.TH ' "$page")
[[ $title == *"\"$version\""* ]] || fail "the title line does not name \"$version\": $title"

options=$(sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$page")
listed=0
while read -r option; do
  listed=$((listed + 1))
  grep -qF -- "${option//-/\\-}" <<<"$options" || fail "--help lists $option, the manual's OPTIONS do not"
done < <("$tavik" --help | grep -oE '^  (-[a-z], )?--[a-z][a-z-]*' | grep -oE -- '--[a-z-]+')
((listed > 0)) || fail "found no option in tavik --help"

((failed)) && exit 1
echo "PASS: no warning; $version; $listed options documented"
