// Every registered member of Lattice that only answers a fixed value, called
// the way a program calls it, once with neutral arguments and once with busy
// ones: the result is the one its declared type and behaviour give, the
// receiver's instance data stays as it was, and nothing is left behind.
#include <cmath>
#include <map>
#include <set>

#include "lattice_fixture.h"
#include "tests/support/printers.h"

namespace lattice_test {
namespace {

using StubSurface = LatticeHost;

// Results other than the neutral one of the declared type (0, false, 0.0,
// nil, nothing), by owner ("" for globals) and declaration or property name.
const std::map<std::pair<std::string, std::string>, int32_t> kConstants = {
    {{"CFStringXKZ", "SmallestEncoding"}, -1},
    {{"CFStringXKZ", "FastestEncoding"}, -1},
    {{"CFStringXKZ", "Compare(other as CFStringXKZ) as integer"}, -2},
    {{"CFStringXKZ", "Compare(other as CFStringXKZ, CaseInsensitive as boolean) as integer"}, -2},
    {{"CFStringXKZ", "Compare(other as CFStringXKZ, CaseInsensitive as boolean, Numerically as boolean) as integer"}, -2},
    {{"CFStringXKZ", "Compare(other as CFStringXKZ, Options as integer) as integer"}, -2},
    {{"CFStringXKZ", "Find(stringtofind as CFStringXKZ) as integer"}, -1},
    {{"CFStringXKZ", "ExactFind(stringtofind as CFStringXKZ) as integer"}, -1},
    {{"CFArrayXKZ", "FirstIndexOfValue(value as CFObjectXKZ) as integer"}, -1},
    {{"CFArrayXKZ", "LastIndexOfValue(value as CFObjectXKZ) as integer"}, -1},
    {{"CFURLXKZ", "Launch as integer"}, -1},
    {{"CFURLXKZ", "PortNumber as integer"}, -2},
    {{"", "kCFCharacterSetControl as integer"}, 1},
    {{"", "kCFCharacterSetWhitespace as integer"}, 2},
    {{"", "kCFCharacterSetWhitespaceAndNewline as integer"}, 3},
    {{"", "kCFCharacterSetDecimalDigit as integer"}, 4},
    {{"", "kCFCharacterSetLetter as integer"}, 5},
    {{"", "kCFCharacterSetLowercaseLetter as integer"}, 6},
    {{"", "kCFCharacterSetUppercaseLetter as integer"}, 7},
    {{"", "kCFCharacterSetNonBase as integer"}, 8},
    {{"", "kCFCharacterSetDecomposable as integer"}, 9},
    {{"", "kCFCharacterSetAlphaNumeric as integer"}, 10},
    {{"", "kCFCharacterSetPunctuation as integer"}, 11},
    {{"", "kCFCharacterSetIllegal as integer"}, 12},
};

// Members with working code, tested on their own (time_test, preferences_test).
const std::set<std::pair<std::string, std::string>> kWorking = {
    {"", "NewCFAbsoluteTimeXKZ(time as double) as CFAbsoluteTimeXKZ"},
    {"", "NewCFTimeIntervalXKZ(time as double) as CFTimeIntervalXKZ"},
    {"CFTimeIntervalXKZ", "Value"},
    {"CFGregorianDateXKZ", "Year"},     {"CFGregorianDateXKZ", "Month"},
    {"CFGregorianDateXKZ", "Day"},      {"CFGregorianDateXKZ", "Hour"},
    {"CFGregorianDateXKZ", "Minute"},   {"CFGregorianDateXKZ", "Second"},
    {"CFGregorianUnitsXKZ", "Years"},   {"CFGregorianUnitsXKZ", "Months"},
    {"CFGregorianUnitsXKZ", "Days"},    {"CFGregorianUnitsXKZ", "Hours"},
    {"CFGregorianUnitsXKZ", "Minutes"}, {"CFGregorianUnitsXKZ", "Seconds"},
};

// The two typed preference reads answer a fixed value but also clear the
// found-flag of their object.
const std::set<std::string> kWritesItsObject = {
    "CopyAppBooleanValue(Key as CFStringXKZ, ApplicationID as CFStringXKZ) as boolean",
    "CopyAppIntegerValue(Key as CFStringXKZ, ApplicationID as CFStringXKZ) as integer",
};

enum class Arguments { Neutral, Busy };
const char* NameOf(Arguments a) { return a == Arguments::Neutral ? "neutral" : "busy"; }

class Sweep {
 public:
  explicit Sweep(ref::Host& host) : host_(host) {}

