// Calls into a plug-in's routines as the host makes them (cdecl words, byref
// variables, results by type), the record checks before each call, and
// property access through direct fields or routines.
#include <cstring>

#include "host/call_thunk.h"
#include "host/host_impl.h"
#include "host/plugin_watch.h"

namespace ref {
namespace {

// These types travel as a pointer in ref, which matters wherever a result or field has to be
// treated as a reference.
bool IsReference(Type t) { return t == Type::String || t == Type::Object; }

// A value as it sits in memory: a byref variable or a direct field.
void StoreValue(Type t, const Value& v, void* at) {
  // Writes exactly the width of the type and leaves the bytes after it alone; Invoke's guard check
  // depends on that. For references only the pointer is copied: any locking is the caller's job,
  // as SetProperty does it.
  switch (t) {
    case Type::Boolean: *static_cast<uint8_t*>(at) = v.i ? 1 : 0; break;
    case Type::Single: *static_cast<float*>(at) = static_cast<float>(v.d); break;
    case Type::Double: *static_cast<double*>(at) = v.d; break;
    case Type::String:
    case Type::Object: *static_cast<void**>(at) = v.ref; break;
    // Types without a case of their own, such as Integer and Color, are stored as four bytes.
    default: *static_cast<int32_t*>(at) = v.i; break;
  }
}

// The reverse of StoreValue, used for direct fields and for byref variables after a call. It takes
// no reference on a string or object, so a caller that hands the value on must lock it.
Value LoadValue(Type t, const void* at) {
  Value v;
  v.type = t;
  switch (t) {
    // Any nonzero byte counts as true and is normalised to 1.
    case Type::Boolean: v.i = *static_cast<const uint8_t*>(at) != 0; break;
    case Type::Single: v.d = *static_cast<const float*>(at); break;
    case Type::Double: v.d = *static_cast<const double*>(at); break;
    case Type::String:
    case Type::Object: v.ref = *static_cast<void* const*>(at); break;
    case Type::None: break;
    default: v.i = *static_cast<const int32_t*>(at); break;
  }
  return v;
}

// A parameter's words on a 32-bit cdecl stack.
void PushWords(Type t, const Value& v, std::vector<uint32_t>* words) {
  switch (t) {
    // A Boolean fills a whole word on the stack, although it is one byte in memory.
    case Type::Boolean: words->push_back(v.i ? 1 : 0); break;
    case Type::Single: {
      float f = static_cast<float>(v.d);
      uint32_t w;
      // Passes the bit pattern and not a converted number: 1.0 becomes 0x3F800000.
      std::memcpy(&w, &f, 4);
      words->push_back(w);
      break;
    }
    case Type::Double: {
      uint32_t w[2];
      std::memcpy(w, &v.d, 8);
      // 1.0 is pushed as 0x00000000 and then 0x3FF00000. A double counts as two words against
      // kThunkWords.
      words->push_back(w[0]);  // low word first
      words->push_back(w[1]);
      break;
    }
    case Type::String:
    case Type::Object: words->push_back(reinterpret_cast<uint32_t>(v.ref)); break;
    default: words->push_back(static_cast<uint32_t>(v.i)); break;
  }
}

// How many bytes a byref variable of the type holds, as StoreValue writes it.
size_t CellWidth(Type t) {
  // Must agree with the widths StoreValue writes: too small a width would report the host's own
  // bytes as an overrun, too large a one would hide a real overrun.
  switch (t) {
    case Type::Boolean: return 1;
    case Type::Double: return 8;
    default: return 4;
  }
}

// A byref variable of the call's own: exactly the declared type's width,
// then guard bytes, so a routine writing a wider value than its parameter
// holds is seen.
constexpr size_t kCellRoom = 16;
// The room leaves 8 guard bytes behind a double, 12 behind a four-byte value and 15 behind a
// Boolean.
constexpr uint8_t kCellGuard = 0xC5;
struct alignas(8) Cell {
  uint8_t bytes[kCellRoom];
};

}  // namespace

// ---------------------------------------------------------------------------
// Values

std::string HexBytes(const void* bytes, size_t count) {
  // Two lowercase digits for each byte in memory order, so the integer 1 on this little-endian
  // target reads "01000000".
  static const char digits[] = "0123456789abcdef";
  const auto* p = static_cast<const unsigned char*>(bytes);
  std::string out;
  out.reserve(2 * count);
  for (size_t i = 0; i < count; ++i) {
    out += digits[p[i] >> 4];
    out += digits[p[i] & 15];
  }
  return out;
}

Value Value::Int(int32_t v) { Value x; x.type = Type::Integer; x.i = v; return x; }
Value Value::Bool(bool v) { Value x; x.type = Type::Boolean; x.i = v ? 1 : 0; return x; }
// Singles share the field d with doubles. Widening is exact, so narrowing in StoreValue or
// PushWords gives the same float back.
Value Value::Single(float v) { Value x; x.type = Type::Single; x.d = v; return x; }
Value Value::Double(double v) { Value x; x.type = Type::Double; x.d = v; return x; }
// The colour's bits are kept unchanged in the signed field i.
Value Value::Color(uint32_t v) { Value x; x.type = Type::Color; x.i = static_cast<int32_t>(v); return x; }
Value Value::String(HostString s) { Value x; x.type = Type::String; x.ref = s; return x; }
Value Value::Object(HostObject o) { Value x; x.type = Type::Object; x.ref = o; return x; }
Value Value::Nil(Type t) { Value x; x.type = t; return x; }

std::vector<Arg> NeutralArgs(const Declaration& declaration) {
  std::vector<Arg> args;
  // A value of the type with every field zero: 0, false, 0.0 or nil.
  for (const Param& p : declaration.params)
    args.push_back(p.byref ? Arg::ByRef(Value::Nil(p.type)) : Arg(Value::Nil(p.type)));
  return args;
}

// ---------------------------------------------------------------------------
// Calls

Value Host::Impl::Invoke(void* function, const Declaration& decl, HostObject receiver,
                         bool passReceiver, std::vector<Arg>& args) {
  // The early exits return this zero or nil value of the declared type after reporting the error.
  Value result = Value::Nil(decl.result);
  // kDirectField marks a property stored in the object's data; it is not an address that can be
  // called.
  if (function == nullptr || function == kDirectField) {
    Error("no routine to call for \"" + decl.name + "\"");
    return result;
  }
  // The loops below index args and decl.params together, so their sizes must match first.
  if (args.size() != decl.params.size()) {
    Error("\"" + decl.name + "\" takes " + std::to_string(decl.params.size()) +
          " arguments, called with " + std::to_string(args.size()));
    return result;
  }
  std::vector<uint32_t> words;
  // The receiver, when there is one to pass, is the first word, ahead of the declared parameters.
  if (passReceiver) words.push_back(reinterpret_cast<uint32_t>(receiver));
  // Sized once and never grown afterwards, because the addresses of these cells go into words and
  // must stay valid through the call.
  std::vector<Cell> cells(args.size());
  for (size_t i = 0; i < args.size(); ++i) {
    const Param& p = decl.params[i];
    // A mismatch would give the routine a value where it expects an address, or the reverse.
    if (args[i].byref != p.byref) {
      Error("\"" + decl.name + "\": argument " + std::to_string(i + 1) +
            (p.byref ? " must be byref" : " must not be byref"));
      return result;
    }
    if (p.byref) {
      std::memset(cells[i].bytes, kCellGuard, kCellRoom);
      // An argument that brings its own cell is passed by that address, so the routine works
      // directly on the caller's variable. Otherwise the local cell is used, with its guard bytes
      // already filled in.
      void* cell = args[i].cell ? static_cast<void*>(args[i].cell) : cells[i].bytes;
      StoreValue(p.type, args[i].value, cell);
      words.push_back(reinterpret_cast<uint32_t>(cell));
    } else {
      PushWords(p.type, args[i].value, &words);
    }
  }
  // Words are counted, not arguments: a receiver and 16 doubles make 33 words, one more than the
  // 32 that fit.
  if (words.size() > kThunkWords) {
    Error("\"" + decl.name + "\" has more argument words than the host passes");
    return result;
  }
  // CallThroughThunk copies kThunkWords words whatever the routine takes, so the vector is padded
  // to that length with zeros.
  words.resize(kThunkWords, 0);
  ThunkOutcome out;
  {
    // The inner block ends the watch as soon as the routine returns, before AfterPluginCode and
    // the reading of results.
    PluginCode watched(function, decl);
    // The result kind tells the thunk where to look and how many values the x87 stack should hold:
    // one for Single and Double, none for everything else, including routines without a result.
    out = CallThroughThunk(function, words.data(),
                           decl.result == Type::Single   ? ThunkResult::Single
                           : decl.result == Type::Double ? ThunkResult::Double
                                                         : ThunkResult::Word);
  }
  AfterPluginCode(out.breaches);
  // Floating results come from st(0) and the rest from eax. For a Boolean the upper bytes are
  // ignored, so 0x12345600 is false. A returned reference is passed on as it is, with no lock
  // added.
  if (decl.result == Type::Single || decl.result == Type::Double) result.d = out.st0;
  else if (decl.result == Type::Boolean) result.i = (out.eax & 0xFF) != 0;  // low byte only
  else if (IsReference(decl.result)) result.ref = reinterpret_cast<void*>(out.eax);
  else if (decl.result != Type::None) result.i = static_cast<int32_t>(out.eax);
  // Writes the byref variables back into args, which is how the caller sees what the routine
  // changed.
  for (size_t i = 0; i < args.size(); ++i) {
    const Param& p = decl.params[i];
    if (!p.byref) continue;
    // A cell supplied by the caller has no guard bytes, so it is read back without the overrun
    // check.
    if (args[i].cell) {
      args[i].value = LoadValue(p.type, args[i].cell);
      continue;
    }
    args[i].value = LoadValue(p.type, cells[i].bytes);
    const size_t width = CellWidth(p.type);
    // For an Integer, bytes 4 to 15 must still hold the guard. A routine that stores a double
    // there changes bytes 4 to 7 and is reported, once per variable.
    for (size_t b = width; b < kCellRoom; ++b)
      if (cells[i].bytes[b] != kCellGuard) {
        Breached({"wrote past the " + std::to_string(width) + "-byte variable of byref " + p.name +
                  " as " + p.typeName});
        break;
      }
  }
  EndIfStarved();
  return result;
}

// Compares the plug-in's live record with the pointers held in MethodRecord, so that a record
// altered later is reported instead of called. A method without a record passes.
bool Host::Impl::InPlace(const MethodRecord& m) {
  // Both forms begin with the function and setter words.
  const auto* r = static_cast<const LegacyMethodDefinition*>(m.record);
  if (r == nullptr || (r->function == m.function && r->setter == m.setter)) return true;
  Error("the record of \"" + m.declaration + "\" changed after registration");
  return false;
}

// param is compared too, because it is a byte offset for direct fields and an argument for
// routines; a changed one would reach the wrong data.
bool Host::Impl::InPlace(const PropertyRecord& p) {
  const PropertyDefinition* r = p.record;
  if (r == nullptr || (r->getter == p.getter && r->setter == p.setter && r->param == p.param))
    return true;
  Error("the record of property \"" + p.name + "\" changed after registration");
  return false;
}

bool Host::Impl::InPlace(const ClassInfo& c) {
  // The class is tied to its record by an index into registrations. The data offset is checked
  // along with the two routines because direct fields are located from it.
  const auto* r = static_cast<const ClassDefinition*>(registrations[c.registration].record);
  if (r->constructor == c.constructor && r->destructor == c.destructor &&
      r->dataOffset == c.dataOffset)
    return true;
  Error("the record of class " + c.name + " changed after registration");
  return false;
}

uint32_t Host::Impl::DataOffset(const Registration& owner) const { return owner.dataOffset; }

// A direct field is only there in an instance of the class or a subclass.
bool Host::Impl::HasDataOf(HostObject object, const Registration& owner) {
  // An unknown object or one of another kind has no such data. Otherwise the walk goes from the
  // object's own class up through its supers.
  ObjectInfo* info = Find(object);
  if (info == nullptr || info->kind != ObjectKind::Instance) return false;
  for (ClassInfo* c = info->cls; c; c = c->super)
    if (&registrations[c->registration] == &owner) return true;
  return false;
}

Value Host::Impl::GetProperty(HostObject object, const Registration& owner,
                              const PropertyRecord& p) {
  Type t = TypeFromName(p.type);
  // Comes before the getter or param is used, so a changed record yields a nil value of the
  // property's type.
  if (!InPlace(p)) return Value::Nil(t);
  if (p.getter == kDirectField) {
    // Without this check the offset would be applied to an object with a different layout and read
    // unrelated memory.
    if (!HasDataOf(object, owner)) {
      Error("property \"" + p.name + "\" read from an object that is no " + owner.name);
      return Value::Nil(t);
    }
    // The field lies at the object's address plus the class's data offset plus param: with an
    // offset of 16 and a param of 4, that is byte 20.
    Value v = LoadValue(t, reinterpret_cast<uint8_t*>(object) + DataOffset(owner) + p.param);
    // The caller gets a reference of its own; the field keeps its one.
    if (t == Type::String) LockString(v.str());
    else if (t == Type::Object) Lock(v.obj());
    return v;
  }
  if (p.getter == nullptr) {
    Error("property \"" + p.name + "\" of " + owner.name + " cannot be read");
    return Value::Nil(t);
  }
  // A getter routine has no declaration of its own, so one is built here: it receives the object
  // and then param, and returns the property's type. One routine can thus serve several
  // properties, told apart by param.
  Declaration d;
  d.name = p.name;
  d.params.push_back(Param{"param", "integer", Type::Integer, false});
  d.result = t;
  d.resultName = p.type;
  std::vector<Arg> args{Value::Int(static_cast<int32_t>(p.param))};
  return Invoke(p.getter, d, object, true, args);
}

void Host::Impl::SetProperty(HostObject object, const Registration& owner,
                             const PropertyRecord& p, const Value& value) {
  Type t = TypeFromName(p.type);
  if (!InPlace(p)) return;
  // A direct field is written in place and no plug-in routine is called to set it.
  if (p.setter == kDirectField) {
    if (!HasDataOf(object, owner))
      return Error("property \"" + p.name + "\" written to an object that is no " + owner.name);
    uint8_t* at = reinterpret_cast<uint8_t*>(object) + DataOffset(owner) + p.param;
    // A reference field holds one reference: take one on the new value, then
    // drop the old one (in this order, so storing the same value is safe).
    Value old = LoadValue(t, at);
    if (t == Type::String) LockString(value.str());
    else if (t == Type::Object) Lock(value.obj());
    // Overwrites only the field's own width. The previous pointer survives in old, which is needed
    // to release its reference afterwards.
    StoreValue(t, value, at);
    if (t == Type::String) UnlockString(old.str());
    else if (t == Type::Object) Unlock(old.obj());
    return;
  }
  if (p.setter == nullptr)
    return Error("property \"" + p.name + "\" of " + owner.name + " is read-only");
  Declaration d;
  d.name = p.name;
  d.params.push_back(Param{"param", "integer", Type::Integer, false});
  // The value follows param, so a setter's words are the object, param and then the value, which
  // takes two words for a double.
  d.params.push_back(Param{"value", p.type, t, false});
  std::vector<Arg> args{Value::Int(static_cast<int32_t>(p.param)), value};
  Invoke(p.setter, d, object, true, args);
}

// ---------------------------------------------------------------------------
// Host members

Value Host::Call(HostObject receiver, const std::string& owner, const std::string& declaration,
                 std::vector<Arg>& args) {
  // The lookup yields both the method and whether its routine expects the receiver as first word.
  FoundMethod found = LookUp(*impl_, owner, declaration);
  if (found.method == nullptr) {
    impl_->Error("no member \"" + declaration + "\" of " + (owner.empty() ? "globals" : owner));
    return Value();
  }
  // The member is known here, so the failure value carries its result type, unlike the untyped one
  // returned for an unknown member.
  if (!impl_->InPlace(*found.method)) return Value::Nil(found.method->parsed.result);
  return impl_->Invoke(found.method->function, found.method->parsed, receiver,
                       found.passReceiver, args);
}

Value Host::CallRecord(HostObject receiver, const MethodRecord& method, bool passReceiver,
                       std::vector<Arg>& args) {
  // The caller already has the record, so no lookup is made, but the check for a changed record
  // still applies.
  if (!impl_->InPlace(method)) return Value::Nil(method.parsed.result);
  return impl_->Invoke(method.function, method.parsed, receiver, passReceiver, args);
}

Value Host::Call(HostObject receiver, const std::string& owner, const std::string& declaration) {
  // With an empty list, a declaration that has parameters is refused by Invoke's argument count
  // check.
  std::vector<Arg> none;
  return Call(receiver, owner, declaration, none);
}

Value Host::Invoke(void* function, const Declaration& declaration, HostObject receiver,
                   bool passReceiver, std::vector<Arg>& args) {
  // Takes a bare routine address with no record behind it, so there is nothing to compare before
  // the call.
  return impl_->Invoke(function, declaration, receiver, passReceiver, args);
}

void Host::Assign(HostObject receiver, const std::string& owner, const std::string& declaration,
                  const Value& value) {
  FoundMethod found = LookUp(*impl_, owner, declaration);
  if (found.method == nullptr) {
    impl_->Error("no member \"" + declaration + "\" of " + (owner.empty() ? "globals" : owner));
    return;
  }
  // A method without a setter routine can be called but not assigned to.
  if (found.method->setter == nullptr) {
    impl_->Error("\"" + declaration + "\" cannot be assigned to");
    return;
  }
  if (!impl_->InPlace(*found.method)) return;
  const Declaration& d = found.method->parsed;
  // The setter's shape is derived from the method: one by-value parameter of the method's result
  // type. Any parameters of the method itself are not passed.
  Declaration setter;
  setter.name = d.name;
  setter.params.push_back(Param{"value", d.resultName, d.result, false});
  std::vector<Arg> args{value};
  impl_->Invoke(found.method->setter, setter, receiver, found.passReceiver, args);
}

Value Host::Get(HostObject object, const std::string& className, const std::string& property) {
  const PropertyRecord* p = FindProperty(className, property);
  // The search starts at className, but the owner found is what GetProperty needs for the data
  // offset and the instance check.
  const Registration* owner = p ? PropertyOwner(*impl_, className, p) : nullptr;
  if (owner == nullptr) {
    impl_->Error("no property \"" + property + "\" of " + className);
    return Value();
  }
  return impl_->GetProperty(object, *owner, *p);
}

void Host::Set(HostObject object, const std::string& className, const std::string& property,
               const Value& value) {
  const PropertyRecord* p = FindProperty(className, property);
  const Registration* owner = p ? PropertyOwner(*impl_, className, p) : nullptr;
  // One test covers both an unknown property and one whose owner is not found.
  if (owner == nullptr) return impl_->Error("no property \"" + property + "\" of " + className);
  impl_->SetProperty(object, *owner, *p, value);
}

Value Host::Get(HostObject object, const Registration& owner, const PropertyRecord& property) {
  // For callers that already hold the owner and record; GetProperty still checks the record and,
  // for direct fields, the object.
  return impl_->GetProperty(object, owner, property);
}

void Host::Set(HostObject object, const Registration& owner, const PropertyRecord& property,
               const Value& value) {
  impl_->SetProperty(object, owner, property, value);
}

}  // namespace ref
