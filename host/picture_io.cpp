#include "host/picture_io.h"

#include <cstdio>
#include <cstring>
#include <memory>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace ref {
namespace {

const uint32_t kFileHeaderBytes = 14;
const uint32_t kInfoHeaderBytes = 40;
const uint32_t kBiRgb = 0;

bool EndsWith(const std::string& text, const char* suffix) {
  size_t n = std::strlen(suffix);
  if (text.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = text[text.size() - n + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

uint32_t U16(const uint8_t* p) { return p[0] | static_cast<uint32_t>(p[1]) << 8; }
uint32_t U32(const uint8_t* p) { return U16(p) | U16(p + 2) << 16; }
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

bool ReadFile(const std::string& path, std::vector<uint8_t>* bytes) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  uint8_t chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes->insert(bytes->end(), chunk, chunk + n);
  bool ok = std::ferror(f) == 0;
  std::fclose(f);
  return ok;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

bool ReadBmp(const std::string& path, StoredImage* image, std::string* error) {
  std::vector<uint8_t> file;
  if (!ReadFile(path, &file)) {
    *error = "cannot read " + path;
    return false;
  }
  if (file.size() < kFileHeaderBytes + kInfoHeaderBytes || file[0] != 'B' || file[1] != 'M') {
    *error = path + " is not a BMP file";
    return false;
  }
  const uint8_t* info = file.data() + kFileHeaderBytes;
  uint32_t offset = U32(file.data() + 10);
  uint32_t infoSize = U32(info);
  int32_t width = static_cast<int32_t>(U32(info + 4));
  int32_t height = static_cast<int32_t>(U32(info + 8));
  uint32_t planes = U16(info + 12);
  uint32_t bitCount = U16(info + 14);
  uint32_t compression = U32(info + 16);
  if (infoSize < kInfoHeaderBytes || planes != 1 || compression != kBiRgb ||
      (bitCount != 24 && bitCount != 32)) {
    *error = path + ": only 24-bit and 32-bit BI_RGB bitmaps are read";
    return false;
  }
  if (width <= 0 || height <= 0 || width > 65536 || height > 65536) {
    *error = path + ": width and height must be positive (bottom row first)";
    return false;
  }
  const uint32_t bytesPerPixel = bitCount / 8;
  const uint64_t rowBytes = (static_cast<uint64_t>(width) * bytesPerPixel + 3) & ~uint64_t(3);
  if (offset > file.size() || rowBytes * height > file.size() - offset) {
    *error = path + ": pixel data is cut short";
    return false;
  }
  image->width = width;
  image->height = height;
  image->pixels.assign(static_cast<size_t>(width) * height, 0);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = file.data() + offset + rowBytes * y;
    uint32_t* out = &image->pixels[static_cast<size_t>(y) * width];
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t* p = row + x * bytesPerPixel;
      uint32_t word = p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
      if (bytesPerPixel == 4) word |= static_cast<uint32_t>(p[3]) << 24;
      out[x] = word;
    }
  }
  return true;
}

bool WriteBmp(const std::string& path, const StoredImage& image, std::string* error) {
  const uint32_t pixelBytes = static_cast<uint32_t>(image.pixels.size()) * 4;
  std::vector<uint8_t> out;
  out.reserve(kFileHeaderBytes + kInfoHeaderBytes + pixelBytes);
  out.push_back('B');
  out.push_back('M');
  Put32(out, kFileHeaderBytes + kInfoHeaderBytes + pixelBytes);
  Put32(out, 0);
  Put32(out, kFileHeaderBytes + kInfoHeaderBytes);
  Put32(out, kInfoHeaderBytes);
  Put32(out, static_cast<uint32_t>(image.width));
  Put32(out, static_cast<uint32_t>(image.height));  // positive: bottom row first
  Put16(out, 1);
  Put16(out, 32);
  Put32(out, kBiRgb);
  Put32(out, pixelBytes);
  Put32(out, 2835);  // 72 dpi
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  for (uint32_t word : image.pixels) Put32(out, word);
  if (!WriteFile(path, out)) {
    *error = "cannot write " + path;
    return false;
  }
  return true;
}

bool ReadPng(const std::string& path, StoredImage* image, std::string* error) {
  std::vector<uint8_t> file;
  if (!ReadFile(path, &file)) {
    *error = "cannot read " + path;
    return false;
  }
  int width = 0, height = 0, channels = 0;
  std::unique_ptr<stbi_uc, void (*)(void*)> rgb(
      stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &width, &height,
                            &channels, 3),
      stbi_image_free);
  if (!rgb) {
    *error = path + ": " + stbi_failure_reason();
    return false;
  }
  image->width = width;
  image->height = height;
  image->pixels.assign(static_cast<size_t>(width) * height, 0);
  // The file's first row is the top row, stored last.
  for (int y = 0; y < height; ++y) {
    const stbi_uc* row = rgb.get() + static_cast<size_t>(height - 1 - y) * width * 3;
    uint32_t* out = &image->pixels[static_cast<size_t>(y) * width];
    for (int x = 0; x < width; ++x)
      out[x] = row[3 * x + 2] | static_cast<uint32_t>(row[3 * x + 1]) << 8 |
               static_cast<uint32_t>(row[3 * x]) << 16;
  }
  return true;
}

bool WritePng(const std::string& path, const StoredImage& image, std::string* error) {
  std::vector<uint8_t> rgb(static_cast<size_t>(image.width) * image.height * 3);
  for (int32_t y = 0; y < image.height; ++y) {
    const uint32_t* in = &image.pixels[static_cast<size_t>(image.height - 1 - y) * image.width];
    uint8_t* row = &rgb[static_cast<size_t>(y) * image.width * 3];
    for (int32_t x = 0; x < image.width; ++x) {
      row[3 * x] = static_cast<uint8_t>(in[x] >> 16);
      row[3 * x + 1] = static_cast<uint8_t>(in[x] >> 8);
      row[3 * x + 2] = static_cast<uint8_t>(in[x]);
    }
  }
  if (stbi_write_png(path.c_str(), image.width, image.height, 3, rgb.data(), image.width * 3) ==
      0) {
    *error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace

bool ReadPictureFile(const std::string& path, StoredImage* image, std::string* error) {
  if (EndsWith(path, ".bmp")) return ReadBmp(path, image, error);
  if (EndsWith(path, ".png")) return ReadPng(path, image, error);
  *error = path + ": picture files are .bmp or .png";
  return false;
}

bool WritePictureFile(const std::string& path, const StoredImage& image, std::string* error) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<size_t>(image.width) * image.height) {
    *error = "no picture to write";
    return false;
  }
  if (EndsWith(path, ".bmp")) return WriteBmp(path, image, error);
  if (EndsWith(path, ".png")) return WritePng(path, image, error);
  *error = path + ": picture files are .bmp or .png";
  return false;
}

HostPicture NewPictureOf(Host& host, const StoredImage& image, PictureFormat format) {
  HostPicture picture = host.NewPicture(image.width, image.height, format);
  if (picture == nullptr) return nullptr;
  const size_t bytesPerPixel = format == PictureFormat::Bits24 ? 3 : 4;
  for (int32_t y = 0; y < image.height; ++y) {
    uint8_t* row = host.StoredRow(picture, y);
    const uint32_t* in = &image.pixels[static_cast<size_t>(y) * image.width];
    if (bytesPerPixel == 4) {
      std::memcpy(row, in, static_cast<size_t>(image.width) * 4);
      continue;
    }
    for (int32_t x = 0; x < image.width; ++x) std::memcpy(row + 3 * x, &in[x], 3);
  }
  return picture;
}

StoredImage ImageOf(Host& host, HostPicture picture) {
  StoredImage image;
  image.width = host.PictureWidth(picture);
  image.height = host.PictureHeight(picture);
  image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
  const size_t bytesPerPixel = host.Format(picture) == PictureFormat::Bits24 ? 3 : 4;
  for (int32_t y = 0; y < image.height; ++y) {
    const uint8_t* row = host.StoredRow(picture, y);
    uint32_t* out = &image.pixels[static_cast<size_t>(y) * image.width];
    for (int32_t x = 0; x < image.width; ++x) std::memcpy(&out[x], row + bytesPerPixel * x, bytesPerPixel);
  }
  return image;
}

}  // namespace ref
