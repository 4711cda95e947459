#!/usr/bin/env bash
# Sets up, builds, and runs every test.
set -euo pipefail
source "$(dirname "$0")/bootstrap.sh"
trap stop_wineserver EXIT
cd "$build"
ctest --output-on-failure -j"$(nproc)" --timeout 600
