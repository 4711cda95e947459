/*
 * Reads and writes BMP and PNG files and copies pixels between in-memory images and host pictures.
 * Decoders push rows into a RowSink and encoders pull them from a RowSource, so each format is
 * handled once for both kinds of picture. In between, a row is 32-bit words with blue in the low
 * byte, then green and red. Decoding checks the headers first, then calls Make once and Put for
 * each row. The writers work out the file's full size before opening it and call Commit last. PNG
 * compression takes its memory from a global block list, so writing relies on one thread at a
 * time.
 */
#include "host/picture_io.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

#include "host/picture_limits.h"

namespace ref {
namespace {
// stb_image_write's zlib compressor writes through whatever its allocator
// returns, null included: its blocks come from here instead, where a failed
// allocation throws, and every live block is on one list so that a throw
// midway frees them all. Files are written from one thread at a time.
void* StbMalloc(size_t bytes);
// Declared ahead of the library because its implementation is compiled in this file and calls them
// through the macros below.
void* StbRealloc(void* block, size_t bytes);
void StbFree(void* block);
}  // namespace
}  // namespace ref

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
// These must be set before stb_image_write.h is included. They cover the writer only: the PNG
// decoder keeps its own allocator, which is why decoded pixels are released with stbi_image_free
// and never with StbFree.
#define STBIW_MALLOC(bytes) ::ref::StbMalloc(bytes)
#define STBIW_REALLOC(block, bytes) ::ref::StbRealloc(block, bytes)
#define STBIW_FREE(block) ::ref::StbFree(block)
#include <stb/stb_image_write.h>

