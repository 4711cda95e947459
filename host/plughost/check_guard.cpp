/*
 * Wraps one plug-in call so that what it damaged can be listed afterwards. Construction names the
 * receiver and, for a member that answers a new picture, fills the receiver with a pattern and
 * stores its checksum. Arguments are named next, and once the call has returned, Breaches joins
 * the host's findings with a second checksum. Pattern and checksum walk the same stored words, so
 * the comparison covers all that the pattern wrote.
 */
#include "host/plughost/check_guard.h"

namespace plughost {
namespace {

bool IsPicture(ref::Host& host, HostObject o) { return o && host.ClassName(o) == "Picture"; }

// Every stored word of the picture, row padding included (rows are whole
// words).
uint64_t Checksum(ref::Host& host, HostPicture p) {
  // The multiplier is odd, so each step can be undone modulo 2^64 and a change to a single word
  // always changes the result.
  uint64_t h = 1469598103934665603ull;
  const size_t words = static_cast<size_t>(host.RowBytes(p)) / 4;
  for (int32_t y = 0; y < host.PictureHeight(p); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(host.StoredRow(p, y));
    for (size_t i = 0; i < words; ++i) h = (h ^ row[i]) * 1099511628211ull;
  }
  return h;
}

// No two neighbouring pixels or rows alike, so a copy, a mirror or a turn
// written back over the receiver changes it.
void FillPattern(ref::Host& host, HostPicture p) {
  const size_t words = static_cast<size_t>(host.RowBytes(p)) / 4;
  for (int32_t y = 0; y < host.PictureHeight(p); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(host.StoredRow(p, y));
    for (size_t i = 0; i < words; ++i) row[i] = static_cast<uint32_t>(i * 0x01030507u + y * 0x0b0d1113u + 1);
  }
}

}  // namespace

const std::vector<PictureShape>& PictureShapes() {
  static const std::vector<PictureShape> shapes{
      {4, 3, ref::PictureFormat::Bits32, "a 32-bit picture"},
      {4, 3, ref::PictureFormat::Bits24, "a 24-bit picture"},
      {1024, 768, ref::PictureFormat::Bits32, "a 1024 x 768 picture"},
      {1024, 768, ref::PictureFormat::Bits24, "a 1024 x 768 24-bit picture"},
  };
  return shapes;
}

// A null receiver, or one that is no picture, leaves newPicture_ false, so Breaches never reads
// pixels for it.
GuardedCall::GuardedCall(ref::Host& host, HostObject receiver, bool newPicture)
    : host_(host), receiver_(receiver), newPicture_(newPicture && IsPicture(host, receiver)) {
  if (receiver_ == nullptr) return;
  host_.NameInBreaches(receiver_, IsPicture(host_, receiver_) ? "the receiver's" : "its");
  if (newPicture_) {
    FillPattern(host_, receiver_);
    pixels_ = Checksum(host_, receiver_);
  }
}

void GuardedCall::Argument(const std::string& param, const ref::Value& value) {
  if (value.type == ref::Type::Object && value.ref) host_.NameInBreaches(value.obj(), param + "'s");
}

std::vector<std::string> GuardedCall::Breaches() {
  std::vector<std::string> found = host_.Breaches();
  host_.ClearBreaches();
  // The count is tested first, so the pixels of a receiver that the call released to zero are not
  // read.
  if (newPicture_ && host_.RefCount(receiver_) > 0 && Checksum(host_, receiver_) != pixels_)
    found.push_back("changed the receiver's pixels");
  return found;
}

}  // namespace plughost
