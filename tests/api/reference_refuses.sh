#!/usr/bin/env bash
# plughost reference refuses descriptions that disagree with the records:
# exit status 1, nothing on standard output, one line on standard error
# that holds MESSAGE.
# Usage: reference_refuses.sh MESSAGE PLUGHOST... reference DLL --descriptions DIR
set -u
message=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$@" >"$work/out" 2>"$work/err" </dev/null
status=$?
lines=$(wc -l <"$work/err")
if [ "$status" -eq 1 ] && [ ! -s "$work/out" ] && [ "$lines" -eq 1 ] && grep -qF -- "$message" "$work/err"; then
  exit 0
fi
echo "exit status $status (1 expected), $(wc -c <"$work/out") bytes of output (none expected)"
echo "standard error, $lines lines (one expected, holding: $message):"
cat "$work/err"
exit 1
