#!/usr/bin/env bash
# plughost check over test plug-ins with one planted fault each: each must
# exit 3 with exactly one finding, the planted one, named; the plug-in with
# none must exit 0 with the summary alone. Then the JSON form and the exit
# codes of a check that cannot run.
# Usage: check_planted.sh PLUGHOST.exe TEST_PLUGIN_DIR SCRATCH_DIR
set -u
plughost=$1
dir=$2
scratch=$3
run=$(cd "$(dirname "$0")" && pwd)/../../../scripts/wine-run
rm -rf "$scratch"
mkdir -p "$scratch"
cd "$scratch" || exit 1
failures=0

fail() {
  echo "FAIL $1: $2"
  echo "     stdout: $(head -c 1500 stdout.txt)"
  echo "     stderr: $(head -c 400 stderr.txt)"
  failures=$((failures + 1))
}

# planted FAULT EXIT FINDING [SUMMARY [OPTIONS...]]: the check of
# planted_FAULT.dll exits EXIT; its lines are FINDING (an extended regex
# matched against the whole line, "" for none) and a summary matching SUMMARY.
# The checks run side by side, each in a folder of its own, a few at a time;
# what each says is read once all have ended.
planted() {
  while [ "$(jobs -r | wc -l)" -ge 6 ]; do sleep 0.1; done
  (mkdir -p "$1" && cd "$1" && planted_one "$@") >"$1.log" &
}
planted_one() {
  local fault=$1 want=$2 finding=$3 summary=${4:-.*}
  shift 4 2>/dev/null || shift $#
  local dll=planted_$fault.dll
  "$run" "$plughost" check "$dir/$dll" "$@" >stdout.txt 2>stderr.txt
  local got=$? lines
  lines=$(wc -l <stdout.txt)
  [ "$got" = "$want" ] || { fail "$fault" "exit $got, not $want"; return; }
  [ -s stderr.txt ] && { fail "$fault" "output on stderr"; return; }
  if [ -n "$finding" ]; then
    [ "$lines" = 2 ] || { fail "$fault" "$lines lines, not one finding and the summary"; return; }
    grep -Eqx "$dll: $finding" <(head -1 stdout.txt) || { fail "$fault" "the finding is not \"$dll: $finding\""; return; }
  else
    [ "$lines" = 1 ] || { fail "$fault" "$lines lines, not the summary alone"; return; }
  fi
  grep -Eqx "check: [0-9]+ records, [0-9]+ members, [0-9]+ calls, [0-9]+ failure points, [0-9]+ Windows failure points, $([ -n "$finding" ] && echo 1 || echo 0) findings" <(tail -1 stdout.txt) ||
    { fail "$fault" "no summary line"; return; }
  grep -Eqx "check: $summary" <(tail -1 stdout.txt) || fail "$fault" "the summary is not \"check: $summary\""
}

planted none 0 "" "3 records, 3 members, 12 calls, 2 failure points, 0 Windows failure points, 0 findings"
planted leaked_string 3 "LeakXKZ as integer: called with neutral arguments: did not give back 0 objects, 1 strings, 0 locks"
planted double_release 3 "ReleaseTwiceXKZ as integer: called with neutral arguments: the host noticed: a reference dropped from a string the host does not know"
planted kept_lock 3 "Picture.CopyKeepingLockXKZ as picture: when call 1 of newPicture fails: the host noticed: a picture went away with 1 description locks open; did not give back 0 objects, 0 strings, 1 locks"
planted crash_on_nil_picture 3 "Picture.TrustXKZ as integer: when call 1 of newPicture fails: faulted in \"TrustXKZ as integer\": exception 0xc0000005 \\(access violation reading 0x00000000\\) at planted_crash_on_nil_picture.dll\\+0x[0-9a-f]+"
planted bad_declaration 3 "record 2: the host refused it: PluginRegisterClass \"BrokenXKZ\": method 1 \"Broken\\(x integer\\) as integer\" cannot be read: no \"as\" after parameter x at character 9"
planted unknown_type 3 "TakeXKZ\\(x as NowhereXKZ\\) as integer: parameter x: type \"NowhereXKZ\" is no host type and no class of this plug-in or of a preloaded one"
# A result of the wrong type is that finding alone: the check gives it back
# as what it is before judging what the call kept.
planted wrong_result_type 3 "NotAFolderItemXKZ as folderitem: called with neutral arguments: answered a Picture as a folderitem"
# Paths only some calls reach: each call shape whose host calls differ is
# swept, and the receiver's constructors; live objects, fields assigned and
# destroyed, pairs of edge values, one member after another, a large picture.
planted nil_on_24_bit 3 "Picture.DepthXKZ as integer: on a 24-bit picture, when call 1 of newPicture fails: faulted in \"DepthXKZ as integer\": exception 0xc0000005 .*"
# The fault ends the worker in the constructors step before Name: the next
# one still makes Name's own calls (42 calls, as in the class's clean builds).
planted nil_in_constructor 3 "PlantedThingXKZ.Name: making its receiver, when call 1 of newPicture fails: faulted in the constructor of PlantedThingXKZ: exception 0xc0000005 .*" \
  "4 records, 8 members, 42 calls, 5 failure points, 0 Windows failure points, 1 findings"
