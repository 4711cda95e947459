#!/usr/bin/env bash
# Runs every example program of the API pages and compares what it prints
# with the output it ends with (docs/examples/README.md).
# Usage: run_examples.sh EXAMPLES_DIR PLUGIN_DIR PLUGHOST...
#   PLUGHOST... is the command that runs plughost (e.g. scripts/wine-run
#   build/plughost.exe). Each example runs in its own folder as
#   PLUGHOST run NAME.bas --plugin PLUGIN_DIR/A.dll ... [options]
# and passes when it exits 0, writes nothing on standard error, and prints
# its expected lines exactly, `...` in an expected line standing for any text.
set -u
examples=$(cd "$1" && pwd)
plugins=$(cd "$2" && pwd)
shift 2
# Each program runs in its own folder: files named relative to here must
# still be found from there.
plughost=()
for word in "$@"; do
  if [ -e "$word" ]; then plughost+=("$(cd "$(dirname "$word")" && pwd)/$(basename "$word")")
  else plughost+=("$word"); fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The expected line as a bash pattern: literal but for `...`.
pattern_of() {
  local p=$1
  p=${p//\\/\\\\}
  p=${p//\*/\\*}
  p=${p//\?/\\?}
  p=${p//\[/\\[}
  printf '%s' "${p//.../*}"
}

failures=0
count=0
while IFS= read -r program; do
  count=$((count + 1))
  name=${program#"$examples"/}
  dir=$(dirname "$program")
  args=()
  expected=()
  in_output=0
  while IFS= read -r line || [ -n "$line" ]; do
    line=${line%$'\r'}
    if [ "$in_output" -eq 1 ]; then
      line=${line#\'}
      expected+=("${line# }")
    elif [ "$line" = "' Output:" ]; then
      in_output=1
    elif [[ $line == "' plugins:"* ]]; then
      for p in ${line#"' plugins:"}; do args+=(--plugin "$plugins/$p.dll"); done
    elif [[ $line == "' options:"* ]]; then
      for o in ${line#"' options:"}; do args+=("$o"); done
    fi
  done <"$program"

  # Output to files: services Wine starts keep inherited pipes open.
  (cd "$dir" && "${plughost[@]}" run "$(basename "$program")" "${args[@]}") \
    >"$work/out" 2>"$work/err" </dev/null
  status=$?
  actual=()
  while IFS= read -r line || [ -n "$line" ]; do actual+=("${line%$'\r'}"); done <"$work/out"

  why=""
  if [ "$in_output" -eq 0 ]; then
    why="no \"' Output:\" block"
  elif [ "$status" -ne 0 ]; then
    why="exit status $status"
  elif [ -s "$work/err" ]; then
    why="it wrote on standard error"
  elif [ "${#actual[@]}" -ne "${#expected[@]}" ]; then
    why="${#actual[@]} lines printed, ${#expected[@]} expected"
  else
    for i in "${!expected[@]}"; do
      # shellcheck disable=SC2053 # the pattern is meant to match
      if [[ ${actual[$i]} != $(pattern_of "${expected[$i]}") ]]; then
        why="line $((i + 1)) differs"
        break
      fi
    done
  fi
  if [ -z "$why" ]; then
    echo "ok   $name"
    continue
  fi
  failures=$((failures + 1))
  echo "FAIL $name: $why"
  echo "  expected:"
  for l in "${expected[@]}"; do echo "    $l"; done
  echo "  printed:"
  for l in "${actual[@]}"; do echo "    $l"; done
  if [ -s "$work/err" ]; then
    echo "  standard error:"
    sed 's/^/    /' "$work/err"
  fi
done < <(find "$examples" -name '*.bas' | sort)

echo "$failures of $count examples failed"
[ "$count" -gt 0 ] && [ "$failures" -eq 0 ]
