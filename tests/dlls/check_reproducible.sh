#!/usr/bin/env bash
# Checks that built PE files (the shipped DLLs, plughost.exe) hold nothing
# that differs between two builds of one commit: the link time in the PE
# header and in the export directory is 0, and no path of the source or
# build folder is written in them.
# Usage: check_reproducible.sh SOURCE_DIR BUILD_DIR FILE...
set -u
source_dir=$1 build_dir=$2
shift 2
failures=0
fail() { echo "FAIL $1: $2"; failures=$((failures + 1)); }

# The 32-bit little-endian word at a byte offset of a file.
word_at() { od -An -t u4 -j "$2" -N 4 "$1" | tr -d ' '; }

# Each folder as given and as resolved (a link in the path is the same folder).
folders=()
for d in "$source_dir" "$build_dir"; do
  folders+=("$d")
  resolved=$(cd "$d" 2>/dev/null && pwd -P) && [ "$resolved" != "$d" ] && folders+=("$resolved")
done

for file in "$@"; do
  name=$(basename "$file")
  if [ ! -f "$file" ]; then fail "$name" "not built"; continue; fi
  pe=$(word_at "$file" 60)
  if [ "$(head -c $((pe + 4)) "$file" | tail -c 4 | od -An -c | tr -d ' ')" != 'PE\0\0' ]; then
    fail "$name" "no PE header"
    continue
  fi
  stamp=$(word_at "$file" $((pe + 8)))
  [ "$stamp" = 0 ] || fail "$name" "PE header time stamp $stamp, not 0"
  # The export directory's own time stamp (a DLL's, with REALPluginMain).
  export_stamp=$(i686-w64-mingw32-objdump -p "$file" | awk '/^Time\/Date stamp/{print $NF}')
  [ -z "$export_stamp" ] || [ "$export_stamp" = 0 ] ||
    fail "$name" "export directory time stamp $export_stamp, not 0"
  # A path is the folder where it starts a path, not the tail of another
  # (/src inside the runtime's own .../winpthreads/src).
  for d in "${folders[@]}"; do
    if grep -aqE "(^|[^A-Za-z0-9._/-])$(sed 's/[][\.*^$+?(){}|]/\\&/g' <<<"$d")(/|$)" "$file"; then
      fail "$name" "holds the build path $d"
    fi
  done
done
echo "checked $# PE files: $failures problem(s)"
[ "$failures" -eq 0 ]
