/*
 * Calls a member on new receivers and words what comes back as a phrase for the API page.
 * WindowsAnswer hands the member to a short-lived Answers object, which keeps nothing but the
 * host, so one answer cannot colour the next through it. A probe is a ProbedCall, whose optional
 * hook prepares the receiver before the member is called. Sample makes the values to assign,
 * SameValue compares what is read, and ValueText puts it into words. A probe that was given a
 * sample has to end before that sample is released.
 */
#include "host/pages/answers.h"

#include <cstdio>

#include "host/pages/text.h"
#include "host/prober.h"

namespace ref::pages {
namespace {

// Sample values, and values as the page shows them.

const int32_t kSampleInteger = 7;
// One half is exact in both single and double precision, so it still compares equal after a trip
// through a float.
const double kSampleReal = 0.5;
const char kSampleText[] = "sample";

// These values carry no reference, so the code that reads or assigns them in bulk has nothing to
// release.
bool IsScalar(Type t) {
  return t == Type::Integer || t == Type::Boolean || t == Type::Single || t == Type::Double ||
         t == Type::Color;
}

// A sample value of the type, one reference the caller's; Type::None when
// there is none to make.
Value Sample(Host& host, Type type, const std::string& typeName) {
  // The samples differ from what a zeroed field reads, so that an assignment that sticks can be
  // told from one that does nothing.
  switch (type) {
    case Type::Integer:
      return Value::Int(kSampleInteger);
    case Type::Color:
      return Value::Color(kSampleInteger);
    case Type::Boolean:
      return Value::Bool(true);
    case Type::Single:
      return Value::Single(static_cast<float>(kSampleReal));
    case Type::Double:
      return Value::Double(kSampleReal);
    case Type::String:
      return Value::String(host.NewString(kSampleText));
    case Type::Object: {
      // A registered class, else a host class such as folderitem.
      HostObject o = host.FindClass(typeName) != nullptr ? host.NewInstance(typeName)
                                                         : ExtensionReceiver(host, typeName);
      // An object that cannot be made becomes Type::None, which callers take as "no assignment to
      // try".
      return o ? Value::Object(o) : Value();
    }
    default:
      return Value();
  }
}

std::string ValueText(Host& host, const Value& v) {
  switch (v.type) {
    case Type::Integer:
      return Code(std::to_string(v.i));
    case Type::Color: {
      char text[16];
      // Six digits at least, padded with zeros: 255 gives &c0000FF. The buffer has room for eight
      // digits with the prefix and the terminator.
      std::snprintf(text, sizeof text, "&c%06X", static_cast<unsigned>(v.i));
      return Code(text);
    }
    case Type::Boolean:
      return Code(v.i ? "True" : "False");
    case Type::Single:
    case Type::Double:
      return Code(DoubleText(v.d));
    case Type::String:  // a program reads a nil string as ""
      if (v.ref == nullptr) return Code("\"\"");
      return QuotedCode(host.Utf8(v.str()));
    case Type::Object:
      if (v.ref == nullptr) return Code("Nil");
      return "a new " + Code(host.ClassName(v.obj()));
    default:
      return "nothing";
  }
}

// Values of different types are never the same. Reals are compared exactly, strings by their
// bytes, objects by identity; a nil string matches only another nil.
bool SameValue(Host& host, const Value& a, const Value& b) {
  if (a.type != b.type) return false;
  switch (a.type) {
    case Type::Single:
    case Type::Double:
      return a.d == b.d;
    case Type::String:
      if (a.ref == nullptr || b.ref == nullptr) return a.ref == b.ref;
      return host.Bytes(a.str()) == host.Bytes(b.str());
    case Type::Object:
      return a.ref == b.ref;
    default:
      return a.i == b.i;
  }
}

// The properties an instance of the class has: its own and its
// super-classes'.
std::vector<std::pair<const Registration*, const PropertyRecord*>> PropertiesOf(
    Host& host, const Registration& r) {
  // The registration is kept beside its property because the host's Get and Set want both. The
  // pointers lead into the registrations, not to copies.
  std::vector<std::pair<const Registration*, const PropertyRecord*>> all;
  std::vector<const Registration*> classes = r.kind == RegistrationKind::Class
                                                 ? host.ClassChain(r.name)
                                                 : std::vector<const Registration*>{&r};
  for (const Registration* c : classes)
    for (const PropertyRecord& p : c->properties) all.push_back({c, &p});
  return all;
}

class Answers {
 public:
  explicit Answers(Host& host) : host_(host) {}

  // An Integer property that starts at 0 and is assigned 7 gives "reads 0 when new; keeps what is
  // assigned" if it then reads 7, "reads 0; assigning changes nothing" if it still reads 0, and
  // "assigning 7 reads back 3" if it reads 3.
  std::string OfProperty(const Member& m) {
    const Registration& owner = *m.owner;
    const PropertyRecord& p = *m.property;
    ProbedCall fresh(host_, m);
    std::string text = "reads " + ValueText(host_, fresh.result());
    // Without a setter, "when new" is added only if some method was seen to change the value;
    // otherwise the reading is given without that limit.
    if (p.setter == nullptr) return text + (ChangedByAMethod(owner, p) ? " when new" : "");
    Value sample = Sample(host_, TypeFromName(p.type), p.type);
    if (sample.type == Type::None) return text + " when new";
    {
      ProbedCall assigned(host_, m,
                          [&](HostObject receiver) { host_.Set(receiver, owner, p, sample); });
      const Value& read = assigned.result();
      if (SameValue(host_, read, sample))
        text += " when new; keeps what is assigned";
      else if (SameValue(host_, read, fresh.result()))
        text += "; assigning changes nothing";
      else
        text += " when new; assigning " + ValueText(host_, sample) + " reads back " +
                ValueText(host_, read);
      // The field's own reference goes before the receiver does.
      if (sample.type == Type::String || sample.type == Type::Object)
        host_.Set(assigned.receiver(), owner, p, Value::Nil(sample.type));
    }
    // The reference that Sample made is dropped here, after the block above has ended the probe
    // that used it.
    host_.Release(sample);
    return text;
  }

