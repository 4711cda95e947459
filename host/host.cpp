// The reference host's core: loading, registration, objects, strings, calls.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ostream>

#include "host/files.h"
#include "host/host_impl.h"
#include "host/plugin_watch.h"

namespace ref {
namespace {

// CurrentImpl hands out this host's Impl to code that has no Host at hand. A new Host takes the
// place of an earlier one, and a destructor clears the pointer only if it still names that host.
Host* g_current = nullptr;

// Below this version the records of methods are read as LegacyMethodDefinition, from it on as
// MethodDefinition with a flags word. What counts is the version answered to the plug-in, kept in
// answeredVersion.
const double kVersionWithMethodFlags = 5.9;
// RegisterClass leaves the shared-method fields of a class record unread when the answered version
// is lower.
const double kVersionWithSharedMethods = 2006.04;
// More records than any plug-in hands over: a count this large is a stray word.
const uint32_t kMaxRecords = 100000;
// 16 MiB of instance data for one class; RegisterClass refuses a record that asks for more.
const uint32_t kMaxDataSize = 1 << 24;

// Declarations compared without blanks and letter case, for callers that
// write a member's text slightly differently from its record.
std::string Normalized(const std::string& s) {
  std::string out;
  // isspace and tolower are undefined for negative numbers, which a char from 0x80 up can be,
  // hence the casts.
  for (char c : s)
    if (!std::isspace(static_cast<unsigned char>(c)))
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Names the plug-in in load messages and in its registrations: "/x/gyre.dll" gives "gyre.dll".
std::string BaseName(const std::string& path) {
  size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// A record's text for an error message: readable and on one line even when
// the word pointed at something that is not text.
std::string Quoted(const std::string& text) {
  static const char digits[] = "0123456789abcdef";
  std::string out = "\"";
  for (size_t i = 0; i < text.size() && i < 120; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The backslash is escaped as well, so that \x in the output stands for an escaped byte and
    // not for text. A line feed comes out as \x0a.
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  if (text.size() > 120) out += "...";
  return out + "\"";
}

// The first multiple of a at or above n: for 13 and 8, (13 + 7) / 8 * 8 is 16, and 16 itself stays
// 16. The alignment must not be 0.
uint32_t AlignUp(uint32_t n, uint32_t a) { return (n + a - 1) / a * a; }

bool IsReference(Type t) { return t == Type::String || t == Type::Object; }

// A value as it sits in memory: a byref variable or a direct field.
void StoreValue(Type t, const Value& v, void* at) {
  // The width has to match what the plug-in's code reads at that address: one byte for a Boolean,
  // eight for a Double, four for the rest. Writing a Boolean therefore leaves the three bytes
  // after it alone. No reference is counted here; SetProperty does that around the call.
  switch (t) {
    case Type::Boolean: *static_cast<uint8_t*>(at) = v.i ? 1 : 0; break;
    case Type::Single: *static_cast<float*>(at) = static_cast<float>(v.d); break;
    case Type::Double: *static_cast<double*>(at) = v.d; break;
    case Type::String:
    case Type::Object: *static_cast<void**>(at) = v.ref; break;
    default: *static_cast<int32_t*>(at) = v.i; break;
  }
}

// The reverse of StoreValue. A nonzero Boolean byte of whatever value reads as 1. A string or
// object pointer is copied without a reference, so a caller that passes it on must lock it, as
// GetProperty does.
Value LoadValue(Type t, const void* at) {
  Value v;
  v.type = t;
  switch (t) {
    case Type::Boolean: v.i = *static_cast<const uint8_t*>(at) != 0; break;
    case Type::Single: v.d = *static_cast<const float*>(at); break;
    case Type::Double: v.d = *static_cast<const double*>(at); break;
    case Type::String:
    case Type::Object: v.ref = *static_cast<void* const*>(at); break;
    // There is nothing to read for this type, and the address is not touched.
    case Type::None: break;
    default: v.i = *static_cast<const int32_t*>(at); break;
  }
  return v;
}

// A parameter's words on a 32-bit cdecl stack.
void PushWords(Type t, const Value& v, std::vector<uint32_t>* words) {
  // A Double takes two words and the other types one. As a Single, 1.0 is the word 0x3F800000; as
  // a Double it is 0x00000000 followed by 0x3FF00000. The caller appends in parameter order, which
  // is the order of rising stack addresses.
  switch (t) {
    case Type::Boolean: words->push_back(v.i ? 1 : 0); break;
    case Type::Single: {
      float f = static_cast<float>(v.d);
      uint32_t w;
      // Copies the bit pattern; a cast to uint32_t would convert the number and turn 1.5 into 1.
      std::memcpy(&w, &f, 4);
      words->push_back(w);
      break;
    }
    case Type::Double: {
      uint32_t w[2];
      std::memcpy(w, &v.d, 8);
      words->push_back(w[0]);  // low word first
      words->push_back(w[1]);
      break;
    }
    case Type::String:
    case Type::Object: words->push_back(reinterpret_cast<uint32_t>(v.ref)); break;
    default: words->push_back(static_cast<uint32_t>(v.i)); break;
  }
}

// Every routine is called through one of these: cdecl leaves the arguments
// to the caller, so words beyond the routine's own parameters are harmless.
constexpr int kWords = 32;
// Eight word parameters, used four times below to make 32. This count, kWords and ARGS32 have to
// change together.
#define W8 uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t
// The result type decides where the answer is picked up: 32-bit cdecl returns float and double on
// the floating-point stack and a word in eax. Calling a routine through the wrong type would read
// a register it did not set.
typedef uint32_t (*WordRoutine)(W8, W8, W8, W8);
typedef float (*SingleRoutine)(W8, W8, W8, W8);
typedef double (*DoubleRoutine)(W8, W8, W8, W8);
#undef W8
// Reads w at indexes 0 to 31, so the vector must have been brought to kWords entries first.
#define ARGS32(w)                                                                          \
  w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9], w[10], w[11], w[12], w[13], \
      w[14], w[15], w[16], w[17], w[18], w[19], w[20], w[21], w[22], w[23], w[24], w[25],  \
      w[26], w[27], w[28], w[29], w[30], w[31]

}  // namespace

// Null while there is no current host, so callers have to test the result.
Host::Impl* CurrentImpl() { return g_current ? g_current->impl_.get() : nullptr; }

// ---------------------------------------------------------------------------
// Values

Value Value::Int(int32_t v) { Value x; x.type = Type::Integer; x.i = v; return x; }
Value Value::Bool(bool v) { Value x; x.type = Type::Boolean; x.i = v ? 1 : 0; return x; }
// A Single travels in d as a double, which holds each float exactly; StoreValue and PushWords
// narrow it again.
Value Value::Single(float v) { Value x; x.type = Type::Single; x.d = v; return x; }
Value Value::Double(double v) { Value x; x.type = Type::Double; x.d = v; return x; }
Value Value::Color(uint32_t v) { Value x; x.type = Type::Color; x.i = static_cast<int32_t>(v); return x; }
// Stores the pointer and takes no reference, so the string has to outlive the Value. The same goes
// for Object.
Value Value::String(HostString s) { Value x; x.type = Type::String; x.ref = s; return x; }
Value Value::Object(HostObject o) { Value x; x.type = Type::Object; x.ref = o; return x; }
Value Value::Nil(Type t) { Value x; x.type = t; return x; }

// Builds arguments that Invoke accepts for this declaration: as many as it has parameters, each
// with the same byref setting, since a difference in either is refused.
std::vector<Arg> NeutralArgs(const Declaration& declaration) {
  std::vector<Arg> args;
  // A value of the type with every field zero: 0, false, 0.0 or nil.
  for (const Param& p : declaration.params)
    args.push_back(p.byref ? Arg::ByRef(Value::Nil(p.type)) : Arg(Value::Nil(p.type)));
  return args;
}

std::string WindowsPath(const std::string& path) {
  if (path.empty() || path[0] != '/') return path;
  std::string out = "Z:" + path;
  std::replace(out.begin(), out.end(), '/', '\\');
  return out;
}

// ---------------------------------------------------------------------------
// Entry gate

bool Host::Impl::Enter(const char* entry) {
  // The call is logged and counted before the decision, so attempts that are refused show up too.
  // A false result tells the entry to fail.
  callLog.push_back(entry);
  ++callCounts[entry];
  bool fail = withheld.count(entry) != 0;
  auto it = faults.find(entry);
  if (it != faults.end()) {
    // Each pending fault counts down on each call of the entry. With faults for calls 1 and 3, the
    // first call fails and leaves {2}, the second passes and leaves {1}, and the third fails.
    // Counts that reach 0 are then removed, so a fault strikes once.
    for (int& left : it->second)
      if (--left == 0) fail = true;
    it->second.erase(std::remove(it->second.begin(), it->second.end(), 0), it->second.end());
  }
  // The plug-in gets no version from this call, so records it registers afterwards are read in the
  // legacy form and without shared methods.
  if (fail && std::strcmp(entry, "REALGetRBVersion") == 0) answeredVersion = 0.0;
  return !fail;
}

// ---------------------------------------------------------------------------
// Registration

bool Host::Impl::ReadMethods(const void* list, uint32_t count, bool legacy,
                             const std::string& owner, const char* what,
                             std::vector<MethodRecord>* out) {
  // Appends to out and stops at the first bad record after reporting it through LoadFailure.
  // Callers give up the whole registration on false, so a half-filled list is not used. With a
  // count of 0 the list pointer does not matter and may be null.
  if (count == 0) return true;
  if (list == nullptr) {
    LoadFailure(owner + ": " + std::to_string(count) + " " + what + "s but no " + what + " list");
    return false;
  }
  // Tested before the loop, as a stray count would lead the reads far beyond the plug-in's table.
  if (count > kMaxRecords) {
    LoadFailure(owner + ": implausible " + what + " count " + std::to_string(count));
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    MethodRecord m;
    const char* text;
    // The cast sets the distance from one record to the next, so the form has to be settled before
    // indexing.
    if (legacy) {
      const LegacyMethodDefinition& r = static_cast<const LegacyMethodDefinition*>(list)[i];
      // The address of the plug-in's own record is kept beside the copies. InPlace reads it again
      // before calls, so the table has to stay loaded as long as the registration.
      m.record = &r;
      m.function = r.function;
      m.setter = r.setter;
      text = r.declaration;
    } else {
      const MethodDefinition& r = static_cast<const MethodDefinition*>(list)[i];
      m.record = &r;
      m.function = r.function;
      m.setter = r.setter;
      text = r.declaration;
      m.flags = r.flags;
    }
    std::string label = owner + ": " + what + " " + std::to_string(i + 1);
    if (text == nullptr) {
      LoadFailure(label + " has no declaration text");
      return false;
    }
    m.declaration = text;
    std::string why;
    if (!ParseDeclaration(m.declaration, &m.parsed, &why)) {
      LoadFailure(label + " " + Quoted(m.declaration) + " cannot be read: " + why);
      return false;
    }
    // Labels count from 1 while i counts from 0, so a message about "method 3" means list index 2.
    out->push_back(m);
  }
  return true;
}

// Checks the complete record before touching the tables, so a refused class leaves no trace but
// the message from LoadFailure. A superclass has to be registered before its subclasses. With
// extension set, the members are recorded but no ClassInfo is made and the superclass is not
// looked up.
void Host::Impl::RegisterClass(ClassDefinition* rec, const char* entry, bool extension) {
  // Until the name is known the record can only be named by its place: with two registrations
  // present, this one is record 3.
  std::string label = std::string(entry) + " record " + std::to_string(registrations.size() + 1);
  if (rec == nullptr) return LoadFailure(label + " is null");
  if (rec->name == nullptr) return LoadFailure(label + " has no class name");
  Registration r;
  r.entry = entry;
  r.name = rec->name;
  label = std::string(entry) + " \"" + r.name + "\"";
  // A null superclass name leaves super unset and makes a root class. An empty name is set and
  // looked up like another.
  if (rec->superName) r.super = std::string(rec->superName);
  r.flags = rec->flags;
  r.dataSize = rec->dataSize;
  r.constructor = rec->constructor;
  r.destructor = rec->destructor;
  r.record = rec;
  r.plugin = currentPlugin;
  r.load = loads;

  if (r.dataSize > kMaxDataSize)
    return LoadFailure(label + ": implausible instance data size " + std::to_string(r.dataSize));
  // Only a count with no list is refused; a null list with a count of 0 is an ordinary class
  // without properties.
  if (rec->propertyCount != 0 && rec->properties == nullptr)
    return LoadFailure(label + ": " + std::to_string(rec->propertyCount) +
                       " properties but no property list");
  if (rec->propertyCount > kMaxRecords)
    return LoadFailure(label + ": implausible property count " +
                       std::to_string(rec->propertyCount));
  for (uint32_t i = 0; i < rec->propertyCount; ++i) {
    const PropertyDefinition& d = rec->properties[i];
    std::string plabel = label + ": property " + std::to_string(i + 1);
    if (d.name == nullptr) return LoadFailure(plabel + " has no name");
    if (d.type == nullptr) return LoadFailure(plabel + " \"" + d.name + "\" has no type");
    PropertyRecord p;
    if (d.group) p.group = std::string(d.group);
    p.name = d.name;
    p.type = d.type;
    p.flags = d.flags;
    p.getter = d.getter;
    p.setter = d.setter;
    p.param = d.param;
    // For InPlace, which compares getter, setter and param with the plug-in's table before each
    // access.
    p.record = &d;
    r.properties.push_back(p);
  }
  // Goes by the answer the plug-in got and not by options.version, because Load or Enter may have
  // set it to 0 for a withheld or failing version call.
  bool legacy = !(answeredVersion >= kVersionWithMethodFlags);
  if (!ReadMethods(rec->methods, rec->methodCount, legacy, label, "method", &r.methods)) return;
  if (rec->eventCount != 0 && rec->events == nullptr)
    return LoadFailure(label + ": " + std::to_string(rec->eventCount) +
                       " events but no event list");
  if (rec->eventCount > kMaxRecords)
    return LoadFailure(label + ": implausible event count " + std::to_string(rec->eventCount));
  for (uint32_t i = 0; i < rec->eventCount; ++i) {
    const char* text = rec->events[i].declaration;
    std::string elabel = label + ": event " + std::to_string(i + 1);
    if (text == nullptr) return LoadFailure(elabel + " has no declaration text");
    // Parsed only to refuse unreadable text at load time; the event's record keeps just the text.
    Declaration parsed;
    std::string why;
    if (!ParseDeclaration(text, &parsed, &why))
      return LoadFailure(elabel + " " + Quoted(text) + " cannot be read: " + why);
    r.events.push_back(EventRecord{text});
  }
  // Shared methods are read in the newer form, hence the fixed false for legacy.
  if (answeredVersion >= kVersionWithSharedMethods &&
      !ReadMethods(rec->sharedMethods, rec->sharedMethodCount, false, label, "shared method",
                   &r.sharedMethods))
    return;

  ClassInfo* super = nullptr;
  if (!extension) {
    // An extension skips both tests: its class may exist already or be unknown to classByName.
    if (classByName.count(r.name)) return LoadFailure(label + ": class is registered already");
    if (r.super) {
      auto it = classByName.find(*r.super);
      if (it == classByName.end())
        return LoadFailure(label + ": superclass \"" + *r.super + "\" is not registered");
      super = it->second;
    }
  }
  // The data of a class follows that of its superclass; the root's follows the
  // object header, so the offset is never 0.
  uint32_t base = super ? super->totalSize : kHeaderSize;
  // With an alignment of 4, say, a superclass that ends at byte 21 puts this data at 24. For an
  // extension super is null, so its offset is computed from the header size.
  uint32_t offset = AlignUp(base, kDataAlign);
  // Written into the plug-in's own record, which is how its code learns where in an object its
  // data begins. InPlace later checks that the value is unchanged.
  rec->dataOffset = offset;
  r.dataOffset = offset;
  registrations.push_back(r);
  if (!extension) {
    // classByName and the super fields of subclasses keep pointers to these elements, so the
    // container must not move them as it grows.
    classes.emplace_back();
    ClassInfo& c = classes.back();
    c.name = r.name;
    c.super = super;
    c.dataOffset = offset;
    c.dataSize = r.dataSize;
    // The end of this class's data, which is where a subclass starts to align its own and how much
    // NewInstance allocates.
    c.totalSize = offset + r.dataSize;
    c.constructor = r.constructor;
    c.destructor = r.destructor;
    // An index and not a pointer, because registrations is a vector and moves its elements when it
    // grows.
    c.registration = registrations.size() - 1;
    classByName[c.name] = &c;
  }
}

// A module has no instances, so a Registration is all it gets: no ClassInfo and no data offset to
// write back. LookUp finds it by name and calls its methods without a receiver.
void Host::Impl::RegisterModule(ModuleDefinition* rec) {
  std::string label = "PluginRegisterModule record " + std::to_string(registrations.size() + 1);
  if (rec == nullptr) return LoadFailure(label + " is null");
  if (rec->name == nullptr) return LoadFailure(label + " has no module name");
  Registration r;
  r.entry = "PluginRegisterModule";
  r.name = rec->name;
  r.record = rec;
  r.plugin = currentPlugin;
  r.load = loads;
  label = "PluginRegisterModule \"" + r.name + "\"";
  if (!ReadMethods(rec->methods, rec->methodCount, !(answeredVersion >= kVersionWithMethodFlags),
                   label, "method", &r.methods))
    return;
  registrations.push_back(r);
}

void Host::Impl::RegisterMethod(MethodDefinition* rec) {
  std::string label = "PluginRegisterMethod record " + std::to_string(registrations.size() + 1);
  if (rec == nullptr) return LoadFailure(label + " is null");
  Registration r;
  r.entry = "PluginRegisterMethod";
  r.record = rec;
  r.plugin = currentPlugin;
  r.load = loads;
  // A single record is read as a list of length 1, which gives it the same checks as the methods
  // of a class or module.
  if (!ReadMethods(rec, 1, !(answeredVersion >= kVersionWithMethodFlags), label, "method",
                   &r.methods))
    return;
  // ReadMethods succeeded with a count of 1, so there is exactly one element. LookUp finds global
  // methods by their entry and an empty owner, not by this name.
  r.name = r.methods[0].parsed.name;
  registrations.push_back(r);
}

// ---------------------------------------------------------------------------
// Objects

ObjectInfo* Host::Impl::Find(const void* object) {
  // The address is looked up and not followed, so a stray pointer from a plug-in gives null
  // instead of a read of foreign memory.
  auto it = objects.find(const_cast<void*>(object));
  return it == objects.end() ? nullptr : &it->second;
}

HostObject Host::Impl::NewObject(ObjectKind kind, uint32_t size) {
  if (size < kHeaderSize) size = kHeaderSize;
  // calloc leaves the instance data after the header at zero, so fields start as 0, false or nil
  // before a constructor runs. Destroy and the host's destructor give the block back with free.
  auto* block = static_cast<uint8_t*>(std::calloc(1, size));
  if (block == nullptr) return nullptr;
  // A recognisable header: data read at the object's own address shows up.
  std::memset(block, 0xA5, kHeaderSize);
  ObjectInfo info;
  info.kind = kind;
  objects.emplace(block, info);
  return reinterpret_cast<HostObject>(block);
}

ClassInfo* Host::Impl::ClassOf(const std::string& name) {
  auto it = classByName.find(name);
  return it == classByName.end() ? nullptr : it->second;
}

const ClassInfo* Host::Impl::ClassOfObject(HostObject object) {
  ObjectInfo* info = Find(object);
  return info && info->kind == ObjectKind::Instance ? info->cls : nullptr;
}

// Null for an unknown class or when memory is short. The size is that of the class's complete
// data, superclasses included.
HostObject Host::Impl::NewInstance(const std::string& className) {
  ClassInfo* cls = ClassOf(className);
  if (cls == nullptr) return nullptr;
  HostObject object = NewObject(ObjectKind::Instance, cls->totalSize);
  if (object == nullptr) return nullptr;
  // Set before the constructors run, since they may call back into the host with this object and
  // the host must know its class by then.
  Find(object)->cls = cls;
  // Collected from the class up to the root and walked backwards: for C under B under A the
  // constructors run as A, B, C. A constructor thus finds the data of its superclasses set up. One
  // whose record fails InPlace is skipped, and the others still run.
  std::vector<ClassInfo*> chain;
  for (ClassInfo* c = cls; c; c = c->super) chain.push_back(c);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if ((*it)->constructor && InPlace(**it)) {
      PluginCode watched((*it)->constructor, "the constructor of ", (*it)->name.c_str());
      reinterpret_cast<void (*)(HostObject)>((*it)->constructor)(object);
    }
  return object;
}

// Null is ignored and an unknown address is recorded as an error. A dying object keeps its count,
// so a destructor can lock and unlock its own object.
void Host::Impl::Lock(HostObject object) {
  if (object == nullptr) return;
  ObjectInfo* info = Find(object);
  if (info == nullptr) return Error("a reference added to an object the host does not know");
  if (!info->dying) ++info->refs;
}

void Host::Impl::Unlock(HostObject object) {
  if (object == nullptr) return;
  ObjectInfo* info = Find(object);
  if (info == nullptr) return Error("a reference dropped from an object the host does not know");
  if (info->dying) return;
  // The last reference destroys the object within this call. Afterwards info refers to an erased
  // entry and the pointer to freed memory, so neither may be used.
  if (--info->refs == 0) Destroy(object, *info);
}

// Destructors run from the object's class up to the root. The host never
// drops what the instance data holds: that is the destructors' business.
void Host::Impl::Destroy(void* object, ObjectInfo& info) {
  // Has to come before the destructors: they may lock and unlock the object, and without this mark
  // the count could reach 0 again and start a second Destroy.
  info.dying = true;
  if (info.kind == ObjectKind::Instance) {
    for (ClassInfo* c = info.cls; c; c = c->super)
      if (c->destructor && InPlace(*c)) {
        PluginCode watched(c->destructor, "the destructor of ", c->name.c_str());
        reinterpret_cast<void (*)(void*)>(c->destructor)(object);
      }
  } else {
    ReleaseHostObject(info, false);
  }
  // Keeps the host from holding on to a pointer to freed memory.
  if (object == application) application = nullptr;
  // Ends the life of info, which is a reference into this map, so nothing after this line may read
  // it.
  objects.erase(object);
  std::free(object);
}

// ---------------------------------------------------------------------------
// Strings

StringRecord* Host::Impl::NewString(const char* bytes, uint32_t count, uint32_t encoding) {
  // The storage is a length byte, the bytes and a closing zero, hence count + 2. The text begins
  // at storage + 1 and can be read as a C string. The length byte stops at 255: for 300 bytes it
  // says 255 while length says 300. The new string has one reference, which belongs to the caller.
  auto* s = new StringRecord;
  s->refs = 1;
  s->storage = new char[count + 2];
  s->storage[0] = static_cast<char>(count < 255 ? count : 255);
  // With no bytes the source pointer may be null, which memcpy must not be given.
  if (count) std::memcpy(s->storage + 1, bytes, count);
  s->storage[count + 1] = 0;
  s->encoding = encoding;
  s->length = count;
  strings.insert(s);
  return s;
}

void Host::Impl::LockString(HostString string) {
  if (string == nullptr) return;
  // The test comes before the cast pointer is used, so the count of something that is not a string
  // is left alone.
  if (!IsString(string)) return Error("a reference added to a string the host does not know");
  ++reinterpret_cast<StringRecord*>(string)->refs;
}

void Host::Impl::UnlockString(HostString string) {
  if (string == nullptr) return;
  if (!IsString(string)) return Error("a reference dropped from a string the host does not know");
  auto* s = reinterpret_cast<StringRecord*>(string);
  if (--s->refs > 0) return;
  // Taken out of the set before the memory goes, so that a later use of the address is reported as
  // an unknown string.
  strings.erase(s);
  delete[] s->storage;
  delete s;
}

// The result is a new string with its own reference, even when the encoding stays the same. The
// argument keeps its reference, so the caller has both to drop. Null comes back for null, for an
// unknown string and for text that cannot be converted.
HostString Host::Impl::Convert(HostString string, uint32_t encoding) {
  if (string == nullptr) return nullptr;
  if (!IsString(string)) {
    Error("REALConvertString of a string the host does not know");
    return nullptr;
  }
  auto* s = reinterpret_cast<StringRecord*>(string);
  std::string bytes(s->storage + 1, s->length), converted;
  // Equal encodings copy the bytes without decoding them, so text that DecodeText would refuse
  // still goes through.
  if (s->encoding == encoding) {
    converted = bytes;
  } else {
    std::wstring text;
    if (!DecodeText(bytes, s->encoding, &text) || !EncodeText(text, encoding, &converted))
      return nullptr;
  }
  return reinterpret_cast<HostString>(NewString(converted.data(), converted.size(), encoding));
}

// UTF-16 is the halfway form of each conversion: this function brings bytes into it and EncodeText
// takes them out. False means an encoding not handled here or bytes that are not valid in it.
bool DecodeText(const std::string& bytes, uint32_t encoding, std::wstring* out) {
  out->clear();
  // No bytes are valid text unless the encoding is kEncodingNone. Leaving here also spares the
  // Windows call a length of 0, which it answers with an error.
  if (bytes.empty()) return encoding != kEncodingNone;
  auto viaCodePage = [&](UINT cp, DWORD flags) {
    int n = MultiByteToWideChar(cp, flags, bytes.data(), bytes.size(), nullptr, 0);
    if (n <= 0) return false;
    out->resize(n);
    MultiByteToWideChar(cp, flags, bytes.data(), bytes.size(), &(*out)[0], n);
    return true;
  };
  switch (encoding) {
    case kEncodingUTF16:
      // A unit has two bytes, so an odd count cannot be whole text. The bytes are copied as they
      // lie, in the machine's own order.
      if (bytes.size() % 2) return false;
      out->resize(bytes.size() / 2);
      std::memcpy(&(*out)[0], bytes.data(), bytes.size());
      return true;
    // With this flag broken UTF-8 makes the call fail; without it Windows would put U+FFFD in its
    // place and the error would go unseen.
    case kEncodingUTF8: return viaCodePage(CP_UTF8, MB_ERR_INVALID_CHARS);
    case kEncodingWindowsLatin1: return viaCodePage(1252, 0);
    case kEncodingMacRoman: return viaCodePage(10000, 0);
    case kEncodingASCII:
      for (unsigned char c : bytes) {
        if (c > 0x7F) return false;
        out->push_back(c);
      }
      return true;
    default: return false;
  }
}

// In ASCII and the two code pages a character that the target lacks becomes a question mark and
// does not fail the call. False is left for an encoding not handled here or a failed Windows call.
bool EncodeText(const std::wstring& text, uint32_t encoding, std::string* out) {
  out->clear();
  auto viaCodePage = [&](UINT cp) {
    if (text.empty()) return true;
    BOOL lossy = FALSE;
    // For UTF-8 Windows requires both the fallback character and the flag pointer to be null and
    // fails the call otherwise.
    BOOL* lossyFlag = cp == CP_UTF8 ? nullptr : &lossy;
    const char* fallback = cp == CP_UTF8 ? nullptr : "?";
    int n = WideCharToMultiByte(cp, 0, text.data(), text.size(), nullptr, 0, fallback, lossyFlag);
    if (n <= 0) return false;
    out->resize(n);
    WideCharToMultiByte(cp, 0, text.data(), text.size(), &(*out)[0], n, fallback, lossyFlag);
    return true;
  };
  switch (encoding) {
    case kEncodingUTF16:
      out->assign(reinterpret_cast<const char*>(text.data()), text.size() * 2);
      return true;
    case kEncodingUTF8: return viaCodePage(CP_UTF8);
    case kEncodingWindowsLatin1: return viaCodePage(1252);
    case kEncodingMacRoman: return viaCodePage(10000);
    case kEncodingASCII:
      // Works by UTF-16 unit, so a character outside the basic plane, which takes two, gives two
      // question marks.
      for (wchar_t c : text) out->push_back(c < 0x80 ? static_cast<char>(c) : '?');
      return true;
    default: return false;
  }
}

// ---------------------------------------------------------------------------
// Calls

Value Host::Impl::Invoke(void* function, const Declaration& decl, HostObject receiver,
                         bool passReceiver, std::vector<Arg>& args) {
  // Methods, getters and setters are called through here: check the arguments, lay them out as
  // words, call by result type, read the byref variables back. A call that fails a check is
  // recorded as an error, and the zero value of the result type comes back without the routine
  // having run.
  Value result = Value::Nil(decl.result);
  // kDirectField marks a property kept in instance data and stands where a routine's address would
  // be, so it must not be called.
  if (function == nullptr || function == kDirectField) {
    Error("no routine to call for \"" + decl.name + "\"");
    return result;
  }
  if (args.size() != decl.params.size()) {
    Error("\"" + decl.name + "\" takes " + std::to_string(decl.params.size()) +
          " arguments, called with " + std::to_string(args.size()));
    return result;
  }
  std::vector<uint32_t> words;
  // The receiver goes in front of the declared parameters. Without it the first parameter takes
  // that place, so a wrong passReceiver shifts each argument by one word.
  if (passReceiver) words.push_back(reinterpret_cast<uint32_t>(receiver));
  // Given its full size at once and not resized later, because words holds addresses of its
  // elements. Eight bytes hold the largest type, a Double.
  std::vector<uint64_t> variables(args.size(), 0);  // byref variables, 8 bytes each
  for (size_t i = 0; i < args.size(); ++i) {
    const Param& p = decl.params[i];
    if (args[i].byref != p.byref) {
      Error("\"" + decl.name + "\": argument " + std::to_string(i + 1) +
            (p.byref ? " must be byref" : " must not be byref"));
      return result;
    }
    if (p.byref) {
      StoreValue(p.type, args[i].value, &variables[i]);
      words.push_back(reinterpret_cast<uint32_t>(&variables[i]));
    } else {
      PushWords(p.type, args[i].value, &words);
    }
  }
  // Must come before the resize, which would cut off surplus words in silence. Sixteen Double
  // parameters fill the 32 words exactly; with a receiver in front they make 33 and are refused.
  if (words.size() > kWords) {
    Error("\"" + decl.name + "\" has more argument words than the host passes");
    return result;
  }
  words.resize(kWords, 0);
  PluginCode watched(function, decl);
  switch (decl.result) {
    case Type::Single:
      result.d = reinterpret_cast<SingleRoutine>(function)(ARGS32(words));
      break;
    case Type::Double:
      result.d = reinterpret_cast<DoubleRoutine>(function)(ARGS32(words));
      break;
    default: {
      uint32_t eax = reinterpret_cast<WordRoutine>(function)(ARGS32(words));
      // A routine that returns a Boolean need only set the lowest byte, and the rest of eax is
      // left over from its work: 0x12345600 is false.
      if (decl.result == Type::Boolean) result.i = (eax & 0xFF) != 0;  // low byte only
      else if (IsReference(decl.result)) result.ref = reinterpret_cast<void*>(eax);
      else if (decl.result != Type::None) result.i = static_cast<int32_t>(eax);
      break;
    }
  }
  // Only byref arguments change; the caller finds in them what the routine left in the variables.
  for (size_t i = 0; i < args.size(); ++i)
    if (decl.params[i].byref) args[i].value = LoadValue(decl.params[i].type, &variables[i]);
  return result;
}

bool Host::Impl::InPlace(const MethodRecord& m) {
  // Both forms begin with the function and setter words.
  const auto* r = static_cast<const LegacyMethodDefinition*>(m.record);
  // A record without a plug-in table behind it has nothing to compare and passes. Otherwise both
  // words must still equal the copies made at registration; if not, the change is recorded and the
  // caller skips the call.
  if (r == nullptr || (r->function == m.function && r->setter == m.setter)) return true;
  Error("the record of \"" + m.declaration + "\" changed after registration");
  return false;
}

bool Host::Impl::InPlace(const PropertyRecord& p) {
  const PropertyDefinition* r = p.record;
  // param is compared too, because for a direct field it is the place in the instance data that is
  // read or written.
  if (r == nullptr || (r->getter == p.getter && r->setter == p.setter && r->param == p.param))
    return true;
  Error("the record of property \"" + p.name + "\" changed after registration");
  return false;
}

bool Host::Impl::InPlace(const ClassInfo& c) {
  const auto* r = static_cast<const ClassDefinition*>(registrations[c.registration].record);
  // dataOffset belongs to the comparison because RegisterClass wrote it into the record: with
  // another value there, the plug-in's code would work on a different part of the object.
  if (r->constructor == c.constructor && r->destructor == c.destructor &&
      r->dataOffset == c.dataOffset)
    return true;
  Error("the record of class " + c.name + " changed after registration");
  return false;
}

uint32_t Host::Impl::DataOffset(const Registration& owner) const { return owner.dataOffset; }

// A direct field is only there in an instance of the class or a subclass.
bool Host::Impl::HasDataOf(HostObject object, const Registration& owner) {
  ObjectInfo* info = Find(object);
  if (info == nullptr || info->kind != ObjectKind::Instance) return false;
  // Compares addresses, so owner has to be the element of registrations itself and not a copy. The
  // registration of an extension does not match, since a ClassInfo refers to the registration that
  // created its class.
  for (ClassInfo* c = info->cls; c; c = c->super)
    if (&registrations[c->registration] == &owner) return true;
  return false;
}

Value Host::Impl::GetProperty(HostObject object, const Registration& owner,
                              const PropertyRecord& p) {
  // A property is either a field in the instance data or a getter that is handed param, so that
  // one routine can serve several properties. A null getter means it cannot be read. Failures are
  // recorded, and the zero value of the type comes back.
  Type t = TypeFromName(p.type);
  if (!InPlace(p)) return Value::Nil(t);
  if (p.getter == kDirectField) {
    if (!HasDataOf(object, owner)) {
      Error("property \"" + p.name + "\" read from an object that is no " + owner.name);
      return Value::Nil(t);
    }
    // The field lies at the data offset of its class plus param: with offset 16 and param 8 it is
    // byte 24 of the object. The offset is that of owner, also when the object is of a subclass.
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
  // A getter has no declaration text of its own, so one is made up for Invoke: the object, then
  // param as an integer, and the property's type as the result.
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
  // The value has to be of the property's type. StoreValue picks i, d or ref by t, so an Integer 5
  // given to a Double property would be stored as 0.0.
  Type t = TypeFromName(p.type);
  if (!InPlace(p)) return;
  if (p.setter == kDirectField) {
    if (!HasDataOf(object, owner))
      return Error("property \"" + p.name + "\" written to an object that is no " + owner.name);
    uint8_t* at = reinterpret_cast<uint8_t*>(object) + DataOffset(owner) + p.param;
    // A reference field holds one reference: take one on the new value, then
    // drop the old one (in this order, so storing the same value is safe).
    Value old = LoadValue(t, at);
    if (t == Type::String) LockString(value.str());
    else if (t == Type::Object) Lock(value.obj());
    StoreValue(t, value, at);
    if (t == Type::String) UnlockString(old.str());
    else if (t == Type::Object) Unlock(old.obj());
    return;
  }
  if (p.setter == nullptr)
    return Error("property \"" + p.name + "\" of " + owner.name + " is read-only");
  // The setter gets the object, param and the new value, in this order. Whatever references it
  // needs are its own affair; none is taken here.
  Declaration d;
  d.name = p.name;
  d.params.push_back(Param{"param", "integer", Type::Integer, false});
  d.params.push_back(Param{"value", p.type, t, false});
  std::vector<Arg> args{Value::Int(static_cast<int32_t>(p.param)), value};
  Invoke(p.setter, d, object, true, args);
}

// ---------------------------------------------------------------------------
// Host

Host::Host(const HostOptions& options) : impl_(new Impl) {
  impl_->options = options;
  // These entries start out withheld, and Provide can give them back later.
  for (const std::string& e : options.without) impl_->withheld.insert(e);
  g_current = this;
}

Host::~Host() {
  Impl& h = *impl_;
  // What is still alive goes without destructors: a test that leaks should
  // not run plug-in code after the test has ended.
  for (auto& entry : h.objects) {
    // Unlock ignores a dying object, so one already marked here cannot reach Destroy and be erased
    // while the loop walks the map.
    entry.second.dying = true;
    h.ReleaseHostObject(entry.second, true);
    std::free(entry.first);
  }
  h.objects.clear();
  // Freed whatever their count says, since this is the end of the host.
  for (StringRecord* s : h.strings) {
    delete[] s->storage;
    delete s;
  }
  h.strings.clear();
  // Unloading lets the next host load a fresh copy, with tables and caches
  // as the DLL ships them.
  for (auto it = h.modules.rbegin(); it != h.modules.rend(); ++it) FreeLibrary(*it);
  if (g_current == this) g_current = nullptr;
}

Host* Host::Current() { return g_current; }

// Finds REALPluginMain, clears what the last load left, and runs it with ResolveEntry, through
// which the plug-in reaches the host's entries and registers its classes. False comes with a
// one-line reason in error, which may be null.
bool Host::Load(const std::string& path, std::string* error) {
  Impl& h = *impl_;
  auto fail = [&](const std::string& message) {
    if (error) *error = message;
    return false;
  };
  std::string name = BaseName(path);
  HMODULE module = LoadLibraryW(WidePath(path).c_str());
  if (module == nullptr)
    return fail("cannot load " + path + ": " + WindowsReason(GetLastError()));
  typedef void* (*Resolver)(const char*);
  auto main = reinterpret_cast<void (*)(Resolver)>(
      reinterpret_cast<void*>(GetProcAddress(module, "REALPluginMain")));
  if (main == nullptr) {
    FreeLibrary(module);
    return fail(name + " has no REALPluginMain");
  }
  // From here on the module stays loaded even if its main fails, because registrations made by
  // then point into its tables. The destructor frees it.
  h.modules.push_back(module);
  h.currentPlugin = name;
  ++h.loads;
  h.interfaceVersion.reset();
  // Has to be emptied before main runs, or the failure of an earlier plug-in would count against
  // this one.
  h.loadError.clear();
  h.answeredVersion = h.withheld.count("REALGetRBVersion") ? 0.0 : h.options.version;
  PluginCode watched(reinterpret_cast<const void*>(main), "REALPluginMain");
  main(&ResolveEntry);
  // main returns nothing, so this text is the sign of a refused record. Records accepted before it
  // stay registered.
  if (!h.loadError.empty()) return fail(name + ": " + h.loadError);
  return true;
}

void* Host::Resolve(const char* entryName) { return ResolveEntry(entryName); }
void Host::Withhold(const std::string& entry) { impl_->withheld.insert(entry); }
void Host::Provide(const std::string& entry) { impl_->withheld.erase(entry); }
// Counts from now on: 1 is the next call, and calls already made do not matter. Several faults can
// be pending for one entry; zero and negative numbers are ignored.
void Host::FailOn(const std::string& entry, int nth) {
  if (nth > 0) impl_->faults[entry].push_back(nth);
}
void Host::ClearFaults() { impl_->faults.clear(); }
// Load copies the version to answeredVersion when it starts, so records already read are not
// affected.
void Host::SetVersion(double version) { impl_->options.version = version; }
double Host::Version() const { return impl_->options.version; }
void Host::SetDebugMode(bool on) { impl_->options.debugMode = on; }
const std::vector<std::string>& Host::CallLog() const { return impl_->callLog; }
// The log and the counts are filled together by Enter and are cleared together. Pending faults are
// kept and go on counting.
void Host::ClearCallLog() {
  impl_->callLog.clear();
  impl_->callCounts.clear();
}
int Host::CallCount(const std::string& entry) const {
  auto it = impl_->callCounts.find(entry);
  return it == impl_->callCounts.end() ? 0 : it->second;
}
std::optional<int32_t> Host::InterfaceVersion() const { return impl_->interfaceVersion; }
const std::vector<std::string>& Host::Messages() const { return impl_->messages; }
void Host::ClearMessages() { impl_->messages.clear(); }
void Host::SetPathServiceAvailable(bool on) {
  if (on) Provide("REALpathFromFolderItem");
  else Withhold("REALpathFromFolderItem");
}
const std::vector<std::string>& Host::Errors() const { return impl_->errors; }
void Host::ClearErrors() { impl_->errors.clear(); }
int Host::Loads() const { return impl_->loads; }

const std::vector<Registration>& Host::Registrations() const { return impl_->registrations; }

// The result points into a vector, so it holds only until the next registration.
const Registration* Host::FindClass(const std::string& name) const {
  ClassInfo* c = impl_->ClassOf(name);
  return c ? &impl_->registrations[c->registration] : nullptr;
}

namespace {

// What LookUp found; method is null if there was nothing. passReceiver is true for the methods of
// a class or class extension and false for shared, module and global ones.
struct FoundMethod {
  const Registration* owner = nullptr;
  const MethodRecord* method = nullptr;
  bool passReceiver = false;
};

bool IsClassEntry(const Registration& r) {
  return r.entry == "PluginRegisterClass" || r.entry == "PluginRegisterClassExtension";
}

const MethodRecord* MatchIn(const std::vector<MethodRecord>& list, const std::string& decl,
                            bool exact) {
  std::string norm = Normalized(decl);
  for (const MethodRecord& m : list)
    if (exact ? m.declaration == decl : Normalized(m.declaration) == norm) return &m;
  return nullptr;
}

// Members of owner: a class (then its superclasses), an extended host class,
// a module, or "" for the global methods. Exact text first, then the same
// text without regard to blanks and letter case.
FoundMethod LookUp(const Host::Impl& h, const std::string& owner, const std::string& decl) {
  // The exact pass covers the superclasses before the loose one starts, so an exact text in a
  // superclass wins over a loose match in the class itself.
  for (bool exact : {true, false}) {
    std::string name = owner;
    std::set<std::string> seen;
    // For an empty owner the condition always holds, and the break after the inner loop ends the
    // search after one round.
    while (!name.empty() || owner.empty()) {
      for (const Registration& r : h.registrations) {
        bool global = r.entry == "PluginRegisterMethod";
        if (owner.empty() != global) continue;
        // Several registrations can carry one name, such as a class and its extensions. They are
        // searched in the order they were made, and the first match wins.
        if (!global && (exact ? r.name != name : Lower(r.name) != Lower(name))) continue;
        if (const MethodRecord* m = MatchIn(r.methods, decl, exact))
          return FoundMethod{&r, m, IsClassEntry(r)};
        if (const MethodRecord* m = MatchIn(r.sharedMethods, decl, exact))
          return FoundMethod{&r, m, false};
      }
      if (owner.empty()) break;
      // A module, or a host class known only through extensions, has no ClassInfo, so its search
      // ends here.
      auto it = h.classByName.find(name);
      if (it == h.classByName.end() || it->second->super == nullptr) break;
      name = it->second->super->name;
      // Stops if a name comes up twice, so the walk up the superclasses is bound to end.
      if (!seen.insert(name).second) break;
    }
  }
  return FoundMethod{};
}

}  // namespace

const MethodRecord* Host::FindMethod(const std::string& owner,
                                     const std::string& declaration) const {
  return LookUp(*impl_, owner, declaration).method;
}

const PropertyRecord* Host::FindProperty(const std::string& className,
                                         const std::string& name) const {
  // As in LookUp, an exact name anywhere up the chain wins over one that differs in letter case.
  // The registrations of extensions are not searched; their properties are reached through the Get
  // and Set that take the records.
  for (ClassInfo* c = impl_->ClassOf(className); c; c = c->super)
    for (const PropertyRecord& p : impl_->registrations[c->registration].properties)
      if (p.name == name) return &p;
  for (ClassInfo* c = impl_->ClassOf(className); c; c = c->super)
    for (const PropertyRecord& p : impl_->registrations[c->registration].properties)
      if (Lower(p.name) == Lower(name)) return &p;
  return nullptr;
}

// args goes both ways: after the call its byref entries hold what the routine stored. An unknown
// member is recorded as an error and gives a default Value, as there is no declaration to tell the
// result type.
Value Host::Call(HostObject receiver, const std::string& owner, const std::string& declaration,
                 std::vector<Arg>& args) {
  FoundMethod found = LookUp(*impl_, owner, declaration);
  if (found.method == nullptr) {
    impl_->Error("no member \"" + declaration + "\" of " + (owner.empty() ? "globals" : owner));
    return Value();
  }
  if (!impl_->InPlace(*found.method)) return Value::Nil(found.method->parsed.result);
  return impl_->Invoke(found.method->function, found.method->parsed, receiver,
                       found.passReceiver, args);
}

// For a caller that already holds the record. There is no lookup to tell whether the routine
// expects an object first, so the caller has to say.
Value Host::CallRecord(HostObject receiver, const MethodRecord& method, bool passReceiver,
                       std::vector<Arg>& args) {
  if (!impl_->InPlace(method)) return Value::Nil(method.parsed.result);
  return impl_->Invoke(method.function, method.parsed, receiver, passReceiver, args);
}

Value Host::Call(HostObject receiver, const std::string& owner, const std::string& declaration) {
  std::vector<Arg> none;
  return Call(receiver, owner, declaration, none);
}

Value Host::Invoke(void* function, const Declaration& declaration, HostObject receiver,
                   bool passReceiver, std::vector<Arg>& args) {
  return impl_->Invoke(function, declaration, receiver, passReceiver, args);
}

// Calls the setter word of a method's record. It takes one value of the type the method returns,
// after the receiver if there is one, so a declaration is built for that form. A null setter means
// the member cannot be assigned to.
void Host::Assign(HostObject receiver, const std::string& owner, const std::string& declaration,
                  const Value& value) {
  FoundMethod found = LookUp(*impl_, owner, declaration);
  if (found.method == nullptr) {
    impl_->Error("no member \"" + declaration + "\" of " + (owner.empty() ? "globals" : owner));
    return;
  }
  if (found.method->setter == nullptr) {
    impl_->Error("\"" + declaration + "\" cannot be assigned to");
    return;
  }
  if (!impl_->InPlace(*found.method)) return;
  const Declaration& d = found.method->parsed;
  Declaration setter;
  setter.name = d.name;
  setter.params.push_back(Param{"value", d.resultName, d.result, false});
  std::vector<Arg> args{value};
  impl_->Invoke(found.method->setter, setter, receiver, found.passReceiver, args);
}

namespace {
// FindProperty returns the record alone, but reading a field also needs the data offset of the
// class that declared it. Addresses are compared and not names, since a subclass may have a
// property of the same name.
const Registration* PropertyOwner(const Host::Impl& h, const std::string& className,
                                  const PropertyRecord* p) {
  for (auto it = h.classByName.find(className);
       it != h.classByName.end() && it->second;) {
    const Registration& r = h.registrations[it->second->registration];
    for (const PropertyRecord& q : r.properties)
      if (&q == p) return &r;
    if (it->second->super == nullptr) break;
    it = h.classByName.find(it->second->super->name);
  }
  return nullptr;
}
}  // namespace

// className may be a subclass of the one that declares the property: the search goes upward, and
// owner is then the superclass whose offset fits. A string or object read from a direct field
// carries a reference that the caller must drop.
Value Host::Get(HostObject object, const std::string& className, const std::string& property) {
  const PropertyRecord* p = FindProperty(className, property);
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
  if (owner == nullptr) return impl_->Error("no property \"" + property + "\" of " + className);
  impl_->SetProperty(object, *owner, *p, value);
}

// Skips the lookup. For a direct field owner must come from Registrations or FindClass, because
// HasDataOf compares addresses.
Value Host::Get(HostObject object, const Registration& owner, const PropertyRecord& property) {
  return impl_->GetProperty(object, owner, property);
}

void Host::Set(HostObject object, const Registration& owner, const PropertyRecord& property,
               const Value& value) {
  impl_->SetProperty(object, owner, property, value);
}

HostObject Host::NewInstance(const std::string& className) {
  return impl_->NewInstance(className);
}
void Host::LockObject(HostObject object) { impl_->Lock(object); }
void Host::UnlockObject(HostObject object) { impl_->Unlock(object); }

// Objects are tried first, then strings. 0 means the address is neither.
int Host::RefCount(const void* objectOrString) const {
  if (ObjectInfo* info = impl_->Find(objectOrString)) return info->refs;
  if (impl_->IsString(objectOrString))
    return reinterpret_cast<const StringRecord*>(objectOrString)->refs;
  return 0;
}

std::string Host::ClassName(HostObject object) const {
  ObjectInfo* info = impl_->Find(object);
  if (info == nullptr) return "";
  switch (info->kind) {
    case ObjectKind::Instance: return info->cls->name;
    case ObjectKind::Picture: return "Picture";
    case ObjectKind::Graphics: return "Graphics";
    case ObjectKind::Window: return "Window";
    case ObjectKind::FolderItem: return "FolderItem";
    case ObjectKind::Application: return "Application";
  }
  return "";
}

// Points at the part of the object that belongs to className, which may be a superclass of the
// object's own class. The pointer is good only while the object lives. A mismatch is recorded as
// an error and gives null.
uint8_t* Host::InstanceData(HostObject object, const std::string& className) {
  ClassInfo* wanted = impl_->ClassOf(className);
  ObjectInfo* info = impl_->Find(object);
  if (wanted == nullptr || info == nullptr || info->kind != ObjectKind::Instance) {
    impl_->Error("no instance data of " + className + " in that object");
    return nullptr;
  }
  for (ClassInfo* c = info->cls; c; c = c->super)
    if (c == wanted) return reinterpret_cast<uint8_t*>(object) + c->dataOffset;
  impl_->Error("the object is a " + info->cls->name + ", not a " + className);
  return nullptr;
}

HostObject Host::Application() { return impl_->Application(); }

// The caller holds the one reference and drops it with UnlockString; until then Live counts the
// string.
HostString Host::NewString(const std::string& bytes, uint32_t encoding) {
  return reinterpret_cast<HostString>(impl_->NewString(bytes.data(), bytes.size(), encoding));
}

std::string Host::Bytes(HostString string) const {
  if (string == nullptr || !impl_->IsString(string)) return "";
  auto* s = reinterpret_cast<const StringRecord*>(string);
  // Goes by the stored length and not by the closing zero, so zeros within the text are kept.
  return std::string(s->storage + 1, s->length);
}

uint32_t Host::Encoding(HostString string) const {
  if (string == nullptr || !impl_->IsString(string)) return kEncodingNone;
  return reinterpret_cast<const StringRecord*>(string)->encoding;
}

std::string Host::Utf8(HostString string) const {
  std::string bytes = Bytes(string), out;
  std::wstring text;
  // Text that cannot be decoded comes back as its raw bytes, so a string without a known encoding
  // can still be shown.
  if (DecodeText(bytes, Encoding(string), &text) && EncodeText(text, kEncodingUTF8, &out))
    return out;
  return bytes;
}

void Host::UnlockString(HostString string) { impl_->UnlockString(string); }

std::ostream& operator<<(std::ostream& out, const LiveCounts& counts) {
  return out << counts.objects << " objects, " << counts.strings << " strings, " << counts.locks
             << " locks";
}

// Tells a test what is still alive. Locks are those in orphanLocks plus the ones on pictures that
// still exist, so a picture's locks no longer come from the second source once it is destroyed.
LiveCounts Host::Live() const {
  LiveCounts n;
  n.locks = impl_->orphanLocks;
  n.objects = static_cast<int>(impl_->objects.size());
  n.strings = static_cast<int>(impl_->strings.size());
  for (const auto& entry : impl_->objects)
    if (entry.second.kind == ObjectKind::Picture) n.locks += entry.second.picture.locks;
  return n;
}

}  // namespace ref
