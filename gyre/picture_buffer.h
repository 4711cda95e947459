// Access to a host picture's pixels as 32-bit words: locking a picture's
// description, converting other formats into a 32-bit copy, making new 32-bit
// pictures for results, and giving back every lock and reference taken.
#pragma once
#include <cstdint>

#include "frame/host_types.h"

// One picture being read or written. Pixel (x, y) is the 32-bit word at
// bits + y * rowBytes + 4 * x; y counts stored rows in memory order.
struct PixelBuffer {
  int32_t rowBytes;
  uint8_t* bits;
  int32_t width;
  int32_t height;
  HostPicture describedPicture;  // whose description this buffer has locked
  HostPicture heldPicture;       // on which this buffer holds one reference
  PictureDescription description;

  uint32_t* Row(int32_t y) const { return reinterpret_cast<uint32_t*>(bits + y * rowBytes); }
};

// A new 32-bit picture with the picture drawn into it at its own size; nil
// when it cannot be made or drawn.
HostPicture ConvertTo32(HostPicture picture);
// The same at the given size, the picture drawn unscaled from its top-left
// corner; nil for a size of 0 or less.
HostPicture ConvertTo32Sized(HostPicture picture, int32_t width, int32_t height);

// Locks the picture's pixels for reading as a 32-bit buffer: a picture of
// another format is read through a 32-bit copy that the buffer keeps alive.
bool LockForReading(PixelBuffer& buffer, HostPicture picture);
// The picture's own pixels only, for reading or writing in place: false for
// any picture that is not a 32-bit bitmap.
bool LockOwnPixels(PixelBuffer& buffer, HostPicture picture);
// Gives back the lock and the reference a buffer holds, whichever it was.
void ReleaseBuffer(PixelBuffer& buffer);

// A new zero-filled 32-bit picture, locked for writing.
bool CreateOutput(PixelBuffer& buffer, int32_t width, int32_t height);
// Ends the output's lock and hands over the picture with the buffer's reference.
HostPicture FinishOutput(PixelBuffer& buffer);

// True when the description is of the kind given and names a bitmap of 32
// bits per pixel whose memory the plug-in can reach; then the geometry is
// written into buffer, when there is one.
bool Qualifies32(const PictureDescription& description, int32_t kind, PixelBuffer* buffer);
