// Pictures on GDI DIB sections, their graphics objects with the graphics'
// DrawPicture, and the description locks the plug-ins take on them.
#include <algorithm>
#include <cstring>
#include <new>

#include "host/host_impl.h"
#include "host/picture_limits.h"

namespace ref {

const char kDrawPicture[] =
    "DrawPicture( p as Picture, x as Integer, y as Integer, dw as Integer, dh as Integer, "
    "sx as Integer, sy as Integer, sw as Integer, sh as Integer )";

namespace {

uint32_t ReadPixel(const PictureData& p, int32_t x, int32_t storedY) {
  const uint8_t* row = p.bits + static_cast<size_t>(storedY) * p.rowBytes;
  if (p.bitsPerPixel == 32) {
    uint32_t v;
    std::memcpy(&v, row + 4 * x, 4);
    return v;
  }
  const uint8_t* px = row + 3 * x;
  return px[0] | (px[1] << 8) | (px[2] << 16);
}

void WritePixel(PictureData& p, int32_t x, int32_t storedY, uint32_t v) {
  uint8_t* row = p.bits + static_cast<size_t>(storedY) * p.rowBytes;
  if (p.bitsPerPixel == 32) {
    std::memcpy(row + 4 * x, &v, 4);
    return;
  }
  uint8_t* px = row + 3 * x;
  px[0] = v & 0xFF;
  px[1] = (v >> 8) & 0xFF;
  px[2] = (v >> 16) & 0xFF;
}

// Every stored row of s onto the same row of d, for pictures of one size and
// layout: the bytes the nearest-pixel loop would write, so not the padding at
// the end of a 24-bit row.
void CopyRows(const PictureData& s, PictureData& d) {
  if (s.bits == d.bits) return;  // a picture drawn onto itself
  const size_t pixelBytes = static_cast<size_t>(s.width) * (s.bitsPerPixel / 8);
  if (pixelBytes == static_cast<size_t>(s.rowBytes)) {
    std::memcpy(d.bits, s.bits, pixelBytes * s.height);
    return;
  }
  for (int32_t row = 0; row < s.height; ++row)
    std::memcpy(d.bits + static_cast<size_t>(row) * d.rowBytes,
                s.bits + static_cast<size_t>(row) * s.rowBytes, pixelBytes);
}

}  // namespace

// The graphics object's DrawPicture: copies source rectangle (sx, sy, sw, sh)
// of p onto (x, y, dw, dh) of the graphics' picture, nearest pixel where the
// sizes differ, clipped to both pictures. Coordinates count from the top-left
// pixel, which a bottom-up DIB stores first in its last row. Every byte of a
// 32-bit pixel is copied as it is. The whole of a picture onto one of the
// same size and layout is a copy of its stored rows.
void DrawPicture(HostGraphics graphics, HostPicture p, int32_t x, int32_t y, int32_t dw,
                 int32_t dh, int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
  Host::Impl* h = CurrentImpl();
  if (h == nullptr) return;
  ObjectInfo* g = h->Find(graphics);
  ObjectInfo* src = h->Find(p);
  if (g == nullptr || g->kind != ObjectKind::Graphics || src == nullptr ||
      src->kind != ObjectKind::Picture) {
    h->Error("DrawPicture called without a graphics object and a picture");
    return;
  }
  ObjectInfo* dst = h->Find(g->target);
  if (dst == nullptr || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  const PictureData& s = src->picture;
  PictureData& d = dst->picture;
  if (x == 0 && y == 0 && sx == 0 && sy == 0 && dw == d.width && dh == d.height &&
      sw == s.width && sh == s.height && s.width == d.width && s.height == d.height &&
      s.bitsPerPixel == d.bitsPerPixel && s.rowBytes == d.rowBytes)
    return CopyRows(s, d);
  int32_t x0 = std::max<int32_t>(x, 0), x1 = static_cast<int32_t>(std::min<int64_t>(int64_t(x) + dw, d.width));
  int32_t y0 = std::max<int32_t>(y, 0), y1 = static_cast<int32_t>(std::min<int64_t>(int64_t(y) + dh, d.height));
  if (x0 >= x1 || y0 >= y1) return;
  // Called from plug-in code, like the entries: running out of memory draws
  // nothing rather than unwinding into the plug-in's frames.
  std::vector<int32_t> column;
  try {
    column.resize(x1 - x0);
  } catch (const std::bad_alloc&) {
    return;
  }
  for (int32_t tx = x0; tx < x1; ++tx)
    column[tx - x0] = static_cast<int32_t>(sx + int64_t(tx - x) * sw / dw);
  for (int32_t ty = y0; ty < y1; ++ty) {
    int64_t fy = sy + int64_t(ty - y) * sh / dh;
    if (fy < 0 || fy >= s.height) continue;
    int32_t srcRow = s.height - 1 - static_cast<int32_t>(fy);
    int32_t dstRow = d.height - 1 - ty;
    for (int32_t tx = x0; tx < x1; ++tx) {
      int32_t fx = column[tx - x0];
      if (fx < 0 || fx >= s.width) continue;
      WritePixel(d, tx, dstRow, ReadPixel(s, fx, srcRow));
    }
  }
}

HostPicture Host::Impl::NewPicture(int32_t width, int32_t height, PictureFormat format) {
  if (!PictureFits(width, height, format == PictureFormat::Bits24 ? 24 : 32)) return nullptr;
  PictureData p;
  p.format = format;
  p.bitsPerPixel = format == PictureFormat::Bits24 ? 24 : 32;
  p.width = width;
  p.height = height;
  p.rowBytes = (width * p.bitsPerPixel + 31) / 32 * 4;
  BITMAPINFO bmi = {};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = width;
  bmi.bmiHeader.biHeight = height;  // positive: bottom row stored first
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = static_cast<WORD>(p.bitsPerPixel);
  bmi.bmiHeader.biCompression = BI_RGB;
  if (options.guarded) {
    p.bitmap = NewGuardedDib(bmi, static_cast<size_t>(p.rowBytes) * height, &p);
    if (p.bitmap == nullptr) return nullptr;
  } else {
    void* bits = nullptr;
    p.bitmap = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (p.bitmap == nullptr || bits == nullptr) {
      if (p.bitmap) DeleteObject(p.bitmap);
      return nullptr;
    }
    p.bits = static_cast<uint8_t*>(bits);  // zero-filled by the system
  }
  HostObject object = NewObject(ObjectKind::Picture, kHeaderSize);
  if (object == nullptr) {
    ReleaseDib(p);
    return nullptr;
  }
  Find(object)->picture = p;
  return object;
}

HostGraphics Host::Impl::GraphicsOf(HostPicture picture) {
  ObjectInfo* info = Find(picture);
  if (info == nullptr || info->kind != ObjectKind::Picture) {
    if (picture && info == nullptr) Error("pluginPictureGraphicsGetter of an unknown object");
    return nullptr;
  }
  HostObject g = NewObject(ObjectKind::Graphics, kHeaderSize);
  if (g == nullptr) return nullptr;
  Lock(picture);  // the graphics object keeps its picture alive
  Find(g)->target = picture;
  return g;
}

bool Host::Impl::LockDescription(HostPicture picture, PictureDescription* description) {
  if (picture == nullptr || description == nullptr) return false;
  ObjectInfo* info = Find(picture);
  if (info == nullptr || info->kind != ObjectKind::Picture) {
    if (info == nullptr) Error("REALLockPictureDescription of an unknown object");
    return false;
  }
  PictureData& p = info->picture;
  if (p.format == PictureFormat::Opaque) return false;
  description->kind = p.format == PictureFormat::Kind5 ? 5 : 7;
  description->handle = p.bitmap;
  description->width = p.width;
  description->height = p.height;
  ++p.locks;
  return true;
}

void Host::Impl::UnlockDescription(HostPicture picture) {
  if (picture == nullptr) return;
  ObjectInfo* info = Find(picture);
  if (info == nullptr || info->kind != ObjectKind::Picture)
    return Error("unlockPictureDescription of something that is not a picture");
  if (info->picture.locks == 0) return Error("unlockPictureDescription without a lock");
  --info->picture.locks;
}

// ---------------------------------------------------------------------------
// Host members

HostPicture Host::NewPicture(int32_t width, int32_t height, PictureFormat format) {
  return impl_->NewPicture(width, height, format);
}

namespace {
const PictureData* PictureOf(Host::Impl& h, HostPicture picture) {
  ObjectInfo* info = h.Find(picture);
  return info && info->kind == ObjectKind::Picture ? &info->picture : nullptr;
}
}  // namespace

int32_t Host::PictureWidth(HostPicture picture) const {
  const PictureData* p = PictureOf(*impl_, picture);
  return p ? p->width : 0;
}
int32_t Host::PictureHeight(HostPicture picture) const {
  const PictureData* p = PictureOf(*impl_, picture);
  return p ? p->height : 0;
}
PictureFormat Host::Format(HostPicture picture) const {
  const PictureData* p = PictureOf(*impl_, picture);
  return p ? p->format : PictureFormat::Bits32;
}
int32_t Host::RowBytes(HostPicture picture) const {
  const PictureData* p = PictureOf(*impl_, picture);
  return p ? p->rowBytes : 0;
}
uint8_t* Host::StoredRow(HostPicture picture, int32_t y) {
  const PictureData* p = PictureOf(*impl_, picture);
  if (p == nullptr || y < 0 || y >= p->height) return nullptr;
  return p->bits + static_cast<size_t>(y) * p->rowBytes;
}
uint32_t Host::StoredPixel(HostPicture picture, int32_t x, int32_t y) const {
  const PictureData* p = PictureOf(*impl_, picture);
  if (p == nullptr || x < 0 || y < 0 || x >= p->width || y >= p->height) return 0;
  return ReadPixel(*p, x, y);
}
void Host::SetStoredPixel(HostPicture picture, int32_t x, int32_t y, uint32_t value) {
  ObjectInfo* info = impl_->Find(picture);
  if (info == nullptr || info->kind != ObjectKind::Picture) return;
  PictureData& p = info->picture;
  if (x < 0 || y < 0 || x >= p.width || y >= p.height) return;
  WritePixel(p, x, y, value);
}
int Host::LockCount(HostPicture picture) const {
  const PictureData* p = PictureOf(*impl_, picture);
  return p ? p->locks : 0;
}

}  // namespace ref
