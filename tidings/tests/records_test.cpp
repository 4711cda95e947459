// References the plug-in gives back: the variables GetFile clears, and what
// instances hold when they are destroyed.
#include "tidings_fixture.h"

namespace tidings_test {
namespace {

// The declaration picks the method in the call below and fixes the order of args: file is 0, type
// is 1, creator is 2 and flags is 3.
const char* const kGetFile =
    "GetFile(byref file as folderitem, byref type as string, byref creator as string, byref "
    "flags as integer) as boolean";

// The booleans also serve as numbers: type + creator is the count of string releases expected, so
// "all held" expects 2 and "file and creator held" expects 1.
struct GetFileCase {
  const char* label;
  bool file, type, creator;  // which variables hold a reference
};

const GetFileCase kGetFileCases[] = {
    {"all held", true, true, true},
    {"all nil", false, false, false},
    {"only the type held", false, true, false},
    {"file and creator held", true, false, true},
};

// Each held variable is given back once and cleared; flags is left as it was.
TEST_F(Tidings, GetFileClearsEveryHeldVariableWithOneReleaseEach) {
  HostObject scrap = New("CarbonEventsScrapXKZ");
  for (const GetFileCase& c : kGetFileCases) {
    HostFolderItem item = c.file ? host_->NewFolderItem("C:\\windows") : nullptr;
    if (item) host_->LockObject(item);  // the test's own reference outlives the call
    HostString type = c.type ? host_->NewString("TEXT") : nullptr;
    HostString creator = c.creator ? host_->NewString("ttxt") : nullptr;
    std::vector<ref::Arg> args = {
        ref::Arg::ByRef(ref::Value::Object(item)), ref::Arg::ByRef(ref::Value::String(type)),
        ref::Arg::ByRef(ref::Value::String(creator)), ref::Arg::ByRef(ref::Value::Int(5))};
    // The baselines are taken once the arguments exist and the extra lock is in place. The call
    // counters run on from case to case, so only differences say what this one call did.
    const ref::LiveCounts before = host_->Live();
    const int objectReleases = host_->CallCount("REALUnlockObject");
    const int stringReleases = host_->CallCount("REALUnlockString");

    ref::Value result = host_->Call(scrap, "CarbonEventsScrapXKZ", kGetFile, args);

    // False is the expected answer even when all three variables came in holding something.
    EXPECT_FALSE(result.i) << c.label << ": GetFile answered " << Show(result);
    EXPECT_EQ(args[0].value.ref, nullptr) << c.label << ": file not cleared";
    EXPECT_EQ(args[1].value.ref, nullptr) << c.label << ": type not cleared";
    EXPECT_EQ(args[2].value.ref, nullptr) << c.label << ": creator not cleared";
    // The 5 passed in is non-zero so that a flags variable wrongly reset to 0 would show.
    EXPECT_EQ(args[3].value.i, 5) << c.label << ": flags changed";
    EXPECT_EQ(host_->CallCount("REALUnlockObject") - objectReleases, c.file ? 1 : 0) << c.label;
    EXPECT_EQ(host_->CallCount("REALUnlockString") - stringReleases, c.type + c.creator)
        << c.label;
    // The test keeps no lock of its own on the strings, so the one release must end each of them:
    // with both held, the live count drops by 2. They must not be unlocked again here.
    EXPECT_EQ(host_->Live().strings, before.strings - c.type - c.creator) << c.label;
    if (item) {
      // The extra lock brought the item to two references. One release by GetFile leaves the
      // test's own, which the next line gives back.
      EXPECT_EQ(host_->RefCount(item), 1) << c.label << ": folder item references";
      host_->UnlockObject(item);
    }
  }
}

// An empty list means the destructor must release nothing.
struct DestroyCase {
  const char* cls;
  std::vector<std::pair<const char*, const char*>> held;  // property, class of what it holds
};

// The tablet proximity record gives back its UniqueID, and each 64-byte
// listener the two tablet records; a nil field costs no release.
const DestroyCase kDestroyCases[] = {
    {"CarbonEventsTabletProximityXKZ", {{"UniqueID", "CarbonEventsScrapXKZ"}}},
    {"CarbonEventsTabletProximityXKZ", {}},
    {"CarbonMonitorEventsXKZ",
     {{"TabletPoint", "CarbonEventsTabletPointXKZ"},
      {"TabletProximity", "CarbonEventsTabletProximityXKZ"}}},
    {"CarbonApplicationEventsXKZ", {{"TabletPoint", "CarbonEventsTabletPointXKZ"}}},
    {"CarbonWindowsEventsXKZ", {{"TabletProximity", "CarbonEventsTabletProximityXKZ"}}},
    {"CarbonWindowsEventsXKZ", {}},
    {"CarbonHotKeyXKZ", {}},
    {"CarbonEventsTimerXKZ", {}},
    {"CarbonEventsIdleTimerXKZ", {}},
    {"CarbonSystemEventsXKZ", {}},
    {"CarbonEventsScrapXKZ", {}},
    {"CarbonEventsTabletPointXKZ", {}},
};

// Names the case in failure messages, for example "CarbonMonitorEventsXKZ holding TabletPoint
// holding TabletProximity"; with nothing held it is the class name alone.
std::string Describe(const DestroyCase& c) {
  std::string text = c.cls;
  for (const auto& h : c.held) text += std::string(" holding ") + h.first;
  return text;
}

TEST_F(Tidings, DestructionGivesBackEachHeldReferenceOnce) {
  for (const DestroyCase& c : kDestroyCases) {
    // Made with NewInstance rather than New because the test itself drops the reference below, so
    // that destruction falls between the two counter readings.
    HostObject object = host_->NewInstance(c.cls);
    ASSERT_NE(object, nullptr) << c.cls;
    std::vector<HostObject> values;
    for (const auto& h : c.held) {
      values.push_back(New(h.second));
      host_->Set(object, c.cls, h.first, ref::Value::Object(values.back()));
      // One reference is the test's and one the field's. Without the second, the release counts
      // below would prove nothing, so the test stops here.
      ASSERT_EQ(host_->RefCount(values.back()), 2) << Describe(c) << ": the field holds one";
    }
    // Read after the assignments, so calls made while the fields were being set are not counted.
    const int releases = host_->CallCount("REALUnlockObject");
    host_->UnlockObject(object);
    EXPECT_EQ(host_->CallCount("REALUnlockObject") - releases, static_cast<int>(values.size()))
        << Describe(c) << ": releases by the destructor";
    // The total alone would pass if one field were released twice and another not at all; checking
    // that each value went from 2 back to 1 rules that out.
    for (size_t i = 0; i < values.size(); ++i)
      EXPECT_EQ(host_->RefCount(values[i]), 1) << Describe(c) << ": " << c.held[i].first;
  }
}

// A destructor that gives a field back also clears it, so running it again
// gives back nothing more.
TEST_F(Tidings, DestructorsClearWhatTheyGaveBack) {
  // The cases are picked by position: row 2 is the monitor listener with both tablet records, row
  // 0 the proximity record with its UniqueID. Reordering the table changes what is tested, and a
  // row that holds nothing would leave the field checks empty.
  const DestroyCase& listener = kDestroyCases[2];
  const DestroyCase& proximity = kDestroyCases[0];
  for (const DestroyCase* c : {&listener, &proximity}) {
    HostObject object = New(c->cls);
    std::vector<HostObject> values;
    for (const auto& h : c->held) {
      values.push_back(New(h.second));
      host_->Set(object, c->cls, h.first, ref::Value::Object(values.back()));
    }
    // The routine is called directly instead of by dropping the reference, so the instance stays
    // alive and its fields can still be read afterwards.
    auto destroy = reinterpret_cast<void (*)(HostObject)>(host_->FindClass(c->cls)->destructor);
    destroy(object);
    for (const auto& h : c->held) {
      ref::Value left = Get(object, c->cls, h.first);
      EXPECT_EQ(left.ref, nullptr) << Describe(*c) << ": " << h.first << " after destruction";
    }
    const int releases = host_->CallCount("REALUnlockObject");
    destroy(object);
    EXPECT_EQ(host_->CallCount("REALUnlockObject"), releases) << Describe(*c) << ": second run";
    // What remains is the test's own reference; a second release by the repeated run would have
    // taken it away.
    for (HostObject v : values) EXPECT_EQ(host_->RefCount(v), 1) << Describe(*c);
  }
}

}  // namespace
}  // namespace tidings_test
