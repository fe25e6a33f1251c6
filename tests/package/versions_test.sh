#!/usr/bin/env bash
# Every place that names the version names the project's: tavik --version, the manual page's
# footer, the newest entries of CHANGELOG.md, the Debian changelog and the AppStream releases, and
# the web page's generator line (when the page is built).
# Usage: versions_test.sh SOURCE TAVIK VERSION WEB_PAGE
set -uo pipefail
source=$1 tavik=$2 version=$3 page=$4
failed=0
fail() { echo "FAIL: $*"; failed=1; }
names() { [[ $2 == "$version" ]] || fail "$1 names $2, not $version"; }

names "tavik --version" "$("$tavik" --version | sed 's/^tavik //')"
names "the manual page's footer" "$(sed -n '1s/^\.TH .* "tavik \([^"]*\)".*/\1/p' "$source/man/tavik.6")"
names "CHANGELOG.md's newest entry" "$(sed -n 's/^## \[\([0-9][^]]*\)\].*/\1/p' "$source/CHANGELOG.md" | head -1)"
names "packaging/changelog's newest entry" "$(sed -n '1s/^tavik (\([^)]*\)).*/\1/p' "$source/packaging/changelog")"
names "the metainfo's newest release" \
  "$(grep -o '<release version="[^"]*"' "$source"/data/*.metainfo.xml | head -1 | sed 's/.*="//; s/"$//')"
if [[ -f $page ]]; then
  names "the web page" "$(grep -o '<meta name="generator" content="tavik [^"]*"' "$page" | sed 's/.*tavik //; s/"$//')"
else
  echo "note: no web page at $page (script/web builds it); its version was not read"
fi

((failed == 0)) && echo "PASS: $version everywhere"
exit $failed
