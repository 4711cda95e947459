#include "transforms.h"

#include <emmintrin.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// ---------------------------------------------------------------------------
// Mirrors and half turn.

// Writes the row's pixels into out in reverse order.
void ReverseRow(const uint32_t* in, uint32_t* out, int32_t width) {
  int32_t x = 0;
  uint32_t* end = out + width;
  for (; x + 4 <= width; x += 4) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(end - x - 4), _mm_shuffle_epi32(v, 0x1B));
  }
  for (; x < width; ++x) end[-1 - x] = in[x];
}

// Exchanges pixels x and width-1-x of one row.
void ReverseRowInPlace(uint32_t* row, int32_t width) {
  int32_t lo = 0, hi = width;  // hi is one past the right pixel
  for (; hi - lo >= 8; lo += 4, hi -= 4) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + lo));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + hi - 4));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + lo), _mm_shuffle_epi32(b, 0x1B));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + hi - 4), _mm_shuffle_epi32(a, 0x1B));
  }
  for (--hi; lo < hi; ++lo, --hi) std::swap(row[lo], row[hi]);
}

// ---------------------------------------------------------------------------
// Quarter turns. The source is read in groups of up to 128 rows, 256 columns
// at a time, copied first to a small buffer: rows a power of two apart would
// otherwise all fall in the same cache sets. From the buffer, 4 x 4 blocks are
// turned in registers and every output row the group reaches gets its pixels
// in one run of 128, written one after another while the run is in cache.
// (Streaming stores were tried and measured slower here than plain ones.)

const int32_t kTurnRows = 128;
const int32_t kTurnColumns = 256;

inline void Transpose4(__m128i& r0, __m128i& r1, __m128i& r2, __m128i& r3) {
  __m128i t0 = _mm_unpacklo_epi32(r0, r1);  // a0 b0 a1 b1
  __m128i t1 = _mm_unpacklo_epi32(r2, r3);  // c0 d0 c1 d1
  __m128i t2 = _mm_unpackhi_epi32(r0, r1);  // a2 b2 a3 b3
  __m128i t3 = _mm_unpackhi_epi32(r2, r3);  // c2 d2 c3 d3
  r0 = _mm_unpacklo_epi64(t0, t1);          // a0 b0 c0 d0
  r1 = _mm_unpackhi_epi64(t0, t1);          // a1 b1 c1 d1
  r2 = _mm_unpacklo_epi64(t2, t3);
  r3 = _mm_unpackhi_epi64(t2, t3);
}

