#!/usr/bin/env bash
# Run as root on a freshly installed Debian with the package beside it: installs it with apt-get
# and checks the program, its manual page and its report with no display; then removes it and
# checks that every file it brought is gone.
# Usage: on_new_machine.sh VERSION
set -uo pipefail
version=$1
here=$(cd "$(dirname "$0")" && pwd)
debs=("$here"/tavik_*.deb)
((${#debs[@]} == 1)) && [[ -f ${debs[0]} ]] || { echo "FAIL: not one package in $here: ${debs[*]}"; exit 1; }
deb=${debs[0]}
failed=0
fail() { echo "FAIL: $*"; failed=1; }
began=$SECONDS
step() { echo "== [$((SECONDS - began)) s] $*"; }
export DEBIAN_FRONTEND=noninteractive
work=$(mktemp -d)

step "apt-get update; man-db"
apt-get update -qq && apt-get install -y -qq --no-install-recommends man-db >"$work/man-db.log" 2>&1 ||
  { cat "$work/man-db.log"; echo "FAIL: man-db did not install"; exit 1; }
# What was there before, to tell the package's own folders from the ones it shares.
find / -xdev | sort >"$work/before"

step "apt-get install $deb"
apt-get install -y -qq --no-install-recommends "$deb" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; echo "FAIL: the package did not install"; exit 1; }
echo "installed size: $(dpkg-query -W -f='${Installed-Size}' tavik) KiB;" \
     "new packages: $(grep -c '^Setting up' "$work/install.log")"

step "tavik --version"
got=$(/usr/games/tavik --version)
[[ $got == "tavik $version" ]] || fail "tavik --version printed '$got', not 'tavik $version'"

step "the screen-saver daemon's hack"
got=$(/usr/libexec/xscreensaver/tavik --version)
[[ $got == "tavik $version" ]] || fail "the hacks folder's tavik printed '$got'"

step "man -w 6 tavik"
got=$(man -w 6 tavik 2>&1)
[[ $got == /usr/share/man/man6/tavik.6.gz ]] || fail "man -w 6 tavik: $got"
warnings=$(MANWIDTH=80 man --warnings 6 tavik 2>&1 >/dev/null)
[[ -z $warnings ]] || fail "the installed page warns:"$'\n'"$warnings"

step "tavik with no display"
# In a session of its own: no controlling terminal, as in CI, whoever starts the test.
setsid -w timeout 20 /usr/games/tavik </dev/null >"$work/out" 2>"$work/err"
rc=$?
((rc == 0)) || fail "exit code $rc with no display"
report=$'\nIllegal function call in module TAVIK    at address [0-9A-F]{4}:[0-9A-F]{4}\n'
out=$(cat "$work/out"; echo .) err=$(cat "$work/err"; echo .)
[[ ${out%.} =~ ^${report}$ ]] || fail "standard output is: $(od -c "$work/out" | head -5)"
[[ ${err%.} =~ ^"tavik: cannot open the graphics window: "[^$'\n']+$'\n'$ ]] || fail "standard error is: ${err%.}"
echo "report: ${out%.}reason: ${err%.}"

step "apt-get remove tavik"
dpkg -L tavik >"$work/listed"
apt-get remove -y -qq tavik >"$work/remove.log" 2>&1 || { cat "$work/remove.log"; fail "apt-get remove failed"; }
status=$(dpkg-query -W -f='${db:Status-Abbrev}' tavik 2>/dev/null)
[[ $status != ii* ]] || fail "still installed: $status"
# dpkg lists "/." for a package whose archive holds "./"; the root stays, of course.
own=$(comm -23 <(grep -vx '/\.' "$work/listed" | sort -u) "$work/before")
grep -qx /usr/games/tavik <<<"$own" || fail "dpkg -L did not list the program: $(cat "$work/listed")"
left=0
while read -r path; do
  if [[ -e $path || -L $path ]]; then fail "left behind: $path"; left=$((left + 1)); fi
done <<<"$own"
echo "the package brought $(wc -l <<<"$own") paths, $left left after removal:"$'\n'"$own"

rm -rf "$work"
step "done"
((failed)) && exit 1
echo "PASS"
