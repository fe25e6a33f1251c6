#!/usr/bin/env bash
# script/install-packages for a user who is not root: with sudo it installs through sudo; without
# it one line names the missing packages (only those) and the command that installs them, exit 1,
# and apt-get is never run; with nothing missing it says and does nothing.
# Usage: install_packages_test.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
failed=0
fail() { echo "FAIL: $*"; failed=1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
# A folder of the commands the script may run, so that no sudo of this machine is found; apt-get
# and sudo stand-ins write down how they were called.
mkdir "$work/bin" "$work/with-sudo"
for tool in env bash dpkg-query grep; do ln -s "$(command -v "$tool")" "$work/bin/$tool"; done
printf '#!/bin/sh\necho "apt-get $*" >>"%s/calls"\n' "$work" >"$work/bin/apt-get"
printf '#!/bin/sh\necho "sudo $*" >>"%s/calls"\n' "$work" >"$work/with-sudo/sudo"
cp "$source_dir/script/install-packages" "$work/"
chmod 755 "$work/bin/apt-get" "$work/with-sudo/sudo" "$work/install-packages"
touch "$work/calls" && chmod 666 "$work/calls"

# Runs the script as a user who is not root (nobody, when the test runs as root).
as_user() {
  local path=$1; shift
  if ((EUID == 0)); then
    setpriv --reuid=65534 --regid=65534 --clear-groups env -i PATH="$path" "$work/install-packages" "$@"
  else
    env -i PATH="$path" "$work/install-packages" "$@"
  fi
}

installed=dpkg  # on every Debian
absent=tavik-no-such-package

out=$(as_user "$work/bin" "$installed" "$absent" 2>"$work/err"); code=$?
err=$(<"$work/err")
((code == 1)) || fail "without root or sudo: exit $code, not 1"
[[ -z $out ]] || fail "without root or sudo: standard output is not empty: $out"
(($(wc -l <"$work/err") == 1)) || fail "without root or sudo: not one line on standard error: $err"
[[ $err == *"$absent"*"apt-get install --no-install-recommends $absent" ]] \
  || fail "the line does not name the package and the command that installs it: $err"
[[ $err != *" $installed"* ]] || fail "the line names an installed package: $err"
[[ ! -s $work/calls ]] || fail "ran without root or sudo: $(<"$work/calls")"

out=$(as_user "$work/with-sudo:$work/bin" "$installed" "$absent" 2>&1); code=$?
((code == 0)) || fail "with sudo: exit $code: $out"
grep -qx "sudo apt-get .*install .*--no-install-recommends $absent" "$work/calls" \
  || fail "with sudo, not installed through it: $(<"$work/calls")"
: >"$work/calls"

out=$(as_user "$work/bin" "$installed" 2>&1); code=$?
((code == 0)) && [[ -z $out && ! -s $work/calls ]] \
  || fail "nothing missing: exit $code, said '$out', ran '$(<"$work/calls")'"

((failed == 0)) && echo "PASS"
exit $failed