inline __m128i Load(const uint32_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline void Store(uint32_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Output (y, W-1-x) := source (x, y) for a quarter turn, output (H-1-y, x) :=
// source (x, y) for three quarters.
template <bool kQuarter>
inline uint32_t* Target(const PixelBuffer& src, const PixelBuffer& out, int32_t x, int32_t y) {
  return kQuarter ? out.Row(src.width - 1 - x) + y : out.Row(x) + (src.height - 1 - y);
}

// Source rows [y, y + rows), columns [x0, x1), through the buffer; rows is a
// multiple of 4.
template <bool kQuarter>
void TurnGroup(const PixelBuffer& src, const PixelBuffer& out, int32_t x0, int32_t x1, int32_t y,
               int32_t rows, uint32_t* buffer) {
  const int32_t n = x1 - x0;
  for (int32_t r = 0; r < rows; ++r)
    std::memcpy(buffer + r * kTurnColumns, src.Row(y + r) + x0, 4 * static_cast<size_t>(n));
  // Columns are taken in the order that walks the output rows upwards: a
  // quarter turn sends later columns to earlier rows.
  const int32_t blocks = n / 4;
  for (int32_t i = blocks * 4; i < n; ++i)
    for (int32_t r = 0; r < rows; ++r)
      *Target<kQuarter>(src, out, x0 + i, y + r) = buffer[r * kTurnColumns + i];
  for (int32_t k = 0; k < blocks; ++k) {
    const int32_t i = kQuarter ? 4 * (blocks - 1 - k) : 4 * k;
    const int32_t x = x0 + i;
    for (int32_t g = 0; g < rows; g += 4) {
      const uint32_t* b = buffer + g * kTurnColumns + i;
      __m128i r0 = Load(b), r1 = Load(b + kTurnColumns), r2 = Load(b + 2 * kTurnColumns),
              r3 = Load(b + 3 * kTurnColumns);
      Transpose4(r0, r1, r2, r3);  // r_k = source column x+k, rows y+g .. y+g+3
      if (kQuarter) {
        Store(Target<true>(src, out, x + 3, y + g), r3);
        Store(Target<true>(src, out, x + 2, y + g), r2);
        Store(Target<true>(src, out, x + 1, y + g), r1);
        Store(Target<true>(src, out, x, y + g), r0);
      } else {
        // Rows y+g .. y+g+3 land in output columns from H-1-y-g down.
        Store(Target<false>(src, out, x, y + g + 3), _mm_shuffle_epi32(r0, 0x1B));
        Store(Target<false>(src, out, x + 1, y + g + 3), _mm_shuffle_epi32(r1, 0x1B));
        Store(Target<false>(src, out, x + 2, y + g + 3), _mm_shuffle_epi32(r2, 0x1B));
        Store(Target<false>(src, out, x + 3, y + g + 3), _mm_shuffle_epi32(r3, 0x1B));
      }
    }
  }
}

template <bool kQuarter>
void TurnPixels(const PixelBuffer& src, const PixelBuffer& out, uint32_t* buffer) {
  int32_t y = 0;
  while (src.height - y >= 4) {
    const int32_t rows = std::min(kTurnRows, (src.height - y) & ~3);
    for (int32_t x0 = 0; x0 < src.width; x0 += kTurnColumns)
      TurnGroup<kQuarter>(src, out, x0, std::min(src.width, x0 + kTurnColumns), y, rows,
                                   buffer);
    y += rows;
  }
  for (; y < src.height; ++y) {
    const uint32_t* row = src.Row(y);
    for (int32_t x = 0; x < src.width; ++x) *Target<kQuarter>(src, out, x, y) = row[x];
  }
}

// ---------------------------------------------------------------------------
// Shears. A line moves by a whole offset and a fraction w: each output pixel
// keeps all but trunc(p * w) of its own components and gains the trunc(p * w)
// its predecessor gave up (the background before the first pixel); one pixel
// after the last gets the last carry blended with the background. Components
// are bytes 0 to 2; byte 3 of every written pixel is 0.

const uint32_t kColourMask = 0x00FFFFFF;

struct SkewLine {
  int32_t offset;
  double w;
  uint32_t startCarry;  // what the background gives up, packed as a pixel
  uint8_t left[256];    // trunc(v * w), exactly as the double product rounds
  // Rows only (PrepareFixed): w as a 32-bit binary fraction, split in 16-bit
  // halves for FixedLeft, and whether FixedLeft gives exactly left[] for
  // every byte.
  uint16_t wHigh, wLow;
  bool fixedExact;
};

// floor(d) as a pixel offset; offsets this far out put nothing in the line.
int32_t OffsetOf(double f) {
  const double kFar = 1 << 30;
  if (f < -kFar) return -(1 << 30);
  if (f > kFar) return 1 << 30;
  return static_cast<int32_t>(f);
}

inline uint32_t Given(uint32_t p, const uint8_t* left) {
  return left[p & 0xFF] | static_cast<uint32_t>(left[(p >> 8) & 0xFF]) << 8 |
         static_cast<uint32_t>(left[(p >> 16) & 0xFF]) << 16;
}

// No component borrows or overflows: trunc(p_k * w) <= p_k, and what stays
// plus the carry is at most 255.
inline uint32_t Blend(uint32_t p, const uint8_t* left, uint32_t& carry) {
  uint32_t given = Given(p, left);
  uint32_t q = (p & kColourMask) - given + carry;
  carry = given;
  return q;
}

// trunc(c_k - (c_k * w - carry_k)) for each background component.
uint32_t EdgePixel(uint32_t background, double w, uint32_t carry) {
  uint32_t pixel = 0;
  for (int k = 0; k < 3; ++k) {
    double c = (background >> (8 * k)) & 0xFF;
    double carried = (carry >> (8 * k)) & 0xFF;
    pixel |= static_cast<uint32_t>(static_cast<int32_t>(c - (c * w - carried))) << (8 * k);
  }
  return pixel;
}

// floor(v * W / 2^32) for 16 bytes v at once, W = wHigh * 2^16 + wLow (both
// broadcast to 16-bit lanes): close to trunc(v * w), and checked against the
// exact table before any line relies on it.
inline __m128i FixedLeft(__m128i v, __m128i wHigh, __m128i wLow) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i one = _mm_set1_epi16(1);
  const __m128i ones = _mm_set1_epi16(-1);
  __m128i half[2] = {_mm_unpacklo_epi8(v, zero), _mm_unpackhi_epi8(v, zero)};
  for (__m128i& x : half) {
    // v * W / 2^32 = ph + (pl * 2^16 + v * wLow) / 2^32 with ph, pl the high
    // and low halves of v * wHigh; the second term reaches 1 exactly when
    // pl + floor(v * wLow / 2^16) overflows 16 bits.
    __m128i ph = _mm_mulhi_epu16(x, wHigh);
    __m128i pl = _mm_mullo_epi16(x, wHigh);
    __m128i ql = _mm_mulhi_epu16(x, wLow);
    __m128i noCarry = _mm_cmpeq_epi16(_mm_subs_epu16(pl, _mm_xor_si128(ql, ones)), zero);
    x = _mm_add_epi16(_mm_add_epi16(ph, one), noCarry);
  }
  return _mm_packus_epi16(half[0], half[1]);
}

void PrepareLine(SkewLine& line, double d, uint32_t background) {
  double f = std::floor(d);
  line.offset = OffsetOf(f);
  line.w = d - f;
  for (int v = 0; v < 256; ++v)
    line.left[v] = static_cast<uint8_t>(static_cast<int32_t>(v * line.w));
  line.startCarry = Given(background, line.left);
}

// The fixed-point form of the line's shares, for rows blended four pixels at
// a time; only used where it gives exactly the table of PrepareLine.
void PrepareFixed(SkewLine& line) {
  double scaled = line.w * 4294967296.0;
  uint32_t fixed = scaled >= 4294967295.0 ? 0xFFFFFFFFu
                                          : static_cast<uint32_t>(static_cast<int64_t>(scaled));
  line.wHigh = static_cast<uint16_t>(fixed >> 16);
  line.wLow = static_cast<uint16_t>(fixed & 0xFFFF);
  const __m128i wHigh = _mm_set1_epi16(static_cast<int16_t>(line.wHigh));
  const __m128i wLow = _mm_set1_epi16(static_cast<int16_t>(line.wLow));
  line.fixedExact = true;
  for (int v = 0; v < 256; v += 16) {
    __m128i bytes = _mm_setr_epi8(v, v + 1, v + 2, v + 3, v + 4, v + 5, v + 6, v + 7, v + 8,
                                  v + 9, v + 10, v + 11, v + 12, v + 13, v + 14, v + 15);
    __m128i got = FixedLeft(bytes, wHigh, wLow);
    __m128i want = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.left + v));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(got, want)) != 0xFFFF) line.fixedExact = false;
  }
}

