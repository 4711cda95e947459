// The pixel work of every member, each a function of locked buffers: no host
// calls here. Sources and outputs are 32-bit buffers of the sizes the members
// give them; every output pixel is written exactly once.
#pragma once
#include <cstdint>

#include "picture_buffer.h"

// Each gives false, having written nothing, when the working memory it needs
// cannot be had. Output of the source's size:
bool VMirrorPixels(const PixelBuffer& source, const PixelBuffer& output);
bool HMirrorPixels(const PixelBuffer& source, const PixelBuffer& output);
bool MirrorPixels(const PixelBuffer& source, const PixelBuffer& output);
bool Rotate180Pixels(const PixelBuffer& source, const PixelBuffer& output);
// Output of the source's height by its width:
bool Rotate90Pixels(const PixelBuffer& source, const PixelBuffer& output);
bool Rotate270Pixels(const PixelBuffer& source, const PixelBuffer& output);

// In place; the vertical and two-way mirrors need one spare row and report
// false, with the pixels untouched, when it cannot be had.
bool VMirrorInPlace(const PixelBuffer& buffer);
bool HMirrorInPlace(const PixelBuffer& buffer);  // always true
bool MirrorInPlace(const PixelBuffer& buffer);

// Where each line of a shear starts, in fractional pixels, line after line:
// either (i + base) * t for line i, or first, first + step, ... added up one
// line at a time (the rounding of each addition is part of the result).
struct ShearSchedule {
  bool accumulated;
  double base;   // per-line form
  double t;      // per-line form
  double first;  // accumulated form
  double step;   // accumulated form
};

// Every source row (or column) moved along itself by its schedule's offset,
// neighbours blended by the fraction, the rest of the output line set to the
// background. The output's lines are as long as the output is wide (or high).
void HorizontalShear(const PixelBuffer& source, const PixelBuffer& output,
                     const ShearSchedule& schedule, uint32_t background);
// False, with nothing written, when its working memory cannot be had.
bool VerticalShear(const PixelBuffer& source, const PixelBuffer& output,
                   const ShearSchedule& schedule, uint32_t background);