namespace ref {
namespace {

// The two BMP headers make 54 bytes, the smallest file DecodeBmp accepts and the offset at which
// WriteBmp starts its pixels.
const uint32_t kFileHeaderBytes = 14;
const uint32_t kInfoHeaderBytes = 40;
const uint32_t kBiRgb = 0;
// Deflate packs at most 1032 bytes into one (a run of 258 in two bits and
// change): no PNG holds more raw rows than that many times its length.
const uint64_t kMaxDeflateRatio = 1032;

// Sits directly in front of each block handed to the compressor. The compressor sees the address
// just after it, so going back one BlockLink from a block finds its link.
struct BlockLink {
  BlockLink* prev;
  BlockLink* next;
  uint64_t align;  // keeps the block after the link 8-byte aligned
};
// The head of a circular list, pointing at itself when no block is live. Since neighbours always
// exist, Link and Unlink need no null tests.
BlockLink g_blocks = {&g_blocks, &g_blocks, 0};

void Link(BlockLink* b) {
  b->prev = &g_blocks;
  b->next = g_blocks.next;
  // The old first block is reached through g_blocks.next, so this must come before that pointer is
  // overwritten.
  g_blocks.next->prev = b;
  g_blocks.next = b;
}
// b keeps its stale pointers; it has to go through Link again before it counts as live.
void Unlink(BlockLink* b) {
  b->prev->next = b->next;
  b->next->prev = b->prev;
}

// Never returns null: failure is a std::bad_alloc, which WritePng catches. The size limit also
// keeps the addition of the link from wrapping.
void* StbMalloc(size_t bytes) {
  // The compressor counts in int: a request past that is a count that wrapped.
  if (bytes > 0x7FFFFFFF - sizeof(BlockLink)) throw std::bad_alloc();
  auto* b = static_cast<BlockLink*>(std::malloc(bytes + sizeof(BlockLink)));
  if (b == nullptr) throw std::bad_alloc();
  Link(b);
  return b + 1;
}

// Grows or shrinks a block, keeping its contents. If it throws, the old block is still valid and
// still listed, so StbFreeAll can release it.
void* StbRealloc(void* block, size_t bytes) {
  if (block == nullptr) return StbMalloc(bytes);
  if (bytes > 0x7FFFFFFF - sizeof(BlockLink)) throw std::bad_alloc();
  BlockLink* b = static_cast<BlockLink*>(block) - 1;
  // Taken off the list before realloc, which may move the block and would leave the neighbours
  // pointing at freed memory.
  Unlink(b);
  auto* moved = static_cast<BlockLink*>(std::realloc(b, bytes + sizeof(BlockLink)));
  if (moved == nullptr) {
    // A failed realloc leaves the old block untouched, so it goes back on the list.
    Link(b);
    throw std::bad_alloc();
  }
  Link(moved);
  return moved + 1;
}

void StbFree(void* block) {
  if (block == nullptr) return;
  BlockLink* b = static_cast<BlockLink*>(block) - 1;
  Unlink(b);
  std::free(b);
}

// Each StbFree unlinks the first block, which brings the next one forward until the head points at
// itself. This releases blocks somebody still holds too, so call it only when no compressor result
// is in use.
void StbFreeAll() {
  while (g_blocks.next != &g_blocks) StbFree(g_blocks.next + 1);
}

// Only the text is lowered, and only A to Z, so the suffix must be given in lower case: "A.BMP"
// ends with ".bmp".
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

// BMP fields are little-endian and may sit at odd addresses, so they are put together byte by
// byte: 28 00 00 00 in hex reads as 40.
uint32_t U16(const uint8_t* p) { return p[0] | static_cast<uint32_t>(p[1]) << 8; }
uint32_t U32(const uint8_t* p) { return U16(p) | U16(p + 2) << 16; }
void Put16(uint8_t*& out, uint32_t v) {
  *out++ = static_cast<uint8_t>(v);
  *out++ = static_cast<uint8_t>(v >> 8);
}
// The Put functions take the pointer by reference and leave it after the bytes written, so calls
// in a row lay out fields in file order.
void Put32(uint8_t*& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
// PNG numbers have the high byte first: 13 is written as 0, 0, 0, 13.
void PutBig32(uint8_t*& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) *out++ = static_cast<uint8_t>(v >> shift);
}

// Hands back the result of Set, so a caller can report and fail in one return statement. The step
// is a phrase such as "read" or "make a picture of".
bool NoMemory(FileError* error, const char* step, const std::string& path, int64_t w, int64_t h) {
  return error->Set(FileProblem::NoMemory,
                    std::string("not enough memory to ") + step + " " + path + " (" + SizeText(w, h) + ")");
}

// ---------------------------------------------------------------------------
// Where decoded rows go, and where rows to write come from: stored row y,
// bottom row first, as 32-bit words.

class RowSink {
 public:
  virtual ~RowSink() = default;
  // Must succeed before the first Put, which relies on the size and storage set up here.
  virtual bool Make(int32_t width, int32_t height, const std::string& path, FileError* error) = 0;
  virtual void Put(int32_t y, const uint32_t* words) = 0;
};

// Fills an image owned by the caller, which must outlive the sink.
class ImageSink : public RowSink {
 public:
  explicit ImageSink(StoredImage* image) : image_(image) {}
  bool Make(int32_t width, int32_t height, const std::string& path, FileError* error) override {
    try {
      // Widened before the multiplication so that the product is not computed in 32 bits. Width
      // and height are set only once this succeeds.
      image_->pixels.assign(static_cast<size_t>(width) * height, 0);
    } catch (const std::bad_alloc&) {
      return NoMemory(error, "read", path, width, height);
    }
    image_->width = width;
    image_->height = height;
    return true;
  }
  void Put(int32_t y, const uint32_t* words) override {
    std::memcpy(&image_->pixels[static_cast<size_t>(y) * image_->width], words,
                static_cast<size_t>(image_->width) * 4);
  }

 private:
  StoredImage* image_;
};

// Owns the picture from Make until Take. If decoding stops in between, the destructor unlocks it,
// so an error path needs no cleanup of its own.
class PictureSink : public RowSink {
 public:
  PictureSink(Host& host, PictureFormat format) : host_(host), format_(format) {}
  ~PictureSink() override {
    if (picture_ != nullptr) host_.UnlockObject(picture_);
  }
  bool Make(int32_t width, int32_t height, const std::string& path, FileError* error) override {
    picture_ = host_.NewPicture(width, height, format_);
    if (picture_ == nullptr) return NoMemory(error, "make a picture of", path, width, height);
    width_ = width;
    return true;
  }
  void Put(int32_t y, const uint32_t* words) override {
    uint8_t* row = host_.StoredRow(picture_, y);
    // Words go over whole unless the picture is 24-bit; then the low three bytes of each are
    // copied. On a little-endian machine 0x00112233 is stored as 33 22 11, blue first, and padding
    // after the last pixel is not written.
    if (format_ != PictureFormat::Bits24) {
      std::memcpy(row, words, static_cast<size_t>(width_) * 4);
      return;
    }
    for (int32_t x = 0; x < width_; ++x) std::memcpy(row + 3 * x, &words[x], 3);
  }
  // Hands the picture to the caller. Clearing the field keeps the destructor from unlocking it.
  HostPicture Take() {
    HostPicture p = picture_;
    picture_ = nullptr;
    return p;
  }

