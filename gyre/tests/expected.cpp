/*
 * Computes the images that mirrors, quarter turns and free rotations should give, and describes
 * how two images differ. ExpectedRotate reduces the angle, answers quarter turns directly, and
 * otherwise makes the largest quarter turn first and passes the rest to ExpectedShearRotate. That
 * runs a horizontal, a vertical and another horizontal shear through two intermediate images, each
 * line going through ShearLine. The functions share no state and return new images.
 */
#include "expected.h"

#include <cmath>
#include <cstdio>

namespace gyre_test {

Image ExpectedVMirror(const Image& s) {
  Image o(s.w, s.h);
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x) o.at(x, y) = s.at(x, s.h - 1 - y);
  return o;
}

Image ExpectedHMirror(const Image& s) {
  Image o(s.w, s.h);
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x) o.at(s.w - 1 - x, y) = s.at(x, y);
  return o;
}

Image ExpectedMirror(const Image& s) {
  Image o(s.w, s.h);
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x) o.at(s.w - 1 - x, s.h - 1 - y) = s.at(x, y);
  return o;
}

// Source pixel (x, y) goes to (y, w - 1 - x): in a 3x2 image, (0, 0) lands at (0, 2) of the 2x3
// result. ExpectedRotate270 is the inverse.
Image ExpectedRotate90(const Image& s) {
  Image o(s.h, s.w);
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x) o.at(y, s.w - 1 - x) = s.at(x, y);
  return o;
}

// A half turn sends every pixel where both mirrors at once send it.
Image ExpectedRotate180(const Image& s) { return ExpectedMirror(s); }

Image ExpectedRotate270(const Image& s) {
  Image o(s.h, s.w);
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x) o.at(s.h - 1 - y, x) = s.at(x, y);
  return o;
}

namespace {

int Byte(uint32_t p, int k) { return (p >> (8 * k)) & 0xFF; }
// Byte 3 of the result is zero, and the components are not masked, so each must already be within
// 0 to 255.
uint32_t Pack(const int q[3]) { return uint32_t(q[0]) | uint32_t(q[1]) << 8 | uint32_t(q[2]) << 16; }

// One line of a shear: `get(i)` reads source pixel i of the line, `put(i, p)`
// writes output pixel i; m source pixels, n output pixels.
template <typename Get, typename Put>
void ShearLine(Get get, Put put, int m, int n, int offset, double w, const int c[3]) {
  int B[3] = {c[0], c[1], c[2]};
  for (int i = 0; i < n; ++i) put(i, Pack(B));
  int carry[3];
  for (int k = 0; k < 3; ++k) carry[k] = int(std::trunc(c[k] * w));
  for (int x = 0; x < m; ++x) {
    uint32_t p = get(x);
    int left[3], q[3];
    for (int k = 0; k < 3; ++k) {
      left[k] = int(std::trunc(Byte(p, k) * w));
      q[k] = Byte(p, k) - left[k] + carry[k];
    }
    if (0 <= x + offset && x + offset < n) put(x + offset, Pack(q));
    // The carry advances even when the pixel fell outside the output, so the first visible pixel
    // still receives its predecessor's share.
    for (int k = 0; k < 3; ++k) carry[k] = left[k];
  }
  int e = m + offset;
  if (0 <= e && e < n) {
    int q[3];
    // Truncated once, over the whole difference: c = 255, w = 0.25 and carry 50 give 255 - (63.75
    // - 50) = 241.25, so 241. Truncating c * w first would give 242.
    for (int k = 0; k < 3; ++k) q[k] = int(std::trunc(c[k] - (c[k] * w - carry[k])));
    put(e, Pack(q));
  }
}

void HorizontalShear(const Image& s, Image& o, int r, double d, const int c[3]) {
  // Floor keeps the fraction non-negative for shifts to the left: -1.25 becomes offset -2 and w
  // 0.75.
  double f = std::floor(d);
  ShearLine([&](int i) { return s.at(i, r); }, [&](int i, uint32_t p) { o.at(i, r) = p; }, s.w,
            o.w, int(f), d - f, c);
}

void VerticalShear(const Image& s, Image& o, int r, double d, const int c[3]) {
  double f = std::floor(d);
  ShearLine([&](int i) { return s.at(r, i); }, [&](int i, uint32_t p) { o.at(r, i) = p; }, s.h,
            o.h, int(f), d - f, c);
}

}  // namespace