  // Arguments for a declaration; references made here are dropped by Release.
  std::vector<ref::Arg> ArgsFor(const ref::Declaration& decl, Arguments kind) {
    std::vector<ref::Arg> args;
    for (const ref::Param& p : decl.params) args.push_back(ValueFor(p.type, p.typeName, kind));
    return args;
  }

  ref::Value ValueFor(ref::Type type, const std::string& typeName, Arguments kind) {
    bool busy = kind == Arguments::Busy;
    switch (type) {
      case ref::Type::Integer: return ref::Value::Int(busy ? -70000 : 0);
      case ref::Type::Boolean: return ref::Value::Bool(busy);
      case ref::Type::Single: return ref::Value::Single(busy ? 2.5f : 0.0f);
      case ref::Type::Double: return ref::Value::Double(busy ? -1e300 : 0.0);
      case ref::Type::Color: return ref::Value::Color(busy ? 0xFF102030u : 0u);
      case ref::Type::String: {
        if (!busy) return ref::Value::Nil(ref::Type::String);
        HostString s = host_.NewString("busy text");
        strings_.push_back(s);
        return ref::Value::String(s);
      }
      case ref::Type::Object: {
        if (!busy) return ref::Value::Nil();
        // An object of the declared class where Lattice registers it, a host
        // folder item, or else any object: the routines ignore it.
        HostObject o = ref::Lower(typeName) == "folderitem"
                           ? host_.NewFolderItem("C:\\")
                           : host_.NewInstance(host_.FindClass(typeName) ? typeName : "CFObjectXKZ");
        objects_.push_back(o);
        return ref::Value::Object(o);
      }
      case ref::Type::None: break;
    }
    return ref::Value();
  }

  void Release() {
    for (HostObject o : objects_) host_.UnlockObject(o);
    for (HostString s : strings_) host_.UnlockString(s);
    objects_.clear();
    strings_.clear();
  }

  ~Sweep() { Release(); }

