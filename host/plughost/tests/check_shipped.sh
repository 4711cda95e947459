#!/usr/bin/env bash
# plughost check over the shipped DLLs, side by side, one process chain per
# DLL: each at the current host version and at 5.8, with and without debug
# mode (Lattice preloaded for Tidings), must exit 0 with the summary alone.
# Prints the time the whole took.
# Usage: check_shipped.sh PLUGHOST.exe PLUGIN_DIR SCRATCH_DIR NAME...
set -u
plughost=$1
dir=$2
scratch=$3
shift 3
run=$(cd "$(dirname "$0")" && pwd)/../../../scripts/wine-run
rm -rf "$scratch"
mkdir -p "$scratch"
started=$(date +%s.%N)

check_one() {  # check_one NAME: every configuration of one DLL, in turn
  local name=$1 preload=() n=0
  [ "$name" = tidings ] && preload=(--preload "$dir/lattice.dll")
  for version in 2012.0 5.8; do
    for debug in "" --debug-mode; do
      n=$((n + 1))
      local out=$scratch/$name-$n
      "$run" "$plughost" check "$dir/$name.dll" "${preload[@]}" --host-version $version $debug \
        >"$out.txt" 2>"$out.err"
      local got=$?
      if [ "$got" != 0 ] || [ -s "$out.err" ] || [ "$(wc -l <"$out.txt")" != 1 ] ||
         ! grep -Eqx "check: [0-9]+ records, [0-9]+ members, [0-9]+ calls, [0-9]+ failure points, [0-9]+ Windows failure points, 0 findings" "$out.txt"; then
        echo "FAIL $name.dll --host-version $version $debug: exit $got"
        head -c 2000 "$out.txt" "$out.err"
      else
        echo "$name.dll --host-version $version $debug: $(cat "$out.txt")"
      fi
    done
  done
}

for name in "$@"; do
  check_one "$name" >"$scratch/$name.log" &
done
wait
cat "$scratch"/*.log
elapsed=$(awk "BEGIN { printf \"%.1f\", $(date +%s.%N) - $started }")
echo "checked $# DLLs in 4 configurations each in $elapsed s"
! grep -q '^FAIL' "$scratch"/*.log
