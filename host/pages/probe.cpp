/*
 * Calls registered members in a live Host and puts what they answer into short Markdown phrases. A
 * ProbedCall makes one call: Begin creates the receiver and runs an optional preparation step, the
 * constructor makes the call, End copies the messages it showed, and the destructor gives back the
 * references. Answers compares several such calls, one on a fresh receiver, others on receivers
 * given sample values first, and words the difference. The calls share the host's message list, so
 * each notes the list's length just before it calls.
 */
#include "host/pages/probe.h"

#include <windows.h>

#include <cstdio>

#include "host/files.h"
#include "host/pages/text.h"

namespace ref::pages {
namespace {

// The first call returns the size with the terminating null, the second the length without it,
// hence n - 1: for "C:\src" 7, then 6. A failure, or a directory that changed length between the
// two calls, gives ".".
std::string CurrentDirectory() {
  DWORD n = GetCurrentDirectoryW(0, nullptr);
  std::wstring buffer(n, L'\0');
  if (n == 0 || GetCurrentDirectoryW(n, &buffer[0]) != n - 1) return ".";
  buffer.resize(n - 1);
  return Utf8FromWide(buffer);
}

// Decided by address, not by name: the record must be the very element held in
// owner.sharedMethods. A copy of a shared record would count as an instance method and be given a
// receiver.
bool IsShared(const Registration& owner, const MethodRecord& method) {
  const MethodRecord* first = owner.sharedMethods.data();
  return &method >= first && &method < first + owner.sharedMethods.size();
}

// Sample values, and values as the page shows them.

const int32_t kSampleInteger = 7;
// One half is exact in float and in double, so a Single that is stored and read back still
// compares equal in SameValue.
const double kSampleReal = 0.5;
const char kSampleText[] = "sample";

// The types whose values hold no reference. ChangedByAMethod and Effects read and assign only
// these, which is why they release nothing.
bool IsScalar(Type t) {
  return t == Type::Integer || t == Type::Boolean || t == Type::Single || t == Type::Double ||
         t == Type::Color;
}

// A sample value of the type, one reference the caller's; Type::None when
// there is none to make.
Value Sample(Host& host, Type type, const std::string& typeName) {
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
      // Without an object the result has Type::None, and the callers then skip the assignment
      // test.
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
      // At least six hex digits, padded with zeros: the sample colour 7 prints as &c000007.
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

// Equal types are required first. Strings compare by their bytes and objects by identity, so two
// separate instances with the same content differ. A NaN differs from itself and so counts as a
// change.
bool SameValue(Host& host, const Value& a, const Value& b) {
  if (a.type != b.type) return false;
  switch (a.type) {
    case Type::Single:
    case Type::Double:
      return a.d == b.d;
    case Type::String:
      // A nil string equals only another nil, not an empty string, although ValueText shows both
      // as "".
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
  // Each property is paired with the registration that declares it, because Host::Get and
  // Host::Set need both. Anything but a class contributes just its own properties.
  std::vector<std::pair<const Registration*, const PropertyRecord*>> all;
  std::vector<const Registration*> classes = r.kind == RegistrationKind::Class
                                                 ? host.ClassChain(r.name)
                                                 : std::vector<const Registration*>{&r};
  for (const Registration* c : classes)
    for (const PropertyRecord& p : c->properties) all.push_back({c, &p});
  return all;
}

}  // namespace

HostObject ExtensionReceiver(Host& host, const std::string& hostClass) {
  std::string c = Lower(hostClass);
  if (c == "picture") return host.NewPicture(4, 3, PictureFormat::Bits32);
  if (c == "window") return host.NewWindow(WindowKind::Native);
  if (c == "folderitem") return host.NewFolderItem(CurrentDirectory());
  if (c == "application") return host.Application();
  return nullptr;
}

// Without a receiver receiver_ stays nil, and prepare still runs, with nil.
void ProbedCall::Begin(const Registration& owner, bool withReceiver, const Prepare& prepare) {
  if (withReceiver) {
    if (owner.kind == RegistrationKind::Class)
      receiver_ = host_.NewInstance(owner.name);
    else
      receiver_ = ExtensionReceiver(host_, owner.name);
  }
  if (prepare) prepare(receiver_);
}

// Copies the tail of the host's list: with 3 messages before the call and 5 after it, the last
// two. This relies on the list not being cleared in between.
void ProbedCall::End(size_t firstMessage) {
  const std::vector<std::string>& shown = host_.Messages();
  messages_.assign(shown.begin() + static_cast<std::ptrdiff_t>(firstMessage), shown.end());
}

ProbedCall::ProbedCall(Host& host, const Registration& owner, const MethodRecord& method,
                       const Prepare& prepare)
    : host_(host) {
  bool withReceiver = owner.IsClassLike() && !IsShared(owner, method);
  Begin(owner, withReceiver, prepare);
  args_ = NeutralArgs(method.parsed);
  // Counted after Begin, so that messages shown by a constructor or by prepare are not taken for
  // the call's own.
  size_t firstMessage = host_.Messages().size();
  result_ = host_.CallRecord(receiver_, method, withReceiver, args_);
  End(firstMessage);
}

ProbedCall::ProbedCall(Host& host, const Registration& owner, const PropertyRecord& property,
                       const Prepare& prepare)
    : host_(host) {
  // A property is read with a receiver whatever the owner's kind; for an extended host class it
  // comes from ExtensionReceiver.
  Begin(owner, true, prepare);
  size_t firstMessage = host_.Messages().size();
  result_ = host_.Get(receiver_, owner, property);
  End(firstMessage);
}

ProbedCall::~ProbedCall() {
  host_.Release(result_);
  // Whatever a byref variable holds after the call is the caller's.
  for (const Arg& a : args_) host_.Release(a.value);
  // The receiver goes last, so the result and the arguments are let go while it is still held.
  host_.UnlockObject(receiver_);
}

namespace {

class Answers {
 public:
  explicit Answers(Host& host) : host_(host) {}

  // For an Integer that starts at 0 and is assigned 7: reading 7 gives "reads `0` when new; keeps
  // what is assigned", reading 0 gives "reads `0`; assigning changes nothing", and reading 5 gives
  // "reads `0` when new; assigning `7` reads back `5`". The fresh call stays alive throughout,
  // since its result is compared again after the assignment.
  std::string OfProperty(const Registration& owner, const PropertyRecord& p) {
    ProbedCall fresh(host_, owner, p);
    std::string text = "reads " + ValueText(host_, fresh.result());
    // A read-only property gets "when new" only if some method was seen to change it.
    if (p.setter == nullptr) return text + (ChangedByAMethod(owner, p) ? " when new" : "");
    Value sample = Sample(host_, TypeFromName(p.type), p.type);
    if (sample.type == Type::None) return text + " when new";
    {
      ProbedCall assigned(host_, owner, p,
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
    // Sample's own reference, dropped after the block above has ended the second call and let its
    // receiver go.
    host_.Release(sample);
    return text;
  }

  // Joins up to three parts: the result, the property changes, then messages and the outcome of an
  // assignment, as in "answers `0` and sets `LastError` to `-1`; shows "..."". With neither result
  // nor changes the phrase starts with "does nothing", and messages still follow.
  std::string OfMethod(const Registration& owner, const MethodRecord& method) {
    std::string text;
    std::string answer;
    {
      ProbedCall fresh(host_, owner, method);
      if (method.parsed.result != Type::None) answer = ValueText(host_, fresh.result());
      for (const std::string& message : fresh.messages()) text += "; shows \"" + message + "\"";
      // Reading back needs an instance to assign to and a result to compare, so shared and module
      // members are left out here.
      if (method.setter != nullptr && fresh.receiver() != nullptr &&
          method.parsed.result != Type::None)
        text += Assignment(owner, method, fresh.result());
    }
    std::string effects;
    if (owner.kind == RegistrationKind::Class && !IsShared(owner, method))
      effects = Effects(owner, method);
    if (answer.empty() && effects.empty()) return "does nothing" + text;
    if (answer.empty()) return effects + text;
    return "answers " + answer + (effects.empty() ? "" : " and " + effects) + text;
  }

 private:
  // An assignable member read after assigning a sample to it.
  std::string Assignment(const Registration& owner, const MethodRecord& method,
                         const Value& fresh) {
    Value sample = Sample(host_, method.parsed.result, method.parsed.resultName);
    if (sample.type == Type::None) return "";
    std::string text;
    {
      // The assignment runs as the preparation step, so the call that follows reads the same
      // receiver with neutral arguments.
      ProbedCall assigned(host_, owner, method, [&](HostObject receiver) {
        host_.Assign(receiver, owner.name, method.declaration, sample);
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
    if (!IsScalar(TypeFromName(p.type))) return false;
    // Each method runs on its own new receiver, so a change is due to that method and not to one
    // tried before it. The first change found ends the search.
    for (const MethodRecord& method : owner.methods) {
      Value before;
      ProbedCall call(host_, owner, method,
                      [&](HostObject receiver) { before = host_.Get(receiver, owner, p); });
      if (call.receiver() != nullptr &&
          !SameValue(host_, before, host_.Get(call.receiver(), owner, p)))
        return true;
    }
    return false;
  }

  // "sets `Lasterror` to `-1`": the receiver's scalar values that the
  // method changes, on a receiver whose assignable ones hold samples first.
  std::string Effects(const Registration& owner, const MethodRecord& method) {
    // The lists before and after are matched with this one by index, so its order must hold for
    // the whole method.
    auto properties = PropertiesOf(host_, owner);
    std::vector<Value> before;
    auto read = [&](HostObject receiver) {
      std::vector<Value> values;
      for (const auto& [c, p] : properties)
        values.push_back(IsScalar(TypeFromName(p->type)) ? host_.Get(receiver, *c, *p) : Value());
      return values;
    };
    std::string text;
    // Samples make resets visible: a method that sets a property to 0 changes nothing on a new
    // receiver that already reads 0, but after priming with 7 it is reported as "sets ... to `0`".
    ProbedCall primed(host_, owner, method, [&](HostObject receiver) {
      for (const auto& [c, p] : properties) {
        Type t = TypeFromName(p->type);
        if (p->setter != nullptr && IsScalar(t))
          host_.Set(receiver, *c, *p, Sample(host_, t, p->type));
      }
      // Read back after all assignments instead of assuming the samples, since a setter may refuse
      // or adjust a value, or change another property.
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

std::string WindowsAnswer(Host& host, const Registration& owner, const PropertyRecord& property) {
  return Answers(host).OfProperty(owner, property);
}

std::string WindowsAnswer(Host& host, const Registration& owner, const MethodRecord& method) {
  return Answers(host).OfMethod(owner, method);
}

}  // namespace ref::pages
