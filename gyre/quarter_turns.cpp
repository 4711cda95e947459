// Quarter and three-quarter turns. The source is read in groups of up to 128
// rows, 256 columns at a time, copied first to a small buffer: rows a power of
// two apart would otherwise all fall in the same cache sets. From the buffer,
// 4 x 4 blocks are turned in registers and every output row the group reaches
// gets its pixels in one run of 128, written one after another while the run
// is in cache. (Streaming stores were tried and measured slower here than
// plain ones.)
#include <emmintrin.h>
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "transforms.h"
#include "workers.h"

namespace {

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

// Where source pixel (x, y) goes: output (y, W-1-x) for a quarter turn,
// output (H-1-y, x) for three quarters.
template <int kDegrees>
inline uint32_t* Target(const PixelBuffer& src, const PixelBuffer& out, int32_t x, int32_t y) {
  return kDegrees == 90 ? out.Row(src.width - 1 - x) + y : out.Row(x) + (src.height - 1 - y);
}

template <int kDegrees>
void TurnPlain(const PixelBuffer& src, const PixelBuffer& out) {
  for (int32_t y = 0; y < src.height; ++y)
    for (int32_t x = 0; x < src.width; ++x) *Target<kDegrees>(src, out, x, y) = src.Row(y)[x];
}

// Source rows [y, y + rows), columns [x0, x1), through the buffer; rows is a
// multiple of 4.
template <int kDegrees>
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
      *Target<kDegrees>(src, out, x0 + i, y + r) = buffer[r * kTurnColumns + i];
  for (int32_t k = 0; k < blocks; ++k) {
    const int32_t i = kDegrees == 90 ? 4 * (blocks - 1 - k) : 4 * k;
    const int32_t x = x0 + i;
    for (int32_t g = 0; g < rows; g += 4) {
      const uint32_t* b = buffer + g * kTurnColumns + i;
      __m128i r0 = Load(b), r1 = Load(b + kTurnColumns), r2 = Load(b + 2 * kTurnColumns),
              r3 = Load(b + 3 * kTurnColumns);
      Transpose4(r0, r1, r2, r3);  // r_k = source column x+k, rows y+g .. y+g+3
      if (kDegrees == 90) {
        Store(Target<90>(src, out, x + 3, y + g), r3);
        Store(Target<90>(src, out, x + 2, y + g), r2);
        Store(Target<90>(src, out, x + 1, y + g), r1);
        Store(Target<90>(src, out, x, y + g), r0);
      } else {
        // Rows y+g .. y+g+3 land in output columns from H-1-y-g down.
        Store(Target<270>(src, out, x, y + g + 3), _mm_shuffle_epi32(r0, 0x1B));
        Store(Target<270>(src, out, x + 1, y + g + 3), _mm_shuffle_epi32(r1, 0x1B));
        Store(Target<270>(src, out, x + 2, y + g + 3), _mm_shuffle_epi32(r2, 0x1B));
        Store(Target<270>(src, out, x + 3, y + g + 3), _mm_shuffle_epi32(r3, 0x1B));
      }
    }
  }
}

// Source columns [x0, x1), which become output rows, from every source row.
template <int kDegrees>
void TurnColumns(const PixelBuffer& src, const PixelBuffer& out, int32_t x0, int32_t x1,
                 uint32_t* buffer) {
  int32_t y = 0;
  while (src.height - y >= 4) {
    const int32_t rows = std::min(kTurnRows, (src.height - y) & ~3);
    for (int32_t g = x0; g < x1; g += kTurnColumns)
      TurnGroup<kDegrees>(src, out, g, std::min(x1, g + kTurnColumns), y, rows, buffer);
    y += rows;
  }
  for (; y < src.height; ++y) {
    const uint32_t* row = src.Row(y);
    for (int32_t x = x0; x < x1; ++x) *Target<kDegrees>(src, out, x, y) = row[x];
  }
}

// Bands of output rows, that is of source columns, each thread with a
// buffer of its own.
template <int kDegrees>
bool Turn(const PixelBuffer& src, const PixelBuffer& out, Workers& workers) {
  const size_t kBuffer = sizeof(uint32_t) * kTurnRows * kTurnColumns;
  int32_t threads = workers.ThreadsFor(int64_t(src.width) * src.height);
  // 128 KB each: more than the stack of every host thread should be asked for.
  void* buffers = ScratchFor(kBuffer, &threads);
  if (buffers == nullptr) return false;
  const Bands bands(src.width, threads, 4);
  workers.Run(bands.count, threads, [&](int32_t band, int32_t slot) {
    uint32_t* buffer = static_cast<uint32_t*>(buffers) + slot * (kBuffer / sizeof(uint32_t));
    TurnColumns<kDegrees>(src, out, bands.Begin(band), bands.End(band), buffer);
  });
  GlobalFree(buffers);
  return true;
}

}  // namespace

bool Rotate90Pixels(const PixelBuffer& src, const PixelBuffer& out, Workers& workers) {
  return Turn<90>(src, out, workers);
}
bool Rotate270Pixels(const PixelBuffer& src, const PixelBuffer& out, Workers& workers) {
  return Turn<270>(src, out, workers);
}

void Rotate90Plain(const PixelBuffer& src, const PixelBuffer& out) { TurnPlain<90>(src, out); }
void Rotate270Plain(const PixelBuffer& src, const PixelBuffer& out) { TurnPlain<270>(src, out); }
