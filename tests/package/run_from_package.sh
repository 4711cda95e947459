#!/usr/bin/env bash
# Makes the archive a user installs from (cpack), unpacks it into a scratch
# folder and, from there, with nothing but the archive's files: checks that
# every entry carries the one time asked for, that every relative link of its Markdown pages finds its file, runs every
# example program through the archive's plughost.exe and plug-ins, runs one
# example with the command the pages give, and checks one DLL.
# Usage: run_from_package.sh CPACK_CONFIG SCRATCH RUN_EXAMPLES PLUGIN... -- EMULATOR...
#   RUN_EXAMPLES is tests/api/run_examples.sh; EMULATOR... runs a Windows
#   program (scripts/wine-run).
set -u
config=$1 scratch=$2 run_examples=$3
shift 3
plugins=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do plugins+=("$1"); shift; done
shift
# Paths given relative to here still work from the unpacked folder.
absolute() { if [ -e "$1" ]; then echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; else echo "$1"; fi; }
config=$(absolute "$config") run_examples=$(absolute "$run_examples")
emulator=()
for word in "$@"; do emulator+=("$(absolute "$word")"); done
mkdir -p "$scratch" && scratch=$(cd "$scratch" && pwd)

failures=0
fail() { echo "FAIL $1"; failures=$((failures + 1)); }

rm -rf "$scratch"
mkdir -p "$scratch/unpacked"
# The archive's entries carry one fixed time: SOURCE_DATE_EPOCH, when set.
# ZIP keeps it as a time of day without zone, written and read here in UTC.
epoch=315532800  # 1980-01-01 00:00:00 UTC
export TZ=UTC
if ! SOURCE_DATE_EPOCH=$epoch "${CPACK:-cpack}" --config "$config" -B "$scratch/cpack" \
    >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"
  echo "FAIL cpack"
  exit 1
fi
archives=("$scratch"/cpack/*.zip)
[ "${#archives[@]}" -eq 1 ] && [ -f "${archives[0]}" ] || { echo "FAIL cpack made no one archive"; exit 1; }
(cd "$scratch/unpacked" && cmake -E tar xf "${archives[0]}") || { echo "FAIL cannot unpack"; exit 1; }
tops=("$scratch"/unpacked/*)
[ "${#tops[@]}" -eq 1 ] && [ -d "${tops[0]}" ] || { echo "FAIL the archive has no one top folder"; exit 1; }
cd "${tops[0]}" || exit 1
echo "unpacked $(basename "${archives[0]}") into $PWD"

times=$(find . -type f -printf '%T@\n' | sed 's/\.0*$//' | sort -u)
[ "$times" = "$epoch" ] || fail "the archive's entries carry the times ${times//$'\n'/ }, not $epoch alone"

shipped=(plughost.exe README.md docs/install.md docs/dialect.md docs/plughost.md
         docs/api/README.md docs/html/index.html)
for p in "${plugins[@]}"; do shipped+=("plugins/$p.dll" "docs/api/$p.md" "docs/html/$p.html"); done
for f in "${shipped[@]}"; do [ -f "$f" ] || fail "the archive lacks $f"; done

# Every relative link of every Markdown page finds a file of the archive
# (an anchor after # is the HTML check's; links in code are not links).
links=0
while IFS= read -r page; do
  dir=$(dirname "$page")
  while IFS= read -r target; do
    target=${target%%#*}
    [ -z "$target" ] && continue
    links=$((links + 1))
    [ -e "$dir/$target" ] || fail "$page links $target, which the archive lacks"
  done < <(sed -e '/^```/,/^```/d' -e 's/`[^`]*`//g' "$page" |
           grep -o '](\([^)#:]*\)\(#[^)]*\)\?)' | sed 's/^](\(.*\))$/\1/')
done < <(find . -name '*.md' | sort)
echo "$links links of the Markdown pages resolve"

# Every example, with the archive's own plughost.exe and plug-ins.
bash "$run_examples" docs/examples plugins "${emulator[@]}" plughost.exe || fail "examples"

# One example as the pages tell a user to run it, from the package's top.
out=$("${emulator[@]}" plughost.exe run docs/examples/gyre/quickstart.bas --plugin plugins/gyre.dll \
      2>"$scratch/run.err" </dev/null)
[ "$out" = "100 160" ] || fail "plughost run from the package printed \"$out\" ($(cat "$scratch/run.err"))"

# plughost check on one DLL: no finding, exit 0.
"${emulator[@]}" plughost.exe check plugins/gyre.dll >"$scratch/check.out" 2>&1 </dev/null
status=$?
summary=$(tail -n 1 "$scratch/check.out")
if [ "$status" -ne 0 ] || [[ $summary != "check: "*" 0 findings" ]]; then
  fail "plughost check plugins/gyre.dll: exit $status, $(cat "$scratch/check.out")"
fi
echo "$summary"

echo "$failures problem(s) in the package"
[ "$failures" -eq 0 ]