planted pair_of_edges 3 "QuotientXKZ\\(a as integer, b as integer\\) as integer: with a = -2147483648, b = -1: faulted in .*: exception 0xc000009[45] .*"
planted kept_object 3 "PlantedThingXKZ.Keep\\(other as PlantedThingXKZ\\): with other = a new PlantedThingXKZ: kept a reference to other after its receiver was destroyed"
planted forgotten_field 3 "PlantedThingXKZ.Name: set to an empty string: did not give back 0 objects, 1 strings, 0 locks"
planted one_after_another 3 "PlantedThingXKZ.Clear: called with neutral arguments after Load: the host noticed: a reference dropped from a string the host does not know"
planted slow 3 "Picture.SumXKZ as integer: on a 1024 x 768 picture: took [0-9.]+ s, more than --slow 0.1 s" ".*" --slow 0.1
planted stack_overwritten 3 "OverwriteXKZ as integer: called with neutral arguments: did not return from \"OverwriteXKZ as integer\" within 0.5 s; it runs at 0x[0-9a-f]{8}, outside every module: its stack was probably overwritten" \
  ".*" --timeout 0.5

# A worker that dies once every member is done (it also leaks a string)
# keeps what it found and adds the death, and check keeps to its exit codes.
"$run" "$plughost" check "$dir/planted_dies_after_last.dll" >stdout.txt 2>stderr.txt
got=$?
want='planted_dies_after_last.dll: LeakXKZ as integer: called with neutral arguments: did not give back 0 objects, 1 strings, 0 locks
planted_dies_after_last.dll: TwiceAgainXKZ(x as integer) as integer: after the last member, while the plug-in was unloaded, the check'"'"'s worker ended with exit status 0xc0000374
check: 4 records, 4 members, 13 calls, 3 failure points, 0 Windows failure points, 2 findings'
[ "$got" = 3 ] && [ ! -s stderr.txt ] && [ "$(cat stdout.txt)" = "$want" ] || fail dies_after_last "exit $got"
# The member after the one that never returns is still checked, in a fresh
# worker: the summary counts its calls, and the one that never returned.
planted loop 3 "SpinXKZ as integer: called with neutral arguments: did not return from \"SpinXKZ as integer\" within 0.5 s" \
  "4 records, 4 members, 13 calls, 2 failure points, 0 Windows failure points, 1 findings" --timeout 0.5
