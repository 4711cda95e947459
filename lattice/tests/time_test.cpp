// The time value classes as a program uses them: the two constructors, the
// time value inside a CFAbsoluteTimeXKZ, and the Gregorian fields with their
// widths.
#include <cmath>

#include "lattice_fixture.h"

namespace lattice_test {
namespace {

using TimeValues = LatticeHost;

const char* const kNewAbsolute = "NewCFAbsoluteTimeXKZ(time as double) as CFAbsoluteTimeXKZ";
const char* const kNewInterval = "NewCFTimeIntervalXKZ(time as double) as CFTimeIntervalXKZ";

struct ConstructorCase {
  const char* declaration;
  const char* className;
  double time;
};

// The times compare exactly because they must be stored as given. 1e300 is beyond single
// precision, so a constructor that narrowed the value would not give it back; 1.5 and -2.25 would
// survive the narrowing.
const ConstructorCase kConstructors[] = {
    {kNewAbsolute, "CFAbsoluteTimeXKZ", 1.5},
    {kNewAbsolute, "CFAbsoluteTimeXKZ", 0.0},
    {kNewInterval, "CFTimeIntervalXKZ", -2.25},
    {kNewInterval, "CFTimeIntervalXKZ", 1e300},
};

// The value is written where CFTimeIntervalXKZ keeps it; for an absolute time
// that is the superclass's data, not the place the subclass's own offset names.
TEST_F(TimeValues, ConstructorsFillTheTimeValueOfANewObject) {
  for (const ConstructorCase& c : kConstructors) {
    HostObject object = Own(CallGlobal(c.declaration, {ref::Value::Double(c.time)}));
    ASSERT_NE(object, nullptr) << c.declaration << " with " << c.time;
    EXPECT_EQ(host_->ClassName(object), c.className);
    EXPECT_EQ(host_->RefCount(object), 1) << c.declaration << ": the caller's one reference";
    EXPECT_EQ(host_->Get(object, "CFTimeIntervalXKZ", "Value").d, c.time)
        << c.declaration << " with " << c.time << ": Value";
    // Reads the bytes directly, since a constructor and a getter that agreed on a wrong place
    // would pass the check before this one.
    EXPECT_EQ(Field<double>(object, "CFTimeIntervalXKZ", 0), c.time)
        << c.declaration << " with " << c.time << ": CFTimeIntervalXKZ data";
  }
}

// Goes past the accessors in both directions: what the setter writes must appear at offset 0, and
// bytes put there directly must come back from the getter. CFAbsoluteTimeXKZ registers no data of
// its own.
TEST_F(TimeValues, ValueOfAnAbsoluteTimeLivesInItsTimeIntervalData) {
  HostObject time = New("CFAbsoluteTimeXKZ");
  host_->Set(time, "CFTimeIntervalXKZ", "Value", ref::Value::Double(10.0));
  EXPECT_EQ(Field<double>(time, "CFTimeIntervalXKZ", 0), 10.0);
  const double stored = -1234.5;
  std::memcpy(host_->InstanceData(time, "CFTimeIntervalXKZ"), &stored, sizeof stored);
  EXPECT_EQ(host_->Get(time, "CFTimeIntervalXKZ", "Value").d, stored);
  EXPECT_EQ(host_->Get(time, "CFAbsoluteTimeXKZ", "Date").obj(), nullptr);
}

struct NoObjectCase {
  const char* label;
  bool withhold;  // the host has no PluginNewInstance at all
};

class TimeConstructorsWithoutObjects : public LatticeHost,
                                       public ::testing::WithParamInterface<NoObjectCase> {
 protected:
  // Starts the host here because a missing entry is an option of the start and cannot wait for the
  // test body.
  void SetUp() override {
    ref::HostOptions options;
    if (GetParam().withhold) options.without = {"PluginNewInstance"};
    Start(options);
  }
};

TEST_P(TimeConstructorsWithoutObjects, AnswerNilAndLeaveNothingBehind) {
  for (const char* decl : {kNewAbsolute, kNewInterval}) {
    // The count runs on over both constructors, so each pass compares with its own starting value.
    int asked = host_->CallCount("PluginNewInstance");
    // Armed anew in each pass, as each constructor has to meet the failure.
    if (!GetParam().withhold) host_->FailOn("PluginNewInstance", 1);
    ref::Value result = CallGlobal(decl, {ref::Value::Double(3.0)});
    EXPECT_EQ(result.obj(), nullptr) << decl;
    // A failing host is asked once; one without the entry is never called.
    EXPECT_EQ(host_->CallCount("PluginNewInstance") - asked, GetParam().withhold ? 0 : 1) << decl;
    Own(result);
    // The test makes no object itself, so a default LiveCounts is the right measure.
    EXPECT_EQ(host_->Live(), ref::LiveCounts()) << decl;
  }
}

INSTANTIATE_TEST_SUITE_P(, TimeConstructorsWithoutObjects,
                         ::testing::Values(NoObjectCase{"Withheld", true},
                                           NoObjectCase{"Failing", false}),
                         [](const auto& info) { return std::string(info.param.label); });

// A Gregorian field as the instance data holds it.
struct FieldSpot {
  const char* className;
  const char* property;
  size_t offset;
  size_t width;  // 1, 4 or 8 (binary64)
};

// The date fields fill their 16 bytes without a gap. In the units the five integers end at byte 20
// and Seconds starts at 24, so bytes 20 to 23 belong to no field and must stay untouched by each
// setter.
const FieldSpot kGregorianFields[] = {
    {"CFGregorianDateXKZ", "Year", 0, 4},     {"CFGregorianDateXKZ", "Month", 4, 1},
    {"CFGregorianDateXKZ", "Day", 5, 1},      {"CFGregorianDateXKZ", "Hour", 6, 1},
    {"CFGregorianDateXKZ", "Minute", 7, 1},   {"CFGregorianDateXKZ", "Second", 8, 8},
    {"CFGregorianUnitsXKZ", "Years", 0, 4},   {"CFGregorianUnitsXKZ", "Months", 4, 4},
    {"CFGregorianUnitsXKZ", "Days", 8, 4},    {"CFGregorianUnitsXKZ", "Hours", 12, 4},
    {"CFGregorianUnitsXKZ", "Minutes", 16, 4}, {"CFGregorianUnitsXKZ", "Seconds", 24, 8},
};

// Byte fields get a full Integer too, so 300 reaches the setter as 300 and the narrowing to 44 is
// the plug-in's own.
ref::Value ValueFor(const FieldSpot& f, double v) {
  return f.width == 8 ? ref::Value::Double(v) : ref::Value::Int(static_cast<int32_t>(v));
}
double Number(const FieldSpot& f, const ref::Value& v) { return f.width == 8 ? v.d : v.i; }

// Fills the instance data with bytes that no field setter writes.
void Scribble(uint8_t* data, size_t size) {
  // A 32-byte block gets 0xA0 to 0xBF, all different, so a byte moved from a neighbour shows.
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(0xA0 + i);
}

struct Assignment {
  double written;
  double read;  // what the field reads back
};

// Byte fields keep the low 8 bits and read them without sign; the others
// store the value whole, with no calendar check.
const Assignment kByteAssignments[] = {{13, 13}, {256, 0}, {300, 44}, {-1, 255}, {0, 0}};
// 70000 does not fit 16 bits and 2147483647 is the largest value a 4-byte field holds, so a
// narrower store would show.
const Assignment kIntAssignments[] = {{-5, -5}, {70000, 70000}, {-90, -90}, {13, 13},
                                      {2147483647, 2147483647}};
// 1e-300 would become 0 in single precision.
const Assignment kDoubleAssignments[] = {{0.25, 0.25}, {-59.75, -59.75}, {1e-300, 1e-300}};

std::vector<Assignment> AssignmentsFor(const FieldSpot& f) {
  if (f.width == 1) return {std::begin(kByteAssignments), std::end(kByteAssignments)};
  if (f.width == 4) return {std::begin(kIntAssignments), std::end(kIntAssignments)};
  return {std::begin(kDoubleAssignments), std::end(kDoubleAssignments)};
}

TEST_F(TimeValues, GregorianFieldsStoreTheirWidthAndLeaveTheOthersAlone) {
  for (const FieldSpot& f : kGregorianFields) {
    HostObject object = New(f.className);
    EXPECT_EQ(Number(f, host_->Get(object, f.className, f.property)), 0.0)
        << f.className << "." << f.property << " of a new object";
    uint8_t* data = host_->InstanceData(object, f.className);
    size_t size = host_->FindClass(f.className)->dataSize;
    for (const Assignment& a : AssignmentsFor(f)) {
      // Scribbling comes before each assignment, and the copy after it, so a value left by the
      // previous assignment cannot pass for a fresh store.
      Scribble(data, size);
      std::vector<uint8_t> before(data, data + size);
      host_->Set(object, f.className, f.property, ValueFor(f, a.written));
      EXPECT_EQ(Number(f, host_->Get(object, f.className, f.property)), a.read)
          << f.className << "." << f.property << " set to " << a.written;
      for (size_t i = 0; i < size; ++i) {
        // Skips the field's own bytes: for Month, byte 4 is skipped, and bytes 0 to 3 and 5 to 15
        // must be as before.
        if (i >= f.offset && i < f.offset + f.width) continue;
        EXPECT_EQ(data[i], before[i]) << f.className << "." << f.property << " set to "
                                      << a.written << " changed byte " << i;
      }
      // Checks the stored bytes apart from the getter, which could otherwise hide a store in the
      // wrong place: 300 in a byte field must leave 44 there.
      if (f.width == 1) {
        EXPECT_EQ(data[f.offset], static_cast<uint8_t>(a.read)) << f.className << "." << f.property;
      } else if (f.width == 4) {
        EXPECT_EQ(Field<int32_t>(object, f.className, f.offset), a.read) << f.className << "." << f.property;
      } else {
        EXPECT_EQ(Field<double>(object, f.className, f.offset), a.read) << f.className << "." << f.property;
      }
    }
  }
}

}  // namespace
}  // namespace lattice_test
