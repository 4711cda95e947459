// Shears: every line moved along itself by its shift, neighbours blended by
// the shift's fraction (transforms.h states the blend). What a component of
// value v passes on to the next pixel, its share trunc(v * w), comes from a
// table of all 256 values per line, exactly as the double product rounds;
// rows take their shares four pixels at a time from a fixed-point form of w
// wherever that gives the table exactly.
#include <emmintrin.h>
#include <windows.h>

#include <algorithm>
#include <cmath>

#include "transforms.h"
#include "workers.h"

namespace {

const uint32_t kColourMask = 0x00FFFFFF;

// floor(d) as a pixel offset; offsets this far out put nothing in the line.
int32_t OffsetOf(double f) {
  const double kFar = 1 << 30;
  if (f < -kFar) return -(1 << 30);
  if (f > kFar) return 1 << 30;
  return static_cast<int32_t>(f);
}

// One line's shift and what each component value passes on along it.
struct Shares {
  int32_t offset;
  double w;
  uint32_t fromBackground;  // what the background passes to the first pixel, packed
  uint8_t share[256];       // trunc(v * w)
  // Rows only (PrepareFixed): w as a 32-bit binary fraction, split in 16-bit
  // halves for FixedShares, and whether FixedShares gives exactly share[] for
  // every byte.
  uint16_t wHigh, wLow;
  bool fixedExact;
};

// The shares of pixel p's three components, packed as a pixel.
inline uint32_t SharesOf(uint32_t p, const uint8_t* share) {
  return share[p & 0xFF] | static_cast<uint32_t>(share[(p >> 8) & 0xFF]) << 8 |
         static_cast<uint32_t>(share[(p >> 16) & 0xFF]) << 16;
}

// Pixel p less its shares plus the carry from its predecessor; the carry
// becomes p's shares. No component borrows or overflows: trunc(p_k * w) <=
// p_k, and what stays plus the carry is at most 255.
inline uint32_t Blend(uint32_t p, const uint8_t* share, uint32_t& carry) {
  uint32_t given = SharesOf(p, share);
  uint32_t q = (p & kColourMask) - given + carry;
  carry = given;
  return q;
}

// The pixel after a line's last: trunc(c_k - (c_k * w - carry_k)) for each
// background component c_k.
uint32_t EdgePixel(uint32_t background, double w, uint32_t carry) {
  uint32_t pixel = 0;
  for (int k = 0; k < 3; ++k) {
    double c = (background >> (8 * k)) & 0xFF;
    double carried = (carry >> (8 * k)) & 0xFF;
    pixel |= static_cast<uint32_t>(static_cast<int32_t>(c - (c * w - carried))) << (8 * k);
  }
  return pixel;
}

void PrepareShares(Shares& line, LineShift shift, uint32_t background) {
  line.offset = shift.offset;
  line.w = shift.w;
  for (int v = 0; v < 256; ++v)
    line.share[v] = static_cast<uint8_t>(static_cast<int32_t>(v * line.w));
  line.fromBackground = SharesOf(background, line.share);
}

// floor(v * W / 2^32) for 16 bytes v at once, W = wHigh * 2^16 + wLow (both
// broadcast to 16-bit lanes): close to trunc(v * w), and checked against the
// exact table before any line relies on it.
inline __m128i FixedShares(__m128i v, __m128i wHigh, __m128i wLow) {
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

// The fixed-point form of the line's shares, for rows blended four pixels at
// a time; only used where it gives exactly the table of PrepareShares.
void PrepareFixed(Shares& line) {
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
    __m128i got = FixedShares(bytes, wHigh, wLow);
    __m128i want = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.share + v));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(got, want)) != 0xFFFF) line.fixedExact = false;
  }
}

// Blend for four adjacent pixels of a row at once, where the fixed-point
// shares are exact: each pixel's carry is its left neighbour's shares.
inline __m128i Blend4(__m128i p, __m128i wHigh, __m128i wLow, uint32_t& carry) {
  const __m128i colour = _mm_set1_epi32(kColourMask);
  __m128i given = _mm_and_si128(FixedShares(p, wHigh, wLow), colour);
  __m128i carried = _mm_or_si128(_mm_slli_si128(given, 4), _mm_cvtsi32_si128(carry));
  carry = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(given, 12)));
  return _mm_add_epi8(_mm_sub_epi8(_mm_and_si128(p, colour), given), carried);
}

