// Picture files for plughost: .bmp read and written as stored rows (bottom
// row first, positive height), .png through stb_image.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/host.h"

namespace ref {

// Pixels as a 32-bit picture holds them: stored row y (bottom row first) is
// words [y * width, (y + 1) * width); byte 0 blue, 1 green, 2 red, 3 as held.
struct StoredImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
};

// .bmp: 32-bit or 24-bit BI_RGB of positive height; a 32-bit file keeps
// byte 3 of every pixel, a 24-bit one gives byte 3 = 0. .png: colour only,
// byte 3 = 0. False with a one-line message otherwise.
bool ReadPictureFile(const std::string& path, StoredImage* image, std::string* error);

// .bmp: always 32-bit BI_RGB, every pixel word as held, byte 3 included.
// .png: 8-bit RGB; byte 3 is not colour and is left out.
bool WritePictureFile(const std::string& path, const StoredImage& image, std::string* error);

// A host picture of the format holding the image's stored rows (a 24-bit
// picture takes bytes 0 to 2 of each word); nil when the host cannot make it.
HostPicture NewPictureOf(Host& host, const StoredImage& image, PictureFormat format);
// The picture's stored rows as words (byte 3 = 0 for a 24-bit picture).
StoredImage ImageOf(Host& host, HostPicture picture);

}  // namespace ref
