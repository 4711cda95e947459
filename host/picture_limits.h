// The largest picture the host makes. Sizes are computed in 64 bits, so a
// width times height that would wrap in 32 bits is refused, never allocated.
#pragma once
#include <cstdint>
#include <string>

namespace ref {

constexpr int64_t kMaxPictureSide = 65536;
// A plug-in addresses a picture's rows with 32-bit signed offsets (a
// description's row bytes times its height), so no picture holds more bytes
// than that reaches.
constexpr uint64_t kMaxPictureBytes = 0x7FFFFFFF;

// Bytes of a DIB of the size: rows padded to four bytes.
inline uint64_t PictureBytes(int64_t width, int64_t height, int bitsPerPixel) {
  if (width <= 0 || height <= 0) return 0;
  uint64_t rowBytes = (static_cast<uint64_t>(width) * bitsPerPixel + 31) / 32 * 4;
  return rowBytes * static_cast<uint64_t>(height);
}

// Whether the host can make a picture of the size (both sides positive).
inline bool PictureFits(int64_t width, int64_t height, int bitsPerPixel = 32) {
  return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         PictureBytes(width, height, bitsPerPixel) <= kMaxPictureBytes;
}

// "12000 x 12000"
inline std::string SizeText(int64_t width, int64_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

// Why a picture of the size cannot be made, for a message: "100000 x 100000
// is larger than the host makes (at most 65536 on a side and 2147483647 bytes)".
inline std::string TooLargeText(int64_t width, int64_t height) {
  return SizeText(width, height) + " is larger than the host makes (at most " +
         std::to_string(kMaxPictureSide) + " on a side and " + std::to_string(kMaxPictureBytes) +
         " bytes)";
}

}  // namespace ref
