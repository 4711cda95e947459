#!/usr/bin/env bash
# Runs docs/src/census-windows/capture.sh into a scratch copy of its
# reports.json: with the build, it must capture every Windows version of
# wine_versions.sh, in order, each a probe of census.dll; with a census.dll
# that cannot load, it must fail with a message and leave the copy as it was.
# Usage: capture_test.sh BUILD_DIR PREFIX_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$1
export CAPTURE_WINEPREFIX=$2
capture=$root/docs/src/census-windows/capture.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}
modes=$(sed -n 's/^modes=(\(.*\))$/\1/p' "$here/wine_versions.sh")

# A build whose census.dll is not a DLL: no version can be captured.
mkdir -p "$work/broken/plugins"
cp "$build/plughost.exe" "$work/broken/"
echo "not a DLL" >"$work/broken/plugins/census.dll"
cp "$root/docs/src/census-windows/reports.json" "$work/kept.json"
if bash "$capture" "$work/broken" "$work/kept.json" 2>"$work/broken.err"; then
  fail "a census.dll that cannot load: capture.sh exits 0"
fi
if ! grep -q "captured 0 of $(wc -w <<<"$modes") Windows versions; .*left as it was" "$work/broken.err"; then
  fail "a census.dll that cannot load: no message saying so"
  cat "$work/broken.err"
fi
cmp -s "$work/kept.json" "$root/docs/src/census-windows/reports.json" ||
  fail "a census.dll that cannot load: the reports file was changed"

# The build itself: every version, in order.
echo '{"versions": []}' >"$work/reports.json"
if ! bash "$capture" "$build" "$work/reports.json" 2>"$work/capture.err"; then
  fail "capture.sh with the build exits non-zero"
  cat "$work/capture.err"
fi
captured=$(grep -o '^,\{0,1\}{"mode": "[^"]*", "report": {"plugin":"census.dll",' "$work/reports.json" |
  sed 's/.*"mode": "\([^"]*\)".*/\1/' | tr '\n' ' ')
[ "$captured" = "$modes " ] || fail "captured versions [$captured], expected [$modes ]"

[ "$failures" -eq 0 ] && echo "ok   capture.sh"
[ "$failures" -eq 0 ]
