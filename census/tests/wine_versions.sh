#!/usr/bin/env bash
# Runs census_real_test.exe once per Windows version Wine emulates, in a
# prefix of its own (never the build's shared one), switching that prefix
# with winecfg between runs. One persistent wineserver serves all runs.
# Usage: wine_versions.sh PREFIX_DIR TEST_EXE
set -u
prefix=$1
test_exe=$2
modes=(win98 win2k winxp win2003 vista win7 win10)

export WINEPREFIX=$prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

# Output of every Wine program goes to a file: services Wine starts keep
# inherited pipes open, and a caller reading them would never see the end.
log=$prefix.log
: >"$log"

# The server outlives each program only while it runs with -p; it is ours,
# so it is stopped on the way out.
setsid wineserver -p >/dev/null 2>&1 </dev/null &
trap 'wineserver -k >/dev/null 2>&1' EXIT

if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$prefix"
  wineboot -i >>"$log" 2>&1 </dev/null
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >>"$log" 2>&1 </dev/null
fi

failures=0
for mode in "${modes[@]}"; do
  wine winecfg -v "$mode" >>"$log" 2>&1 </dev/null
  out=$prefix.$mode.out
  if CENSUS_WINDOWS_MODE=$mode wine "$test_exe" --gtest_brief=1 >"$out" 2>&1 </dev/null; then
    echo "ok   $mode"
  else
    echo "FAIL $mode"
    cat "$out"
    failures=$((failures + 1))
  fi
done
echo "$failures of ${#modes[@]} Windows versions failed"
[ "$failures" -eq 0 ]