// Blend for four adjacent pixels of a row at once, where the fixed-point
// products are exact: each pixel's carry is its left neighbour's share.
inline __m128i Blend4(__m128i p, __m128i wHigh, __m128i wLow, uint32_t& carry) {
  const __m128i colour = _mm_set1_epi32(kColourMask);
  __m128i given = _mm_and_si128(FixedLeft(p, wHigh, wLow), colour);
  __m128i carried = _mm_or_si128(_mm_slli_si128(given, 4), _mm_cvtsi32_si128(carry));
  carry = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(given, 12)));
  return _mm_add_epi8(_mm_sub_epi8(_mm_and_si128(p, colour), given), carried);
}

class Schedule {
 public:
  explicit Schedule(const ShearSchedule& s) : s_(s), d_(s.first) {}
  double Next() {
    if (!s_.accumulated) return (i_++ + s_.base) * s_.t;
    double d = d_;
    d_ = d_ + s_.step;
    return d;
  }

 private:
  ShearSchedule s_;
  double d_;
  int32_t i_ = 0;
};

inline void Fill(uint32_t* out, int32_t from, int32_t to, uint32_t value) {
  for (int32_t x = from; x < to; ++x) out[x] = value;
}

// One source row of m pixels into one output row of n pixels.
void SkewRow(const uint32_t* src, int32_t m, uint32_t* out, int32_t n, SkewLine& line,
             uint32_t background) {
  const int32_t off = line.offset;
  // Source pixels x in [xa, xb) land inside the output row.
  int32_t xa = std::max(0, std::min(m, -off));
  int32_t xb = std::max(xa, std::min(m, n - off));
  uint32_t carry = xa == 0 ? line.startCarry : Given(src[xa - 1], line.left);
  int32_t head = std::min(n, std::max(0, off + xa));
  Fill(out, 0, head, background);
  int32_t x = xa;
  if (line.fixedExact) {
    const __m128i wHigh = _mm_set1_epi16(static_cast<int16_t>(line.wHigh));
    const __m128i wLow = _mm_set1_epi16(static_cast<int16_t>(line.wLow));
    for (; x + 4 <= xb; x += 4) {
      __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + off), Blend4(p, wHigh, wLow, carry));
    }
  }
  for (; x < xb; ++x) out[x + off] = Blend(src[x], line.left, carry);
  int32_t tail = std::max(head, off + xb);
  // The pixel after the last lies inside only when every later pixel did,
  // so the carry is then the last source pixel's.
  int32_t e = m + off;
  if (e >= 0 && e < n) {
    out[e] = EdgePixel(background, line.w, carry);
    tail = e + 1;
  }
  Fill(out, tail, n, background);
}