inline void Fill(uint32_t* out, int32_t from, int32_t to, uint32_t value) {
  for (int32_t x = from; x < to; ++x) out[x] = value;
}

// ---------------------------------------------------------------------------
// Rows.

// One source row of m pixels into one output row of n pixels.
void ShearRow(const uint32_t* src, int32_t m, uint32_t* out, int32_t n, const Shares& line,
              uint32_t background) {
  const int32_t off = line.offset;
  // Source pixels x in [xa, xb) land inside the output row.
  int32_t xa = std::max(0, std::min(m, -off));
  int32_t xb = std::max(xa, std::min(m, n - off));
  uint32_t carry = xa == 0 ? line.fromBackground : SharesOf(src[xa - 1], line.share);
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
  for (; x < xb; ++x) out[x + off] = Blend(src[x], line.share, carry);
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

// ---------------------------------------------------------------------------
// Columns. The vertical shear walks a band of columns one page of a row
// wide, so that the pages it touches stay in the TLB: down the band in blocks
// of rows, and across each block in strips narrow enough that the source rows
// one output row reads (one per offset in the strip) stay few. Inside a strip
// every row reads and writes whole cache lines. Rows are a page or more
// apart, so the hardware does not see the walk coming: rows a few steps
// ahead are prefetched.
const int32_t kBand = 1024;  // columns: 4096 bytes of a row
const int32_t kStrip = 64;   // columns: 256 bytes of a row, 16 KB of share tables
const int32_t kBlock = 64;   // rows
const int32_t kAhead = 8;    // rows

void Prefetch(const uint32_t* p, int32_t count) {
  const char* bytes = reinterpret_cast<const char*>(p);
  for (int32_t i = 0; i < 4 * count; i += 64) _mm_prefetch(bytes + i, _MM_HINT_T0);
}

// Per column of a band: its shares, where output row y finds its source
// pixel (base + y * rowBytes, read only for rows the column reaches), and the
// carry down the column so far.
struct Column {
  Shares line;
  uintptr_t base;
  uint32_t carry;
};

struct ColumnBand {
  Column columns[kBand];
};

// Output rows [y0, y1) of the count columns from x0 whose state c holds.
void ShearStripRows(const PixelBuffer& src, const PixelBuffer& out, int32_t x0, Column* c,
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
    const uintptr_t row = uintptr_t(y) * uintptr_t(stride);
    if (y >= full0 && y < full1) {
      for (int32_t j = 0; j < count; ++j)
        o[j] = Blend(*reinterpret_cast<const uint32_t*>(c[j].base + row), c[j].line.share,
                     c[j].carry);
      continue;
    }
    for (int32_t j = 0; j < count; ++j) {
      int32_t sy = y - c[j].line.offset;
      if (sy >= 0 && sy < m)
        o[j] = Blend(*reinterpret_cast<const uint32_t*>(c[j].base + row), c[j].line.share,
                     c[j].carry);
      else if (sy == m)
        o[j] = EdgePixel(background, c[j].line.w, c[j].carry);
      else
        o[j] = background;
    }
  }
}

// Columns [x0, x0 + count) of the output, count at most kBand. Kept out of
// line: inlined into its caller, the strip walk was compiled measurably
// slower.
__attribute__((noinline)) void ShearBand(const PixelBuffer& src, const PixelBuffer& out, int32_t x0,
                                         int32_t count, const LineShift* shifts, Column* columns,
                                         uint32_t background) {
  const int32_t m = src.height;
  for (int32_t j = 0; j < count; ++j) {
    Column& c = columns[j];
    PrepareShares(c.line, shifts[x0 + j], background);
    const int32_t off = c.line.offset;
    // Unsigned: for offsets far outside the source the address wraps, unused.
    c.base = reinterpret_cast<uintptr_t>(src.bits) + 4 * uintptr_t(x0 + j) -
             uintptr_t(off) * uintptr_t(src.rowBytes);
    // The carry for the first output row's source row, -off.
    int32_t first = -off;
    c.carry = first <= 0 ? c.line.fromBackground
                         : SharesOf(src.Row(std::min(first, m) - 1)[x0 + j], c.line.share);
  }
  for (int32_t y0 = 0; y0 < out.height; y0 += kBlock) {
    int32_t y1 = std::min(out.height, y0 + kBlock);
    for (int32_t j = 0; j < count; j += kStrip)
      ShearStripRows(src, out, x0 + j, columns + j, std::min(kStrip, count - j), y0, y1,
                     background);
  }
}

}  // namespace

