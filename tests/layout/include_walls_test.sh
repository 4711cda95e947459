#!/usr/bin/env bash
# include_walls.sh on a small tree that crosses each wall once (and keeps to
# what is allowed beside it) must name exactly those includes; on the
# project's own tree it must find none.
# Usage: include_walls_test.sh ROOT SCRATCH PLUGIN...
set -u
root=$(cd "$1" && pwd)
scratch=$2
shift 2
walls=$(cd "$(dirname "$0")" && pwd)/include_walls.sh
failures=0
rm -rf "$scratch"
mkdir -p "$scratch"
cd "$scratch" || exit 1

put() {  # put FILE LINE...: a file of the planted tree
  mkdir -p "$(dirname "$1")"
  local file=$1
  shift
  printf '%s\n' "$@" >"$file"
}
put host/host.h '#pragma once'
put host/host_impl.h '#include "host.h"'
put host/calls.cpp '#include "host/host_impl.h"' '#include "host/pages/page.h"'
put host/tests/host_test.cpp '#include "host/host.h"'
put host/pages/page.h '#include "host/host.h"'
put host/pages/page.cpp '#include "page.h"' '#include "../host_impl.h"'
put frame/plugin.h '#include <windows.h>'
put frame/plugin.cpp '#include "plugin.h"' '#include "host/host.h"'
put gyre/thread_count.h '#pragma once'
put gyre/rotate.h '#pragma once'
put gyre/rotate.cpp '#include "rotate.h"' '#include "frame/plugin.h"' '#include "census/cpu.h"'
put gyre/tests/rotate_test.cpp '#include "gyre/rotate.h"' '#include "host/host.h"'
put census/cpu.h '#include "gyre/thread_count.h"'
put census/tests/cpu_test.cpp '#include "gyre/thread_count.h"' '#include <gyre/rotate.h>'
put tests/support/host_peek.h '#include "host/host_impl.h"'

want='census/tests/cpu_test.cpp:2: includes gyre/rotate.h: a file of gyre is included from outside its folder
frame/plugin.cpp:2: includes host/host.h: plug-in code includes the host'"'"'s files
gyre/rotate.cpp:3: includes census/cpu.h: a file of census is included from outside its folder
host/calls.cpp:2: includes host/pages/page.h: the host library includes a wing
host/pages/page.cpp:2: includes host/host_impl.h: only the host library'"'"'s own files include its inside
tests/support/host_peek.h:1: includes host/host_impl.h: only the host library'"'"'s own files include its inside'
got=$(bash "$walls" "$scratch" gyre census)
status=$?
if [ "$status" = 0 ] || [ "$got" != "$want" ]; then
  echo "FAIL planted tree: exit $status, found:"
  echo "$got"
  failures=$((failures + 1))
fi

if ! bash "$walls" "$root" "$@"; then
  echo "FAIL the project's own tree crosses a wall (above)"
  failures=$((failures + 1))
fi
echo "$failures failed"
[ "$failures" -eq 0 ]
