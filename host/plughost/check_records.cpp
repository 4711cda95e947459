// plughost check, pass 1: the records as the host read them.
#include <cstdio>
#include <map>
#include <set>

#include "host/plughost/check.h"

namespace plughost {
namespace {

// Class and extension records are held to this list too, not only methods.
const uint32_t kMethodFlags[] = {0, 4};
const uint32_t kPropertyFlags[] = {0, 4, 6};

template <size_t N>
bool OneOf(uint32_t v, const uint32_t (&values)[N]) {
  for (uint32_t x : values)
    if (x == v) return true;
  return false;
}

std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(v));
  return text;
}

// The bytes a direct field of the type takes (a boolean field is one byte).
uint32_t FieldWidth(ref::Type t) {
  // Any type but these two counts as 4 bytes, including a class name, which TypeFromName gives as
  // Object.
  switch (t) {
    case ref::Type::Boolean: return 1;
    case ref::Type::Double: return 8;
    default: return 4;
  }
}

// Checks one registration per call of Registration and appends what it finds to the caller's list.
// One checker has to serve a whole load, because globals_ gathers signatures across registrations.
// It owns neither the host nor the list, so both must outlive it.
class RecordChecker {
 public:
  RecordChecker(const ref::Host& host, std::vector<Finding>* out) : host_(host), out_(out) {}

  void Registration(const ref::Registration& r, const std::string& record) {
    std::set<std::string> signatures;
    // Members with an owner name are compared only within their own registration. Those without
    // one share globals_, so a clash between two separate records is found as well.
    std::set<std::string>& seen = ref::OwnerName(r).empty() ? globals_ : signatures;
    if (r.IsClassLike()) ClassRecord(r, record);
    if (r.kind == ref::RegistrationKind::Module) {
      const auto* rec = static_cast<const ModuleDefinition*>(r.record);
      VersionWord(rec->version, record);
      Reserved(rec->reserved, 9, 4, record);
    }
    for (const ref::Member& m : ref::MembersOf(r)) {
      if (m.property != nullptr) {
        Property(m);
        // A property is entered like a method without parameters: a property Size and a method
        // size() both give "size()" and clash, while size(integer) does not.
        Unique(seen, Lower(m.property->name) + "()", m.Where());
      } else if (m.method != nullptr) {
        Method(m);
        Unique(seen, Signature(m.method->parsed), m.Where());
      } else {
        Event(m);
      }
    }
  }

 private:
  static std::string Lower(const std::string& s) { return ref::Lower(s); }

  void Add(const std::string& where, const std::string& finding) {
    out_->push_back(Finding{Pass::Records, where, finding});
  }

  // A host type, a class some loaded plug-in registered, or nothing known.
  bool KnownType(const std::string& name) const {
    // Object alone settles nothing, since class names come back as Object too; the name is then
    // sought among the host's classes and the registered ones. Registrations of every load count,
    // so a class from a preloaded plug-in is known.
    if (ref::TypeFromName(name) != ref::Type::Object) return true;
    if (!ref::HostClassNamed(name).empty()) return true;
    for (const ref::Registration& r : host_.Registrations())
      if (r.kind == ref::RegistrationKind::Class && Lower(r.name) == Lower(name)) return true;
    return false;
  }
  void Type(const std::string& where, const std::string& what, const std::string& name) {
    if (!KnownType(name))
      Add(where, what + " type \"" + name +
                     "\" is no host type and no class of this plug-in or of a preloaded one");
  }
  void Declaration(const std::string& where, const ref::Declaration& d) {
    for (const ref::Param& p : d.params) Type(where, "parameter " + p.name + ":", p.typeName);
    if (!d.resultName.empty()) Type(where, "result", d.resultName);
  }

  // Builds the key for overloads: Foo(byref a As Integer, b As String) gives "foo(byref
  // integer,string)". Parameter names and the result type are left out, so two methods that differ
  // only in these count as the same.
  static std::string Signature(const ref::Declaration& d) {
    std::string s = Lower(d.name) + "(";
    for (size_t i = 0; i < d.params.size(); ++i) {
      if (i > 0) s += ',';
      if (d.params[i].byref) s += "byref ";
      s += Lower(d.params[i].typeName);
    }
    s += ')';
    return s;
  }
  void Unique(std::set<std::string>& seen, const std::string& signature, const std::string& where) {
    // insert reports false for a key already in the set. The first holder gets no finding, so
    // three members alike give two findings.
    if (!seen.insert(signature).second)
      Add(where, "a second member of the same name and parameter types");
  }

  void VersionWord(uint32_t version, const std::string& record) {
    if (version != kPluginInterfaceVersion)
      Add(record, "word 0 holds " + std::to_string(version) + ", not the interface version " +
                      std::to_string(kPluginInterfaceVersion));
  }
  // count words from word `first` on must be 0.
  void Reserved(const uint32_t* words, int count, int first, const std::string& record) {
    // first serves only the wording: with first 13, a nonzero words[2] is reported as word 15.
    for (int i = 0; i < count; ++i)
      if (words[i] != 0)
        Add(record, "reserved word " + std::to_string(first + i) + " holds " + Hex(words[i]) +
                        ", not 0");
  }

