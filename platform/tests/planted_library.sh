#!/usr/bin/env bash
# A library planted beside the host program under a system library's name is
# never loaded: with IPHLPAPI.DLL beside plughost.exe, and Wine told to
# prefer a library the search finds (as Windows does for one in the
# program's folder), Census still reads the system's adapter address. The
# control first shows that a lookup by bare name from that folder does load
# the planted one.
# Usage: planted_library.sh PLUGHOST.exe PLANTED.dll BARE_LOOKUP.exe CENSUS.dll SCRATCH
set -u
plughost=$1 planted=$2 bare=$3 census=$4 scratch=$5
here=$(cd "$(dirname "$0")" && pwd)
run=$here/../../scripts/wine-run
rm -rf "$scratch"
mkdir -p "$scratch"
cp "$plughost" "$scratch/plughost.exe"
cp "$bare" "$scratch/bare_lookup.exe"
cp "$planted" "$scratch/IPHLPAPI.DLL"
printf 'Print SystemInformationXKZ.MACAddressString\n' >"$scratch/mac.bas"
export WINEDLLOVERRIDES="mscoree,mshtml=;iphlpapi=n,b"
planted_address="02:DE:AD:BE:EF:01"

control=$(cd "$scratch" && "$run" ./bare_lookup.exe </dev/null 2>&1 | tr -d "\r")
if [ "$control" != "$planted_address" ]; then
  echo "FAIL: a bare-name lookup beside the planted library printed '$control', not $planted_address;"
  echo "      the planted library is not found by the search here, so this test shows nothing"
  exit 1
fi
got=$(cd "$scratch" && "$run" ./plughost.exe run mac.bas --plugin "$census" </dev/null 2>&1)
status=$?
if [ "$status" -ne 0 ] || [ "$got" = "$planted_address" ]; then
  echo "FAIL: plughost beside the planted library printed '$got' (exit $status)"
  exit 1
fi
echo "ok: bare name $control, plughost $got"
