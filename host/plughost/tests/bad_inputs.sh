#!/usr/bin/env bash
# plughost given what its users feed it: damaged and lying picture files,
# sizes past the host's limits, bad option values, a full disk, DLLs that
# fault or never return. Each case must give exactly one line on standard
# error, the documented exit code, nothing on standard output, and leave an
# existing output file as it was, with no temporary file behind.
# Usage: bad_inputs.sh PLUGHOST.exe BUILD_DIR SCRATCH_DIR
set -u
plughost=$1
build=$2
scratch=$3
here=$(cd "$(dirname "$0")" && pwd)
run=$here/../../../scripts/wine-run
data=$here/../../../gyre/tests/data
gyre=$build/plugins/gyre.dll
odd=$build/test-plugins
export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}
# Wine reads Unix file names and arguments in the locale's character set.
export LC_ALL=C.UTF-8

rm -rf "$scratch"
mkdir -p "$scratch"
cd "$scratch" || exit 1

failures=0
cases=0
old="an earlier output, to be left as it is"
fsize=""  # a file-size limit (KB) for the next run: a full disk

# check NAME EXIT PATTERN ARGS...: plughost ARGS exits EXIT with one stderr
# line "plughost: " matching the extended regex PATTERN.
check() {
  local name=$1 want=$2 pattern=$3 problem=""
  shift 3
  cases=$((cases + 1))
  printf '%s\n' "$old" >out.bmp
  printf '%s\n' "$old" >out.png
  (
    if [ -n "$fsize" ]; then
      ulimit -f "$fsize"
      trap '' XFSZ
    fi
    exec "$run" "$plughost" "$@"
  ) >stdout.txt 2>stderr.txt
  local got=$?
  [ "$got" = "$want" ] || problem+=" exit $got, not $want;"
  [ "$(wc -l <stderr.txt)" = 1 ] || problem+=" $(wc -l <stderr.txt) lines on stderr;"
  grep -Eq "^plughost: $pattern\$" stderr.txt || problem+=" stderr is not \"plughost: $pattern\";"
  [ -s stdout.txt ] && problem+=" output on stdout;"
  for out in out.bmp out.png; do
    [ "$(cat "$out")" = "$old" ] || problem+=" $out changed;"
  done
  compgen -G '*.tmp' >/dev/null && problem+=" temporary file left: $(echo *.tmp);"
  rm -f ./*.tmp
  if [ -n "$problem" ]; then
    echo "FAIL $name:$problem"
    echo "     stderr: $(head -c 400 stderr.txt)"
    failures=$((failures + 1))
  fi
}

# Little- and big-endian words, and bytes written over part of a file.
le32() { printf '%02x %02x %02x %02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)); }
be32() { printf '%02x %02x %02x %02x' $(($1 >> 24 & 255)) $(($1 >> 16 & 255)) $(($1 >> 8 & 255)) $(($1 & 255)); }
bytes() { local b out=""; for b in "$@"; do out+="\\x$b"; done; printf "$out"; }
patched() {  # patched SOURCE TARGET OFFSET HEXBYTES...
  local source=$1 target=$2 at=$3
  shift 3
  cp "$source" "$target"
  bytes "$@" | dd of="$target" bs=1 seek="$at" conv=notrunc status=none
}
# A 32-bit BI_RGB bitmap header for W x H.
bmp_header() {
  local w=$1 h=$2 pixels=$(($1 * $2 * 4))
  bytes 42 4d $(le32 $((54 + pixels))) 00 00 00 00 $(le32 54) $(le32 40) $(le32 "$w") $(le32 "$h") \
    01 00 20 00 $(le32 0) $(le32 "$pixels") $(le32 2835) $(le32 2835) $(le32 0) $(le32 0)
}

grid=$data/grid8x4.bmp
head -c 100 "$grid" >cut.bmp
head -c 54 "$grid" >headers-only.bmp
head -c 20 "$grid" >short.bmp
: >empty.bmp
echo "not a picture" >text.bmp
patched "$grid" offset0.bmp 10 $(le32 0)
patched "$grid" offset20.bmp 10 $(le32 20)
patched "$grid" offset-past.bmp 10 $(le32 5000)
patched "$grid" info-past.bmp 14 $(le32 4000)
patched "$grid" huge.bmp 18 $(le32 46341) $(le32 46341)
patched "$grid" wide.bmp 18 $(le32 100000) $(le32 4)
patched "$grid" lying.bmp 18 $(le32 4096) $(le32 4096)
patched "$grid" topdown.bmp 22 $(le32 -4)
patched "$grid" 8bit.bmp 28 08 00
ln -s /dev/zero zero.bmp
mkfifo pipe.bmp
mkdir folder.bmp
png=$data/grid8x4.png
head -c 40 "$png" >cut.png
echo "not a picture" >text.png
patched "$png" claims20000.png 16 $(be32 20000) $(be32 20000)
patched "$png" wide.png 16 $(be32 100000) $(be32 4)
patched "$png" claims16.png 16 $(be32 16) $(be32 16)
patched "$png" zero-wide.png 16 $(be32 0)
# The chunk after IHDR given a type the decoder names in its reason: a
# terminal's clear-screen sequence, a line break and a byte that is not UTF-8.
patched "$png" chunk-esc.png 37 1b 5b 32 4a
patched "$png" chunk-break.png 37 0a ff 41 42
{ bmp_header 64 64; head -c 16384 /dev/urandom; } >noise64.bmp

R="RotateXKZ $grid out.bmp"
cut="is cut short \\([^)]*\\)"
check bmp_cut 1 "cut.bmp: pixel data $cut" picture "$gyre" Rotate90XKZ cut.bmp out.bmp
check bmp_headers_only 1 "$scratch/headers-only.bmp: pixel data $cut" picture "$gyre" Rotate90XKZ "$scratch/headers-only.bmp" out.bmp
check bmp_short 1 "short.bmp is not a BMP file" picture "$gyre" Rotate90XKZ short.bmp out.bmp
check bmp_empty 1 "empty.bmp is not a BMP file" picture "$gyre" Rotate90XKZ empty.bmp out.bmp
check bmp_text 1 "text.bmp is not a BMP file" picture "$gyre" Rotate90XKZ text.bmp out.bmp
check bmp_offset_0 1 "offset0.bmp: pixel data offset 0 lies outside the pixel data \\(headers end at 54, the file at 182\\)" picture "$gyre" Rotate90XKZ offset0.bmp out.bmp
check bmp_offset_in_headers 1 "offset20.bmp: pixel data offset 20 lies outside .*" picture "$gyre" Rotate90XKZ offset20.bmp out.bmp
check bmp_offset_past_end 1 "offset-past.bmp: pixel data offset 5000 lies outside .*" picture "$gyre" Rotate90XKZ offset-past.bmp out.bmp
check bmp_info_past_end 1 "info-past.bmp: its header size 4000 does not fit its 182 bytes" picture "$gyre" Rotate90XKZ info-past.bmp out.bmp
check bmp_46341_squared 1 "huge.bmp: 46341 x 46341 is larger than the host makes \\(at most 65536 on a side and 2147483647 bytes\\)" picture "$gyre" Rotate90XKZ huge.bmp out.bmp
check bmp_too_wide 1 "wide.bmp: 100000 x 4 is larger than the host makes .*" picture "$gyre" Rotate90XKZ wide.bmp out.bmp
check bmp_lying_size 1 "lying.bmp: pixel data is cut short \\(4096 x 4096 needs 67108864 bytes after offset 54, the file has 128\\)" picture "$gyre" Rotate90XKZ lying.bmp out.bmp
check bmp_top_down 1 "topdown.bmp: width and height must be positive \\(bottom row first\\), not 8 x -4" picture "$gyre" Rotate90XKZ topdown.bmp out.bmp
check bmp_8bit 1 "8bit.bmp: only 24-bit and 32-bit BI_RGB bitmaps are read" picture "$gyre" Rotate90XKZ 8bit.bmp out.bmp
check bmp_device 1 "zero.bmp is not a regular file" picture "$gyre" Rotate90XKZ zero.bmp out.bmp
check bmp_pipe 1 "pipe.bmp is not a regular file" picture "$gyre" Rotate90XKZ pipe.bmp out.bmp
check bmp_folder 1 "(cannot open folder.bmp: .*|folder.bmp is not a regular file)" picture "$gyre" Rotate90XKZ folder.bmp out.bmp
check bmp_missing 1 "cannot open missing.bmp: no such file \\(Windows error 2\\)" picture "$gyre" Rotate90XKZ missing.bmp out.bmp
check input_name_line_break 1 "cannot open a\\\\x0ab.bmp: .+" picture "$gyre" Rotate90XKZ $'a\nb.bmp' out.bmp
check gif_input 1 "in.gif: picture files are .bmp or .png" picture "$gyre" Rotate90XKZ in.gif out.bmp
check png_cut 1 "cut.png cannot be decoded: it is cut short \\(no IEND chunk at its end; .+\\)" picture "$gyre" Rotate90XKZ cut.png out.png
check png_text 1 "text.png is not a PNG file" picture "$gyre" Rotate90XKZ text.png out.png
check png_claims_20000 1 "claims20000.png claims 20000 x 20000, more than its 155 bytes can hold" picture "$gyre" Rotate90XKZ claims20000.png out.png
check png_too_wide 1 "wide.png: 100000 x 4 is larger than the host makes .*" picture "$gyre" Rotate90XKZ wide.png out.png
check png_claims_16 1 "claims16.png cannot be decoded: .+" picture "$gyre" Rotate90XKZ claims16.png out.png
check png_chunk_escape 1 "chunk-esc.png cannot be decoded: \\\\x1b\\[2J PNG chunk not known" picture "$gyre" Rotate90XKZ chunk-esc.png out.png
check png_chunk_line_break 1 "chunk-break.png cannot be decoded: \\\\x0a\\\\xffAB PNG chunk not known" picture "$gyre" Rotate90XKZ chunk-break.png out.png
check png_zero_width 1 "zero-wide.png: width and height must be positive, not 0 x 4" picture "$gyre" Rotate90XKZ zero-wide.png out.png

check output_folder_missing 1 "cannot write $scratch/no/such/out.bmp: no such folder \\(Windows error 3\\)" picture "$gyre" Rotate90XKZ "$grid" "$scratch/no/such/out.bmp"
mkdir -p folder-out.bmp
check output_is_folder 1 "cannot replace folder-out.bmp: .+" picture "$gyre" Rotate90XKZ "$grid" folder-out.bmp
check output_type 1 "out.gif: picture files are .bmp or .png" picture "$gyre" Rotate90XKZ "$grid" out.gif
check output_type_before_load 1 "out.gif: picture files are .bmp or .png" picture "$scratch/none.dll" Rotate90XKZ "$grid" out.gif
fsize=8
check full_disk_bmp 4 "not enough disk to write out.bmp \\(16438 bytes\\): .*" picture "$gyre" Rotate90XKZ noise64.bmp out.bmp
check full_disk_png 4 "not enough disk to write out.png \\([0-9]+ bytes\\): .*" picture "$gyre" Rotate90XKZ noise64.bmp out.png
fsize=""

empty="the value is empty; give"
check angle_empty 1 "--angle: $empty a decimal number, nan, inf or -inf" picture "$gyre" $R --angle ''
check angle_partial 1 "--angle: '30deg' is not a decimal number, nan, inf or -inf" picture "$gyre" $R --angle 30deg
check angle_hex 1 "--angle: '0x10' is not .*" picture "$gyre" $R --angle 0x10
check width_empty 1 "--width: $empty a whole number from -2147483648 to 2147483647" picture "$gyre" CloneXKZ "$grid" out.bmp --width '' --height 3
check width_fraction 1 "--width: '2.5' is not a whole number .*" picture "$gyre" CloneXKZ "$grid" out.bmp --width 2.5 --height 3
check host_version_empty 1 "--host-version: $empty .*" picture "$gyre" $R --host-version ''
check background_minus_zero 1 "--background: '-0' is not 0x and one to eight hex digits, or the digits alone" picture "$gyre" $R --background -0
check background_two_prefixes 1 "--background: '0x0x10' is not .*" picture "$gyre" $R --background 0x0x10
check background_blank 1 "--background: ' 0x10' is not .*" picture "$gyre" $R --background ' 0x10'
check background_nine_digits 1 "--background: '0x123456789' is not .*" picture "$gyre" $R --background 0x123456789
check background_prefix_only 1 "--background: '0x' is not .*" picture "$gyre" $R --background 0x
check background_not_taken 1 "--background belongs to RotateXKZ, not Rotate90XKZ" picture "$gyre" Rotate90XKZ "$grid" out.bmp --background 0x10
check angle_not_taken 1 "--angle belongs to RotateXKZ, not MirrorXKZ" picture "$gyre" MirrorXKZ "$grid" out.bmp --angle 10
check size_not_taken 1 "--width and --height belong to CloneXKZ, not Rotate90XKZ" picture "$gyre" Rotate90XKZ "$grid" out.bmp --width 3 --height 3
check format_unknown 1 "--format: '16' is not one of them; give 32, 24, kind5 or opaque" picture "$gyre" Rotate90XKZ "$grid" out.bmp --format 16
check member_unknown 1 "no Picture member named Rotate91XKZ" picture "$gyre" Rotate91XKZ "$grid" out.bmp
check without_misspelt 1 "--without: no host entry is named 'REALGetRBVersoin'; the closest is REALGetRBVersion" describe "$gyre" --without REALGetRBVersoin
check without_case 1 "--without: no host entry is named 'newpicture'; the closest is newPicture" describe "$gyre" --without newpicture
check without_empty 1 "--without: the value is empty; give the name of a host entry" describe "$gyre" --without ''
check preload_empty 1 "--preload: $empty a DLL" describe "$gyre" --preload ''
check descriptions_empty 1 "--descriptions: $empty a folder" reference "$gyre" --descriptions ''
check examples_empty 1 "--examples: $empty a folder" reference "$gyre" --examples ''
check timeout_zero 1 "--timeout: '0' is not above 0" describe "$gyre" --timeout 0
check command_unknown 1 "no command is named 'descibe'; give describe, probe, picture, bench, reference, run or check" descibe "$gyre"
check option_unknown 1 ".*--frobnicate.*" describe "$gyre" --frobnicate
check argument_missing 1 ".*plugin.*" describe
check bench_46341_squared 1 "--width and --height: 46341 x 46341 is larger than the host makes .*" bench "$gyre" --width 46341 --height 46341
check bench_100000 1 "--width: '100000' is not a whole number from 1 to 65536" bench "$gyre" --width 100000 --height 100000
check bench_repeat_zero 1 "--repeat: '0' is not a whole number from 1 to 1000000" bench "$gyre" --repeat 0

check dll_missing 2 "cannot load $scratch/none.dll: no such file, or a DLL it needs is missing \\(Windows error 126\\)" describe "$scratch/none.dll"
check dll_not_a_dll 2 "cannot load $scratch/text.bmp: not a 32-bit Windows DLL \\(Windows error 193\\)" probe "$scratch/text.bmp"
check dll_no_main 2 ".*kernel32.dll has no REALPluginMain" describe 'C:\windows\system32\kernel32.dll'
check dll_bad_record 2 "badrecord_nolist.dll: .*" describe "$build/test-plugins/badrecord_nolist.dll"
check main_faults 3 "misbehave_main_fault.dll faulted in REALPluginMain: exception 0xc0000005 \\(access violation writing 0x00000000\\) at misbehave_main_fault.dll\\+0x[0-9a-f]+" describe "$odd/misbehave_main_fault.dll"
check preload_faults 3 "misbehave_main_fault.dll faulted in REALPluginMain: .*" picture "$gyre" Rotate90XKZ "$grid" out.bmp --preload "$odd/misbehave_main_fault.dll"
check member_faults 3 "misbehave_member_divide.dll faulted in \"DivideXKZ\\(x as integer\\) as integer\": exception 0xc0000094 \\(integer division by zero\\) at misbehave_member_divide.dll\\+0x[0-9a-f]+" probe "$odd/misbehave_member_divide.dll"
printf 'Print DivideXKZ(0)\n' >divide.bas
check run_member_faults 3 "misbehave_member_divide.dll faulted in \"DivideXKZ\\(x as integer\\) as integer\": .*" run divide.bas --plugin "$odd/misbehave_member_divide.dll"
check run_plugin_empty 1 "--plugin: the value is empty; give a DLL" run divide.bas --plugin ''
check run_program_missing 1 "cannot open missing.bas: no such file \\(Windows error 2\\)" run missing.bas
check main_loops 3 "misbehave_main_loop.dll did not return from REALPluginMain within 1 s" describe "$odd/misbehave_main_loop.dll" --timeout 1
check member_loops 3 "misbehave_member_loop.dll did not return from \"LoopXKZ as integer\" within 0.5 s" probe "$odd/misbehave_member_loop.dll" --timeout 0.5

# Names in any script, for the input, the output and the DLL: these work,
# and give what the same files under plain names give.
cp "$grid" "π日.bmp"
cp "$gyre" "γ.dll"
cases=$((cases + 1))
"$run" "$plughost" picture "$gyre" Rotate90XKZ "$grid" plain-out.bmp >/dev/null 2>&1
if ! "$run" "$plughost" picture "γ.dll" Rotate90XKZ "π日.bmp" "π-out.bmp" >stdout.txt 2>stderr.txt ||
   ! cmp -s plain-out.bmp "π-out.bmp"; then
  echo "FAIL unicode_paths: $(cat stderr.txt) $(ls)"
  failures=$((failures + 1))
fi
check unicode_missing 1 "cannot open 日本-missing.bmp: no such file \\(Windows error 2\\)" picture "γ.dll" Rotate90XKZ "日本-missing.bmp" out.bmp

echo "$cases cases, $failures failed"
[ "$failures" -eq 0 ]
