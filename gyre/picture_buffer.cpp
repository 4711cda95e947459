/*
 * Gives the rest of the plug-in a picture's pixels as a PixelBuffer. A picture's description is
 * locked and its bitmap checked; if it is not a reachable 32-bit one, a reader gets a freshly
 * drawn 32-bit copy instead. The buffer's describedPicture and heldPicture record which lock and
 * which reference are still owed. A buffer locked for reading or in-place work must therefore end
 * in ReleaseBuffer, and an output in FinishOutput.
 */
#include "picture_buffer.h"

#include <windows.h>

#include <cstring>

#include "frame/bindings.h"
#include "frame/values.h"

namespace {

const int32_t kDescriptionKind = 7;
const int32_t kDepth = 32;

const char kDrawPicture[] =
    "DrawPicture( p as Picture, x as Integer, y as Integer, dw as Integer, dh as Integer, "
    "sx as Integer, sy as Integer, sw as Integer, sh as Integer )";

// The parameters after graphics must keep the order and types of the declaration in kDrawPicture,
// as the loaded method is called through this cast.
typedef void (*DrawPictureFn)(HostGraphics graphics, HostPicture picture, int32_t x, int32_t y,
                              int32_t dw, int32_t dh, int32_t sx, int32_t sy, int32_t sw,
                              int32_t sh);

// Draws with the graphics object's own DrawPicture method; false when there
// is nothing to draw with.
bool DrawPictureInto(HostGraphics graphics, HostPicture picture, int32_t width, int32_t height) {
  if (graphics == nullptr || picture == nullptr) return false;
  auto draw = reinterpret_cast<DrawPictureFn>(host::REALLoadObjectMethod(graphics, kDrawPicture));
  if (draw == nullptr) return false;
  draw(graphics, picture, 0, 0, width, height, 0, 0, width, height);
  return true;
}

// The copy is only handed out once it holds the picture: an undrawn copy
// would pass a blank picture off as the clone.
HostPicture DrawnCopy(HostPicture picture, int32_t width, int32_t height) {
  HostPicture copy = host::newPicture(width, height, kDepth);
  if (copy == nullptr) return nullptr;
  HostGraphics graphics = host::pluginPictureGraphicsGetter(copy);
  bool drawn = DrawPictureInto(graphics, picture, width, height);
  // The graphics reference is given back whether or not the drawing worked, and before the copy is
  // returned.
  if (graphics != nullptr) host::REALUnlockObject(graphics);
  if (!drawn) {
    host::REALUnlockObject(copy);
    return nullptr;
  }
  return copy;
}

// The picture's own description, kept locked when it is a 32-bit bitmap. The
// size the description gave is noted whenever one could be locked, else left
// at 0.
bool LockDescribedBits(PixelBuffer& buffer, HostPicture picture, int32_t* width, int32_t* height) {
  // Zeroing first means that ReleaseBuffer finds nothing to give back after a failed lock.
  std::memset(&buffer, 0, sizeof buffer);
  *width = 0;
  *height = 0;
  if (picture == nullptr) return false;
  if (!host::REALLockPictureDescription(picture, &buffer.description, kDescriptionKind))
    return false;
  *width = buffer.description.width;
  *height = buffer.description.height;
  buffer.describedPicture = picture;
  if (Qualifies32(buffer.description, kDescriptionKind, &buffer)) {
    // The buffer takes a reference of its own, so the picture outlives the caller's.
    // LockForReading relies on this when it drops its copy.
    buffer.heldPicture = picture;
    host::REALLockObject(picture);
    return true;
  }
  // The lock is given back at once, and describedPicture is cleared so that ReleaseBuffer cannot
  // unlock it a second time. The size already noted stays with the caller.
  host::unlockPictureDescription(picture);
  buffer.describedPicture = nullptr;
  return false;
}

}  // namespace