# The calling convention, checked on every call: what the routine left
# changed, named with both values.
planted changed_edi 3 "ClobberXKZ as integer: called with neutral arguments: changed edi from 0x5eb50003 to 0x00000000"
planted stdcall 3 "PopXKZ\\(a as integer, b as integer\\) as integer: called with neutral arguments: moved esp by \\+8 bytes"
planted x87_control 3 "ChopXKZ as integer: called with neutral arguments: left the x87 control word 0x0c7f, was 0x0[23]7f"
planted flush_to_zero 3 "FlushXKZ as integer: called with neutral arguments: left MXCSR 0x9f80, was 0x1f80"
planted integer_for_double 3 "TwiceDoubleXKZ\\(x as integer\\) as double: called with neutral arguments: left no value on the x87 stack for its double result"
planted direction_flag 3 "BackwardsXKZ as integer: called with neutral arguments: left the direction flag set"
planted wide_byref 3 "SetFlagXKZ\\(byref flag as boolean\\): called with neutral arguments: wrote past the 1-byte variable of byref flag as boolean"
# Guarded memory: pixels between no-access pages (at both ends only where
# they fill whole pages, as 1024 x 768 ones do), instance data ending at one.
at='at [a-z0-9_]+\.dll\+0x[0-9a-f]+'
planted row_past_end 3 "Picture.ClearXKZ as integer: called with neutral arguments: wrote past the end of the receiver's pixels in \"ClearXKZ as integer\" $at"
planted pixel_before 3 "Picture.LeftEdgesXKZ as integer: on a 1024 x 768 picture: read before the start of the receiver's pixels in \"LeftEdgesXKZ as integer\" $at"
planted 24_as_32 3 "Picture.SumXKZ as integer: on a 24-bit picture: read past the end of the receiver's pixels in \"SumXKZ as integer\" $at"
planted argument_row_past_end 3 "ClearXKZ\\(p as picture\\) as integer: with p = a 32-bit picture: wrote past the end of p's pixels in \"ClearXKZ\\(p as picture\\) as integer\" $at"
planted changed_receiver 3 "Picture.MirroredXKZ as picture: called with neutral arguments: changed the receiver's pixels"
planted past_instance_data 3 "CounterXKZ.Bump: called with neutral arguments: wrote past its instance data in \"Bump\" $at"
planted ignored_offset 3 "CounterXKZ.Bump: called with neutral arguments: wrote before its instance data"
# Windows resources, failed Windows calls, threads and timers.
planted leaked_bitmap 3 "BitmapXKZ as integer: called with neutral arguments: left 1 GDI object \\(CreateDIBSection\\)"
planted unchecked_globalalloc 3 "BlockXKZ as integer: when call 1 of GlobalAlloc fails: faulted in \"BlockXKZ as integer\": exception 0xc0000005 \\(access violation writing 0x00000000\\) at planted_unchecked_globalalloc.dll\\+0x[0-9a-f]+" \
  "[0-9]+ records, [0-9]+ members, [0-9]+ calls, [0-9]+ failure points, 1 Windows failure points, 1 findings"
planted thread_calls_host 3 "AskLaterXKZ as integer: called with neutral arguments: called the host's REALInDebugMode from another thread"
planted thread_left_running 3 "WaiterXKZ as integer: called with neutral arguments: left 1 thread running \\(CreateThread\\)"
planted crt_thread_left_running 3 "CrtWaiterXKZ as integer: called with neutral arguments: left 1 thread running \\(_beginthreadex\\)"
planted timer_calls_host 3 "TickXKZ as integer: called with neutral arguments: called the host's REALInDebugMode after the member returned; left 1 timer armed \\(SetTimer\\)"
planted queue_timer_calls_host 3 "QueueTickXKZ as integer: called with neutral arguments: called the host's REALInDebugMode from another thread; left 1 timer armed \\(CreateTimerQueueTimer\\)"
planted exception_leaves 3 "ThrowXKZ\\(x as integer\\) as integer: called with neutral arguments: faulted in \"ThrowXKZ\\(x as integer\\) as integer\": abort called at planted_exception_leaves.dll\\+0x[0-9a-f]+ \\(an exception left plug-in code, or its run time gave up\\)"
# A thread kept as the object's state, ended by its destructor, is sound.
planted kept_thread 0 ""
# One of each kind of resource taken and given back is sound; each build that
# forgets one is found with it.
planted released_all 0 ""
planted leaked_block 3 "TakeAndGiveBackXKZ as integer: called with neutral arguments: left 1 memory block \\(malloc\\)"
planted leaked_dc 3 "TakeAndGiveBackXKZ as integer: called with neutral arguments: left 1 device context \\(CreateCompatibleDC\\)"
planted leaked_window 3 "TakeAndGiveBackXKZ as integer: called with neutral arguments: left 1 window \\(CreateWindowExA\\)"
planted leaked_event 3 "TakeAndGiveBackXKZ as integer: called with neutral arguments: left 1 kernel handle \\(CreateEventA\\)"

