// Registration: the records a plug-in hands over, read the way the host
// reads them (the layout follows the version the plug-in was told) and
// refused, with the record named, when malformed.
#include "host/host_impl.h"

namespace ref {
namespace {

// Below this version method records are read in the shorter layout without flags, so the version
// answered to the plug-in decides how its memory is walked.
const double kVersionWithMethodFlags = 5.9;
const double kVersionWithSharedMethods = 2006.04;
// More records than any plug-in hands over: a count this large is a stray word.
const uint32_t kMaxRecords = 100000;
// 16777216 bytes (16 MiB) of instance data for one class; a larger size is refused as a stray
// word.
const uint32_t kMaxDataSize = 1 << 24;

// A record's text for an error message: readable and on one line even when
// the word pointed at something that is not text.
std::string Quoted(const std::string& text) {
  // A line feed comes out as \x0a, and a backslash as \x5c so that it cannot be mistaken for the
  // start of an escape. Only the first 120 bytes are shown, with dots after the quote's text when
  // more follow.
  static const char digits[] = "0123456789abcdef";
  std::string out = "\"";
  for (size_t i = 0; i < text.size() && i < 120; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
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

// Rounds n up to a multiple of a, which must not be 0: for a of 8, 13 gives 20 / 8 * 8 = 16, and
// 16 stays 16.
uint32_t AlignUp(uint32_t n, uint32_t a) { return (n + a - 1) / a * a; }

}  // namespace

const char* EntryName(RegistrationKind kind) {
  switch (kind) {
    case RegistrationKind::Class: return "PluginRegisterClass";
    case RegistrationKind::Extension: return "PluginRegisterClassExtension";
    case RegistrationKind::Module: return "PluginRegisterModule";
    case RegistrationKind::Method: return "PluginRegisterMethod";
  }
  // Reached only by a value outside the enumeration, since each kind returns above.
  return "";
}

namespace {

// Why a record's list of `count` entries cannot be read ("" when it can): a
// count with no list, or a count so large it is a stray word.
std::string ListProblem(const void* list, uint32_t count, const std::string& owner,
                        const std::string& one, const std::string& many) {
  // A null list with a count of 0 is fine and simply means there are no entries.
  if (count != 0 && list == nullptr)
    return owner + ": " + std::to_string(count) + " " + many + " but no " + one + " list";
  if (count > kMaxRecords) return owner + ": implausible " + one + " count " + std::to_string(count);
  return "";
}

// "PluginRegisterModule record 3": a record before its name is read, by its
// number among the registrations.
std::string RecordLabel(RegistrationKind kind, size_t number) {
  // Callers pass the number of accepted registrations plus one, so the first record offered after
  // two accepted ones is called record 3.
  return std::string(EntryName(kind)) + " record " + std::to_string(number);
}

}  // namespace

// Appends to out as it goes, so a refusal at the third record leaves the first two there. Callers
// drop the whole registration in that case.
bool Host::Impl::ReadMethods(const void* list, uint32_t count, bool legacy,
                             const std::string& owner, const char* what,
                             std::vector<MethodRecord>* out) {
  std::string problem = ListProblem(list, count, owner, what, std::string(what) + "s");
  if (!problem.empty()) return Refuse(problem);
  for (uint32_t i = 0; i < count; ++i) {
    MethodRecord m;
    const char* text;
    // The cast sets the stride as well as the fields: with the wrong layout the first record's
    // leading words might still look right, but every later record would be read from the wrong
    // place.
    if (legacy) {
      const LegacyMethodDefinition& r = static_cast<const LegacyMethodDefinition*>(list)[i];
      // Points into the plug-in's own memory, which must therefore stay in place after loading;
      // the declaration text is copied.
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
      // Set in this branch only, so an absent value tells later code that the record has the
      // 12-byte form.
      m.flags = r.flags;
    }
    // Numbered from 1 in messages, although the index starts at 0.
    std::string label = owner + ": " + what + " " + std::to_string(i + 1);
    if (text == nullptr) return Refuse(label + " has no declaration text");
    m.declaration = text;
    std::string why;
    if (!ParseDeclaration(m.declaration, &m.parsed, &why))
      return Refuse(label + " " + Quoted(m.declaration) + " cannot be read: " + why);
    out->push_back(m);
  }
  return true;
}

bool Host::Impl::ReadProperties(const ClassDefinition& rec, const std::string& owner,
                                std::vector<PropertyRecord>* out) {
  std::string problem =
      ListProblem(rec.properties, rec.propertyCount, owner, "property", "properties");
  if (!problem.empty()) return Refuse(problem);
  for (uint32_t i = 0; i < rec.propertyCount; ++i) {
    const PropertyDefinition& d = rec.properties[i];
    std::string label = owner + ": property " + std::to_string(i + 1);
    // The name is tested before the type because the message about a missing type quotes the name.
    if (d.name == nullptr) return Refuse(label + " has no name");
    if (d.type == nullptr) return Refuse(label + " \"" + d.name + "\" has no type");
    PropertyRecord p;
    // A null group stays absent, while a pointer to an empty text gives a group that is present
    // and empty.
    if (d.group) p.group = std::string(d.group);
    p.name = d.name;
    p.type = d.type;
    p.flags = d.flags;
    p.getter = d.getter;
    p.setter = d.setter;
    p.param = d.param;
    p.record = &d;
    out->push_back(p);
  }
  return true;
}

// Like ReadMethods, but an event carries nothing except its declaration, so there is one layout
// for all versions.
bool Host::Impl::ReadEvents(const ClassDefinition& rec, const std::string& owner,
                            std::vector<EventRecord>* out) {
  std::string problem = ListProblem(rec.events, rec.eventCount, owner, "event", "events");
  if (!problem.empty()) return Refuse(problem);
  for (uint32_t i = 0; i < rec.eventCount; ++i) {
    const char* text = rec.events[i].declaration;
    std::string label = owner + ": event " + std::to_string(i + 1);
    if (text == nullptr) return Refuse(label + " has no declaration text");
    EventRecord e{text, {}};
    std::string why;
    if (!ParseDeclaration(e.declaration, &e.parsed, &why))
      return Refuse(label + " " + Quoted(text) + " cannot be read: " + why);
    out->push_back(e);
  }
  return true;
}

// Everything is read into a local Registration first, and the host's tables and the plug-in's
// record are written only after the last check. A refused record so leaves neither half
// registered.
void Host::Impl::RegisterClass(ClassDefinition* rec, RegistrationKind kind) {
  const char* entry = EntryName(kind);
  std::string label = RecordLabel(kind, registrations.size() + 1);
  if (rec == nullptr) return LoadFailure(label + " is null");
  if (rec->name == nullptr) return LoadFailure(label + " has no class name");
  Registration r;
  r.kind = kind;
  r.name = rec->name;
  // From here on messages name the class, which is easier to find in the plug-in's source than a
  // record number.
  label = std::string(entry) + " \"" + r.name + "\"";
  if (rec->superName) r.super = std::string(rec->superName);
  r.flags = rec->flags;
  r.dataSize = rec->dataSize;
  r.constructor = rec->constructor;
  r.destructor = rec->destructor;
  r.record = rec;
  r.plugin = currentPlugin;
  r.load = loads;

  // Tested before the size enters any offset arithmetic below.
  if (r.dataSize > kMaxDataSize)
    return LoadFailure(label + ": implausible instance data size " + std::to_string(r.dataSize));
  bool legacy = !(answeredVersion >= kVersionWithMethodFlags);
  if (!ReadProperties(*rec, label, &r.properties) ||
      !ReadMethods(rec->methods, rec->methodCount, legacy, label, "method", &r.methods) ||
      !ReadEvents(*rec, label, &r.events))
    return;
  // Below this version the shared-method fields are not touched at all. Where they are read, the
  // version is also past the one that brought flags, hence the false for legacy.
  if (answeredVersion >= kVersionWithSharedMethods &&
      !ReadMethods(rec->sharedMethods, rec->sharedMethodCount, false, label, "shared method",
                   &r.sharedMethods))
    return;

  bool extension = kind == RegistrationKind::Extension;
  ClassInfo* super = nullptr;
  if (!extension) {
    if (classByName.count(r.name)) return LoadFailure(label + ": class is registered already");
    // A superclass has to be registered before its subclasses, because its total size decides
    // where their data begins.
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
  // With an alignment of 8, a superclass of total size 20 puts the data at 24, and 10 bytes of
  // data then make this class's totalSize 34. An extension has no superclass here, so its base is
  // the header size.
  uint32_t offset = AlignUp(base, kDataAlign);
  // Written back into the plug-in's own record, which is why rec is not const.
  rec->dataOffset = offset;
  r.dataOffset = offset;
  registrations.push_back(r);
  // An extension is kept as a registration only; it adds no class and does not take the name in
  // classByName.
  if (!extension) {
    classes.emplace_back();
    // The address of this element is kept in classByName and as the super of later classes, so
    // classes must be a container that does not move its elements as it grows.
    ClassInfo& c = classes.back();
    c.name = r.name;
    c.super = super;
    c.dataOffset = offset;
    c.dataSize = r.dataSize;
    c.totalSize = offset + r.dataSize;
    c.constructor = r.constructor;
    c.destructor = r.destructor;
    // An index and not a pointer, because the vector of registrations may move its elements when
    // it grows.
    c.registration = registrations.size() - 1;
    classByName[c.name] = &c;
  }
}

// A module has only a name and methods, so there is no layout to work out, and no check for a name
// already in use is made.
void Host::Impl::RegisterModule(ModuleDefinition* rec) {
  std::string label = RecordLabel(RegistrationKind::Module, registrations.size() + 1);
  if (rec == nullptr) return LoadFailure(label + " is null");
  if (rec->name == nullptr) return LoadFailure(label + " has no module name");
  Registration r;
  r.kind = RegistrationKind::Module;
  r.name = rec->name;
  r.record = rec;
  r.plugin = currentPlugin;
  r.load = loads;
  label = std::string(EntryName(RegistrationKind::Module)) + " \"" + r.name + "\"";
  if (!ReadMethods(rec->methods, rec->methodCount, !(answeredVersion >= kVersionWithMethodFlags),
                   label, "method", &r.methods))
    return;
  registrations.push_back(r);
}

// The single record is read as a list of one, which gives it the same layout choice and checks as
// a class's methods. Messages keep the record number, since the name is known only once the
// declaration is parsed.
void Host::Impl::RegisterMethod(MethodDefinition* rec) {
  std::string label = RecordLabel(RegistrationKind::Method, registrations.size() + 1);
  if (rec == nullptr) return LoadFailure(label + " is null");
  Registration r;
  r.kind = RegistrationKind::Method;
  r.record = rec;
  r.plugin = currentPlugin;
  r.load = loads;
  if (!ReadMethods(rec, 1, !(answeredVersion >= kVersionWithMethodFlags), label, "method",
                   &r.methods))
    return;
  // The element exists: a successful read of a count of 1 has appended exactly one record.
  r.name = r.methods[0].parsed.name;
  registrations.push_back(r);
}

// Returns the live vector and not a copy; a later registration may move its elements, so pointers
// into it should not be held across a load.
const std::vector<Registration>& Host::Registrations() const { return impl_->registrations; }

}  // namespace ref