bool Qualifies32(const PictureDescription& description, int32_t kind, PixelBuffer* buffer) {
  if (description.kind != kind || description.handle == nullptr) return false;
  BITMAP bitmap;
  std::memset(&bitmap, 0, sizeof bitmap);
  if (GetObjectA(static_cast<HGDIOBJ>(description.handle), sizeof bitmap, &bitmap) == 0)
    return false;
  // bmBits is null for a bitmap whose memory is not directly addressable, even one of 32 bits.
  if (bitmap.bmBitsPixel != kDepth || bitmap.bmBits == nullptr) return false;
  if (buffer != nullptr) {
    // The geometry comes from the bitmap, not the description. Callers pass a description that
    // lies inside this same buffer, so only these four fields are written.
    buffer->rowBytes = bitmap.bmWidthBytes;
    buffer->bits = static_cast<uint8_t*>(bitmap.bmBits);
    buffer->width = bitmap.bmWidth;
    buffer->height = bitmap.bmHeight;
  }
  return true;
}

HostPicture ConvertTo32(HostPicture picture) {
  if (picture == nullptr) return nullptr;
  int32_t width = ReadIntProperty(picture, "Width");
  int32_t height = ReadIntProperty(picture, "Height");
  // ReadIntProperty answers 0 for a size it cannot read, so that case ends here too.
  if (width <= 0 || height <= 0) return nullptr;
  return DrawnCopy(picture, width, height);
}

HostPicture ConvertTo32Sized(HostPicture picture, int32_t width, int32_t height) {
  if (picture == nullptr || width <= 0 || height <= 0) return nullptr;
  return DrawnCopy(picture, width, height);
}

bool LockForReading(PixelBuffer& buffer, HostPicture picture) {
  int32_t width, height;
  if (LockDescribedBits(buffer, picture, &width, &height)) return true;
  if (picture == nullptr) return false;
  // The size from the description is preferred. If it could not be locked, width and height are
  // still 0 and ConvertTo32 asks the picture's properties instead.
  HostPicture copy = width >= 1 && height >= 1 ? ConvertTo32Sized(picture, width, height)
                                               : ConvertTo32(picture);
  if (copy == nullptr) return false;
  bool locked = LockOwnPixels(buffer, copy);
  // When locked, the buffer's own reference keeps the copy alive.
  host::REALUnlockObject(copy);
  return locked;
}

bool LockOwnPixels(PixelBuffer& buffer, HostPicture picture) {
  int32_t width, height;
  return LockDescribedBits(buffer, picture, &width, &height);
}

void ReleaseBuffer(PixelBuffer& buffer) {
  // The description is unlocked while the reference still keeps the picture alive. Each field is
  // cleared once settled, so a second call does nothing.
  if (buffer.describedPicture != nullptr) {
    host::unlockPictureDescription(buffer.describedPicture);
    buffer.describedPicture = nullptr;
  }
  if (buffer.heldPicture != nullptr) {
    host::REALUnlockObject(buffer.heldPicture);
    buffer.heldPicture = nullptr;
  }
}

bool CreateOutput(PixelBuffer& buffer, int32_t width, int32_t height) {
  std::memset(&buffer, 0, sizeof buffer);
  if (width <= 0 || height <= 0) return false;
  // The reference that comes with the new picture becomes the buffer's own, so no further one is
  // taken, unlike in LockDescribedBits.
  buffer.heldPicture = host::newPicture(width, height, kDepth);
  if (buffer.heldPicture == nullptr) return false;
  if (!host::REALLockPictureDescription(buffer.heldPicture, &buffer.description,
                                        kDescriptionKind)) {
    // No description is locked yet, so only the reference has to go back.
    host::REALUnlockObject(buffer.heldPicture);
    buffer.heldPicture = nullptr;
    return false;
  }
  buffer.describedPicture = buffer.heldPicture;
  if (Qualifies32(buffer.description, kDescriptionKind, &buffer)) return true;
  ReleaseBuffer(buffer);
  return false;
}

HostPicture FinishOutput(PixelBuffer& buffer) {
  HostPicture picture = buffer.heldPicture;
  // Only the lock ends here; the reference passes to the caller, who must release it if the
  // picture is not wanted. With the fields cleared, a later ReleaseBuffer would not touch the
  // picture.
  if (buffer.describedPicture != nullptr) host::unlockPictureDescription(picture);
  buffer.bits = nullptr;
  buffer.heldPicture = nullptr;
  buffer.describedPicture = nullptr;
  return picture;
}
