// Gyre: clones, mirrors and turns pictures, working on their 32-bit pixels.
#include <cmath>
#include <cstring>

#include "frame/bindings.h"
#include "frame/plugin.h"
#include "picture_buffer.h"
#include "transforms.h"

namespace {

typedef bool (*PixelWork)(const PixelBuffer& source, const PixelBuffer& output);
typedef bool (*InPlaceWork)(const PixelBuffer& buffer);

// A new 32-bit picture of the size given, written by work from the locked
// source; nil, with the new picture given back, when it cannot be made or the
// work fails.
template <typename Work>
HostPicture Produce(const PixelBuffer& source, int32_t width, int32_t height, Work work) {
  PixelBuffer output;
  if (!CreateOutput(output, width, height)) return nullptr;
  bool done = work(source, output);
  HostPicture result = FinishOutput(output);
  if (done) return result;
  host::REALUnlockObject(result);
  return nullptr;
}

// The frame of every member that returns a new picture: the source locked
// (through a 32-bit copy when it is not one), an output of the source's size
// or, turned, of its height by its width.
HostPicture NewPicture(HostPicture picture, bool turned, PixelWork work) {
  PixelBuffer source;
  if (!LockSource(source, picture, true)) return nullptr;
  HostPicture result = turned ? Produce(source, source.height, source.width, work)
                              : Produce(source, source.width, source.height, work);
  ReleaseSource(source);
  return result;
}

// The frame of the members that change a 32-bit picture in place; no copy is
// made of a picture of another format, which is left as it is.
bool InPlace(HostPicture picture, InPlaceWork work) {
  PixelBuffer buffer;
  if (!LockInPlace(buffer, picture)) return false;
  bool done = work(buffer);
  ReleaseSource(buffer);
  return done;
}

HostPicture Rotate90(HostPicture picture) { return NewPicture(picture, true, Rotate90Pixels); }
HostPicture Rotate180(HostPicture picture) { return NewPicture(picture, false, Rotate180Pixels); }
HostPicture Rotate270(HostPicture picture) { return NewPicture(picture, true, Rotate270Pixels); }
HostPicture VMirror(HostPicture picture) { return NewPicture(picture, false, VMirrorPixels); }
HostPicture HMirror(HostPicture picture) { return NewPicture(picture, false, HMirrorPixels); }
HostPicture Mirror(HostPicture picture) { return NewPicture(picture, false, MirrorPixels); }
bool VMirrorPicture(HostPicture picture) { return InPlace(picture, VMirrorInPlace); }
bool HMirrorPicture(HostPicture picture) { return InPlace(picture, HMirrorInPlace); }
bool MirrorPicture(HostPicture picture) { return InPlace(picture, MirrorInPlace); }
HostPicture Clone(HostPicture picture) { return ConvertTo32(picture); }
HostPicture CloneSized(HostPicture picture, int32_t width, int32_t height) {
  return ConvertTo32Sized(picture, width, height);
}

// The picture itself only when the host describes it as a 32-bit bitmap of
// kind 5, else a 32-bit copy.
HostPicture Bitmap(HostPicture picture) {
  if (picture == nullptr) return nullptr;
  const int32_t kRequested = 7, kOwnBitmap = 5;
  PictureDescription description;
  std::memset(&description, 0, sizeof description);
  if (host::REALLockPictureDescription(picture, &description, kRequested)) {
    bool itself = Qualifies32(description, kOwnBitmap, nullptr);
    if (itself) host::REALLockObject(picture);
    host::unlockPictureDescription(picture);
    if (itself) return picture;
  }
  return ConvertTo32(picture);
}

// ---------------------------------------------------------------------------
// Free-angle rotation.

const double kPi = 3.141592653589793;

// A canvas side computed in doubles; false when it is no usable size.
bool SideOf(double side, int32_t* out) {
  if (!(side >= 1.0 && side <= 2147483647.0)) return false;
  *out = static_cast<int32_t>(side);
  return true;
}

// Reduces to [0, 360], 360 only for a negative angle too small to survive
// adding 360. fmod does in one exact step what subtracting 360 again and again
// does, and stops on angles so large that the subtraction changes nothing.
double NormalisedAngle(double angle) {
  if (angle >= 360.0 || angle < -360.0) angle = std::fmod(angle, 360.0);
  if (angle < 0.0) angle += 360.0;
  return angle;
}

// The next intermediate picture from the last one, whose reference it gives
// up either way, so that no more than two are alive at once.
template <typename Shear>
HostPicture ShearOn(HostPicture last, int32_t width, int32_t height, Shear shear) {
  HostPicture result = nullptr;
  PixelBuffer source;
  if (LockSource(source, last, true)) {
    result = Produce(source, width, height, shear);
    ReleaseSource(source);
  }
  host::REALUnlockObject(last);
  return result;
}

// Three shears turn the source by a (strictly between 0 and 90 degrees in
// every ordinary call; exactly 360 for a tiny negative angle).
HostPicture ShearRotate(const PixelBuffer& source, double a, HostColor background) {
  const double theta = a * kPi / 180.0;
  const double s = std::sin(theta);
  const double t = std::tan(theta / 2.0);
  const double c = std::cos(theta);
  const int32_t w = source.width;
  const int32_t h = source.height;
  int32_t w1, h2, w3;
  if (!SideOf(std::trunc(std::fabs(t) * h) + w, &w1) ||
      !SideOf(std::trunc(w * std::fabs(s) + h * c) + 1.0, &h2) ||
      !SideOf(std::trunc(h * std::fabs(s) + w * c) + 1.0, &w3))
    return nullptr;

  // Horizontal, through pixel centres.
  const ShearSchedule first = {false, t >= 0.0 ? 0.5 : 0.5 - h, t, 0.0, 0.0};
  HostPicture p1 = Produce(source, w1, h, [&](const PixelBuffer& in, const PixelBuffer& out) {
    HorizontalShear(in, out, first, background);
    return true;
  });
  if (p1 == nullptr) return nullptr;

  // Vertical.
  const ShearSchedule second = {true, 0.0, 0.0, s > 0.0 ? (w - 1) * s : (w - w1) * (-s), -s};
  HostPicture p2 = ShearOn(p1, w1, h2, [&](const PixelBuffer& in, const PixelBuffer& out) {
    return VerticalShear(in, out, second, background);
  });
  if (p2 == nullptr) return nullptr;

  // Horizontal again.
  const double d3 = s >= 0.0 ? -(w - 1) * s * t : ((w - 1) * (-s) + 1 - h2) * t;
  const ShearSchedule third = {true, 0.0, 0.0, d3, t};
  return ShearOn(p2, w3, h2, [&](const PixelBuffer& in, const PixelBuffer& out) {
    HorizontalShear(in, out, third, background);
    return true;
  });
}

// An angle that is not finite turns by nothing meaningful: nil.
HostPicture Rotate(HostPicture picture, double angle, HostColor background) {
  if (!std::isfinite(angle)) return nullptr;
  angle = NormalisedAngle(angle);
  if (angle == 0.0) return ConvertTo32(picture);
  if (angle == 90.0) return Rotate90(picture);
  if (angle == 180.0) return Rotate180(picture);
  if (angle == 270.0) return Rotate270(picture);
  HostPicture start;
  if (angle > 90.0 && angle < 180.0) {
    start = Rotate90(picture);
    angle -= 90.0;
  } else if (angle > 180.0 && angle < 270.0) {
    start = Rotate180(picture);
    angle -= 180.0;
  } else if (angle > 270.0 && angle < 360.0) {
    start = Rotate270(picture);
    angle -= 270.0;
  } else {
    start = picture;
    if (start != nullptr) host::REALLockObject(start);
  }
  HostPicture result = nullptr;
  PixelBuffer source;
  if (LockSource(source, start, true)) {
    result = ShearRotate(source, angle, background);
    ReleaseSource(source);
  }
  if (start != nullptr) host::REALUnlockObject(start);
  return result;
}

MethodDefinition pictureMethods[] = {
    METHOD("Rotate90XKZ as picture", Rotate90),
    METHOD("Rotate180XKZ as picture", Rotate180),
    METHOD("Rotate270XKZ as picture", Rotate270),
    METHOD("RotateXKZ(angle as double,background as color) as picture", Rotate),
    METHOD("VMirrorXKZ as picture", VMirror),
    METHOD("HMirrorXKZ as picture", HMirror),
    METHOD("VMirrorPictureXKZ as boolean", VMirrorPicture),
    METHOD("HMirrorPictureXKZ as boolean", HMirrorPicture),
    METHOD("MirrorXKZ as picture", Mirror),
    METHOD("MirrorPictureXKZ as boolean", MirrorPicture),
    METHOD("CloneXKZ as picture", Clone),
    METHOD("CloneXKZ(width as integer, height as integer) as picture", CloneSized),
    METHOD("BitmapXKZ as picture", Bitmap),
};

ClassDefinition pictureExtension{.name = "Picture", METHOD_LIST(pictureMethods)};

}  // namespace

void PluginEntry() { PluginRegisterClassExtension(&pictureExtension); }