wait
cat ./*.log
failures=$(cat ./*.log | grep -c '^FAIL')

# A Windows function without a row is passed through and named, and is no finding.
"$run" "$plughost" check "$dir/planted_unwatched.dll" >stdout.txt 2>stderr.txt
got=$?
[ "$got" = 0 ] && [ ! -s stderr.txt ] && [ "$(wc -l <stdout.txt)" = 2 ] &&
  grep -qx 'check: not watched: GetDoubleClickTime' <(head -1 stdout.txt) &&
  grep -Eqx 'check: 4 records, 4 members, [0-9]+ calls, 2 failure points, 0 Windows failure points, 0 findings' <(tail -1 stdout.txt) ||
  fail unwatched "exit $got"
"$run" "$plughost" check "$dir/planted_unwatched.dll" --json >stdout.txt 2>stderr.txt
grep -q '"not_watched":\["GetDoubleClickTime"\],"findings":\[\]' stdout.txt || fail unwatched_json "no not_watched list"

# A fault in REALPluginMain is a finding too; nothing after it can be checked.
"$run" "$plughost" check "$dir/misbehave_main_fault.dll" >stdout.txt 2>stderr.txt
got=$?
[ "$got" = 3 ] && [ ! -s stderr.txt ] && [ "$(wc -l <stdout.txt)" = 2 ] &&
  grep -Eqx 'misbehave_main_fault.dll: REALPluginMain: faulted in REALPluginMain: exception 0xc0000005 .*' stdout.txt &&
  grep -qx 'check: 0 records, 0 members, 0 calls, 0 failure points, 0 Windows failure points, 1 findings' stdout.txt ||
  fail main_fault "exit $got"

# --json: the same as one document, and each member's slowest call (which
# call, and its time, vary from run to run: masked).
"$run" "$plughost" check "$dir/planted_leaked_string.dll" --json >stdout.txt 2>stderr.txt
got=$?
want='{"plugin":"planted_leaked_string.dll","records":4,"members":4,"calls":13,"failure_points":3,"windows_failure_points":0,"not_watched":[],"findings":[{"where":"LeakXKZ as integer","pass":"calls","finding":"called with neutral arguments: did not give back 0 objects, 1 strings, 0 locks"}],"slowest":[{"where":"Picture.CopyXKZ as picture","call":C,"seconds":S},{"where":"TwiceXKZ(x as integer) as integer","call":C,"seconds":S},{"where":"LeakXKZ as integer","call":C,"seconds":S},{"where":"TwiceAgainXKZ(x as integer) as integer","call":C,"seconds":S}]}'
[ "$got" = 3 ] &&
  [ "$(sed -E 's/"call":"[^"]*","seconds":[0-9.e+-]+/"call":C,"seconds":S/g' stdout.txt)" = "$want" ] ||
  fail json "exit $got; not $want"

# A check that cannot run: one line on stderr, nothing on stdout, the contract's code.
cannot() {
  local name=$1 want=$2 pattern=$3
  shift 3
  "$run" "$plughost" check "$@" >stdout.txt 2>stderr.txt
  local got=$?
  [ "$got" = "$want" ] && [ ! -s stdout.txt ] && [ "$(wc -l <stderr.txt)" = 1 ] &&
    grep -Eqx "plughost: $pattern" stderr.txt || fail "$name" "exit $got, not $want with one line \"plughost: $pattern\""
}
cannot missing_dll 2 "cannot load $scratch/none.dll: .*" "$scratch/none.dll"
cannot preload_missing 2 "cannot load $scratch/none.dll: .*" "$dir/planted_none.dll" --preload "$scratch/none.dll"
cannot bad_option 1 ".*--frobnicate.*" "$dir/planted_none.dll" --frobnicate

echo "$failures failed"
[ "$failures" -eq 0 ]
