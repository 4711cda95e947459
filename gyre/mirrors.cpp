// Mirrors and the half turn: whole rows moved with block copies, the pixels
// of a row reversed four at a time in registers.
#include <emmintrin.h>
#include <windows.h>

#include <cstring>
#include <utility>

#include "transforms.h"
#include "workers.h"

namespace {

// Writes the row's pixels into out in reverse order.
void ReverseRow(const uint32_t* in, uint32_t* out, int32_t width) {
  // Blocks fill out from its right end. With width 6, pixels 0..3 land reversed in out[2..5], then
  // the tail loop puts pixel 4 in out[1] and pixel 5 in out[0]. The two rows must not overlap,
  // since out is written before all of in is read.
  int32_t x = 0;
  uint32_t* end = out + width;
  for (; x + 4 <= width; x += 4) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
    // 0x1B picks lanes 3, 2, 1, 0, which reverses the four pixels.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(end - x - 4), _mm_shuffle_epi32(v, 0x1B));
  }
  for (; x < width; ++x) end[-1 - x] = in[x];
}

// Exchanges pixels x and width-1-x of one row.
void ReverseRowInPlace(uint32_t* row, int32_t width) {
  int32_t lo = 0, hi = width;  // hi is one past the right pixel
  // At least 8 pixels must remain so that the left and right blocks don't overlap; both are loaded
  // before either is stored. Width 10 makes one pass, exchanging 0..3 with 6..9, and leaves 4 and
  // 5 to the loop below.
  for (; hi - lo >= 8; lo += 4, hi -= 4) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + lo));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + hi - 4));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + lo), _mm_shuffle_epi32(b, 0x1B));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + hi - 4), _mm_shuffle_epi32(a, 0x1B));
  }
  // The first --hi makes hi the right pixel itself. In an odd width lo and hi meet on the middle
  // pixel, which stays where it is.
  for (--hi; lo < hi; ++lo, --hi) std::swap(row[lo], row[hi]);
}

// Each output row band by band, spread over the workers.
template <typename RowWork>
void EveryRow(const PixelBuffer& out, Workers& workers, const RowWork& row) {
  // Rows may be worked on at the same time, so row(y) must write only output row y.
  const int32_t threads = workers.ThreadsFor(int64_t(out.width) * out.height);
  const Bands bands(out.height, threads);
  workers.Run(bands.count, threads, [&](int32_t band, int32_t) {
    for (int32_t y = bands.Begin(band); y < bands.End(band); ++y) row(y);
  });
}

}  // namespace

// Looks up the source of each output pixel singly: with both flags on a 3 x 2 picture, output (0,
// 0) comes from source (2, 1).
void MirrorPlain(const PixelBuffer& src, const PixelBuffer& out, bool mirrorX, bool mirrorY) {
  for (int32_t y = 0; y < src.height; ++y)
    for (int32_t x = 0; x < src.width; ++x)
      out.Row(y)[x] = src.Row(mirrorY ? src.height - 1 - y : y)[mirrorX ? src.width - 1 - x : x];
}

bool VMirrorPixels(const PixelBuffer& src, const PixelBuffer& out, Workers& workers) {
  // Only the pixels are copied, not the row padding, because rowBytes may differ between the two
  // pictures.
  const size_t bytes = static_cast<size_t>(src.width) * 4;
  EveryRow(out, workers,
           [&](int32_t y) { std::memcpy(out.Row(y), src.Row(src.height - 1 - y), bytes); });
  return true;
}

bool HMirrorPixels(const PixelBuffer& src, const PixelBuffer& out, Workers& workers) {
  EveryRow(out, workers, [&](int32_t y) { ReverseRow(src.Row(y), out.Row(y), src.width); });
  return true;
}

bool MirrorPixels(const PixelBuffer& src, const PixelBuffer& out, Workers& workers) {
  EveryRow(out, workers,
           [&](int32_t y) { ReverseRow(src.Row(src.height - 1 - y), out.Row(y), src.width); });
  return true;
}

// A half turn sends every pixel where both mirrors at once send it.
bool Rotate180Pixels(const PixelBuffer& src, const PixelBuffer& out, Workers& workers) {
  return MirrorPixels(src, out, workers);
}

bool VMirrorInPlace(const PixelBuffer& buf) {
  const size_t bytes = static_cast<size_t>(buf.rowBytes);
  // Allocated before any row moves, so a false return leaves the picture unchanged.
  void* spare = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes);
  if (spare == nullptr) return false;
  // Each pass exchanges a row with its opposite. Height 5 exchanges 0 with 4 and 1 with 3; row 2
  // is already in place.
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
    // The top row is saved first because the next line overwrites it with the reversed bottom row.
    std::memcpy(temp, top, bytes);
    ReverseRow(bottom, top, buf.width);
    ReverseRow(temp, bottom, buf.width);
  }
  // The middle row of an odd height has no partner but must still be reversed: height 5 leaves row
  // 2. It is done in place, since ReverseRow needs separate rows.
  if (buf.height % 2 == 1) ReverseRowInPlace(buf.Row((buf.height - 1) / 2), buf.width);
  GlobalFree(spare);
  return true;
}
