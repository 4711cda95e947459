#!/usr/bin/env bash
# Captures what census.dll answers in each Windows version that the census
# tests emulate (the modes of census/wine_versions.sh), into reports.json
# beside this script: one `plughost probe census.dll` document per version.
# The answers describe the machine it runs on, so the build never rewrites
# them; run this by hand after a change to what Census reports, then update
# the pages (cmake --build build --target update_api_docs) and commit both.
# Usage: capture.sh [BUILD_DIR]    (default: build, with plughost and the DLLs)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
read -r -a modes <<<"$(sed -n 's/^modes=(\(.*\))$/\1/p' "$root/census/wine_versions.sh")"

# A prefix of our own, switched between versions; its own persistent server.
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
setsid wineserver -p >/dev/null 2>&1 </dev/null &
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
# Output of every Wine program goes to files: services Wine starts keep
# inherited pipes open.
wineboot -i >"$work/log" 2>&1 </dev/null
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >>"$work/log" 2>&1 </dev/null

{
  echo '{"versions": ['
  separator=""
  for mode in "${modes[@]}"; do
    wine winecfg -v "$mode" >>"$work/log" 2>&1 </dev/null
    wine "$build/plughost.exe" probe "$build/plugins/census.dll" >"$work/report" 2>>"$work/log" </dev/null
    printf '%s{"mode": "%s", "report": %s}\n' "$separator" "$mode" "$(cat "$work/report")"
    separator=","
    echo "captured $mode" >&2
  done
  echo ']}'
} >"$work/reports.json"
mv "$work/reports.json" "$here/reports.json"
echo "wrote $here/reports.json" >&2
