// What the host receives from tidings.dll: the ten classes in order, their
// records, and the members that only answer a neutral value.
#include <set>

#include "tidings_fixture.h"

namespace tidings_test {
namespace {

// A stretch of neighbouring properties that share one group. A null group and an empty one are
// different expectations: the scrap's two properties have no group, the hot key's six have the
// group "".
struct GroupRun {
  const char* group;  // nullptr: no group at all
  int count;
};

// The run counts of a row must add up to its properties, since properties beyond the last run
// would go without a group check. For the listeners, 2 + 3 + 9 covers all 14.
struct ClassCase {
  const char* name;
  uint32_t dataSize;
  bool constructor;
  bool destructor;
  size_t properties;
  size_t methods;
  size_t events;
  std::vector<GroupRun> groups;  // property groups, run by run, in record order
};

const std::vector<GroupRun> kListenerGroups = {{"Status", 2}, {"Tablet", 3}, {"Mouse", 9}};

// Registration order: the records the listeners name come first.
const ClassCase kClasses[] = {
    {"CarbonEventsScrapXKZ", 8, false, false, 2, 15, 0, {{nullptr, 2}}},
    {"CarbonEventsTabletPointXKZ", 52, false, false, 13, 0, 0, {{nullptr, 13}}},
    {"CarbonEventsTabletProximityXKZ", 44, false, true, 11, 0, 0, {{nullptr, 11}}},
    {"CarbonMonitorEventsXKZ", 64, true, true, 14, 1, 9, kListenerGroups},
    {"CarbonApplicationEventsXKZ", 64, true, true, 14, 2, 29, kListenerGroups},
    {"CarbonSystemEventsXKZ", 16, true, true, 2, 1, 3, {{"Status", 2}}},
    {"CarbonWindowsEventsXKZ", 64, true, true, 14, 2, 27, kListenerGroups},
    {"CarbonHotKeyXKZ", 24, false, true, 6, 2, 0, {{"", 6}}},
    {"CarbonEventsTimerXKZ", 32, true, true, 5, 1, 1, {{"Status", 5}}},
    {"CarbonEventsIdleTimerXKZ", 16, true, true, 2, 1, 1, {{"Status", 2}}},
};

// The quotes keep an empty group, printed as "", apart from an absent one in failure messages.
std::string GroupText(const std::optional<std::string>& group) {
  return group ? "\"" + *group + "\"" : "no group";
}

TEST_F(Tidings, RegistersTheTenClassesInOrderWithTheirRecords) {
  const auto& regs = host_->Registrations();
  // The loop indexes kClasses by registration position, so a different number of registrations has
  // to stop the test here.
  ASSERT_EQ(regs.size(), std::size(kClasses));
  for (size_t i = 0; i < regs.size(); ++i) {
    const ClassCase& c = kClasses[i];
    const ref::Registration& r = regs[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(r.kind, ref::RegistrationKind::Class);
    EXPECT_EQ(r.name, c.name) << "registration " << i;
    EXPECT_FALSE(r.super.has_value());
    EXPECT_EQ(r.flags, 0u);
    EXPECT_EQ(r.dataSize, c.dataSize);
    // Only the presence of a routine is compared, here and for the destructor, not which routine
    // it is.
    EXPECT_EQ(r.constructor != nullptr, c.constructor);
    EXPECT_EQ(r.destructor != nullptr, c.destructor);
    EXPECT_EQ(r.properties.size(), c.properties);
    EXPECT_EQ(r.methods.size(), c.methods);
    EXPECT_EQ(r.events.size(), c.events);
    EXPECT_TRUE(r.sharedMethods.empty());
    for (const auto& m : r.methods) {
      // Compared as an optional, so the flags must be present and zero; a record without flags
      // fails as well.
      EXPECT_EQ(m.flags, std::optional<uint32_t>(0)) << m.declaration;
      EXPECT_EQ(m.setter, nullptr) << m.declaration;
    }
    // The index runs on across the groups. For a listener, Status covers properties 0 and 1,
    // Tablet 2 to 4 and Mouse 5 to 13.
    size_t p = 0;
    for (const GroupRun& run : c.groups) {
      // A wrong property count above only records a failure and the loop goes on, so the bound on
      // p keeps a shorter list from being read past its end.
      for (int k = 0; k < run.count && p < r.properties.size(); ++k, ++p) {
        const ref::PropertyRecord& prop = r.properties[p];
        // Left without a value for a null group. Assigning "" gives it a value, which does not
        // equal an absent group.
        std::optional<std::string> expected;
        if (run.group) expected = run.group;
        EXPECT_EQ(prop.group, expected)
            << prop.name << ": group " << GroupText(prop.group) << ", expected "
            << GroupText(expected);
        EXPECT_EQ(prop.flags, 0u) << prop.name;
      }
    }
  }
}

// Each 64-byte listener class finds its Single fields through its own record.
TEST_F(Tidings, EveryListenerClassHasItsOwnSingleRoutines) {
  // A set keeps one copy of each address, so a routine that serves two fields or two classes makes
  // it smaller than the number of entries put in.
  std::set<void*> routines;
  int singles = 0;
  for (const char* cls :
       {"CarbonMonitorEventsXKZ", "CarbonApplicationEventsXKZ", "CarbonWindowsEventsXKZ"}) {
    for (const char* name : {"MouseX", "MouseY", "MouseDeltaX", "MouseDeltaY"}) {
      const ref::PropertyRecord* p = host_->FindProperty(cls, name);
      ASSERT_NE(p, nullptr) << cls << "." << name;
      // The direct-field marker means the host reads or writes the field itself. It has to be
      // ruled out because this test is about real routines.
      EXPECT_NE(p->getter, kDirectField) << cls << "." << name;
      EXPECT_NE(p->setter, kDirectField) << cls << "." << name;
      routines.insert(p->getter);
      routines.insert(p->setter);
      singles += 2;
    }
  }
  // Three classes with four fields and two routines each give 24 addresses; one shared routine
  // would leave 23.
  EXPECT_EQ(routines.size(), static_cast<size_t>(singles));
}

// Because the addresses are equal, destroying a hot key runs the same code as calling RemoveKey. A
// change to that method is therefore also a change to destruction, and it must stay fit to run on
// an instance that is going away.
TEST_F(Tidings, HotKeyDestructorIsTheRoutineOfRemoveKey) {
  const ref::Registration* r = host_->FindClass("CarbonHotKeyXKZ");
  const ref::MethodRecord* removeKey = host_->FindMethod("CarbonHotKeyXKZ", "RemoveKey");
  // Both records are dereferenced next, so a missing class or method ends the test here.
  ASSERT_TRUE(r && removeKey);
  EXPECT_EQ(r->destructor, removeKey->function);
}

// Arguments for a member, from its parsed declaration: every reference nil,
// every string empty or a short text, numbers some non-zero value.
enum class ArgStyle { Nil, EmptyText, Text };

const char* StyleName(ArgStyle style) {
  return style == ArgStyle::Nil ? "nil" : style == ArgStyle::EmptyText ? "\"\"" : "\"TEXT\"";
}

// The type of result decides how an answer is compared. An expected value of type None matches
// whatever comes back, so for such a row only the check on the instance data can fail.
struct StubCase {
  const char* owner;
  const char* declaration;
  ref::Value result;
};

const StubCase kStubs[] = {
    {"CarbonEventsScrapXKZ", "DataSize(FlavorType as string) as integer", ref::Value::Int(0)},
    {"CarbonEventsScrapXKZ", "DataAvailable(FlavorType as string) as boolean", ref::Value::Bool(false)},
    {"CarbonEventsScrapXKZ", "GetData(FlavorType as string) as string", ref::Value::Nil(ref::Type::String)},
    {"CarbonEventsScrapXKZ", "AddData(FlavorType as string,data as string)", ref::Value()},
    {"CarbonEventsScrapXKZ", "TextAvailable as boolean", ref::Value::Bool(false)},
    {"CarbonEventsScrapXKZ", "TextSize as integer", ref::Value::Int(0)},
    {"CarbonEventsScrapXKZ", "GetText as string", ref::Value::Nil(ref::Type::String)},
    {"CarbonEventsScrapXKZ", "AddText(Text as string)", ref::Value()},
    {"CarbonEventsScrapXKZ", "UnicodeTextAvailable as boolean", ref::Value::Bool(false)},
    {"CarbonEventsScrapXKZ", "UnicodeTextSize as integer", ref::Value::Int(0)},
    {"CarbonEventsScrapXKZ", "GetUnicodeText as string", ref::Value::Nil(ref::Type::String)},
    {"CarbonEventsScrapXKZ", "AddUnicodeText(Text as string)", ref::Value()},
    {"CarbonEventsScrapXKZ", "PictAvailable as boolean", ref::Value::Bool(false)},
    {"CarbonEventsScrapXKZ", "Clear", ref::Value()},
    {"CarbonApplicationEventsXKZ", "CreateTypeStringWithOSType(ostype as string) as CFStringXKZ", ref::Value::Nil()},
};

// Every neutral member answers its value whatever it is given and whatever
// was called before it (the table runs twice on the same instances, so the
// queries also run after every Add and Clear), and leaves the instance data
// as it was.
TEST_F(Tidings, NeutralMembersAnswerTheirValueAndTouchNothing) {
  HostObject scrap = New("CarbonEventsScrapXKZ");
  // The fields are given non-zero values first; on an instance full of zeros, a member that
  // wrongly cleared its data would go unnoticed.
  host_->Set(scrap, "CarbonEventsScrapXKZ", "Handle", ref::Value::Int(77));
  host_->Set(scrap, "CarbonEventsScrapXKZ", "Release", ref::Value::Bool(true));
  HostObject application = New("CarbonApplicationEventsXKZ");
  host_->Set(application, "CarbonApplicationEventsXKZ", "Lasterror", ref::Value::Int(3));
  host_->Set(application, "CarbonApplicationEventsXKZ", "EventCount", ref::Value::Int(9));

  for (int pass = 1; pass <= 2; ++pass) {
    for (ArgStyle style : {ArgStyle::Nil, ArgStyle::EmptyText, ArgStyle::Text}) {
      for (const StubCase& c : kStubs) {
        // Looked up by the full declaration, so a changed parameter list or result type in the
        // plug-in shows up as a missing member. The parsed parameters then drive the arguments
        // built below.
        const ref::MethodRecord* m = host_->FindMethod(c.owner, c.declaration);
        ASSERT_NE(m, nullptr) << c.owner << " has no \"" << c.declaration << "\"";
        // The owner is wrapped in a string so that the text is compared and not the pointer.
        HostObject receiver = std::string(c.owner) == "CarbonEventsScrapXKZ" ? scrap : application;
        std::vector<ref::Arg> args;
        std::vector<HostString> made;
        for (const ref::Param& p : m->parsed.params) {
          // In the nil style a string parameter falls through to the next branch, which also gives
          // object parameters nil in each style. In the text style, AddData receives two separate
          // "TEXT" strings, one per parameter.
          if (p.type == ref::Type::String && style != ArgStyle::Nil) {
            made.push_back(host_->NewString(style == ArgStyle::Text ? "TEXT" : ""));
            args.push_back(ref::Value::String(made.back()));
          } else if (p.type == ref::Type::String || p.type == ref::Type::Object) {
            args.push_back(ref::Value::Nil(p.type));
          } else {
            args.push_back(ref::Value::Int(5));
          }
        }
        // Taken anew before each call, so a difference is blamed on the member that caused it. The
        // bytes are compared whole, which includes slots that no property exposes.
        std::vector<uint8_t> before = Data(receiver, c.owner);
        ref::Value got = host_->Call(receiver, c.owner, c.declaration, args);
        EXPECT_TRUE(Same(c.result, got))
            << c.owner << "." << c.declaration << " with " << StyleName(style)
            << " arguments, pass " << pass << ": answered " << Show(got) << ", expected "
            << Show(c.result);
        EXPECT_EQ(Data(receiver, c.owner), before)
            << c.owner << "." << c.declaration << " changed the instance data";
        // These arguments are passed by value, so their references are still the test's and are
        // given back once the call is over.
        for (HostString s : made) host_->UnlockString(s);
      }
    }
  }
}

// Every property a program can assign keeps what it was given, however many
// others are assigned after it: no two share storage. The timer is left out
// here: its three period and mode setters clear Lasterror by design, and
// Period and PeriodSeconds are two views of one value.
TEST_F(Tidings, EveryAssignablePropertyKeepsItsOwnValue) {
  // Walks what the host received rather than a fixed list, so a class added to the plug-in is
  // covered without a change here.
  for (const ref::Registration& r : host_->Registrations()) {
    if (r.name == "CarbonEventsTimerXKZ") continue;
    HostObject object = New(r.name);
    std::vector<std::pair<const ref::PropertyRecord*, ref::Value>> assigned;
    int k = 0;
    for (const ref::PropertyRecord& p : r.properties) {
      // Without a setter the property is read only. It is skipped before k is raised, so the
      // values number only the properties that are assigned.
      if (p.setter == nullptr) continue;
      ++k;
      ref::Value value;
      // The values differ from property to property where the type allows it: the first assignable
      // property gets 1001 as an integer or 1.25 as a single. The quarter is exact in binary, so
      // the value read back can be compared for equality. Booleans can only all be true, which
      // reveals an overlap only if another value disturbs them.
      switch (ref::TypeFromName(p.type)) {
        case ref::Type::Integer: value = ref::Value::Int(1000 + k); break;
        case ref::Type::Boolean: value = ref::Value::Bool(true); break;
        case ref::Type::Single: value = ref::Value::Single(k + 0.25f); break;
        // Each reference property gets a new object of its own, so comparing identities tells the
        // fields apart.
        default: value = ref::Value::Object(New("CarbonEventsTabletPointXKZ")); break;
      }
      host_->Set(object, r.name, p.name, value);
      // Stores the address of the record itself, which is why the loops take registrations and
      // properties by reference; a copy would be gone by the time it is read below.
      assigned.emplace_back(&p, value);
    }
    // Reading starts only after the last assignment. A check straight after each one would miss a
    // value overwritten by a later property.
    for (const auto& [p, value] : assigned) {
      ref::Value got = Get(object, r.name, p->name);
      EXPECT_TRUE(Same(value, got)) << r.name << "." << p->name << " was assigned "
                                    << Show(value) << ", reads " << Show(got);
    }
  }
}

// Lattice registers the classes Tidings' declarations name; loaded first into
// the same host, both sets of classes live side by side.
TEST(TidingsAfterLattice, LoadsBesideTheClassesItNames) {
  // This test makes its own host instead of using the fixture, which is set up with tidings.dll,
  // because here lattice.dll has to be loaded first.
  const std::string lattice = PluginPath("lattice.dll");
  ref::Host host;
  std::string error;
  ASSERT_TRUE(host.Load(lattice, &error)) << error;
  ASSERT_TRUE(host.Load(PluginPath("tidings.dll"), &error)) << error;
  EXPECT_NE(host.FindClass("CFStringXKZ"), nullptr);
  EXPECT_NE(host.FindClass("CFMutableArrayXKZ"), nullptr);
  int fromTidings = 0;
  // Both plug-ins' classes are in the same list, so the origin is checked; each match adds 1.
  for (const auto& r : host.Registrations()) fromTidings += r.plugin == "tidings.dll";
  EXPECT_EQ(fromTidings, 10);
  // Taken after both plug-ins are loaded, so the comparison at the end covers only the listener
  // and what the call made.
  ref::LiveCounts start = host.Live();
  HostObject listener = host.NewInstance("CarbonApplicationEventsXKZ");
  ASSERT_NE(listener, nullptr);
  std::vector<ref::Arg> args = {ref::Value::Nil(ref::Type::String)};
  ref::Value made = host.Call(listener, "CarbonApplicationEventsXKZ",
                              "CreateTypeStringWithOSType(ostype as string) as CFStringXKZ", args);
  // The answer is nil even though CFStringXKZ is now a registered class, and so there is no
  // returned reference to give back.
  EXPECT_EQ(made.ref, nullptr);
  // The listener must be released before the final comparison, which expects the live counts to be
  // back where they started.
  host.UnlockObject(listener);
  EXPECT_EQ(host.Live(), start);
}

}  // namespace
}  // namespace tidings_test