  // The phrase is put together from the result, the effects, and a tail of messages and assignment
  // whose pieces start with "; ". A result of 0 with one changed property gives "answers 0 and
  // sets LastError to -1", with the tail after it.
  std::string OfMethod(const Member& m) {
    const MethodRecord& method = *m.method;
    std::string text;
    std::string answer;
    {
      ProbedCall fresh(host_, m);
      if (method.parsed.result != Type::None) answer = ValueText(host_, fresh.result());
      for (const std::string& message : fresh.messages()) text += "; shows \"" + message + "\"";
      // The fresh probe is still open here, because Assignment compares against its result. A
      // method without a result has nothing to read back, so it is left out.
      if (method.setter != nullptr && fresh.receiver() != nullptr &&
          method.parsed.result != Type::None)
        text += Assignment(m, fresh.result());
    }
    std::string effects;
    // Effects reads properties off a receiver, so shared methods, global methods and members of
    // extensions or modules are not asked.
    if (m.owner->kind == RegistrationKind::Class && !m.shared) effects = Effects(m);
    if (answer.empty() && effects.empty()) return "does nothing" + text;
    if (answer.empty()) return effects + text;
    return "answers " + answer + (effects.empty() ? "" : " and " + effects) + text;
  }

 private:
  // An assignable member read after assigning a sample to it.
  std::string Assignment(const Member& m, const Value& fresh) {
    const MethodRecord& method = *m.method;
    // The member's result type decides the sample, as what is assigned should read back as the
    // result.
    Value sample = Sample(host_, method.parsed.result, method.parsed.resultName);
    if (sample.type == Type::None) return "";
    std::string text;
    {
      ProbedCall assigned(host_, m, [&](HostObject receiver) {
        host_.Assign(receiver, m.owner->name, method.declaration, sample);
      });
      if (SameValue(host_, assigned.result(), sample))
        text = "; keeps what is assigned";
      else if (SameValue(host_, assigned.result(), fresh))
        text = "; assigning changes nothing";
      else
        text = "; assigning " + ValueText(host_, sample) + " reads back " +
               ValueText(host_, assigned.result());
    }
    host_.Release(sample);
    return text;
  }

  // Whether calling one of the class's own methods changes a read-only
  // scalar property (AddKey, a hot key's LastError).
  bool ChangedByAMethod(const Registration& owner, const PropertyRecord& p) {
    // Tries the owner's methods one at a time, each on a receiver of its own. The value is read in
    // the hook and again after the call, so a difference comes from that call. Strings and objects
    // are not tried.
    if (!IsScalar(TypeFromName(p.type))) return false;
    for (const MethodRecord& method : owner.methods) {
      Value before;
      ProbedCall call(host_, Member{&owner, &method},
                      [&](HostObject receiver) { before = host_.Get(receiver, owner, p); });
      if (call.receiver() != nullptr &&
          !SameValue(host_, before, host_.Get(call.receiver(), owner, p)))
        return true;
    }
    return false;
  }

  // "sets `Lasterror` to `-1`": the receiver's scalar values that the
  // method changes, on a receiver whose assignable ones hold samples first.
  std::string Effects(const Member& m) {
    auto properties = PropertiesOf(host_, *m.owner);
    std::vector<Value> before;
    // Returns one value per property, with Type::None standing in for those that are not scalar,
    // so that before, after and properties share their indexes.
    auto read = [&](HostObject receiver) {
      std::vector<Value> values;
      for (const auto& [c, p] : properties)
        values.push_back(IsScalar(TypeFromName(p->type)) ? host_.Get(receiver, *c, *p) : Value());
      return values;
    };
    std::string text;
    // Without samples, a method that resets a value to 0 would show no change on a new receiver.
    // With 7 assigned first, the step from 7 to 0 is seen and reported as "sets Period to 0".
    ProbedCall primed(host_, m, [&](HostObject receiver) {
      for (const auto& [c, p] : properties) {
        Type t = TypeFromName(p->type);
        if (p->setter != nullptr && IsScalar(t))
          host_.Set(receiver, *c, *p, Sample(host_, t, p->type));
      }
      // Read after the samples are in, so that the assignments themselves do not count as effects.
      before = read(receiver);
    });
    std::vector<Value> after = read(primed.receiver());
    for (size_t i = 0; i < properties.size(); ++i) {
      if (before[i].type == Type::None || SameValue(host_, before[i], after[i])) continue;
      text += (text.empty() ? "sets " : ", ") + Code(properties[i].second->name) + " to " +
              ValueText(host_, after[i]);
    }
    return text;
  }

  Host& host_;
};

}  // namespace

// Calls the member for real, with whatever that does to the host. An event has neither property
// nor method and gets "".
std::string WindowsAnswer(Host& host, const Member& member) {
  if (member.property != nullptr) return Answers(host).OfProperty(member);
  if (member.method != nullptr) return Answers(host).OfMethod(member);
  return "";
}

}  // namespace ref::pages
