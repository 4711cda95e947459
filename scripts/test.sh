#!/usr/bin/env bash
# Sets up, builds, and runs every test: once built by GCC (build/), then once
# built by Clang (build-clang/), whose Gyre must also turn pictures into the
# same pixels as GCC's. Both runs share build/wineprefix and its wineserver.
set -euo pipefail
source "$(dirname "$0")/bootstrap.sh"
(cd "$build" && ctest --output-on-failure -j"$(nproc)" --timeout 600)

clang_build=$root/build-clang
configure_and_build "$clang_build" mingw32-clang-toolchain.cmake \
  -DCOMPARE_PLUGIN_DIR="$build/plugins"
(cd "$clang_build" && ctest --output-on-failure -j"$(nproc)" --timeout 600)