LineShift ShiftOf(double d) {
  double f = std::floor(d);
  return LineShift{OffsetOf(f), d - f};
}

LineShifts::LineShifts(int32_t lines)
    : shifts_(static_cast<LineShift*>(
          GlobalAlloc(GMEM_FIXED, sizeof(LineShift) * static_cast<size_t>(std::max(lines, 1))))) {}

LineShifts::~LineShifts() {
  if (shifts_ != nullptr) GlobalFree(shifts_);
}

void ShearLinePlain(const uint32_t* in, intptr_t inStep, int32_t m, uint32_t* out,
                    intptr_t outStep, int32_t n, LineShift shift, uint32_t background) {
  int c[3], carry[3];
  for (int k = 0; k < 3; ++k) {
    c[k] = (background >> (8 * k)) & 0xFF;
    carry[k] = static_cast<int32_t>(c[k] * shift.w);
  }
  for (int32_t i = 0; i < n; ++i) out[i * outStep] = background & kColourMask;
  for (int32_t x = 0; x < m; ++x) {
    uint32_t p = in[x * inStep];
    uint32_t q = 0;
    for (int k = 0; k < 3; ++k) {
      int v = (p >> (8 * k)) & 0xFF;
      int share = static_cast<int32_t>(v * shift.w);
      q |= static_cast<uint32_t>(v - share + carry[k]) << (8 * k);
      carry[k] = share;
    }
    int64_t at = int64_t(x) + shift.offset;
    if (at >= 0 && at < n) out[at * outStep] = q;
  }
  int64_t e = int64_t(m) + shift.offset;
  if (e >= 0 && e < n) {
    uint32_t q = 0;
    for (int k = 0; k < 3; ++k)
      q |= static_cast<uint32_t>(static_cast<int32_t>(c[k] - (c[k] * shift.w - carry[k])))
           << (8 * k);
    out[e * outStep] = q;
  }
}

bool HorizontalShear(const PixelBuffer& src, const PixelBuffer& out, const LineShift* rows,
                     uint32_t background, Workers& workers) {
  background &= kColourMask;
  const int32_t threads = workers.ThreadsFor(int64_t(out.width) * out.height);
  const Bands bands(src.height, threads);
  workers.Run(bands.count, threads, [&](int32_t band, int32_t) {
    Shares line;
    for (int32_t y = bands.Begin(band); y < bands.End(band); ++y) {
      PrepareShares(line, rows[y], background);
      PrepareFixed(line);
      ShearRow(src.Row(y), src.width, out.Row(y), out.width, line, background);
    }
  });
  return true;
}

// Bands of whole cache lines of columns, at most kBand wide, each thread
// with the column state of its own.
bool VerticalShear(const PixelBuffer& src, const PixelBuffer& out, const LineShift* columns,
                   uint32_t background, Workers& workers) {
  background &= kColourMask;
  int32_t threads = workers.ThreadsFor(int64_t(out.width) * out.height);
  // Too large for the stack of every host thread.
  void* state = ScratchFor(sizeof(ColumnBand), &threads);
  if (state == nullptr) return false;
  const Bands bands(src.width, threads, 16, kBand);
  workers.Run(bands.count, threads, [&](int32_t band, int32_t slot) {
    const int32_t x0 = bands.Begin(band);
    ShearBand(src, out, x0, bands.End(band) - x0, columns,
              static_cast<ColumnBand*>(state)[slot].columns, background);
  });
  GlobalFree(state);
  return true;
}