  void ClassRecord(const ref::Registration& r, const std::string& record) {
    // The cast relies on the caller having tested IsClassLike; a module's record has another
    // layout.
    const auto* rec = static_cast<const ClassDefinition*>(r.record);
    VersionWord(rec->version, record);
    Reserved(rec->reserved1, 7, 13, record);
    Reserved(rec->reserved2, 2, 21, record);
    if (!OneOf(rec->flags, kMethodFlags)) Add(record, "class flags " + Hex(rec->flags) + ", not 0 or 4");
    // The checks above hold for classes and extensions alike, those below for extensions only.
    if (r.kind != ref::RegistrationKind::Extension) return;
    if (!ref::IsExtensibleHostClass(r.name))
      Add(record, "extends \"" + r.name + "\", which is no host class");
    if (r.super || r.dataSize != 0 || r.constructor || r.destructor || !r.properties.empty() ||
        !r.events.empty())
      Add(record, "an extension carries only methods, but this one has a superclass, instance "
                  "data, a constructor, a destructor, properties or events");
  }

  void Property(const ref::Member& m) {
    const ref::Registration& r = *m.owner;
    const ref::PropertyRecord& p = *m.property;
    std::string where = m.Where();
    Type(where, "property", p.type);
    const PropertyDefinition& rec = *p.record;
    for (int i = 0; i < 3; ++i)
      if (rec.reserved[i] != 0)
        Add(where, "reserved word " + std::to_string(7 + i) + " of the property record holds " +
                       Hex(rec.reserved[i]) + ", not 0");
    if (!OneOf(p.flags, kPropertyFlags)) Add(where, "flags " + Hex(p.flags) + ", not 0, 4 or 6");
    // kDirectField is a marker in place of a routine's address: the host then reaches the value in
    // the instance data, and param is its offset there.
    bool fieldGet = p.getter == kDirectField, fieldSet = p.setter == kDirectField;
    if (p.getter == nullptr) Add(where, "no getter: the host cannot read it");
    if (fieldSet && !fieldGet)
      Add(where, "a direct-field setter with a getter routine: the field is written but never read");
    if (fieldGet || fieldSet) {
      uint32_t width = FieldWidth(ref::TypeFromName(p.type));
      // The sum is taken in 64 bits because a huge offset would wrap in 32: 0xffffffff + 4 would
      // become 3 and pass. With 8 bytes of data, a 4-byte field fits at offset 4 (8 > 8 is false)
      // but not at 6 (10 > 8).
      if (uint64_t{p.param} + width > r.dataSize)
        Add(where, "direct field at offset " + std::to_string(p.param) + " (" +
                       std::to_string(width) + " bytes) lies outside the " +
                       std::to_string(r.dataSize) + " bytes of instance data");
    }
  }

  void Method(const ref::Member& member) {
    const ref::MethodRecord& m = *member.method;
    std::string where = member.Where();
    Declaration(where, m.parsed);
    // Flags are optional here; a method without them gets no finding.
    if (m.flags && !OneOf(*m.flags, kMethodFlags))
      Add(where, "flags " + Hex(*m.flags) + ", not 0 or 4");
    if (m.function == nullptr) Add(where, "no routine");
    if (m.setter != nullptr && m.parsed.result == ref::Type::None)
      Add(where, "a setter, but no result type to assign");
  }

  void Event(const ref::Member& m) {
    const ref::Registration& r = *m.owner;
    // The event's position in r.events also picks its raw record, so m.event must point into that
    // vector and the vector must keep the order of the record's events array.
    size_t i = static_cast<size_t>(m.event - r.events.data());
    const EventDefinition& rec = static_cast<const ClassDefinition*>(r.record)->events[i];
    std::string where = m.Where();
    Declaration(where, m.event->parsed);
    if (rec.reserved != 0) Add(where, "word 1 of the event record holds " + Hex(rec.reserved) + ", not 0");
  }

  const ref::Host& host_;
  std::vector<Finding>* out_;
  std::set<std::string> globals_;
};

}  // namespace

int RecordsHandedOver(const ref::Host& host, int load) {
  // Refused records are counted whatever the load, accepted ones only if they belong to this load;
  // each comparison adds 1 or 0.
  int n = static_cast<int>(host.Refusals().size());
  for (const ref::Registration& r : host.Registrations()) n += r.load == load;
  return n;
}

void CheckRecords(const ref::Host& host, int load, std::vector<Finding>* out) {
  std::optional<int32_t> version = host.InterfaceVersion();
  // A missing version and a wrong one exclude each other, so at most one finding comes from here.
  if (!version)
    out->push_back(Finding{Pass::Records, "REALPluginMain", "announced no interface version"});
  else if (*version != static_cast<int32_t>(kPluginInterfaceVersion))
    out->push_back(Finding{Pass::Records, "REALPluginMain",
                           "announced interface version " + std::to_string(*version) + ", not " +
                               std::to_string(kPluginInterfaceVersion)});
  // Refused records keep their numbers; the accepted ones take the others, in order.
  std::set<int> refused;
  for (const ref::Host::Refusal& r : host.Refusals()) {
    // The numbers must all be gathered before the loop over the registrations, which skips them to
    // work out the numbers of the accepted records.
    refused.insert(r.record);
    out->push_back(Finding{Pass::Records, "record " + std::to_string(r.record),
                           "the host refused it: " + r.message});
  }
  RecordChecker checker(host, out);
  int number = 0;
  for (const ref::Registration& r : host.Registrations()) {
    if (r.load != load) continue;
    // Moves on at least once, then past every refused number: with records 1 and 3 refused, the
    // accepted ones become 2, 4 and 5. Registrations of other loads are passed over beforehand, so
    // they use up no number.
    do ++number;
    while (refused.count(number));
    checker.Registration(r, "record " + std::to_string(number));
  }
}

}  // namespace plughost
