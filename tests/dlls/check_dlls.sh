#!/usr/bin/env bash
# Checks the shipped plug-in DLLs themselves: PE32 i686, the one export
# REALPluginMain, imports from Windows' own DLLs only, and none of the
# functions the plug-ins look up at run time (older Windows lacks them), nor
# any other function that would keep a DLL from loading on older Windows.
# Usage: check_dlls.sh DIR NAME... (each NAME.dll in DIR is checked)
set -u
dir=$1
shift
plugins=("$@")
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
system_dlls='^(KERNEL32|USER32|GDI32|ADVAPI32|msvcrt)\.dll$'
runtime_only=(SetLayeredWindowAttributes GetLayeredWindowAttributes IsWow64Process
              GlobalMemoryStatusEx GetComputerNameW GetUserNameW GetAdaptersInfo RtlGetVersion
              GetTickCount64)
failures=0
fail() { echo "FAIL $1: $2"; failures=$((failures + 1)); }

for name in "${plugins[@]}"; do
  dll=$dir/$name.dll
  if [ ! -f "$dll" ]; then fail "$name.dll" "not built"; continue; fi
  dump=$("$objdump" -p "$dll")
  grep -q '^architecture: i386' <<<"$("$objdump" -f "$dll")" || fail "$name.dll" "not i386"
  exports=$(awk '/\[Ordinal\/Name Pointer\] Table/{on=1; next} on && /^[ \t]*\[/{print $NF; next} on{on=0}' <<<"$dump")
  [ "$exports" = "REALPluginMain" ] || fail "$name.dll" "exports: ${exports//$'\n'/ }"
  while read -r imported; do
    [[ $imported =~ $system_dlls ]] || fail "$name.dll" "imports from $imported"
  done < <(awk '/DLL Name:/{print $3}' <<<"$dump")
  for fn in "${runtime_only[@]}"; do
    if awk '/DLL Name:/{on=1} on' <<<"$dump" | grep -Eq "^[[:space:]]+[0-9a-f]+[[:space:]]+[0-9]+[[:space:]]+$fn[[:space:]]*$"; then
      fail "$name.dll" "imports $fn, which older Windows lacks"
    fi
  done
done
echo "checked ${#plugins[@]} plug-in DLLs: $failures problem(s)"
[ "$failures" -eq 0 ]