 private:
  Host& host_;
  PictureFormat format_;
  HostPicture picture_ = nullptr;
  int32_t width_ = 0;
};

// Rows may be asked for in either direction: WriteBmp goes up from row 0, WritePng down from the
// last.
class RowSource {
 public:
  virtual ~RowSource() = default;
  virtual int32_t Width() const = 0;
  virtual int32_t Height() const = 0;
  virtual const uint32_t* Row(int32_t y) = 0;  // valid until the next call
};

// Returns pointers straight into the image's pixels without copying, so the image must outlive the
// source and hold width times height words.
class ImageSource : public RowSource {
 public:
  explicit ImageSource(const StoredImage& image) : image_(image) {}
  int32_t Width() const override { return image_.width; }
  int32_t Height() const override { return image_.height; }
  const uint32_t* Row(int32_t y) override {
    return &image_.pixels[static_cast<size_t>(y) * image_.width];
  }

 private:
  const StoredImage& image_;
};

// Reads a picture that stays the caller's; nothing here unlocks it. 32-bit rows are returned in
// place, while 24-bit rows are widened into row_, which the next Row call overwrites.
class PictureSource : public RowSource {
 public:
  PictureSource(Host& host, HostPicture picture)
      : host_(host),
        picture_(picture),
        width_(host.PictureWidth(picture)),
        height_(host.PictureHeight(picture)),
        bits24_(host.Format(picture) == PictureFormat::Bits24) {
    if (bits24_) row_.resize(width_);
  }
  int32_t Width() const override { return width_; }
  int32_t Height() const override { return height_; }
  const uint32_t* Row(int32_t y) override {
    const uint8_t* stored = host_.StoredRow(picture_, y);
    // A 32-bit DIB's rows are word-aligned words already.
    if (!bits24_) return reinterpret_cast<const uint32_t*>(stored);
    for (int32_t x = 0; x < width_; ++x) {
      const uint8_t* p = stored + 3 * x;
      row_[x] = p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
    }
    return row_.data();
  }

