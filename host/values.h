// Values crossing a call into a plug-in's routine, and the arguments that
// carry them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/host_types.h"
#include "host/declaration.h"

namespace ref {

struct Value {
  Type type = Type::None;
  int32_t i = 0;       // integer, color (as a 32-bit word), boolean (0 or 1)
  double d = 0.0;      // single and double
  void* ref = nullptr;  // string or object reference; nil is nullptr

  static Value Int(int32_t v);
  static Value Bool(bool v);
  static Value Single(float v);
  static Value Double(double v);
  static Value Color(uint32_t v);
  static Value String(HostString s);
  static Value Object(HostObject o);
  static Value Nil(Type t = Type::Object);
  HostString str() const { return static_cast<HostString>(ref); }
  HostObject obj() const { return static_cast<HostObject>(ref); }
};

// "0a5b": the bytes in lowercase hex, two digits a byte in memory order, as
// instance data and string bytes are shown.
std::string HexBytes(const void* bytes, size_t count);

// One argument of a call. A byref argument passes the address of a variable
// that starts with `value` and is read back into `value` after the call. A
// reference held in a byref variable is the caller's: after the call, the
// caller owns whatever reference the variable holds.
struct Arg {
  Value value;
  bool byref = false;
  // A byref argument's variable as the caller keeps it for the call: the
  // routine gets this cell's address, so that arguments naming one variable
  // are one variable. Null: a cell of the call's own.
  uint64_t* cell = nullptr;
  Arg(Value v) : value(v) {}  // NOLINT: plain values convert implicitly
  static Arg ByRef(Value v, uint64_t* cell = nullptr) {
    Arg a(v);
    a.byref = true;
    a.cell = cell;
    return a;
  }
};

// What a member is called with when only its declaration counts: 0 for
// integer and color, false, 0.0 for single and double, nil for every
// reference; a byref parameter gets the address of a variable holding that.
std::vector<Arg> NeutralArgs(const Declaration& declaration);

}  // namespace ref
