// Picture files for plughost: .bmp read and written as stored rows (bottom
// row first, positive height), .png through stb_image.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/files.h"
#include "host/host.h"

namespace ref {

// Pixels as a 32-bit picture holds them: stored row y (bottom row first) is
// words [y * width, (y + 1) * width); byte 0 blue, 1 green, 2 red, 3 as held.
struct StoredImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
};

// The largest picture file read: one allocation of it must be possible.
constexpr uint64_t kMaxPictureFileBytes = 0x7FFFFFFF;

// Whether the path ends in .bmp or .png (any letter case), the two kinds
// read and written; false with the one-line message otherwise.
bool IsPictureFileName(const std::string& path, FileError* error);

// .bmp: 32-bit or 24-bit BI_RGB of positive height; a 32-bit file keeps
// byte 3 of every pixel, a 24-bit one gives byte 3 = 0. .png: colour only,
// byte 3 = 0. False with a one-line message otherwise. Every size a header
// claims is checked against the file's length and the host's limits before
// anything is allocated for it.
bool ReadPictureFile(const std::string& path, StoredImage* image, FileError* error);
bool ReadPictureFile(const std::string& path, StoredImage* image, std::string* error);
// The same straight into a new host picture of the format (one reference for
// the caller): no copy of the pixels besides the file's bytes lives on. Nil
// with the error set otherwise.
HostPicture ReadPictureFile(Host& host, const std::string& path, PictureFormat format,
                            FileError* error);

// .bmp: always 32-bit BI_RGB, every pixel word as held, byte 3 included.
// .png: 8-bit RGB; byte 3 is not colour and is left out. All or nothing (see
// OutputFile): on failure an existing file at the path is left as it was.
bool WritePictureFile(const std::string& path, const StoredImage& image, FileError* error);
bool WritePictureFile(const std::string& path, const StoredImage& image, std::string* error);
// The same from a host picture's own rows (byte 3 = 0 for a 24-bit picture).
bool WritePictureFile(Host& host, HostPicture picture, const std::string& path, FileError* error);

// A host picture of the format holding the image's stored rows (a 24-bit
// picture takes bytes 0 to 2 of each word); nil when the host cannot make it.
HostPicture NewPictureOf(Host& host, const StoredImage& image, PictureFormat format);
// The picture's stored rows as words (byte 3 = 0 for a 24-bit picture).
StoredImage ImageOf(Host& host, HostPicture picture);

}  // namespace ref
