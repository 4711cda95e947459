#!/usr/bin/env bash
# Runs the program that README.md shows under "Using the plug-ins from a
# program" (its indented block, output included) as an example beside Gyre's
# sample picture, through run_examples.sh.
# Usage: readme_example.sh PLUGINS PLUGIN_DIR PLUGHOST...
#   PLUGINS: the plug-ins the program loads, as "' plugins:" names them.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
plugins=$1
shift

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/readme"
cp "$root/docs/examples/gyre/sample.png" "$work/readme/"
{
  echo "' plugins: $plugins"
  awk '/^## /{inside = ($0 == "## Using the plug-ins from a program")}
       inside && /^    /{print substr($0, 5)}' "$root/README.md"
} >"$work/readme/readme.bas"
if ! grep -q "^' Output:" "$work/readme/readme.bas"; then
  echo "README.md: no indented program ending in \"' Output:\" lines under" \
    "\"## Using the plug-ins from a program\""
  exit 1
fi
bash "$here/run_examples.sh" "$work" "$@"
