#!/usr/bin/env bash
# Installs what the build needs on Debian (as root, idempotently), prepares
# build/wineprefix with the null display driver and starts its persistent
# wineserver, then configures and builds into build/ with GCC. Sourced by
# main.sh and test.sh; configure_and_build builds any other folder with any
# toolchain, and every build's tests share that one prefix and server.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build

packages=(cmake make g++-mingw-w64-i686 clang lld wine wine32 googletest
          nlohmann-json3-dev libcli11-dev libstb-dev cmark-gfm chromium zip)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "bootstrap: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  dpkg --add-architecture i386
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

mkdir -p "$build"
export WINEPREFIX=$build/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/.null-display" ]; then
  echo "bootstrap: making the Wine prefix $WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
  wineserver -w
  touch "$WINEPREFIX/.null-display"
fi

# One persistent wineserver for the whole run; every Wine process joins it.
wineserver -p </dev/null >/dev/null 2>&1 || true
# The prefix's own services start with the first Wine program and live as
# long as the server; started now, away from every pipe. Started by a test
# instead, they would hold that test's output pipe open and CTest would wait
# on it for ever.
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
stop_wineserver() { wineserver -k >/dev/null 2>&1 || true; }
trap stop_wineserver EXIT
# A crash ends the process instead of waiting on a dialog nobody sees.
if [ ! -f "$WINEPREFIX/.no-crash-dialog" ]; then
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  touch "$WINEPREFIX/.no-crash-dialog"
fi

# configure_and_build DIR TOOLCHAIN [CMAKE_ARGS...]: configures DIR with
# cmake/TOOLCHAIN (a Release build, a warning in the project's code is an
# error) and builds everything in it. The build runs plughost under Wine to
# write the API pages.
configure_and_build() {
  local dir=$1 toolchain=$2
  shift 2
  cmake -S "$root" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DXKZ_WARNINGS_AS_ERRORS=ON "$@" >/dev/null
  cmake --build "$dir" -j"$(nproc)"
}

configure_and_build "$build" mingw32-toolchain.cmake
