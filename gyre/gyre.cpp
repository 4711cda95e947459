// Gyre: clones, mirrors and turns pictures, working on their 32-bit pixels.
#include <cmath>
#include <cstring>

#include "frame/bindings.h"
#include "frame/plugin.h"
#include "picture_buffer.h"
#include "transforms.h"
#include "workers.h"

namespace {

typedef bool (*PixelWork)(const PixelBuffer& source, const PixelBuffer& output, Workers& workers);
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
// or, turned, of its height by its width, and the work done by the call's
// workers.
HostPicture NewPictureBy(Workers& workers, HostPicture picture, bool turned, PixelWork work) {
  PixelBuffer source;
  if (!LockForReading(source, picture)) return nullptr;
  auto pixels = [&](const PixelBuffer& in, const PixelBuffer& out) {
    return work(in, out, workers);
  };
  HostPicture result = turned ? Produce(source, source.height, source.width, pixels)
                              : Produce(source, source.width, source.height, pixels);
  ReleaseBuffer(source);
  return result;
}

HostPicture NewPicture(HostPicture picture, bool turned, PixelWork work) {
  Workers workers;
  return NewPictureBy(workers, picture, turned, work);
}

// The frame of the members that change a 32-bit picture in place; no copy is
// made of a picture of another format, which is left as it is.
bool InPlace(HostPicture picture, InPlaceWork work) {
  PixelBuffer buffer;
  if (!LockOwnPixels(buffer, picture)) return false;
  bool done = work(buffer);
  ReleaseBuffer(buffer);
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
  if (LockForReading(source, last)) {
    result = Produce(source, width, height, shear);
    ReleaseBuffer(source);
  }
  host::REALUnlockObject(last);
  return result;
}

// A turn by a (strictly between 0 and 90 degrees in every ordinary call;
// exactly 360 for a tiny negative angle) as three shears of the W x H source,
// with t = tan(a/2) and s = sin a, each moving every line along itself:
//
//   rows:     x1 = x + (y + 1/2) t                  canvas W1 = trunc(|t| H) + W by H
//   columns:  y2 = y + (W - 1) s - x1 s             canvas W1 by H2 = trunc(W |s| + H cos a) + 1
//   rows:     x3 = x1 + y2 t - (W - 1) s t          canvas W3 = trunc(H |s| + W cos a) + 1 by H2
//
// Apart from the rounding of the shifts, (x, y) goes to (x cos a + y sin a +
// t cos a / 2, y cos a - x sin a + (W - 1) sin a - (1 - cos a) / 2): a turn
// by a, touching the canvas's left and top edges. The shifts of the second
// and third shears are added up line after line, not recomputed: the rounding
// of each addition is part of the result. When t and s are negative (the
// angle 360) the same shears are placed from the other edges.
HostPicture ShearRotate(const PixelBuffer& source, double a, HostColor background,
                        Workers& workers) {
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

  LineShifts rows1(h);
  if (!rows1.Ready()) return nullptr;
  const double base = t >= 0.0 ? 0.5 : 0.5 - h;
  for (int32_t y = 0; y < h; ++y) rows1.Set(y, (y + base) * t);
  HostPicture p1 = Produce(source, w1, h, [&](const PixelBuffer& in, const PixelBuffer& out) {
    return HorizontalShear(in, out, rows1.Lines(), background, workers);
  });
  if (p1 == nullptr) return nullptr;

  LineShifts columns(w1);
  if (!columns.Ready()) {
    host::REALUnlockObject(p1);
    return nullptr;
  }
  double d = s > 0.0 ? (w - 1) * s : (w - w1) * (-s);
  for (int32_t x = 0; x < w1; ++x, d -= s) columns.Set(x, d);
  HostPicture p2 = ShearOn(p1, w1, h2, [&](const PixelBuffer& in, const PixelBuffer& out) {
    return VerticalShear(in, out, columns.Lines(), background, workers);
  });
  if (p2 == nullptr) return nullptr;

  LineShifts rows3(h2);
  if (!rows3.Ready()) {
    host::REALUnlockObject(p2);
    return nullptr;
  }
  d = s >= 0.0 ? -(w - 1) * s * t : ((w - 1) * (-s) + 1 - h2) * t;
  for (int32_t y = 0; y < h2; ++y, d += t) rows3.Set(y, d);
  return ShearOn(p2, w3, h2, [&](const PixelBuffer& in, const PixelBuffer& out) {
    return HorizontalShear(in, out, rows3.Lines(), background, workers);
  });
}

// An angle that is not finite turns by nothing meaningful: nil. One set of
// workers serves the quarter turn and the three shears.
HostPicture Rotate(HostPicture picture, double angle, HostColor background) {
  if (!std::isfinite(angle)) return nullptr;
  angle = NormalisedAngle(angle);
  if (angle == 0.0) return ConvertTo32(picture);
  Workers workers;
  if (angle == 90.0) return NewPictureBy(workers, picture, true, Rotate90Pixels);
  if (angle == 180.0) return NewPictureBy(workers, picture, false, Rotate180Pixels);
  if (angle == 270.0) return NewPictureBy(workers, picture, true, Rotate270Pixels);
  HostPicture start;
  if (angle > 90.0 && angle < 180.0) {
    start = NewPictureBy(workers, picture, true, Rotate90Pixels);
    angle -= 90.0;
  } else if (angle > 180.0 && angle < 270.0) {
    start = NewPictureBy(workers, picture, false, Rotate180Pixels);
    angle -= 180.0;
  } else if (angle > 270.0 && angle < 360.0) {
    start = NewPictureBy(workers, picture, true, Rotate270Pixels);
    angle -= 270.0;
  } else {
    start = picture;
    if (start != nullptr) host::REALLockObject(start);
  }
  HostPicture result = nullptr;
  PixelBuffer source;
  if (LockForReading(source, start)) {
    result = ShearRotate(source, angle, background, workers);
    ReleaseBuffer(source);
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