 private:
  Host& host_;
  HostPicture picture_;
  int32_t width_, height_;
  bool bits24_;
  std::vector<uint32_t> row_;
};

// One row's words for the decoder, then the picture the rows go into.
bool StartRows(RowSink& sink, int32_t width, int32_t height, const std::string& path,
               std::vector<uint32_t>* words, FileError* error) {
  try {
    // The row buffer comes first: if it cannot be had, no picture has been made yet.
    words->resize(width);
  } catch (const std::bad_alloc&) {
    return NoMemory(error, "read", path, width, height);
  }
  return sink.Make(width, height, path, error);
}

// ---------------------------------------------------------------------------
// BMP

bool DecodeBmp(const std::string& path, std::vector<uint8_t>& file, RowSink& sink, FileError* error) {
  // Held in 64 bits, as are the sums compared with it below, so that header values near the 32-bit
  // limit cannot wrap past a check.
  const uint64_t size = file.size();
  if (size < kFileHeaderBytes + kInfoHeaderBytes || file[0] != 'B' || file[1] != 'M')
    return error->Set(FileProblem::BadInput, path + " is not a BMP file");
  const uint8_t* info = file.data() + kFileHeaderBytes;
  uint32_t offset = U32(file.data() + 10);
  uint32_t infoSize = U32(info);
  int32_t width = static_cast<int32_t>(U32(info + 4));
  // Read as signed because a BMP marks top-down rows with a negative height, a layout the check
  // below refuses.
  int32_t height = static_cast<int32_t>(U32(info + 8));
  uint32_t planes = U16(info + 12);
  uint32_t bitCount = U16(info + 14);
  uint32_t compression = U32(info + 16);
  // In 32 bits a header size of 4294967295 plus 14 would wrap to 13 and pass. Headers longer than
  // 40 bytes are accepted; their extra fields are skipped, since the pixels are found by offset.
  if (infoSize < kInfoHeaderBytes || kFileHeaderBytes + uint64_t(infoSize) > size)
    return error->Set(FileProblem::BadInput, path + ": its header size " + std::to_string(infoSize) +
                                                 " does not fit its " + std::to_string(size) + " bytes");
  if (planes != 1 || compression != kBiRgb || (bitCount != 24 && bitCount != 32))
    return error->Set(FileProblem::BadInput, path + ": only 24-bit and 32-bit BI_RGB bitmaps are read");
  if (width <= 0 || height <= 0)
    return error->Set(FileProblem::BadInput,
                      path + ": width and height must be positive (bottom row first), not " +
                          SizeText(width, height));
  if (!PictureFits(width, height))
    return error->Set(FileProblem::BadInput, path + ": " + TooLargeText(width, height));
  // A gap between headers and pixels is allowed. Requiring the offset to be no larger than the
  // file also keeps size - offset below from wrapping.
  if (offset < kFileHeaderBytes + uint64_t(infoSize) || offset > size)
    return error->Set(FileProblem::BadInput, path + ": pixel data offset " + std::to_string(offset) +
                                                 " lies outside the pixel data (headers end at " +
                                                 std::to_string(kFileHeaderBytes + infoSize) +
                                                 ", the file at " + std::to_string(size) + ")");
  const uint32_t bytesPerPixel = bitCount / 8;
  // BMP rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits take 15 bytes, rounded up to
  // 16.
  const uint64_t rowBytes = (static_cast<uint64_t>(width) * bytesPerPixel + 3) & ~uint64_t(3);
  // Once this holds, the loop below stays inside the file for each row. Bytes after the last row
  // are ignored.
  if (rowBytes * height > size - offset)
    return error->Set(FileProblem::BadInput,
                      path + ": pixel data is cut short (" + SizeText(width, height) + " needs " +
                          std::to_string(rowBytes * height) + " bytes after offset " +
                          std::to_string(offset) + ", the file has " +
                          std::to_string(size - offset) + ")");
  std::vector<uint32_t> words;
  // The sink allocates only now, after the size has been checked against the bytes really there.
  if (!StartRows(sink, width, height, path, &words, error)) return false;
  for (int32_t y = 0; y < height; ++y) {
    // A positive height means the file is bottom row first, the sink's own order, so y needs no
    // flipping.
    const uint8_t* row = file.data() + offset + rowBytes * y;
    if (bytesPerPixel == 4) {
      std::memcpy(words.data(), row, static_cast<size_t>(width) * 4);
    } else {
      for (int32_t x = 0; x < width; ++x) {
        const uint8_t* p = row + 3 * x;
        // The top byte is left 0 here, whereas the 32-bit copy above keeps whatever fourth byte
        // the file has.
        words[x] = p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
      }
    }
    sink.Put(y, words.data());
  }
  return true;
}

// Writes 32 bits per pixel whatever the source, so rows need no padding and go out exactly as Row
// returns them. The header's file size field has 32 bits, hence the limit on total.
bool WriteBmp(const std::string& path, RowSource& rows, FileError* error) {
  const int32_t width = rows.Width(), height = rows.Height();
  const uint64_t pixelBytes = PictureBytes(width, height, 32);
  const uint64_t total = kFileHeaderBytes + kInfoHeaderBytes + pixelBytes;
  if (total > 0xFFFFFFFFull)
    return error->Set(FileProblem::BadInput, path + ": " + TooLargeText(width, height));
  uint8_t header[kFileHeaderBytes + kInfoHeaderBytes];
  uint8_t* out = header;
  *out++ = 'B';
  *out++ = 'M';
  Put32(out, static_cast<uint32_t>(total));
  // Two reserved 16-bit fields, zero in a BMP.
  Put32(out, 0);
  Put32(out, kFileHeaderBytes + kInfoHeaderBytes);
  Put32(out, kInfoHeaderBytes);
  Put32(out, static_cast<uint32_t>(width));
  Put32(out, static_cast<uint32_t>(height));  // positive: bottom row first
  Put16(out, 1);
  Put16(out, 32);
  Put32(out, kBiRgb);
  Put32(out, static_cast<uint32_t>(pixelBytes));
  Put32(out, 2835);  // 72 dpi
  Put32(out, 2835);
  // Zero colours used and zero important ones, as there is no palette.
  Put32(out, 0);
  Put32(out, 0);
  OutputFile file;
  if (!file.Open(path, total, error) || !file.Write(header, sizeof header, error)) return false;
  // Each row is written before the next is asked for, because a source may reuse its buffer.
  for (int32_t y = 0; y < height; ++y)
    if (!file.Write(rows.Row(y), static_cast<size_t>(width) * 4, error)) return false;
  return file.Commit(error);
}

// ---------------------------------------------------------------------------
// PNG

uint32_t Big32(const uint8_t* p) {
  // Widened before shifting: as an int, a byte of 128 or more shifted by 24 would run into the
  // sign bit.
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// Decodes to RGB, so any alpha is dropped and the top byte of each word is 0. The file's bytes are
// emptied once decoded; the caller must not need them afterwards.
bool DecodePng(const std::string& path, std::vector<uint8_t>& file, RowSink& sink, FileError* error) {
  // The signature takes 8 bytes and the IHDR chunk 25 (length 4, type 4, data 13, CRC 4). That
  // gives the 33 required below, which covers the fixed offsets read here and the 12-byte look at
  // the file's end.
  static const uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  // The header is read here, so that its claims are checked before the image
  // library allocates for them.
  if (file.size() < 33 || std::memcmp(file.data(), kSignature, 8) != 0 || Big32(&file[8]) != 13 ||
      std::memcmp(&file[12], "IHDR", 4) != 0)
    return error->Set(FileProblem::BadInput, path + " is not a PNG file");
  // Kept unsigned until PictureFits has passed, so a huge claim stays huge instead of turning
  // negative.
  const uint32_t claimedWidth = Big32(&file[16]), claimedHeight = Big32(&file[20]);
  const uint32_t depth = file[24], colourType = file[25];
  // Samples per pixel: 3 for RGB, 2 for grey with alpha, 4 for RGB with alpha. Other types count
  // as 1, which keeps the estimate below a lower bound.
  const uint32_t channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
  if (claimedWidth == 0 || claimedHeight == 0)
    return error->Set(FileProblem::BadInput, path + ": width and height must be positive, not " +
                                                 SizeText(claimedWidth, claimedHeight));
  if (!PictureFits(claimedWidth, claimedHeight))
    return error->Set(FileProblem::BadInput, path + ": " + TooLargeText(claimedWidth, claimedHeight));
  int width = static_cast<int>(claimedWidth), height = static_cast<int>(claimedHeight), n = 0;
  // The fewest raw bytes the size has (rows of packed samples, a filter byte each).
  const uint64_t leastRaw =
      static_cast<uint64_t>(height) * (1 + (static_cast<uint64_t>(width) * channels * depth + 7) / 8);
  // For 1000 x 1000 RGB at 8 bits, leastRaw is 1000 * 3001 = 3001000, so a file of 2907 bytes (at
  // most 3000024 raw) is refused and one of 2908 goes on. A tiny file thus cannot cause a huge
  // allocation.
  if (leastRaw > kMaxDeflateRatio * file.size())
    return error->Set(FileProblem::BadInput, path + " claims " + SizeText(width, height) +
                                                 ", more than its " + std::to_string(file.size()) +
                                                 " bytes can hold");
  static_assert(kMaxPictureFileBytes <= 0x7FFFFFFF, "the image library counts bytes in int");
  // Decode read the file with kMaxPictureFileBytes as its limit, so the cast loses nothing.
  const int length = static_cast<int>(file.size());
  std::unique_ptr<stbi_uc, void (*)(void*)> rgb(
      stbi_load_from_memory(file.data(), length, &width, &height, &n, 3), stbi_image_free);
  if (!rgb) {
    // The library gives short fixed reasons. Two are matched by their text and turned into
    // messages of their own; the claimed size is shown because the library was handed pointers to
    // width and height.
    const char* reason = stbi_failure_reason();
    std::string why = reason != nullptr && *reason != 0 ? reason : "the image library gives no reason";
    if (why == "outofmem") return NoMemory(error, "read", path, claimedWidth, claimedHeight);
    if (why == "too large")
      return error->Set(FileProblem::BadInput, path + ": " + SizeText(claimedWidth, claimedHeight) +
                                                   " is larger than the image library decodes");
    // A cut file shows in the library's reason only as the chunk it broke off in.
    static const uint8_t kEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    if (std::memcmp(file.data() + file.size() - 12, kEnd, 12) != 0)
      why = "it is cut short (no IEND chunk at its end; the image library says \"" + why + "\")";
    return error->Set(FileProblem::BadInput, path + " cannot be decoded: " + why);
  }
  // The file's bytes are done with before the picture is made.
  file.clear();
  // clear alone keeps the vector's capacity, so this asks for the memory back.
  file.shrink_to_fit();
  std::vector<uint32_t> words;
  if (!StartRows(sink, width, height, path, &words, error)) return false;
  // The file's first row is the top row, stored last.
  for (int y = 0; y < height; ++y) {
    // With height 3, stored row 0 takes decoded row 2 and stored row 2 takes decoded row 0.
    const stbi_uc* row = rgb.get() + static_cast<size_t>(height - 1 - y) * width * 3;
    for (int x = 0; x < width; ++x)
      words[x] = row[3 * x + 2] | static_cast<uint32_t>(row[3 * x + 1]) << 8 |
                 static_cast<uint32_t>(row[3 * x]) << 16;
    sink.Put(y, words.data());
  }
  return true;
}

// The CRC that PNG chunks carry. It is inverted on the way in and out, so a result can be passed
// back as crc to continue over more bytes; start with 0.
uint32_t Crc32(uint32_t crc, const uint8_t* bytes, size_t count) {
  static uint32_t table[256];
  // Entry 1 is nonzero once filled, so it tells whether the table has been built. The first call
  // builds it, without a lock.
  if (table[1] == 0)
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
  crc = ~crc;
  for (size_t i = 0; i < count; ++i) crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// Picks whichever of left, up and corner is nearest to left + up - corner, ties going in that
// order, as PNG decoders expect. With 10, 20 and 12 the estimate is 18, the distances are 8, 2 and
// 6, and 20 is returned.
uint8_t Paeth(int a, int b, int c) {
  int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
  return static_cast<uint8_t>(pb <= pc ? b : c);
}

// One RGB row filtered the way that leaves the smallest sum of byte values
// (read as signed), which deflate usually packs best. out[0] is the type.
void FilterRow(const uint8_t* row, const uint8_t* above, size_t n, uint8_t* candidate, uint8_t* out) {
  // Negative means nothing chosen yet, so type 0 is always taken first. A later type must be
  // strictly smaller to replace it.
  long best = -1;
  for (int type = 0; type < 5; ++type) {
    long sum = 0;
    for (size_t i = 0; i < n; ++i) {
      // Three bytes back is the same channel of the pixel to the left. Neighbours outside the
      // picture count as 0, and both row and above must be unfiltered bytes.
      int left = i >= 3 ? row[i - 3] : 0;
      int up = above ? above[i] : 0;
      int corner = above && i >= 3 ? above[i - 3] : 0;
      int predicted = type == 0 ? 0 : type == 1 ? left : type == 2 ? up : type == 3 ? (left + up) / 2
                                                                                     : Paeth(left, up, corner);
      // The difference wraps modulo 256, which the decoder undoes. With 9 where 10 was predicted,
      // the byte is 255, read as -1 and counted as 1 in the sum.
      candidate[i] = static_cast<uint8_t>(row[i] - predicted);
      sum += std::abs(static_cast<int8_t>(candidate[i]));
    }
    if (best < 0 || sum < best) {
      best = sum;
      out[0] = static_cast<uint8_t>(type);
      std::memcpy(out + 1, candidate, n);
    }
  }
}

// Writes 8-bit RGB, dropping the top byte of each word. Filtering and compression finish in memory
// before the file is opened, so running out of memory there never touches the path, and the exact
// length is known for Open.
bool WritePng(const std::string& path, RowSource& rows, FileError* error) {
  const int32_t width = rows.Width(), height = rows.Height();
  const size_t rgbBytes = static_cast<size_t>(width) * 3;
  // Each row has one extra byte in front for its filter type. The compressor takes its length as
  // an int, hence the limit.
  const uint64_t filteredBytes = static_cast<uint64_t>(rgbBytes + 1) * height;
  if (filteredBytes > 0x7FFFFFFF)
    return error->Set(FileProblem::BadInput, path + ": " + TooLargeText(width, height));
  // Released with StbFree, since the pointer lies just past a BlockLink and is not one malloc
  // returned. Declared outside the try so that it outlives the work buffers.
  std::unique_ptr<unsigned char, void (*)(void*)> zlib(nullptr, StbFree);
  int zlibBytes = 0;
  try {
    std::vector<uint8_t> filtered(static_cast<size_t>(filteredBytes));
    std::vector<uint8_t> rgb(rgbBytes), above(rgbBytes), candidate(rgbBytes);
    for (int32_t i = 0; i < height; ++i) {
      const uint32_t* words = rows.Row(height - 1 - i);  // the top row comes first
      for (int32_t x = 0; x < width; ++x) {
        rgb[3 * x] = static_cast<uint8_t>(words[x] >> 16);
        rgb[3 * x + 1] = static_cast<uint8_t>(words[x] >> 8);
        rgb[3 * x + 2] = static_cast<uint8_t>(words[x]);
      }
      FilterRow(rgb.data(), i > 0 ? above.data() : nullptr, rgbBytes, candidate.data(),
                &filtered[static_cast<size_t>(i) * (rgbBytes + 1)]);
      // The unfiltered row becomes the one above for the next round, and the older buffer is
      // reused, with no copying.
      rgb.swap(above);
    }
    try {
      zlib.reset(stbi_zlib_compress(filtered.data(), static_cast<int>(filtered.size()), &zlibBytes, 8));
    } catch (...) {
      // The throw came before reset ran, so zlib is still null and the list holds only what the
      // compressor left behind. Rethrowing lets the outer handler report it.
      StbFreeAll();
      throw;
    }
  } catch (const std::bad_alloc&) {
    return NoMemory(error, "write", path, width, height);
  }
  // The compressor may also signal failure by returning null.
  if (!zlib) return NoMemory(error, "write", path, width, height);

  static const uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  // Holds the chunk's length, type and 13 data bytes; its CRC is a separate array written right
  // after.
  uint8_t ihdr[4 + 4 + 13], *o = ihdr;
  PutBig32(o, 13);
  std::memcpy(o, "IHDR", 4);
  o += 4;
  PutBig32(o, static_cast<uint32_t>(width));
  PutBig32(o, static_cast<uint32_t>(height));
  *o++ = 8;  // bits per channel
  *o++ = 2;  // RGB
  *o++ = 0;
  *o++ = 0;
  *o++ = 0;
  uint8_t crc[4], *c = crc;
  // A chunk's CRC covers type and data but not the length, so it starts 4 bytes in and spans 4 +
  // 13 = 17.
  PutBig32(c, Crc32(0, ihdr + 4, 17));
  uint8_t idat[8], *d = idat;
  PutBig32(d, static_cast<uint32_t>(zlibBytes));
  std::memcpy(d, "IDAT", 4);
  uint8_t idatCrc[4], *ic = idatCrc;
  // Type and compressed data lie in separate buffers, so the second call continues from the first
  // one's result.
  PutBig32(ic, Crc32(Crc32(0, idat + 4, 4), zlib.get(), zlibBytes));
  static const uint8_t kEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  OutputFile file;
  // The fixed parts add up to 57 bytes, plus the compressed data.
  const uint64_t total = sizeof kSignature + sizeof ihdr + sizeof crc + sizeof idat +
                         static_cast<uint64_t>(zlibBytes) + sizeof idatCrc + sizeof kEnd;
  // The order is the file's order. The first failure stops the chain, so Commit runs only after
  // all parts are written.
  return file.Open(path, total, error) && file.Write(kSignature, sizeof kSignature, error) &&
         file.Write(ihdr, sizeof ihdr, error) && file.Write(crc, sizeof crc, error) &&
         file.Write(idat, sizeof idat, error) && file.Write(zlib.get(), zlibBytes, error) &&
         file.Write(idatCrc, sizeof idatCrc, error) && file.Write(kEnd, sizeof kEnd, error) &&
         file.Commit(error);
}

// ---------------------------------------------------------------------------

bool Decode(const std::string& path, RowSink& sink, FileError* error) {
  // The name is tested before the file is read. It alone selects the decoder, so PNG data in a
  // .bmp file is refused as not a BMP.
  if (!IsPictureFileName(path, error)) return false;
  std::vector<uint8_t> file;
  if (!ReadWholeFile(path, kMaxPictureFileBytes, &file, error)) return false;
  return EndsWith(path, ".bmp") ? DecodeBmp(path, file, sink, error)
                                : DecodePng(path, file, sink, error);
}

// Both writers count on a positive width and height, which is ensured here.
bool Encode(const std::string& path, RowSource& rows, FileError* error) {
  if (rows.Width() <= 0 || rows.Height() <= 0)
    return error->Set(FileProblem::BadInput, "no picture to write to " + path);
  if (!IsPictureFileName(path, error)) return false;
  return EndsWith(path, ".bmp") ? WriteBmp(path, rows, error) : WritePng(path, rows, error);
}

}  // namespace

bool IsPictureFileName(const std::string& path, FileError* error) {
  if (EndsWith(path, ".bmp") || EndsWith(path, ".png")) return true;
  return error->Set(FileProblem::BadInput, path + ": picture files are .bmp or .png");
}

bool ReadPictureFile(const std::string& path, StoredImage* image, FileError* error) {
  ImageSink sink(image);
  return Decode(path, sink, error);
}

// Sets *error only on failure; after success it still holds what the caller left there.
bool ReadPictureFile(const std::string& path, StoredImage* image, std::string* error) {
  FileError e;
  if (ReadPictureFile(path, image, &e)) return true;
  *error = e.message;
  return false;
}

// Null means failure, with the reason in *error; the sink then unlocks a picture already made. On
// success the caller takes over the picture.
HostPicture ReadPictureFile(Host& host, const std::string& path, PictureFormat format,
                            FileError* error) {
  PictureSink sink(host, format);
  if (!Decode(path, sink, error)) return nullptr;
  return sink.Take();
}

// ImageSource indexes the pixels without a bounds check, so their count must match the size
// exactly. The sign tests come first because a negative size converted to unsigned would be huge.
bool WritePictureFile(const std::string& path, const StoredImage& image, FileError* error) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<uint64_t>(image.width) * image.height)
    return error->Set(FileProblem::BadInput, "no picture to write to " + path);
  ImageSource rows(image);
  return Encode(path, rows, error);
}

bool WritePictureFile(const std::string& path, const StoredImage& image, std::string* error) {
  FileError e;
  if (WritePictureFile(path, image, &e)) return true;
  *error = e.message;
  return false;
}

// The picture is only read and remains the caller's to unlock.
bool WritePictureFile(Host& host, HostPicture picture, const std::string& path, FileError* error) {
  PictureSource rows(host, picture);
  return Encode(path, rows, error);
}

// The same row copies as reading and writing a file, between an image and a picture.
HostPicture NewPictureOf(Host& host, const StoredImage& image, PictureFormat format) {
  PictureSink sink(host, format);
  // The message is dropped; a null return is the only sign of failure. The image must hold width
  // times height pixels, as rows are read without a check.
  FileError unused;
  if (!sink.Make(image.width, image.height, "", &unused)) return nullptr;
  ImageSource rows(image);
  for (int32_t y = 0; y < image.height; ++y) sink.Put(y, rows.Row(y));
  return sink.Take();
}

// Sizes the image itself and so uses the sink without Make. Too little memory therefore shows up
// as std::bad_alloc, not as a FileError.
StoredImage ImageOf(Host& host, HostPicture picture) {
  PictureSource rows(host, picture);
  StoredImage image{rows.Width(), rows.Height(),
                    std::vector<uint32_t>(static_cast<size_t>(rows.Width()) * rows.Height())};
  ImageSink sink(&image);
  for (int32_t y = 0; y < image.height; ++y) sink.Put(y, rows.Row(y));
  return image;
}

}  // namespace ref