// The vertical shear walks a band of columns one page of a row wide, so that
// the pages it touches stay in the TLB: down the band in blocks of rows, and
// across each block in strips narrow enough that the source rows one output
// row reads (one per offset in the strip) stay few. Inside a strip every row
// reads and writes whole cache lines. Rows are a page or more apart, so the
// hardware does not see the walk coming: rows a few steps ahead are prefetched.
const int32_t kBand = 1024;  // columns: 4096 bytes of a row
const int32_t kStrip = 64;   // columns: 256 bytes of a row, 16 KB of weight tables
const int32_t kBlock = 64;   // rows
const int32_t kAhead = 8;    // rows

void Prefetch(const uint32_t* p, int32_t count) {
  const char* bytes = reinterpret_cast<const char*>(p);
  for (int32_t i = 0; i < 4 * count; i += 64) _mm_prefetch(bytes + i, _MM_HINT_T0);
}

// Per column of a band: its line, where output row y finds its source pixel
// (column + y * rowBytes), and the carry down the column so far.
struct Column {
  SkewLine line;
  intptr_t base;
  uint32_t carry;
};

struct VerticalBand {
  Column columns[kBand];
};

// Output rows [y0, y1) of the count columns from x0 whose state c holds.
void SkewStripRows(const PixelBuffer& src, const PixelBuffer& out, int32_t x0, Column* c,
                   int32_t count, int32_t y0, int32_t y1, uint32_t background) {
  const int32_t m = src.height;
  const intptr_t stride = src.rowBytes;
  int32_t lowest = c[0].line.offset, highest = c[0].line.offset;
  for (int32_t j = 1; j < count; ++j) {
    lowest = std::min(lowest, c[j].line.offset);
    highest = std::max(highest, c[j].line.offset);
  }
  // Rows [full0, full1) take a source pixel in every column of the strip.
  const int32_t full0 = std::max(0, highest);
  const int32_t full1 = lowest + m;
  const int32_t n = out.height;
  for (int32_t y = y0; y < y1; ++y) {
    uint32_t* o = out.Row(y) + x0;
    if (y + kAhead < n) Prefetch(out.Row(y + kAhead) + x0, count);
    int32_t next = y + kAhead - lowest;  // the newest source row needed kAhead rows on
    if (next >= 0 && next < m) Prefetch(src.Row(next) + x0, count);
    const intptr_t row = y * stride;
    if (y >= full0 && y < full1) {
      for (int32_t j = 0; j < count; ++j)
        o[j] = Blend(*reinterpret_cast<const uint32_t*>(c[j].base + row), c[j].line.left,
                     c[j].carry);
      continue;
    }
    for (int32_t j = 0; j < count; ++j) {
      int32_t sy = y - c[j].line.offset;
      if (sy >= 0 && sy < m)
        o[j] = Blend(*reinterpret_cast<const uint32_t*>(c[j].base + row), c[j].line.left,
                     c[j].carry);
      else if (sy == m)
        o[j] = EdgePixel(background, c[j].line.w, c[j].carry);
      else
        o[j] = background;
    }
  }
}

void SkewBand(const PixelBuffer& src, const PixelBuffer& out, int32_t x0, int32_t count,
              Column* columns, uint32_t background) {
  const int32_t m = src.height;
  for (int32_t j = 0; j < count; ++j) {
    Column& c = columns[j];
    const int32_t off = c.line.offset;
    c.base = reinterpret_cast<intptr_t>(src.bits) + 4 * (x0 + j) - off * intptr_t(src.rowBytes);
    // The carry for the first output row's source row, -off.
    int32_t first = -off;
    c.carry = first <= 0 ? c.line.startCarry
                         : Given(src.Row(std::min(first, m) - 1)[x0 + j], c.line.left);
  }
  for (int32_t y0 = 0; y0 < out.height; y0 += kBlock) {
    int32_t y1 = std::min(out.height, y0 + kBlock);
    for (int32_t j = 0; j < count; j += kStrip)
      SkewStripRows(src, out, x0 + j, columns + j, std::min(kStrip, count - j), y0, y1,
                    background);
  }
}

