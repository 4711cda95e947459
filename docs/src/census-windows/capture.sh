#!/usr/bin/env bash
# Captures what census.dll answers in each Windows version that the census
# tests emulate (the modes of census/tests/wine_versions.sh), into reports.json
# beside this script: one `plughost probe census.dll` document per version.
# The answers describe the machine it runs on, so the build never rewrites
# them; run this by hand after a change to what Census reports, then update
# the pages (cmake --build build --target update_api_docs) and commit both.
# It writes OUTPUT only when every version was captured: on any failure it
# says what failed, exits 1 and leaves OUTPUT as it was.
# Usage: capture.sh [BUILD_DIR [OUTPUT]]
#   BUILD_DIR: default build, with plughost.exe and plugins/census.dll
#   OUTPUT: default reports.json beside this script
#   CAPTURE_WINEPREFIX: a prefix to use and keep (default: a new one, removed)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
fail() {
  echo "capture.sh: $*" >&2
  exit 1
}
build=$(cd "${1:-$root/build}" && pwd) || fail "no build folder ${1:-$root/build}"
output=${2:-$here/reports.json}
versions=$root/census/tests/wine_versions.sh
modes=()
if [ -f "$versions" ]; then
  read -r -a modes <<<"$(sed -n 's/^modes=(\(.*\))$/\1/p' "$versions")"
fi
[ "${#modes[@]}" -gt 0 ] || fail "no Windows versions read from $versions (a line modes=(...))"
for file in "$build/plughost.exe" "$build/plugins/census.dll"; do
  [ -f "$file" ] || fail "no $file: build first"
done

work=$(mktemp -d)
export WINEPREFIX=${CAPTURE_WINEPREFIX:-$work/prefix} WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The prefix's own persistent server, switched between versions.
setsid wineserver -p >/dev/null 2>&1 </dev/null &
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
# Output of every Wine program goes to files: services Wine starts keep
# inherited pipes open.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot -i >"$work/log" 2>&1 </dev/null
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >>"$work/log" 2>&1 </dev/null
fi

captured=0
{
  echo '{"versions": ['
  separator=""
  for mode in "${modes[@]}"; do
    : >"$work/error"
    if wine winecfg -v "$mode" >>"$work/log" 2>&1 </dev/null &&
      wine "$build/plughost.exe" probe "$build/plugins/census.dll" >"$work/report" \
      2>"$work/error" </dev/null && [ -s "$work/report" ]; then
      printf '%s{"mode": "%s", "report": %s}\n' "$separator" "$mode" "$(cat "$work/report")"
      separator=","
      captured=$((captured + 1))
      echo "captured $mode" >&2
    else
      echo "capture.sh: $mode: not captured: $(head -c 300 "$work/error")" >&2
    fi
  done
  echo ']}'
} >"$work/reports.json"
[ "$captured" -eq "${#modes[@]}" ] ||
  fail "captured $captured of ${#modes[@]} Windows versions; $output left as it was"
mv "$work/reports.json" "$output"
echo "wrote $output" >&2