Image ExpectedShearRotate(const Image& src, double a, uint32_t color) {
  const int c[3] = {Byte(color, 0), Byte(color, 1), Byte(color, 2)};
  const double theta = a * 3.141592653589793 / 180;
  const double s = std::sin(theta), t = std::tan(theta / 2);
  const int W = src.w, H = src.h;

  const int W1 = int(std::trunc(std::fabs(t) * H)) + W;
  Image p1(W1, H);
  for (int y = 0; y < H; ++y) {
    // Both branches give shifts of zero or more, so no row moves left out of p1. The second serves
    // angles just under a full turn, where t is negative.
    double d = t >= 0 ? (y + 0.5) * t : (y - H + 0.5) * t;
    HorizontalShear(src, p1, y, d, c);
  }

  const int H2 = int(std::trunc(W * std::fabs(s) + H * std::cos(theta))) + 1;
  Image p2(W1, H2);
  double d = s > 0 ? (W - 1) * s : (W - W1) * (-s);
  for (int x = 0; x < W1; ++x) {
    VerticalShear(p1, p2, x, d, c);
    // A running difference, not (W - 1 - x) * s: the rounding it gathers is part of the expected
    // result, as it can change a truncated share. The same holds for d + t below.
    d = d - s;
  }

  const int W3 = int(std::trunc(H * std::fabs(s) + W * std::cos(theta))) + 1;
  Image p3(W3, H2);
  d = s >= 0 ? -(W - 1) * s * t : ((W - 1) * (-s) + 1 - H2) * t;
  for (int y = 0; y < H2; ++y) {
    HorizontalShear(p2, p3, y, d, c);
    d = d + t;
  }
  return p3;
}

// The angle must be finite and small enough for 360 to change it, or the loops do not end. Adding
// comes last, so -1e-15 rounds to exactly 360, matches no case and reaches the final shear.
Image ExpectedRotate(const Image& s, double angle, uint32_t color) {
  while (angle >= 360) angle -= 360;
  while (angle < 0) angle += 360;
  if (angle == 0) return s;
  if (angle == 90) return ExpectedRotate90(s);
  if (angle == 180) return ExpectedRotate180(s);
  if (angle == 270) return ExpectedRotate270(s);
  if (angle > 90 && angle < 180)
    return ExpectedShearRotate(ExpectedRotate90(s), angle - 90, color);
  if (angle > 180 && angle < 270)
    return ExpectedShearRotate(ExpectedRotate180(s), angle - 180, color);
  if (angle > 270 && angle < 360)
    return ExpectedShearRotate(ExpectedRotate270(s), angle - 270, color);
  return ExpectedShearRotate(s, angle, color);
}

std::string Difference(const Image& got, const Image& want) {
  char text[160];
  // Sizes come first because the loops index both images by the bounds of got.
  if (got.w != want.w || got.h != want.h) {
    std::snprintf(text, sizeof text, "size %dx%d, want %dx%d", got.w, got.h, want.w, want.h);
    return text;
  }
  int count = 0;
  std::string first;
  for (int y = 0; y < got.h; ++y)
    for (int x = 0; x < got.w; ++x)
      if (got.at(x, y) != want.at(x, y)) {
        if (count++ == 0) {
          std::snprintf(text, sizeof text, "stored pixel (%d, %d) is %08X, want %08X", x, y,
                        got.at(x, y), want.at(x, y));
          // Copied out because text is reused for the count below.
          first = text;
        }
      }
  if (count == 0) return "";
  std::snprintf(text, sizeof text, " (%d pixels differ)", count);
  return first + text;
}

}  // namespace gyre_test
