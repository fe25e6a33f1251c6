#!/usr/bin/env bash
# Builds the Debian package as a user would, in a build folder of the program alone, and checks
# it: lintian reports no error and no warning, it holds exactly the program, its manual page and
# its documents, all owned by root, its desktop entries pass desktop-file-validate and name
# where it is, its AppStream metainfo passes appstreamcli validate, and its
# control fields name the version, the section, the libraries dpkg-shlibdeps found, the daemon it
# suggests and the size its files take. Leaves the package in OUT for the fresh-machine test and
# the build in another folder.
# Usage: package_test.sh SOURCE OUT VERSION
# Exit 77 (skipped) without dpkg-deb, lintian or desktop-file-validate.
set -uo pipefail
source=$1 out=$2 version=$3
for tool in dpkg-deb dpkg-shlibdeps lintian desktop-file-validate; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is not installed (script/setup test installs it)"; exit 77; }
done
failed=0
fail() { echo "FAIL: $*"; failed=1; }
started=$SECONDS

build=$out/build
mkdir -p "$out"
rm -f "$out"/tavik_*.deb
cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAVIK_TESTS=OFF -DTAVIK_TOOLS=OFF \
  -DTAVIK_BENCH=OFF >"$out/configure.log" 2>&1 || { cat "$out/configure.log"; echo "FAIL: configure"; exit 1; }
cmake --build "$build" -j4 >"$out/build.log" 2>&1 || { cat "$out/build.log"; echo "FAIL: build"; exit 1; }
(cd "$build" && cpack -G DEB -B "$out") >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; echo "FAIL: cpack"; exit 1; }
arch=$(dpkg --print-architecture)
deb=$out/tavik_${version}_$arch.deb
[[ -f $deb ]] || { ls -l "$out"; echo "FAIL: no $deb"; exit 1; }
echo "package: $deb, $(stat -c %s "$deb") bytes, made in $((SECONDS - started)) s"

# lintian says it is running as root; only its tags go to standard output.
echo "--- lintian --display-info --pedantic"
lintian --display-info --pedantic --fail-on error,warning "$deb" 2>/dev/null
rc=$?
echo "--- lintian exit code $rc"
((rc == 0)) || fail "lintian reports an error or a warning (or failed)"

echo "--- dpkg -c"
dpkg-deb -c "$deb"
expected="./usr/games/tavik
./usr/libexec/xscreensaver/tavik
./usr/share/applications/screensavers/tavik.desktop
./usr/share/applications/tavik.desktop
./usr/share/doc/tavik/README.md.gz
./usr/share/doc/tavik/changelog.gz
./usr/share/doc/tavik/copyright
./usr/share/icons/hicolor/scalable/apps/tavik.svg
./usr/share/man/man6/tavik.6.gz
./usr/share/metainfo/example.tavik.Tavik.metainfo.xml
./usr/share/xscreensaver/config/tavik.xml"
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)
[[ $files == "$expected" ]] || fail "the package's files are"$'\n'"$files"$'\n'"not"$'\n'"$expected"
link=$(dpkg-deb -c "$deb" | awk '$6 == "./usr/libexec/xscreensaver/tavik" {print $1, $8}')
[[ $link == "lrwxrwxrwx ../../games/tavik" ]] || fail "the daemon's link is '$link', not to ../../games/tavik"
owners=$(dpkg-deb -c "$deb" | awk '$2 != "root/root"')
[[ -z $owners ]] || fail "not owned by root:"$'\n'"$owners"

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == tavik ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version: $(field Version), not $version"
[[ $(field Section) == games ]] || fail "Section: $(field Section)"
[[ $(field Architecture) == "$arch" ]] || fail "Architecture: $(field Architecture)"
[[ $(field Depends) == *libsdl2-2.0-0* && $(field Depends) == *libc6* ]] ||
  fail "Depends does not name SDL2 and the C library: $(field Depends)"

# The program encodes its sixel images itself: libsixel is the tests' decoder only.
[[ $(field Depends) == *libx11-6* && $(field Depends) != *libsixel* ]] ||
  fail "Depends does not name libX11, or names libsixel: $(field Depends)"
[[ $(field Suggests) == xscreensaver ]] || fail "Suggests: $(field Suggests), not xscreensaver"
# As dpkg-gencontrol counts: each file's size in KiB rounded up, 1 KiB for a folder or a link.
size=$(dpkg-deb -c "$deb" | awk '$6 != "./" {kib += $1 ~ /^-/ ? int(($3 + 1023) / 1024) : 1} END {print kib}')
echo "Installed-Size: $(field Installed-Size) KiB; the files: $size KiB"
[[ $(field Installed-Size) == "$size" ]] || fail "Installed-Size is $(field Installed-Size) KiB, the files take $size"

echo "--- desktop-file-validate"
tree=$(mktemp -d)
dpkg-deb -x "$deb" "$tree"
# Hints (the reserved category Screensaver is no main category, as for every stock entry) pass.
for entry in applications/tavik.desktop applications/screensavers/tavik.desktop; do
  report=$(desktop-file-validate "$tree/usr/share/$entry" 2>&1)
  rc=$?
  echo "$entry: ${report:-(nothing)}"
  ((rc == 0)) && ! grep -qE ': (error|warning):' <<<"$report" || fail "desktop-file-validate $entry: exit code $rc"
done
# Each names the program where the package puts it.
grep -qx 'Exec=/usr/games/tavik' "$tree/usr/share/applications/tavik.desktop" ||
  fail "the menu entry does not start /usr/games/tavik: $(grep Exec "$tree/usr/share/applications/tavik.desktop")"
grep -qx 'Exec=/usr/libexec/xscreensaver/tavik --root' "$tree/usr/share/applications/screensavers/tavik.desktop" ||
  fail "the screen-saver entry does not start the hack: $(grep Exec "$tree/usr/share/applications/screensavers/tavik.desktop")"

echo "--- appstreamcli validate"
metainfo=$tree/usr/share/metainfo/example.tavik.Tavik.metainfo.xml
if command -v appstreamcli >/dev/null; then
  report=$(appstreamcli validate --no-net "$metainfo" 2>&1)
  rc=$?
  echo "$report"
  ((rc == 0)) && ! grep -qE '^[EW]: ' <<<"$report" || fail "appstreamcli validate: exit code $rc"
  grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo's releases do not name $version"
else
  fail "appstreamcli is not installed (script/setup test installs appstream)"
fi
rm -rf "$tree"

((failed)) && exit 1
echo "PASS"
