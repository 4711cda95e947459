// What the host knows after loading lattice.dll: the classes in their order
// with their records, the global methods at their steps, and the routines
// that several members share.
#include <map>
#include <set>

#include "lattice_fixture.h"

namespace lattice_test {
namespace {

using Registrations = LatticeHost;

// The expected record of one class. Sizes and counts cover what the class registers itself,
// without what it inherits: CFStringXKZ has dataSize 0 although its superclass holds 20 bytes, and
// CFBooleanXKZ has no methods although CFObjectXKZ has 10.
struct ClassRow {
  const char* name;
  const char* super;  // nullptr for none
  uint32_t dataSize;
  bool constructor;
  bool destructor;
  size_t properties;
  size_t methods;
};

// In registration order; classes 22 to 29 follow the first four tables of
// global methods.
const ClassRow kClasses[] = {
    {"CFObjectXKZ", nullptr, 20, true, true, 3, 10},
    {"CFStringXKZ", "CFObjectXKZ", 0, false, false, 3, 19},
    {"CFMutableStringXKZ", "CFStringXKZ", 0, false, false, 0, 14},
    {"CFBooleanXKZ", "CFObjectXKZ", 0, false, false, 1, 0},
    {"CFNumberXKZ", "CFObjectXKZ", 0, false, false, 0, 7},
    {"CFDictionaryXKZ", "CFObjectXKZ", 0, false, false, 0, 9},
    {"CFMutableDictionaryXKZ", "CFDictionaryXKZ", 0, false, false, 0, 5},
    {"CFDictionaryListXKZ", nullptr, 12, false, true, 1, 3},
    {"CFArrayXKZ", "CFObjectXKZ", 0, false, false, 0, 8},
    {"CFMutableArrayXKZ", "CFArrayXKZ", 0, false, false, 0, 8},
    {"CFBinaryDataXKZ", "CFObjectXKZ", 0, false, false, 0, 7},
    {"CFMutableBinaryDataXKZ", "CFBinaryDataXKZ", 0, false, false, 0, 14},
    {"CFSetListXKZ", nullptr, 8, false, true, 1, 1},
    {"CFSetXKZ", "CFObjectXKZ", 0, false, false, 0, 7},
    {"CFMutableSetXKZ", "CFSetXKZ", 0, false, false, 0, 5},
    {"CFBagXKZ", "CFObjectXKZ", 0, false, false, 0, 7},
    {"CFMutableBagXKZ", "CFBagXKZ", 0, false, false, 0, 5},
    {"CFBagListXKZ", nullptr, 8, false, true, 1, 1},
    {"CFCharacterSetXKZ", "CFObjectXKZ", 0, false, false, 0, 3},
    {"CFMutableCharacterSetXKZ", "CFCharacterSetXKZ", 0, false, false, 0, 7},
    {"CFURLXKZ", "CFObjectXKZ", 0, false, false, 0, 33},
    {"CFBundleXKZ", "CFObjectXKZ", 0, false, false, 0, 29},
    {"CFTimeZoneXKZ", "CFObjectXKZ", 0, false, false, 0, 5},
    {"CFPreferencesXKZ", nullptr, 1, false, false, 1, 20},
    {"CFDateXKZ", "CFObjectXKZ", 0, false, false, 0, 3},
    {"CFGregorianDateXKZ", nullptr, 16, false, false, 6, 5},
    {"CFGregorianUnitsXKZ", nullptr, 32, false, false, 6, 0},
    {"CFTimeIntervalXKZ", nullptr, 8, false, false, 1, 0},
    {"CFAbsoluteTimeXKZ", "CFTimeIntervalXKZ", 0, false, false, 1, 6},
};

// One step of the registration sequence: classes (count of kClasses rows),
// global methods (the table's first row and size), or the extension.
struct Step {
  const char* entry;
  size_t count;
  const char* first;  // name of the first class, or declaration of the first global
};

// The counts add up to 106 registrations: 29 classes in two runs (21 and 8), 76 global methods in
// five tables and one extension. In a table of global methods the test checks the first
// declaration and the kind of each row, while class names are checked one by one. A row added to a
// table has to raise its count, or the next step starts one registration too early.
const Step kSequence[] = {
    {"PluginRegisterClass", 21, "CFObjectXKZ"},
    {"PluginRegisterMethod", 16, "kCFCharacterSetControl as integer"},
    {"PluginRegisterMethod", 9,
     "NewCFURLXKZMem(mem as memoryblock,len as integer,encoding as integer,baseurl as CFURLXKZ) as CFURLXKZ"},
    {"PluginRegisterMethod", 26, "NewCFStringXKZ(s as string) as CFStringXKZ"},
    {"PluginRegisterMethod", 5, "UseLattice"},
    {"PluginRegisterClass", 8, "CFBundleXKZ"},
    {"PluginRegisterClassExtension", 1, "application"},
    {"PluginRegisterMethod", 20, "kCFDateXKZTypeID as integer"},
};

// A global method arrives as a registration of its own with the declaration in its first method
// record, so that declaration identifies it; classes and the extension go by their name. The
// result refers into the registration and is valid as long as that is.
const std::string& NameOf(const ref::Registration& r) {
  return r.kind == ref::RegistrationKind::Method ? r.methods.at(0).declaration : r.name;
}

TEST_F(Registrations, ArriveInTheirStepsAndOrder) {
  const auto& regs = host_->Registrations();
  size_t at = 0;
  size_t classRow = 0;
  for (const Step& step : kSequence) {
    // Stops the test before regs[at] could read past the end; as no count in the sequence is 0,
    // passing it also makes the index on the next line valid.
    ASSERT_LE(at + step.count, regs.size()) << "registrations end before the step of " << step.first;
    EXPECT_EQ(NameOf(regs[at]), step.first) << "at registration " << at;
    for (size_t i = 0; i < step.count; ++i, ++at) {
      const ref::Registration& r = regs[at];
      EXPECT_STREQ(ref::EntryName(r.kind), step.entry) << "registration " << at << " (" << NameOf(r) << ")";
      if (r.kind != ref::RegistrationKind::Class) continue;
      // classRow runs on over the steps between the two runs of classes: the second run starts at
      // index 21, the CFBundleXKZ row. It is stepped before the message below, which thus counts
      // classes from 1.
      const ClassRow& row = kClasses[classRow++];
      EXPECT_EQ(r.name, row.name) << "class " << classRow;
    }
  }
  EXPECT_EQ(at, regs.size()) << "registrations after the last table";
  EXPECT_EQ(classRow, 29u);
}

TEST_F(Registrations, ClassRecordsCarryTheirShape) {
  for (const ClassRow& row : kClasses) {
    const ref::Registration* r = host_->FindClass(row.name);
    ASSERT_NE(r, nullptr) << row.name;
    SCOPED_TRACE(row.name);
    // A class without a superclass must have no value at all here; an empty name would fail.
    if (row.super)
      EXPECT_EQ(r->super, std::optional<std::string>(row.super));
    else
      EXPECT_FALSE(r->super.has_value());
    EXPECT_EQ(r->dataSize, row.dataSize);
    EXPECT_EQ(r->flags, 4u);
    EXPECT_EQ(r->constructor != nullptr, row.constructor);
    EXPECT_EQ(r->destructor != nullptr, row.destructor);
    EXPECT_EQ(r->properties.size(), row.properties);
    EXPECT_EQ(r->methods.size(), row.methods);
    EXPECT_TRUE(r->events.empty());
    EXPECT_TRUE(r->sharedMethods.empty());
  }
  // The loop keeps the last extension it meets; the sequence test is what holds their number to
  // one.
  const ref::Registration* ext = nullptr;
  for (const auto& r : host_->Registrations())
    if (r.kind == ref::RegistrationKind::Extension) ext = &r;
  ASSERT_NE(ext, nullptr);
  EXPECT_EQ(ext->name, "application");
  EXPECT_EQ(ext->flags, 4u);
  EXPECT_FALSE(ext->super.has_value());
  EXPECT_EQ(ext->dataSize, 0u);
  ASSERT_EQ(ext->methods.size(), 1u);
  EXPECT_EQ(ext->methods[0].declaration, "MainBundleXKZ as CFBundleXKZ");
}

// Flags are optional in the record, so the comparison fails on missing ones as well as on another
// number. Which CFStringXKZ members have a setter is settled in SharedRoutinesAreOneRoutine.
TEST_F(Registrations, EveryMethodCarriesFlagsFourAndOnlyStringMembersHaveSetters) {
  for (const auto& r : host_->Registrations()) {
    for (const auto& m : r.methods) {
      EXPECT_EQ(m.flags, std::optional<uint32_t>(4u)) << r.name << " " << m.declaration;
      if (r.name != "CFStringXKZ") {
        EXPECT_EQ(m.setter, nullptr) << r.name << " " << m.declaration;
      }
    }
  }
}

// A property without routines: getter and setter both hold the kDirectField marker, and param
// carries the byte offset in the owner's own data.
struct DirectField {
  const char* owner;
  const char* name;
  const char* type;
  uint32_t offset;
  uint32_t flags;
};

// The fields the host reads and writes itself.
const DirectField kDirectFields[] = {
    {"CFObjectXKZ", "Release", "Boolean", 0, 4},
    {"CFObjectXKZ", "Handle", "Integer", 4, 4},
    {"CFObjectXKZ", "Lasterror", "Integer", 8, 4},
    {"CFDictionaryListXKZ", "Count", "Integer", 0, 4},
    {"CFSetListXKZ", "Count", "Integer", 0, 6},
    {"CFBagListXKZ", "Count", "Integer", 0, 6},
    {"CFPreferencesXKZ", "KeyExistsAndHasValidFormat", "Boolean", 0, 6},
};

// Checks both directions: the listed fields carry the marker, and the second loop requires that no
// other property does. Without that loop a property that turned into a direct field by mistake
// would go unnoticed.
TEST_F(Registrations, PropertiesAreDirectFieldsExactlyWhereTheHostOwnsTheStorage) {
  std::set<std::string> direct;
  for (const DirectField& f : kDirectFields) {
    const ref::PropertyRecord* p = host_->FindProperty(f.owner, f.name);
    ASSERT_NE(p, nullptr) << f.owner << "." << f.name;
    direct.insert(std::string(f.owner) + "." + f.name);
    EXPECT_EQ(p->type, f.type) << f.owner << "." << f.name;
    EXPECT_EQ(p->getter, kDirectField) << f.owner << "." << f.name;
    EXPECT_EQ(p->setter, kDirectField) << f.owner << "." << f.name;
    EXPECT_EQ(p->param, f.offset) << f.owner << "." << f.name;
    EXPECT_EQ(p->flags, f.flags) << f.owner << "." << f.name;
  }
  for (const auto& r : host_->Registrations()) {
    for (const auto& p : r.properties) {
      std::string name = r.name + "." + p.name;
      EXPECT_FALSE(p.group.has_value()) << name;
      // Listed fields were checked above and may have flags 6, so the rules for properties backed
      // by routines do not apply to them. Those need a getter, while their setter may be null.
      if (direct.count(name)) continue;
      EXPECT_EQ(p.flags, 4u) << name;
      EXPECT_NE(p.getter, nullptr) << name;
      EXPECT_NE(p.getter, kDirectField) << name;
      EXPECT_NE(p.setter, kDirectField) << name;
      EXPECT_EQ(p.param, 0u) << name;
    }
  }
}

// Uses EXPECT because gtest's ASSERT macros work only in functions returning void. A missing
// member gives null after the failure is recorded, so two missing members that compare equal still
// fail the test.
void* FunctionOf(const ref::Host& host, const std::string& owner, const std::string& decl) {
  const ref::MethodRecord* m = host.FindMethod(owner, decl);
  EXPECT_NE(m, nullptr) << owner << " " << decl;
  return m ? m->function : nullptr;
}

TEST_F(Registrations, SharedRoutinesAreOneRoutine) {
  for (const char* owner : {"CFObjectXKZ", "CFDictionaryListXKZ"})
    EXPECT_EQ(FunctionOf(*host_, owner, "Close"), host_->FindClass(owner)->destructor) << owner;
  EXPECT_NE(host_->FindClass("CFObjectXKZ")->constructor, FunctionOf(*host_, "CFObjectXKZ", "Close"));

  void* convertFrom = FunctionOf(*host_, "CFStringXKZ", "Operator_Convert(v As String)");
  EXPECT_EQ(FunctionOf(*host_, "CFStringXKZ", "Operator_Convert as String"),
            FunctionOf(*host_, "CFStringXKZ", "Str as String"));
  const ref::Registration* string = host_->FindClass("CFStringXKZ");
  // The loop below goes by position, so the count must hold first; a member inserted in the middle
  // would shift the ones after it.
  ASSERT_EQ(string->methods.size(), 19u);
  for (size_t i = 0; i < string->methods.size(); ++i) {
    // Members count from 1: i = 7 is member 8 and has the setter, i = 8 is member 9 and has none,
    // i = 9 is member 10 and has it again. Ten of the 19 are assignable.
    size_t member = i + 1;
    bool assignable = member <= 8 || member == 10 || member == 11;
    EXPECT_EQ(string->methods[i].setter, assignable ? convertFrom : nullptr)
        << "CFStringXKZ member " << member << " " << string->methods[i].declaration;
  }

  // The Options form of Compare is a routine of its own, not the three-flag one.
  EXPECT_NE(FunctionOf(*host_, "CFStringXKZ", "Compare(other as CFStringXKZ, Options as integer) as integer"),
            FunctionOf(*host_, "CFStringXKZ",
                       "Compare(other as CFStringXKZ, CaseInsensitive as boolean, Numerically as boolean) as integer"));
}

}  // namespace
}  // namespace lattice_test
