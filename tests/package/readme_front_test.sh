#!/usr/bin/env bash
# The README is a front page: a picture in its first 15 lines, the two commands in its first 60,
# every option tavik --help lists in its usage, and every file it links to there.
# Usage: readme_front_test.sh SOURCE_DIR TAVIK
set -uo pipefail
source_dir=$1 tavik=$2
readme=$source_dir/README.md
failed=0
fail() { echo "FAIL: $*"; failed=1; }

head -n 15 "$readme" | grep -qE '!\[[^]]*\]\([^)]+\.(gif|png)\)' || fail "no picture in the README's first 15 lines"
for command in script/run script/test; do
  head -n 60 "$readme" | grep -qE "^    $command( |$)" || fail "$command is not shown as a command in the first 60 lines"
done
listed=0
while read -r option; do
  listed=$((listed + 1))
  grep -qF -- "\`$option" "$readme" || fail "--help lists $option, the README's usage does not"
done < <("$tavik" --help | grep -oE '^  (-[a-z], )?--[a-z][a-z-]*' | grep -oE -- '--[a-z-]+')
((listed > 0)) || fail "found no option in tavik --help"
# Links and pictures to files of the repository (not to the web, not to anchors).
while read -r target; do
  [[ -e $source_dir/$target ]] || fail "the README links to $target, which is not there"
done < <(grep -oE '\]\([^)#]+\)' "$readme" | sed 's/^](//; s/)$//' | grep -vE '^[a-z]+:')

((failed == 0)) && echo "PASS"
exit $failed
