// The listener, timer and hot key classes as a program sees them: the state
// a new instance reads, the members that report -1, the Single storage, and
// the timer's two views of its period.
#include <limits>

#include "tidings_fixture.h"

namespace tidings_test {
namespace {

// The three classes that share CarbonListenerData, so one set of properties and byte offsets fits
// them all. The system events class has a smaller set of properties and is listed separately where
// it is tested.
const char* const kListeners[] = {"CarbonMonitorEventsXKZ", "CarbonApplicationEventsXKZ",
                                  "CarbonWindowsEventsXKZ"};

struct ReadCase {
  const char* cls;
  const char* property;
  ref::Value expected;
};

// Eight reads for each of the three listeners and eleven for the other classes, 35 in all. The
// reads are a selection: MouseX and MouseDeltaY, for instance, stand for the four Singles.
std::vector<ReadCase> FreshReads() {
  std::vector<ReadCase> cases;
  for (const char* cls : kListeners) {
    cases.push_back({cls, "Lasterror", ref::Value::Int(-1)});
    cases.push_back({cls, "Available", ref::Value::Bool(false)});
    cases.push_back({cls, "Tablet", ref::Value::Bool(false)});
    cases.push_back({cls, "TabletPoint", Nil()});
    cases.push_back({cls, "TabletProximity", Nil()});
    cases.push_back({cls, "MouseX", ref::Value::Single(0.0f)});
    cases.push_back({cls, "MouseDeltaY", ref::Value::Single(0.0f)});
    cases.push_back({cls, "EventCount", ref::Value::Int(0)});
  }
  // Two starting values differ from the general pattern. The timer's period is one second, which
  // has to show as 1000 in Period and 1.0 in PeriodSeconds, and the hot key's LastError is 0 where
  // the other classes start at -1.
  const std::vector<ReadCase> others = {
      {"CarbonSystemEventsXKZ", "Lasterror", ref::Value::Int(-1)},
      {"CarbonSystemEventsXKZ", "Available", ref::Value::Bool(false)},
      {"CarbonEventsIdleTimerXKZ", "Lasterror", ref::Value::Int(-1)},
      {"CarbonEventsIdleTimerXKZ", "Available", ref::Value::Bool(false)},
      {"CarbonEventsTimerXKZ", "Lasterror", ref::Value::Int(-1)},
      {"CarbonEventsTimerXKZ", "Available", ref::Value::Bool(false)},
      {"CarbonEventsTimerXKZ", "Mode", ref::Value::Int(0)},
      {"CarbonEventsTimerXKZ", "Period", ref::Value::Int(1000)},
      {"CarbonEventsTimerXKZ", "PeriodSeconds", ref::Value::Double(1.0)},
      {"CarbonHotKeyXKZ", "LastError", ref::Value::Int(0)},
      {"CarbonHotKeyXKZ", "KeyCode", ref::Value::Int(0)},
  };
  cases.insert(cases.end(), others.begin(), others.end());
  return cases;
}

TEST_F(Tidings, NewInstancesReadTheirInitialState) {
  for (const ReadCase& c : FreshReads()) {
    // A new object for each read, so no earlier read can influence it. The fixture keeps them all
    // and gives them back at the end of the test.
    HostObject object = New(c.cls);
    ref::Value got = Get(object, c.cls, c.property);
    EXPECT_TRUE(Same(c.expected, got)) << "new " << c.cls << "." << c.property << " reads "
                                       << Show(got) << ", expected " << Show(c.expected);
  }
}

// One call and where its error lands. The offset is the byte position of the error field in the
// instance data and must agree with errorProperty: the property is used to read the value, the
// offset to leave those bytes out of the comparison.
struct ErrorCase {
  const char* cls;
  const char* declaration;
  std::vector<ref::Value> args;
  const char* errorProperty;
  uint32_t errorOffset;
};

// Each member stores -1 in the error field over whatever the program put
// there, and nothing else in the instance changes. The hot key's LastError
// cannot be assigned; it starts at 0.
TEST_F(Tidings, ErrorReportingMembersStoreMinusOneAndNothingElse) {
  // Made directly from the host and not passed to Keep, so the test has to unlock it itself on its
  // last line.
  HostWindow window = host_->NewWindow();
  const std::vector<ErrorCase> cases = {
      {"CarbonMonitorEventsXKZ", "Listen", {}, "Lasterror", 12},
      {"CarbonApplicationEventsXKZ", "Listen", {}, "Lasterror", 12},
      {"CarbonWindowsEventsXKZ", "Listen(win as window)", {ref::Value::Object(window)}, "Lasterror", 12},
      {"CarbonWindowsEventsXKZ", "Listen(win as window)", {Nil()}, "Lasterror", 12},
      {"CarbonWindowsEventsXKZ", "ListenOnWindowsHandle(windowHandle as integer)", {ref::Value::Int(0x1234)}, "Lasterror", 12},
      {"CarbonSystemEventsXKZ", "Listen", {}, "Lasterror", 0},
      {"CarbonEventsTimerXKZ", "Create", {}, "Lasterror", 16},
      {"CarbonEventsIdleTimerXKZ", "Create(delay as double, interval as double)", {ref::Value::Double(0.5), ref::Value::Double(2.0)}, "Lasterror", 0},
      {"CarbonHotKeyXKZ", "AddKey(keycode as integer, keymodifier as integer, hotkeysignature as integer, hotkeyid as integer)", {ref::Value::Int(49), ref::Value::Int(256), ref::Value::Int(1), ref::Value::Int(2)}, "LastError", 16},
      {"CarbonHotKeyXKZ", "RemoveKey", {}, "LastError", 16},
  };
  // Taken after the table is built, so any reference the table's values may hold counts in both
  // readings and cancels out.
  int windowRefs = host_->RefCount(window);
  for (const ErrorCase& c : cases) {
    HostObject object = New(c.cls);
    // The hot key's LastError has no setter; it is left at its starting 0.
    bool assignable = host_->FindProperty(c.cls, c.errorProperty)->setter != nullptr;
    // Most of these classes start at -1 already. Without the 0 first, a method that stored nothing
    // would pass the check below.
    if (assignable) host_->Set(object, c.cls, c.errorProperty, ref::Value::Int(0));
    // The copy has to come after the assignment, or the 0 just stored would count as a change made
    // by the method.
    std::vector<uint8_t> before = Data(object, c.cls);
    std::vector<ref::Arg> args(c.args.begin(), c.args.end());
    host_->Call(object, c.cls, c.declaration, args);
    ref::Value error = Get(object, c.cls, c.errorProperty);
    EXPECT_EQ(error.i, -1) << c.cls << "." << c.declaration << ": " << c.errorProperty
                           << " reads " << Show(error);
    std::vector<uint8_t> after = Data(object, c.cls);
    // The error field is meant to differ, so its four bytes are blanked in both copies; for offset
    // 12 these are bytes 12 to 15. What remains must match byte for byte. The offset plus 4 must
    // not go past the end of the data.
    std::fill_n(before.begin() + c.errorOffset, 4, 0);
    std::fill_n(after.begin() + c.errorOffset, 4, 0);
    EXPECT_EQ(after, before) << c.cls << "." << c.declaration << " changed other fields";
  }
  EXPECT_EQ(host_->RefCount(window), windowRefs) << "Listen(win) kept or dropped the window";
  host_->UnlockObject(window);
}

// The four Single properties of a listener are four separate 4-byte floats at
// 28, 32, 36 and 40: a value reads back as the float nearest to it, and
// setting one leaves the others alone.
TEST_F(Tidings, SinglePropertiesHoldFourByteFloatsInTheirOwnSlots) {
  // None of these values is exact in binary, so storing each as a float really rounds it, and a
  // slot that kept the wider number would show.
  const struct {
    const char* name;
    uint32_t offset;
    double value;
  } singles[] = {{"MouseX", 28, 0.1}, {"MouseY", 32, -2.7}, {"MouseDeltaX", 36, 1e-3},
                 {"MouseDeltaY", 40, 12345.678}};
  for (const char* cls : kListeners) {
    for (const auto& set : singles) {
      // A new object for each assignment, so the other three slots are known to hold zero.
      HostObject object = New(cls);
      ref::Value assigned = ref::Value::Single(static_cast<float>(set.value));
      assigned.d = set.value;  // the program's 8-byte value, before narrowing
      host_->Set(object, cls, set.name, assigned);
      const float nearest = static_cast<float>(set.value);
      uint8_t* data = host_->InstanceData(object, cls);
      for (const auto& read : singles) {
        // Compares addresses to tell whether this is the property just set. That works only
        // because both loops bind references to the same array; with copies the two would never be
        // equal.
        const float expected = &read == &set ? nearest : 0.0f;
        ref::Value got = Get(object, cls, read.name);
        // Widening a float to a double is exact, so plain equality is right: after MouseX = 0.1
        // the expected number is the float nearest to 0.1, not 0.1 itself.
        EXPECT_EQ(got.d, static_cast<double>(expected))
            << cls << ": after " << set.name << " = " << set.value << ", " << read.name
            << " reads " << Show(got);
        float stored;
        std::memcpy(&stored, data + read.offset, 4);
        // Compares the bits, which is stricter than ==: a slot holding -0.0 would equal 0.0 as a
        // number but fails here.
        EXPECT_EQ(std::memcmp(&stored, &expected, 4), 0)
            << cls << ": after " << set.name << " = " << set.value << ", offset "
            << read.offset << " holds " << stored;
      }
    }
  }
}

// One assignment through either property, and what both must read afterwards.
struct PeriodCase {
  const char* property;  // the one assigned
  ref::Value value;
  int32_t period;
  double periodSeconds;
};

// This value has two meanings in the table. It is a valid period that reads back as itself, and it
// is also what Period reads when the product does not fit: 3e6 seconds would be 3000000000 ms,
// above the limit of 2147483647.
const int32_t kIntMin = std::numeric_limits<int32_t>::min();
// NaN is not equal to itself under ==, so the seconds are checked through Same and not with
// EXPECT_EQ.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Period is PeriodSeconds in milliseconds, truncated toward zero; outside the
// 32-bit range, and for NaN, it reads as the lowest integer.
const PeriodCase kPeriods[] = {
    {"Period", ref::Value::Int(1500), 1500, 1.5},
    {"Period", ref::Value::Int(-250), -250, -0.25},
    // Stored as N / 1000.0, a whole period reads back whole though the
    // product in milliseconds falls just short of it.
    {"Period", ref::Value::Int(1001), 1001, 1.001},
    {"Period", ref::Value::Int(-1001), -1001, -1.001},
    {"Period", ref::Value::Int(-2147483647 - 1), kIntMin, -2147483.648},
    {"Period", ref::Value::Int(2147483647), 2147483647, 2147483.647},
    {"PeriodSeconds", ref::Value::Double(0.0019999), 1, 0.0019999},
    {"PeriodSeconds", ref::Value::Double(-0.0019999), -1, -0.0019999},
    {"PeriodSeconds", ref::Value::Double(2147483.6479), 2147483647, 2147483.6479},
    {"PeriodSeconds", ref::Value::Double(2147483.649), kIntMin, 2147483.649},
    {"PeriodSeconds", ref::Value::Double(3e6), kIntMin, 3e6},
    {"PeriodSeconds", ref::Value::Double(-3e6), kIntMin, -3e6},
    {"PeriodSeconds", ref::Value::Double(kNaN), kIntMin, kNaN},
};

TEST_F(Tidings, TimerPeriodInMillisecondsViewsPeriodSeconds) {
  const char* timer = "CarbonEventsTimerXKZ";
  for (const PeriodCase& c : kPeriods) {
    HostObject object = New(timer);
    host_->Set(object, timer, c.property, c.value);
    ref::Value period = Get(object, timer, "Period");
    ref::Value seconds = Get(object, timer, "PeriodSeconds");
    ref::Value error = Get(object, timer, "Lasterror");
    ref::Value mode = Get(object, timer, "Mode");
    // For 0.0019999 seconds the product is 1.9999 ms and Period reads 1; the negative one reads
    // -1, not -2. 2147483.6479 seconds still fits, as 2147483647.9 is cut to 2147483647.
    EXPECT_EQ(period.i, c.period) << c.property << " = " << Show(c.value) << ": Period reads "
                                  << Show(period);
    EXPECT_TRUE(Same(ref::Value::Double(c.periodSeconds), seconds))
        << c.property << " = " << Show(c.value) << ": PeriodSeconds reads " << Show(seconds);
    // A new timer reads -1, so a 0 here shows that assigning either period property clears the
    // error, even when the value is NaN or out of range.
    EXPECT_EQ(error.i, 0) << c.property << " = " << Show(c.value) << ": Lasterror reads "
                          << Show(error);
    EXPECT_EQ(mode.i, 0) << c.property << " = " << Show(c.value) << ": Mode reads "
                         << Show(mode);
  }
}

TEST_F(Tidings, TimerModeClearsTheErrorAndCreateSetsItAgain) {
  const char* timer = "CarbonEventsTimerXKZ";
  HostObject object = New(timer);
  // 0.25 is exact in binary, so the last check can compare it with plain equality.
  host_->Set(object, timer, "PeriodSeconds", ref::Value::Double(0.25));
  host_->Set(object, timer, "Mode", ref::Value::Int(7));
  EXPECT_EQ(Get(object, timer, "Mode").i, 7);
  EXPECT_EQ(Get(object, timer, "Lasterror").i, 0) << "after Mode = 7";
  // Create reports its failure in Lasterror alone; the mode and the period assigned before have to
  // survive it.
  host_->Call(object, timer, "Create");
  EXPECT_EQ(Get(object, timer, "Lasterror").i, -1) << "after Create";
  EXPECT_EQ(Get(object, timer, "Mode").i, 7) << "after Create";
  EXPECT_EQ(Get(object, timer, "PeriodSeconds").d, 0.25) << "after Create";
}

}  // namespace
}  // namespace tidings_test
