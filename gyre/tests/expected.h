// Straightforward per-pixel readings of what each member gives, on plain
// images of stored rows, kept slow and literal so that they can be checked
// by eye against the behaviour they describe.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace gyre_test {

struct Image {
  int32_t w = 0;
  int32_t h = 0;
  std::vector<uint32_t> px;  // stored row y at [y * w, (y + 1) * w)

  Image() = default;
  Image(int32_t width, int32_t height) : w(width), h(height), px(size_t(width) * height, 0) {}
  uint32_t& at(int32_t x, int32_t y) { return px[size_t(y) * w + x]; }
  uint32_t at(int32_t x, int32_t y) const { return px[size_t(y) * w + x]; }
};

Image ExpectedVMirror(const Image& s);
Image ExpectedHMirror(const Image& s);
Image ExpectedMirror(const Image& s);
Image ExpectedRotate90(const Image& s);
Image ExpectedRotate180(const Image& s);
Image ExpectedRotate270(const Image& s);
// The three shears of a turn by a, strictly between 0 and 90 degrees (or 360
// for the angle that normalises to it).
Image ExpectedShearRotate(const Image& s, double a, uint32_t color);
// The whole member: normalisation, quarter turns, shears; an angle that
// normalises to 0 gives the source itself (the 32-bit copy of it).
Image ExpectedRotate(const Image& s, double angle, uint32_t color);

// "" when equal, else the first difference in words.
std::string Difference(const Image& got, const Image& want);

}  // namespace gyre_test
