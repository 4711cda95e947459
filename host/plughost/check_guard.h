// plughost check: what one call did beyond the host's accounting, as the
// host's calling-convention thunk and guarded memory saw it. The check's
// worker runs a guarded host (pixels and instance data between no-access
// pages); a GuardedCall, made once the call's receiver exists, names the
// call's pictures and objects for the findings ("the receiver's pixels",
// "its instance data", "p's pixels"), and for a member that answers a new
// picture fills the receiver with a pattern to see that it stays as it was.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/host.h"

namespace plughost {

// The pictures the check hands a Picture member, as its receiver (beyond
// the neutral one, which is the first) and as picture arguments: 32- and
// 24-bit, small and with rows that span pages.
struct PictureShape {
  int32_t width;
  int32_t height;
  ref::PictureFormat format;
  const char* what;  // "a 24-bit picture", ...
};
const std::vector<PictureShape>& PictureShapes();

class GuardedCall {
 public:
  // newPicture: the member answers a picture, so must leave the receiver's
  // pixels as they were.
  GuardedCall(ref::Host& host, HostObject receiver, bool newPicture);
  // An argument of the call: a picture or object is named by its parameter.
  void Argument(const std::string& param, const ref::Value& value);
  // After the call returned, before anything is given back: what it (and
  // the receiver's constructors) breached, one text each. Clears the host's
  // breaches.
  std::vector<std::string> Breaches();

 private:
  ref::Host& host_;
  HostObject receiver_;
  bool newPicture_;
  uint64_t pixels_ = 0;  // the receiver's checksum before the call
};

}  // namespace plughost
