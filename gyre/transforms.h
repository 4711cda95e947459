// The pixel work of every member, each a function of locked buffers: no host
// calls here. Sources and outputs are 32-bit buffers of the sizes the members
// give them; every output pixel is written exactly once. Each fast path sits
// beside a plain form, one pixel at a time, that it is checked against.
//
// The new-picture members split their output into bands, which the call's
// Workers run on threads of their own: rows for the mirrors, the turns and
// the horizontal shears, groups of adjacent columns for the vertical one.
// Every output pixel depends only on the source and on its line's shift,
// never on the band it falls in, so the pixels are the same for any number
// of threads.
#pragma once
#include <cstdint>

#include "picture_buffer.h"

class Workers;

// ---------------------------------------------------------------------------
// Mirrors and the half turn (mirrors.cpp). Each gives false, having written
// nothing, when the working memory it needs cannot be had. Output of the
// source's size:
bool VMirrorPixels(const PixelBuffer& source, const PixelBuffer& output, Workers& workers);
bool HMirrorPixels(const PixelBuffer& source, const PixelBuffer& output, Workers& workers);
bool MirrorPixels(const PixelBuffer& source, const PixelBuffer& output, Workers& workers);
bool Rotate180Pixels(const PixelBuffer& source, const PixelBuffer& output, Workers& workers);

// In place; the vertical and two-way mirrors need one spare row and report
// false, with the pixels untouched, when it cannot be had.
bool VMirrorInPlace(const PixelBuffer& buffer);
bool HMirrorInPlace(const PixelBuffer& buffer);  // always true
bool MirrorInPlace(const PixelBuffer& buffer);

// Plain form: output (x, y) := source (mirrored x, mirrored y), where each
// coordinate is mirrored or not as asked.
void MirrorPlain(const PixelBuffer& source, const PixelBuffer& output, bool mirrorX, bool mirrorY);

// ---------------------------------------------------------------------------
// Quarter turns (quarter_turns.cpp): output of the source's height by its
// width; false, having written nothing, when working memory cannot be had.
bool Rotate90Pixels(const PixelBuffer& source, const PixelBuffer& output, Workers& workers);
bool Rotate270Pixels(const PixelBuffer& source, const PixelBuffer& output, Workers& workers);

// Plain forms: for every source pixel (x, y) of a W x H source,
// a quarter turn writes output (y, W-1-x), three quarters output (H-1-y, x).
void Rotate90Plain(const PixelBuffer& source, const PixelBuffer& output);
void Rotate270Plain(const PixelBuffer& source, const PixelBuffer& output);

// ---------------------------------------------------------------------------
// Shears (shears.cpp). A shear moves every line of the source (each row, or
// each column) along itself by its own shift d: floor(d) whole pixels, and
// the fraction w = d - floor(d) of a pixel more, which blends neighbours.
// Each output pixel keeps all but trunc(p * w) of its own components and
// gains the trunc(p * w) its predecessor along the line gave up (the
// background's before the first pixel); one pixel after the last gets the
// last carry blended with the background; the rest of the output line is the
// background. Components are bytes 0 to 2; byte 3 of every written pixel is 0.
struct LineShift {
  int32_t offset;  // floor(d); shifts too far out to matter are clamped
  double w;        // d - floor(d), 0 <= w < 1
};
LineShift ShiftOf(double d);

// One shift per line, in working memory of its own.
class LineShifts {
 public:
  explicit LineShifts(int32_t lines);
  ~LineShifts();
  LineShifts(const LineShifts&) = delete;
  LineShifts& operator=(const LineShifts&) = delete;
  bool Ready() const { return shifts_ != nullptr; }  // false when no memory could be had
  void Set(int32_t line, double d) { shifts_[line] = ShiftOf(d); }
  const LineShift* Lines() const { return shifts_; }

 private:
  LineShift* shifts_;
};

// Source row y into output row y by rows[y], for every source row; output
// rows are as long as the output is wide.
bool HorizontalShear(const PixelBuffer& source, const PixelBuffer& output, const LineShift* rows,
                     uint32_t background, Workers& workers);
// Source column x into output column x by columns[x], for every source
// column; output columns are as long as the output is high. False, with
// nothing written, when its working memory cannot be had.
bool VerticalShear(const PixelBuffer& source, const PixelBuffer& output,
                   const LineShift* columns, uint32_t background, Workers& workers);

// Plain form of one line: m source pixels, `inStep` words apart, into n
// output pixels, `outStep` words apart.
void ShearLinePlain(const uint32_t* in, intptr_t inStep, int32_t m, uint32_t* out,
                    intptr_t outStep, int32_t n, LineShift shift, uint32_t background);