template <bool kQuarter>
bool Turn(const PixelBuffer& src, const PixelBuffer& out) {
  // 128 KB: more than the stack of every host thread should be asked for.
  void* buffer = GlobalAlloc(GMEM_FIXED, sizeof(uint32_t) * kTurnRows * kTurnColumns);
  if (buffer == nullptr) return false;
  TurnPixels<kQuarter>(src, out, static_cast<uint32_t*>(buffer));
  GlobalFree(buffer);
  return true;
}

}  // namespace

bool VMirrorPixels(const PixelBuffer& src, const PixelBuffer& out) {
  const size_t bytes = static_cast<size_t>(src.width) * 4;
  for (int32_t y = 0; y < src.height; ++y)
    std::memcpy(out.Row(y), src.Row(src.height - 1 - y), bytes);
  return true;
}

bool HMirrorPixels(const PixelBuffer& src, const PixelBuffer& out) {
  for (int32_t y = 0; y < src.height; ++y) ReverseRow(src.Row(y), out.Row(y), src.width);
  return true;
}

bool MirrorPixels(const PixelBuffer& src, const PixelBuffer& out) {
  for (int32_t y = 0; y < src.height; ++y)
    ReverseRow(src.Row(src.height - 1 - y), out.Row(y), src.width);
  return true;
}

bool Rotate180Pixels(const PixelBuffer& src, const PixelBuffer& out) {
  return MirrorPixels(src, out);
}

bool Rotate90Pixels(const PixelBuffer& src, const PixelBuffer& out) { return Turn<true>(src, out); }

bool Rotate270Pixels(const PixelBuffer& src, const PixelBuffer& out) {
  return Turn<false>(src, out);
}

bool VMirrorInPlace(const PixelBuffer& buf) {
  const size_t bytes = static_cast<size_t>(buf.rowBytes);
  void* spare = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes);
  if (spare == nullptr) return false;
  for (int32_t i = 0; i < buf.height / 2; ++i) {
    std::memcpy(spare, buf.Row(i), bytes);
    std::memcpy(buf.Row(i), buf.Row(buf.height - 1 - i), bytes);
    std::memcpy(buf.Row(buf.height - 1 - i), spare, bytes);
  }
  GlobalFree(spare);
  return true;
}

bool HMirrorInPlace(const PixelBuffer& buf) {
  for (int32_t y = 0; y < buf.height; ++y) ReverseRowInPlace(buf.Row(y), buf.width);
  return true;
}

bool MirrorInPlace(const PixelBuffer& buf) {
  void* spare = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, static_cast<size_t>(buf.rowBytes));
  if (spare == nullptr) return false;
  uint32_t* temp = static_cast<uint32_t*>(spare);
  const size_t bytes = static_cast<size_t>(buf.width) * 4;
  for (int32_t i = 0; i < buf.height / 2; ++i) {
    uint32_t* top = buf.Row(i);
    uint32_t* bottom = buf.Row(buf.height - 1 - i);
    std::memcpy(temp, top, bytes);
    ReverseRow(bottom, top, buf.width);
    ReverseRow(temp, bottom, buf.width);
  }
  if (buf.height % 2 == 1) ReverseRowInPlace(buf.Row((buf.height - 1) / 2), buf.width);
  GlobalFree(spare);
  return true;
}

void HorizontalShear(const PixelBuffer& src, const PixelBuffer& out,
                     const ShearSchedule& schedule, uint32_t background) {
  background &= kColourMask;
  Schedule lines(schedule);
  SkewLine line;
  for (int32_t y = 0; y < src.height; ++y) {
    PrepareLine(line, lines.Next(), background);
    PrepareFixed(line);
    SkewRow(src.Row(y), src.width, out.Row(y), out.width, line, background);
  }
}

bool VerticalShear(const PixelBuffer& src, const PixelBuffer& out,
                   const ShearSchedule& schedule, uint32_t background) {
  background &= kColourMask;
  // Too large for the stack of every host thread.
  VerticalBand* band = static_cast<VerticalBand*>(GlobalAlloc(GMEM_FIXED, sizeof(VerticalBand)));
  if (band == nullptr) return false;
  Schedule columns(schedule);
  for (int32_t x0 = 0; x0 < src.width; x0 += kBand) {
    int32_t count = std::min(kBand, src.width - x0);
    for (int32_t j = 0; j < count; ++j)
      PrepareLine(band->columns[j].line, columns.Next(), background);
    SkewBand(src, out, x0, count, band->columns, background);
  }
  GlobalFree(band);
  return true;
}
