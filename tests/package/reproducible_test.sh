#!/usr/bin/env bash
# Builds the package again from a copy of the sources in another folder, with a build folder of
# another name, and compares it with the one package_test.sh made: the same bytes. When they
# differ, says which files in them do.
# Usage: reproducible_test.sh SOURCE OUT VERSION     Exit 77 (skipped) without dpkg-deb.
set -uo pipefail
source=$(cd "$1" && pwd) out=$(cd "$2" && pwd) version=$3
command -v dpkg-deb >/dev/null || { echo "SKIP: dpkg-deb is not installed"; exit 77; }
arch=$(dpkg --print-architecture)
first=$out/tavik_${version}_$arch.deb
[[ -f $first ]] || { echo "FAIL: no $first (package_test.sh makes it)"; exit 1; }
started=$SECONDS

elsewhere=$out/elsewhere
rm -rf "$elsewhere"
mkdir -p "$elsewhere/sources-copy" "$elsewhere/packages"
# The sources as they are (edits and new files too), without the repository and the build folders.
if git -C "$source" rev-parse --show-toplevel >/dev/null 2>&1; then
  (cd "$source" && git ls-files -z --cached --others --exclude-standard | xargs -0 -r sh -c \
     'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh |
   tar --null -T - -cf -) | tar -C "$elsewhere/sources-copy" -xf -
else
  tar -C "$source" --exclude=./.git --exclude='./build*' -cf - . | tar -C "$elsewhere/sources-copy" -xf -
fi
build=$elsewhere/sources-copy/another-build
cmake -S "$elsewhere/sources-copy" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAVIK_TESTS=OFF -DTAVIK_TOOLS=OFF \
  -DTAVIK_BENCH=OFF >"$elsewhere/configure.log" 2>&1 || { cat "$elsewhere/configure.log"; echo "FAIL: configure"; exit 1; }
cmake --build "$build" -j4 >"$elsewhere/build.log" 2>&1 || { cat "$elsewhere/build.log"; echo "FAIL: build"; exit 1; }
(cd "$build" && cpack -G DEB -B "$elsewhere/packages") >"$elsewhere/cpack.log" 2>&1 ||
  { cat "$elsewhere/cpack.log"; echo "FAIL: cpack"; exit 1; }
second=$elsewhere/packages/tavik_${version}_$arch.deb
echo "built in $source and in $elsewhere/sources-copy ($((SECONDS - started)) s):"
sha256sum "$first" "$second"
if cmp -s "$first" "$second"; then
  rm -rf "$elsewhere"
  echo "PASS"
  exit 0
fi
dpkg-deb -R "$first" "$elsewhere/first" && dpkg-deb -R "$second" "$elsewhere/second"
diff -r "$elsewhere/first" "$elsewhere/second"
diff <(dpkg-deb -c "$first") <(dpkg-deb -c "$second")
echo "FAIL: the two packages differ"
exit 1
