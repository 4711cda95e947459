#!/usr/bin/env bash
# Runs two builds of gyre.dll (one per compiler) through the same plughost on
# the same pictures and fails unless every output file is byte for byte the
# same. The pictures grow from a small seeded one by rotations at awkward
# angles (GYRE_A's result feeding the next step), so the blends of the skews,
# the reduction of angles and every format conversion are compared.
# Usage: same_pixels.sh EMULATOR PLUGHOST GYRE_A GYRE_B SCRATCH_DIR
set -u
emulator=$1 plughost=$2 gyre_a=$3 gyre_b=$4 scratch=$5
mkdir -p "$scratch"
failures=0

le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)); }
le16() { printf '\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)); }

# A 32-bit BI_RGB picture of W x H pixels whose every byte (alpha too) comes
# from a fixed linear congruential sequence.
seeded_bmp() {
  local w=$1 h=$2 out=$3 size=$(($1 * $2 * 4)) state=12345 i byte bytes=""
  for ((i = 0; i < size; i++)); do
    state=$(((state * 1103515245 + 12345) & 0x7fffffff))
    printf -v byte '\\x%02x' $((state >> 16 & 255))
    bytes+=$byte
  done
  printf "BM$(le32 $((54 + size)))$(le32 0)$(le32 54)$(le32 40)$(le32 "$w")$(le32 "$h")$(le16 1)$(le16 32)$(le32 0)$(le32 "$size")$(le32 2835)$(le32 2835)$(le32 0)$(le32 0)$bytes" >"$out"
}

# step NAME MEMBER ARGS...: runs MEMBER on $input with both DLLs and compares
# what each wrote and printed. Output goes to files, never to a pipe: the
# daemons a Wine program starts keep inherited pipes open.
step() {
  local name=$1 member=$2
  shift 2
  local a=$scratch/$name.a b=$scratch/$name.b
  rm -f "$a.bmp" "$b.bmp"
  "$emulator" "$plughost" picture "$gyre_a" "$member" "$input" "$a.bmp" "$@" >"$a.out" 2>&1 </dev/null
  "$emulator" "$plughost" picture "$gyre_b" "$member" "$input" "$b.bmp" "$@" >"$b.out" 2>&1 </dev/null
  if ! cmp -s "$a.out" "$b.out"; then
    echo "FAIL $name: $member $* on $input: plughost said"; cat "$a.out" "$b.out"
    failures=$((failures + 1))
  elif [ ! -f "$a.bmp" ] || ! cmp -s "$a.bmp" "$b.bmp"; then
    echo "FAIL $name: $member $* on $input: pixels differ ($a.bmp, $b.bmp)"
    failures=$((failures + 1))
  fi
  last=$a.bmp
}

input=$scratch/seed.bmp
seeded_bmp 61 37 "$input"
# Each rotation's result is the next one's picture: 61 x 37 grows to about
# 430 x 430.
angles=(33.3 -47.55 61.125 100.01 -200.7 1e-9 313.37 -719.99 44.9)
backgrounds=(0x102030 0xFFFFFF 0x7F0180 0x00 0xABCDEF 0x808080 0x1 0xFEDCBA 0x456789)
for i in "${!angles[@]}"; do
  step "rotate$i" RotateXKZ --angle "${angles[$i]}" --background "${backgrounds[$i]}"
  input=$last
done
for format in 24 kind5 opaque; do
  step "rotate_$format" RotateXKZ --angle 21.5 --format "$format"
  step "bitmap_$format" BitmapXKZ --format "$format"
  step "clone_$format" CloneXKZ --format "$format" --width 150 --height 90
done
for member in Rotate90XKZ Rotate180XKZ Rotate270XKZ MirrorXKZ VMirrorPictureXKZ; do
  step "$member" "$member"
done
echo "compared $(ls "$scratch"/*.a.bmp | wc -l) pictures: $failures difference(s)"
[ "$failures" -eq 0 ]