 private:
  ref::Host& host_;
  std::vector<HostObject> objects_;
  std::vector<HostString> strings_;
};

// Compares a result with what the member must answer.
void ExpectResult(const std::string& what, ref::Type type, const ref::Value& result,
                  const std::optional<int32_t>& constant) {
  switch (type) {
    case ref::Type::Integer:
    case ref::Type::Color:
      EXPECT_EQ(result.i, constant.value_or(0)) << what;
      break;
    case ref::Type::Boolean:
      EXPECT_EQ(result.i, 0) << what << ": expected false";
      break;
    case ref::Type::Single:
    case ref::Type::Double:
      EXPECT_EQ(result.d, 0.0) << what << ": expected 0.0";
      break;
    case ref::Type::String:
    case ref::Type::Object:
      EXPECT_EQ(result.ref, nullptr) << what << ": expected nil";
      break;
    case ref::Type::None:
      break;
  }
}

// Gives back a result that should not have been there.
void Drop(ref::Host& host, ref::Type type, const ref::Value& result) {
  if (!result.ref) return;
  if (type == ref::Type::String)
    host.UnlockString(result.str());
  else
    host.UnlockObject(result.obj());
}

// The classes whose data an object of `className` holds, itself first.
std::vector<const ref::Registration*> Chain(const ref::Host& host, const std::string& className) {
  std::vector<const ref::Registration*> chain;
  for (const ref::Registration* r = host.FindClass(className); r;
       r = r->super ? host.FindClass(*r->super) : nullptr)
    chain.push_back(r);
  return chain;
}

// Instance data of every class in the chain, filled with a pattern first so
// that a routine writing zeros shows too.
struct Snapshot {
  std::vector<std::vector<uint8_t>> parts;
};

Snapshot Fill(ref::Host& host, HostObject object, const std::vector<const ref::Registration*>& chain) {
  Snapshot s;
  for (const ref::Registration* r : chain) {
    uint8_t* data = host.InstanceData(object, r->name);
    for (uint32_t i = 0; i < r->dataSize; ++i) data[i] = static_cast<uint8_t>(0x5A + i);
    s.parts.emplace_back(data, data + r->dataSize);
  }
  return s;
}

void ExpectUnchanged(const std::string& what, ref::Host& host, HostObject object,
                     const std::vector<const ref::Registration*>& chain, const Snapshot& before) {
  for (size_t k = 0; k < chain.size(); ++k) {
    const uint8_t* data = host.InstanceData(object, chain[k]->name);
    EXPECT_EQ(test_support::HexBytes(data, chain[k]->dataSize),
              test_support::HexBytes(before.parts[k]))
        << what << " changed the " << chain[k]->name << " data";
  }
}

TEST_F(StubSurface, EveryFixedMemberAnswersItsValueWhateverTheArguments) {
  int calls = 0;
  for (Arguments kind : {Arguments::Neutral, Arguments::Busy}) {
    for (const ref::Registration& r : host_->Registrations()) {
      bool global = r.kind == ref::RegistrationKind::Method;
      bool extension = r.kind == ref::RegistrationKind::Extension;
      std::string owner = global ? "" : r.name;
      auto chain = global || extension ? std::vector<const ref::Registration*>() : Chain(*host_, r.name);

      auto receiverFor = [&]() -> HostObject {
        if (global) return nullptr;
        return extension ? host_->Application() : host_->NewInstance(r.name);
      };

      for (const ref::MethodRecord& m : r.methods) {
        if (kWorking.count({owner, m.declaration})) continue;
        std::string what = (global ? "global " : r.name + " ") + m.declaration + " with " +
                           NameOf(kind) + " arguments";
        ref::LiveCounts live = host_->Live();
        {
          Sweep sweep(*host_);
          HostObject receiver = receiverFor();
          Snapshot before = Fill(*host_, receiver, chain);
          std::vector<ref::Arg> args = sweep.ArgsFor(m.parsed, kind);
          ref::Value result = host_->Call(receiver, owner, m.declaration, args);
          ++calls;
          auto constant = kConstants.find({owner, m.declaration});
          ExpectResult(what, m.parsed.result, result,
                       constant == kConstants.end() ? std::nullopt : std::optional<int32_t>(constant->second));
          if (!kWritesItsObject.count(m.declaration))
            ExpectUnchanged(what, *host_, receiver, chain, before);
          if (m.setter) {
            ref::Value assigned = sweep.ValueFor(m.parsed.result, m.parsed.resultName, kind);
            host_->Assign(receiver, owner, m.declaration, assigned);
            ExpectUnchanged("assigning to " + what, *host_, receiver, chain, before);
          }
          Drop(*host_, m.parsed.result, result);
          if (receiver) host_->UnlockObject(receiver);
        }
        EXPECT_EQ(host_->Live(), live) << what << " left something behind";
      }

      if (kind == Arguments::Busy) continue;  // properties take no arguments
      for (const ref::PropertyRecord& p : r.properties) {
        if (p.getter == kDirectField || kWorking.count({owner, p.name})) continue;
        std::string what = r.name + "." + p.name;
        HostObject receiver = receiverFor();
        Snapshot before = Fill(*host_, receiver, chain);
        ref::Value result = host_->Get(receiver, r.name, p.name);
        ++calls;
        auto constant = kConstants.find({owner, p.name});
        ExpectResult(what, ref::TypeFromName(p.type), result,
                     constant == kConstants.end() ? std::nullopt : std::optional<int32_t>(constant->second));
        ExpectUnchanged(what, *host_, receiver, chain, before);
        Drop(*host_, ref::TypeFromName(p.type), result);
        host_->UnlockObject(receiver);
      }
    }
  }
  // Every method of the classes, the extension and the globals, less the
  // working ones, twice; the four property getters that answer a constant once.
  EXPECT_GT(calls, 600);
  EXPECT_TRUE(host_->Messages().empty());
}

}  // namespace
}  // namespace lattice_test
