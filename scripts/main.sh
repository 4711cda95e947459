#!/usr/bin/env bash
# Sets up, builds, and runs the main job: every plug-in in the reference host.
set -euo pipefail
source "$(dirname "$0")/bootstrap.sh"
cd "$build"
out=$root/out/pictures
mkdir -p "$out"
"$root/scripts/wine-run" "$build/showcase.exe" "$build/plugins" "$out"
