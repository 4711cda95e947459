#!/usr/bin/env bash
# plughost given a plug-in whose texts hold a terminal's escape sequence, a
# line break and bytes that are not UTF-8 (odd_text.cpp). JSON stays one
# valid line: control characters in JSON's own escapes, each byte that is not
# UTF-8 as U+FFFD, a string result's hex exact. An error line and a finding
# show the same bytes as \xHH, each on its one line.
# Usage: outside_text.sh PLUGHOST.exe TEST_PLUGIN_DIR SCRATCH_DIR
set -u
plughost=$1
dir=$2
scratch=$3
run=$(cd "$(dirname "$0")" && pwd)/../../../scripts/wine-run
rm -rf "$scratch"
mkdir -p "$scratch"
cd "$scratch" || exit 1
failures=0
bad=$(printf '\xef\xbf\xbd')  # U+FFFD, for each byte that is not UTF-8
odd="\\u001b[2J\\n$bad$bad"     # the plug-in's text as JSON writes it

# expect NAME EXIT LINES STDOUT STDERR ARGS...: plughost ARGS exits EXIT,
# writes LINES lines on standard output, the first holding STDOUT ("" for no
# output at all), and on standard error exactly the line STDERR ("" for
# nothing).
expect() {
  local name=$1 want=$2 lines=$3 out=$4 err=$5 problem=""
  shift 5
  "$run" "$plughost" "$@" >stdout.txt 2>stderr.txt
  local got=$?
  [ "$got" = "$want" ] || problem+=" exit $got, not $want;"
  if [ -n "$out" ]; then
    [ "$(wc -l <stdout.txt)" = "$lines" ] || problem+=" $(wc -l <stdout.txt) lines on stdout, not $lines;"
    head -1 stdout.txt | grep -qF -- "$out" || problem+=" stdout lacks $out;"
  else
    [ -s stdout.txt ] && problem+=" output on stdout;"
  fi
  if [ -n "$err" ]; then
    [ "$(cat stderr.txt)" = "$err" ] && [ "$(wc -l <stderr.txt)" = 1 ] || problem+=" stderr is not \"$err\";"
  else
    [ -s stderr.txt ] && problem+=" output on stderr;"
  fi
  if [ -n "$problem" ]; then
    echo "FAIL $name:$problem"
    echo "     stdout: $(head -c 800 stdout.txt | cat -v)"
    echo "     stderr: $(head -c 400 stderr.txt | cat -v)"
    failures=$((failures + 1))
  fi
}

plain=$dir/odd_text_plain.dll
declared=$dir/odd_text_declaration.dll
refused='PluginRegisterClass "OddXKZ": method 1 "Odd\x1b[2J\xffXKZ as integer" cannot be read: unexpected text at character 4'
expect describe_group 0 1 "\"group\":\"$odd\",\"name\":\"Count\"" "" describe "$plain"
expect probe_string 0 1 "\"value\":{\"text\":\"$odd\",\"hex\":\"1b5b324a0afffe\",\"encoding\":134217984}" "" probe "$plain"
expect probe_message 0 1 "\"member\":\"ShowOddXKZ\",\"kind\":\"method\",\"result\":{\"type\":\"none\"},\"messages\":[\"$odd\"]" "" probe "$plain"
expect describe_refused 2 0 "" "plughost: odd_text_declaration.dll: $refused" describe "$declared"
expect check_refused 3 2 "odd_text_declaration.dll: record 1: the host refused it: $refused" "" check "$declared"
json_refused=${refused//\\/\\\\}
json_refused=${json_refused//\"/\\\"}
expect check_refused_json 3 1 "\"finding\":\"the host refused it: $json_refused\"" "" check "$declared" --json

echo "$failures failed"
[ "$failures" -eq 0 ]
