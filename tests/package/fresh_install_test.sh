#!/usr/bin/env bash
# Installs the package made by package_test.sh on a new machine made by the fresh-machine tool,
# and checks it there (on_new_machine.sh). Skipped (exit 77) when the tool is not at hand:
# TAVIK_FRESH_MACHINE names it, else ../shared/tools/fresh-machine beside the repository.
# Usage: fresh_install_test.sh SOURCE PACKAGE_DIR VERSION
set -uo pipefail
source=$1 out=$2 version=$3
skip() { echo "SKIP: $*"; exit 77; }
tool=${TAVIK_FRESH_MACHINE:-$source/../shared/tools/fresh-machine}
[[ -x $tool ]] || skip "no fresh-machine tool at $tool (TAVIK_FRESH_MACHINE names another)"
((EUID == 0)) || skip "the fresh-machine tool needs root"
# On a fresh machine itself (a chroot): no machine inside the machine.
if command -v ischroot >/dev/null && ischroot; then skip "running in a chroot, as on a fresh machine"; fi
debs=("$out"/tavik_"$version"_*.deb)
[[ -f ${debs[0]} ]] || { echo "FAIL: no package in $out (package_test.sh makes it)"; exit 1; }

started=$SECONDS
cd "$source" || exit 1
"$tool" --with "${debs[0]}" --with "$source/tests/package/on_new_machine.sh" \
  bash /root/with/on_new_machine.sh "$version"
rc=$?
echo "fresh machine: exit code $rc after $((SECONDS - started)) s"
exit $rc
