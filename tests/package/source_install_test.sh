#!/usr/bin/env bash
# An install from source under /usr/local (into a DESTDIR of its own): the desktop entries name
# the program and the hack where this install put them, and both are there; the entries pass
# desktop-file-validate; the uninstall by manifest leaves nothing behind.
# Usage: source_install_test.sh BUILD_DIR    Exit 77 (skipped) without desktop-file-validate.
set -uo pipefail
build=$1
command -v desktop-file-validate >/dev/null ||
  { echo "SKIP: desktop-file-validate is not installed (script/setup test installs it)"; exit 77; }
failed=0
fail() { echo "FAIL: $*"; failed=1; }

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
prefix=/usr/local
# A manifest of this install's own, not the build folder's.
cp "$build/install_manifest.txt" "$root/manifest.before" 2>/dev/null || true
DESTDIR=$root cmake --install "$build" --prefix "$prefix" >"$root/install.log" 2>&1 ||
  { cat "$root/install.log"; echo "FAIL: cmake --install"; exit 1; }

for row in "applications/tavik.desktop $prefix/games/tavik" \
           "applications/screensavers/tavik.desktop $prefix/libexec/xscreensaver/tavik"; do
  read -r entry program <<<"$row"
  file=$root$prefix/share/$entry
  [[ -f $file ]] || { fail "no $prefix/share/$entry"; continue; }
  exec_line=$(grep '^Exec=' "$file") try=$(grep '^TryExec=' "$file")
  [[ $exec_line == "Exec=$program" || $exec_line == "Exec=$program "* ]] || fail "$entry: $exec_line, not $program"
  [[ $try == "TryExec=$program" ]] || fail "$entry: $try, not $program"
  [[ -x $root$program ]] || fail "$entry names $program, which the install did not make"
  report=$(desktop-file-validate "$file" 2>&1) || fail "desktop-file-validate $entry: $report"
  grep -qE ': (error|warning):' <<<"$report" && fail "desktop-file-validate $entry: $report"
  echo "$entry: $exec_line"
done

# What the manifest lists is every file the install made (its last line has no line end).
while read -r path || [[ -n $path ]]; do rm -f "$root$path"; done <"$build/install_manifest.txt"
left=$(find "$root$prefix" ! -type d)
[[ -z $left ]] || fail "the manifest's uninstall leaves:"$'\n'"$left"
[[ -f $root/manifest.before ]] && cp "$root/manifest.before" "$build/install_manifest.txt"

((failed == 0)) && echo "PASS"
exit $failed
