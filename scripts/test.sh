#!/usr/bin/env bash
# Sets up, builds, and runs every test.
set -euo pipefail
source "$(dirname "$0")/bootstrap.sh"
cd "$build"
ctest --output-on-failure -j"$(nproc)" --timeout 600
