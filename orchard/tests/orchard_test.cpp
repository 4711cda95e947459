// Orchard through the reference host: registration, the stub surface, the
// alias dates, the releases on destruction and the folder item path.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "host/files.h"
#include "host/host.h"
#include "tests/support/plugin_host.h"
#include "tests/support/printers.h"

namespace {

using ref::Arg;
using ref::Type;
using ref::Value;
using test_support::HexBytes;
using test_support::Show;

// PLUGIN_DIR has to be a macro that expands to a string literal, because it is joined to the file
// name by placing the two literals side by side.
const std::string kOrchard = ref::WindowsPath(PLUGIN_DIR "/orchard.dll");

// The tests share the base's host_, and each test hands back the references it obtained, so that
// counts of live strings and objects mean something. Tests that need a host lacking an entry call
// Start again with options.
class Orchard : public PluginHostTest {
 protected:
  Orchard() : PluginHostTest(kOrchard) {}

  // Gives back whatever reference a call handed over.
  void Release(const Value& value) {
    // A nil string or object carries no reference to give back. Integers, booleans and doubles
    // match neither branch below, so a caller can pass whatever a call answered without looking at
    // its type first.
    if (value.ref == nullptr) return;
    if (value.type == Type::String)
      host_->UnlockString(value.str());
    else if (value.type == Type::Object)
      host_->UnlockObject(value.obj());
  }

  // A receiver for a member of owner: a fresh instance of a class of the
  // plug-in, a host window or folder item, or none for global methods.
  HostObject NewReceiver(const std::string& owner) {
    // The caller owns the receiver and unlocks it when done. A global method gets null here, so
    // the unlock has to be guarded.
    if (owner.empty()) return nullptr;
    if (owner == "window") return host_->NewWindow();
    if (owner == "folderitem") return host_->NewFolderItem("C:\\orchard\\test dir");
    // Any other owner is taken as the name of a class the plug-in registered, such as
    // "AliasInfoXKZ", and the instance starts with zeroed data.
    return host_->NewInstance(owner);
  }
};

// --- registration -----------------------------------------------------------

TEST_F(Orchard, EntersMoviesBeforeRegisteringAnything) {
  const std::vector<std::string>& log = host_->CallLog();
  // RegisterPluginVersion is left out, so its place in the log has no bearing on the order checked
  // here.
  std::vector<std::string> pluginCalls;
  for (const std::string& entry : log)
    if (entry != "RegisterPluginVersion") pluginCalls.push_back(entry);
  // Fatal on purpose: front() on an empty vector is undefined, so the test must stop here if
  // nothing was logged.
  ASSERT_FALSE(pluginCalls.empty());
  EXPECT_EQ(pluginCalls.front(), "REALenterMovies");
  EXPECT_EQ(host_->CallCount("REALenterMovies"), 1);
}

// Both the order and the exact text count. Classes and extensions are compared by name, global
// methods by their whole declaration, including the capital S in "as String" of
// CurrentAppearanceThemeXKZ.
TEST_F(Orchard, RegistersClassesThenExtensionsThenGlobalMethodsInOrder) {
  const char* const expected[][2] = {
      {"PluginRegisterClass", "AliasInfoXKZ"},
      {"PluginRegisterClass", "CGSessionXKZ"},
      {"PluginRegisterClass", "PermissionsXKZ"},
      {"PluginRegisterClass", "FolderChangedNotificationXKZ"},
      {"PluginRegisterClassExtension", "window"},
      {"PluginRegisterClassExtension", "folderitem"},
      {"PluginRegisterMethod", "PathToFolderItemXKZ(path as string) as folderitem"},
      {"PluginRegisterMethod", "FolderItemToPathXKZ(file as folderitem) as string"},
      {"PluginRegisterMethod", "EnableAquaPrefMenuXKZ"},
      {"PluginRegisterMethod", "DisableAquaPrefMenuXKZ"},
      {"PluginRegisterMethod", "CurrentAppearanceThemeXKZ as String"},
      {"PluginRegisterMethod", "CGSessionXKZ as CGSessionXKZ"},
      {"PluginRegisterMethod", "ShowCharacterPaletteXKZ"},
      {"PluginRegisterMethod", "RunningOnCarbonXXKZ as boolean"},
      {"PluginRegisterMethod", "ClassicRunningXKZ as boolean"},
      {"PluginRegisterMethod", "OpenMacOSXPreferencesPaneXKZ(name as string) as integer"},
      {"PluginRegisterMethod", "GetSystemUIModeXKZ as integer"},
      {"PluginRegisterMethod", "GetSystemUIModeOptionsXKZ as integer"},
      {"PluginRegisterMethod", "SetSystemUIModeXKZ(mode as integer, Options as integer)"},
      {"PluginRegisterMethod", "GetHelpTagDelayXKZ as integer"},
      {"PluginRegisterMethod", "SetHelpTagDelayXKZ(value as integer)"},
      {"PluginRegisterMethod", "GetHelpTagDisplayedXKZ as boolean"},
      {"PluginRegisterMethod", "SetHelpTagDisplayedXKZ(value as boolean)"},
  };
  const std::vector<ref::Registration>& regs = host_->Registrations();
  // The sizes must agree before the loop, which indexes expected by the position in regs; a longer
  // list of registrations would read past the end of the table.
  ASSERT_EQ(regs.size(), sizeof(expected) / sizeof(expected[0]));
  for (size_t i = 0; i < regs.size(); ++i) {
    // A global method's registration is identified by the declaration of its first method record.
    // at(0) throws if the record list is empty, where [0] would be undefined.
    const std::string name =
        regs[i].kind == ref::RegistrationKind::Method ? regs[i].methods.at(0).declaration : regs[i].name;
    EXPECT_STREQ(ref::EntryName(regs[i].kind), expected[i][0]) << "registration " << i;
    EXPECT_EQ(name, expected[i][1]) << "registration " << i;
  }
}

// REALenterMovies is treated as optional: when the host cannot supply it, registration must still
// run to its end, giving the same 4 + 2 + 17 = 23 entries.
TEST_F(Orchard, RegistersEverythingOnAHostWithoutTheMoviesEntry) {
  ref::HostOptions options;
  options.without.push_back("REALenterMovies");
  // Starts the plug-in on a host with these options. The count of 23 below holds only for
  // registrations from this start, not added to those of an earlier one.
  Start(options);
  EXPECT_EQ(host_->Registrations().size(), 23u) << "4 classes, 2 extensions, 17 global methods";
  EXPECT_EQ(host_->CallCount("REALenterMovies"), 0) << "the call is skipped";
  // This is the last of the four classes in registration order, so finding it shows that the class
  // registrations ran through.
  EXPECT_NE(host_->FindClass("FolderChangedNotificationXKZ"), nullptr);
}

// The sizes tie in with the offsets in the next test. CGSessionXKZ has five four-byte slots at 0
// to 16, hence 20. PermissionsXKZ has 16 bytes but three properties at 4, 8 and 12, because offset
// 0 holds a reference without a property. A changed field layout needs both tables changed.
TEST_F(Orchard, ClassRecordsCarryTheirFlagsSizesAndPlainProperties) {
  struct Case {
    const char* name;
    uint32_t flags;
    uint32_t dataSize;
    size_t properties, methods, events;
    bool constructor;
  } cases[] = {
      {"AliasInfoXKZ", 0, 88, 17, 2, 0, false},
      {"CGSessionXKZ", 4, 20, 5, 0, 0, false},
      {"PermissionsXKZ", 4, 16, 3, 1, 0, false},
      {"FolderChangedNotificationXKZ", 4, 8, 2, 9, 1, true},
  };
  for (const Case& c : cases) {
    const ref::Registration* reg = host_->FindClass(c.name);
    // Stops the test on a missing class, since the record is dereferenced on the next lines.
    ASSERT_NE(reg, nullptr) << c.name;
    EXPECT_EQ(reg->flags, c.flags) << c.name;
    EXPECT_EQ(reg->dataSize, c.dataSize) << c.name;
    EXPECT_FALSE(reg->super.has_value()) << c.name;
    EXPECT_EQ(reg->properties.size(), c.properties) << c.name;
    EXPECT_EQ(reg->methods.size(), c.methods) << c.name;
    EXPECT_EQ(reg->events.size(), c.events) << c.name;
    EXPECT_TRUE(reg->sharedMethods.empty()) << c.name;
    // Comparing the two null tests as booleans checks both directions:
    // FolderChangedNotificationXKZ must have a constructor and the other three must not. A
    // destructor, in contrast, is required of all four.
    EXPECT_EQ(reg->constructor != nullptr, c.constructor) << c.name;
    EXPECT_NE(reg->destructor, nullptr) << c.name;
    for (const ref::PropertyRecord& p : reg->properties) {
      EXPECT_EQ(p.flags, 6u) << c.name << "." << p.name;
      EXPECT_FALSE(p.group.has_value()) << c.name << "." << p.name;
    }
  }
  const ref::Registration* notification = host_->FindClass("FolderChangedNotificationXKZ");
  // Guards the index below: the loop's check of the event count does not stop the test when it
  // fails.
  ASSERT_EQ(notification->events.size(), 1u);
  EXPECT_EQ(notification->events[0].declaration,
            "DirectoryChanged(message as integer, flags as integer)");
  for (const ref::Registration& reg : host_->Registrations())
    if (reg.kind == ref::RegistrationKind::Extension) {
      EXPECT_EQ(reg.flags, 4u) << reg.name;
    }
}

// Each property lands on its own field: set through the host, it shows at its
// offset in the instance data and reads back; the rest of the data stays 0.
TEST_F(Orchard, PropertiesAreStoredAtTheirFields) {
  // The offset is the byte position within the instance data. Booleans also sit in slots of their
  // own at multiples of four, and the two doubles lie at 8 and 16, both multiples of eight.
  struct Case {
    const char* cls;
    const char* property;
    Type type;
    uint32_t offset;
  } cases[] = {
      {"AliasInfoXKZ", "Flags", Type::Integer, 76},
      {"AliasInfoXKZ", "PathString", Type::String, 72},
      {"AliasInfoXKZ", "VolumeName", Type::String, 68},
      {"AliasInfoXKZ", "TargetName", Type::String, 64},
      {"AliasInfoXKZ", "Signature", Type::Integer, 60},
      {"AliasInfoXKZ", "VolumeIsEjectable", Type::Boolean, 56},
      {"AliasInfoXKZ", "FilesystemID", Type::Integer, 52},
      {"AliasInfoXKZ", "IsDirectory", Type::Boolean, 48},
      {"AliasInfoXKZ", "NodeID", Type::Integer, 44},
      {"AliasInfoXKZ", "VolumeHasPersistentFileIDs", Type::Boolean, 40},
      {"AliasInfoXKZ", "ParentDirID", Type::Integer, 36},
      {"AliasInfoXKZ", "FileCreator", Type::String, 32},
      {"AliasInfoXKZ", "FileType", Type::String, 28},
      {"AliasInfoXKZ", "VolumeIsAutomounted", Type::Boolean, 24},
      {"AliasInfoXKZ", "TargetCreateDate", Type::Double, 16},
      {"AliasInfoXKZ", "VolumeCreateDate", Type::Double, 8},
      {"AliasInfoXKZ", "VolumeIsBootVolume", Type::Boolean, 0},
      {"CGSessionXKZ", "UserID", Type::Integer, 0},
      {"CGSessionXKZ", "UserName", Type::String, 8},
      {"CGSessionXKZ", "ConsoleSet", Type::Integer, 16},
      {"CGSessionXKZ", "OnConsole", Type::Boolean, 4},
      {"CGSessionXKZ", "LoginDone", Type::Boolean, 12},
      {"PermissionsXKZ", "UserID", Type::Integer, 4},
      {"PermissionsXKZ", "GroupID", Type::Integer, 8},
      {"PermissionsXKZ", "Access", Type::Integer, 12},
      {"FolderChangedNotificationXKZ", "Lasterror", Type::Integer, 4},
      {"FolderChangedNotificationXKZ", "Handle", Type::Integer, 0},
  };
  for (const Case& c : cases) {
    const std::string where = std::string(c.cls) + "." + c.property;
    const ref::Registration* reg = host_->FindClass(c.cls);
    ASSERT_NE(reg, nullptr) << c.cls;
    // A new instance for each property keeps the background at zero, so a value left by an earlier
    // case cannot hide or imitate a stray write.
    HostObject obj = host_->NewInstance(c.cls);
    ASSERT_NE(obj, nullptr) << c.cls;
    Value value;
    std::vector<uint8_t> field;
    HostString text = nullptr;
    switch (c.type) {
      case Type::Integer:
        // The bytes of this value are all different and nonzero, 0xF8A432EB, so a shortened,
        // shifted or byte-swapped store shows in the comparison.
        value = Value::Int(-123456789);
        field.resize(4);
        std::memcpy(field.data(), &value.i, 4);
        break;
      case Type::Boolean:
        value = Value::Bool(true);
        // One byte, not four: with the rest of expected at zero, the other three bytes of the slot
        // must stay 0. For IsDirectory that means 1 at offset 48 and 0 at 49 to 51.
        field = {1};
        break;
      case Type::Double: {
        // Far below the range of a float, so a value that passed through single precision would
        // come back as negative zero instead of this number.
        value = Value::Double(-2.5e-300);
        field.resize(8);
        std::memcpy(field.data(), &value.d, 8);
        break;
      }
      default: {
        // In this table the default case means String. NewString gives the test one reference, and
        // the field takes another when the property is set.
        text = host_->NewString("orchard");
        value = Value::String(text);
        field.resize(4);
        // The field holds the string reference itself, not the characters. Copying four bytes
        // assumes 32-bit pointers, as the instance layout does.
        std::memcpy(field.data(), &text, 4);
        break;
      }
    }
    host_->Set(obj, c.cls, c.property, value);
    const uint8_t* data = host_->InstanceData(obj, c.cls);
    // The whole instance is compared, not just the one field: an image of dataSize zero bytes gets
    // the value at its offset, and any other nonzero byte fails the test.
    std::vector<uint8_t> expected(reg->dataSize, 0);
    std::memcpy(expected.data() + c.offset, field.data(), field.size());
    EXPECT_EQ(HexBytes(data, reg->dataSize), HexBytes(expected)) << where;

    Value back = host_->Get(obj, c.cls, c.property);
    switch (c.type) {
      case Type::Double: EXPECT_EQ(back.d, value.d) << where; break;
      // Strings are compared by reference: the getter has to answer the very string that was
      // stored, so an equal copy would fail.
      case Type::String: EXPECT_EQ(back.ref, text) << where; break;
      default: EXPECT_EQ(back.i, value.i) << where; break;
    }
    // Three references to a string exist at this point: the one Get handed over, the test's own
    // and the field's. The first two are dropped here and on the next line; the last goes when the
    // instance is destroyed.
    Release(back);
    if (text) host_->UnlockString(text);
    host_->UnlockObject(obj);
  }
}

// --- the stub surface -------------------------------------------------------

// Every method record Orchard registers, but UnixpathXKZ (tested below): what
// it answers with neutral arguments (or the arguments given), whether it can
// be assigned to (assigning changes what it reads: nothing), and whether it
// reports the missing facility in Lasterror. Class members must leave every
// other field of their instance alone.
struct StubRow {
  const char* owner;  // "" for global methods
  // Together with the owner this identifies the member. The full declaration is needed because
  // names are overloaded: SubscribeByPath, Subscribe and TransitionWindowXKZ each have several
  // rows that differ only in their parameters.
  const char* declaration;
  uint32_t flags;
  Value result;
  // Compared with whether the record has a setter. The members marked true take no parameters, so
  // the test can read them back without arguments.
  bool assignable;
  // When set, the call must leave -1 in the instance's Lasterror, and the expected instance data
  // is altered to match.
  bool setsLastError;
  std::vector<Value> args;  // empty: neutral arguments
};

// A default Value has the type None, the answer of a declaration without a result. The nil
// constants below keep their type, so a nil string and a nil object do not count as the same
// answer.
const Value kNothing;
const Value kFalse = Value::Bool(false);
const Value kMinusOne = Value::Int(-1);
const Value kZero = Value::Int(0);
const Value kNilString = Value::Nil(Type::String);
const Value kNilObject = Value::Nil(Type::Object);

const std::vector<StubRow>& StubRows() {
  // Built on the first call, from within a test, by which time the constants above have been
  // initialised. The rows copy those constants.
  static const std::vector<StubRow> rows = {
      {"AliasInfoXKZ", "Constructor(AliasHandle as integer)", 4, kNothing, false, false, {Value::Int(0x12345678)}},
      {"AliasInfoXKZ", "Constructor", 4, kNothing, false, false, {}},
      {"PermissionsXKZ", "SetPermissions as integer", 4, kMinusOne, false, false, {}},
      {"FolderChangedNotificationXKZ", "Unsubscribe", 4, kNothing, false, true, {}},
      {"FolderChangedNotificationXKZ", "Directory as folderitem", 4, kNilObject, false, true, {}},
      {"FolderChangedNotificationXKZ", "SubscribeByPath(path as string)", 4, kNothing, false, true, {}},
      {"FolderChangedNotificationXKZ", "Subscribe(dir as folderitem)", 4, kNothing, false, true, {}},
      {"FolderChangedNotificationXKZ", "SubscribeByPath(path as string, flags as integer)", 4, kNothing, false, true, {Value::Nil(Type::String), Value::Int(7)}},
      {"FolderChangedNotificationXKZ", "Subscribe(dir as folderitem, flags as integer)", 4, kNothing, false, true, {Value::Nil(Type::Object), Value::Int(-7)}},
      {"FolderChangedNotificationXKZ", "Notify(dir as folderitem)", 4, kNothing, false, true, {}},
      {"FolderChangedNotificationXKZ", "NotifyByPath(path as string)", 4, kNothing, false, true, {}},
      {"FolderChangedNotificationXKZ", "NotifyAll", 4, kNothing, false, true, {}},
      {"window", "TransitionWindowXKZ(parent as window, effect as integer, action as integer, left as integer, top as integer, width as integer, height as integer, async as boolean, duration as double) as integer", 4, kMinusOne, false, false,
       {Value::Nil(Type::Object), Value::Int(3), Value::Int(1), Value::Int(-10), Value::Int(20), Value::Int(300), Value::Int(200), Value::Bool(true), Value::Double(-1.5)}},
      {"window", "TransitionWindowXKZ(parent as window, effect as integer, action as integer, async as boolean, duration as double) as integer", 4, kMinusOne, false, false,
       {Value::Nil(Type::Object), Value::Int(1), Value::Int(2), Value::Bool(true), Value::Double(-0.25)}},
      {"window", "TransitionWindowXKZ(parent as window, effect as integer, action as integer, left as integer, top as integer, width as integer, height as integer) as integer", 4, kMinusOne, false, false, {}},
      {"window", "TransitionWindowXKZ(parent as window, effect as integer, action as integer) as integer", 4, kMinusOne, false, false, {}},
      {"window", "ExposeHiddenXKZ as boolean", 4, kFalse, true, false, {}},
      {"window", "ToolbarVisibleXKZ as boolean", 4, kFalse, true, false, {}},
      {"window", "ShowHideToolbarXKZ(animate as boolean, value as boolean)", 4, kNothing, false, false, {Value::Bool(true), Value::Bool(true)}},
      {"window", "UpdateNowXKZ", 4, kNothing, false, false, {}},
      {"window", "UpdateNowRectXKZ(left as integer, top as integer, width as integer, height as integer)", 4, kNothing, false, false, {}},
      {"window", "UpdateDockWindowXKZ", 4, kNothing, false, false, {}},
      {"window", "AlternateTitleXKZ as string", 4, kNilString, true, false, {}},
      {"window", "ScreenshotWindowXKZ as picture", 0, kNilObject, false, false, {}},
      {"window", "ScreenshotWindowRectXKZ(left as integer, top as integer, width as integer, height as integer) as picture", 0, kNilObject, false, false,
       {Value::Int(0), Value::Int(0), Value::Int(100), Value::Int(100)}},
      {"window", "GrowBoxTransparentXKZ as boolean", 4, kFalse, true, false, {}},
      {"folderitem", "AliasInfoXKZ as AliasInfoXKZ", 4, kNilObject, false, false, {}},
      {"folderitem", "PermissionsXKZ as PermissionsXKZ", 4, kNilObject, false, false, {}},
      {"", "PathToFolderItemXKZ(path as string) as folderitem", 4, kNilObject, false, false, {}},
      {"", "FolderItemToPathXKZ(file as folderitem) as string", 4, kNilString, false, false, {}},
      {"", "EnableAquaPrefMenuXKZ", 4, kNothing, false, false, {}},
      {"", "DisableAquaPrefMenuXKZ", 4, kNothing, false, false, {}},
      {"", "CurrentAppearanceThemeXKZ as String", 4, kNilString, false, false, {}},
      {"", "CGSessionXKZ as CGSessionXKZ", 4, kNilObject, false, false, {}},
      {"", "ShowCharacterPaletteXKZ", 4, kNothing, false, false, {}},
      {"", "RunningOnCarbonXXKZ as boolean", 4, kFalse, false, false, {}},
      {"", "ClassicRunningXKZ as boolean", 4, kFalse, false, false, {}},
      {"", "OpenMacOSXPreferencesPaneXKZ(name as string) as integer", 4, kMinusOne, false, false, {}},
      {"", "GetSystemUIModeXKZ as integer", 4, kMinusOne, false, false, {}},
      {"", "GetSystemUIModeOptionsXKZ as integer", 4, kMinusOne, false, false, {}},
      {"", "SetSystemUIModeXKZ(mode as integer, Options as integer)", 4, kNothing, false, false, {Value::Int(3), Value::Int(4)}},
      {"", "GetHelpTagDelayXKZ as integer", 4, kZero, false, false, {}},
      {"", "SetHelpTagDelayXKZ(value as integer)", 4, kNothing, false, false, {Value::Int(500)}},
      {"", "GetHelpTagDisplayedXKZ as boolean", 4, kFalse, false, false, {}},
      {"", "SetHelpTagDisplayedXKZ(value as boolean)", 4, kNothing, false, false, {Value::Bool(true)}},
  };
  return rows;
}

bool SameResult(const Value& got, const Value& want) {
  // The type is part of the answer: a Boolean false does not pass for an Integer 0, though both
  // hold zero.
  if (got.type != want.type) return false;
  switch (want.type) {
    case Type::None: return true;
    case Type::String:
    // The table expects no string or object other than nil, so want.ref is not looked at. A row
    // expecting a real reference would need a different comparison.
    case Type::Object: return got.ref == nullptr;
    case Type::Single:
    case Type::Double: return got.d == want.d;
    default: return got.i == want.i;
  }
}

// A value of the member's type that differs from its neutral reading.
Value AssignedValue(ref::Host& host, Type type) {
  switch (type) {
    // Neutral readings are false, nil and 0 or -1, so true, a real string and 1 each differ from
    // them. If a setter did store something, the next read would show it. For a string the caller
    // receives a reference it must release.
    case Type::Boolean: return Value::Bool(true);
    case Type::String: return Value::String(host.NewString("assigned"));
    default: return Value::Int(1);
  }
}

// First the table and the registrations are matched in both directions, so a new method without a
// row fails. Then each row is called on a fresh receiver and its answer, its setter and its
// instance data are checked.
TEST_F(Orchard, StubMembersAnswerTheirNeutralResultAndChangeNothing) {
  // Every registered method has a row, and every row a registered method.
  std::set<std::pair<std::string, std::string>> registered;
  for (const ref::Registration& reg : host_->Registrations()) {
    // Global methods are listed under the empty owner, the same key that the rows, NewReceiver and
    // the member lookup use.
    std::string owner = reg.kind == ref::RegistrationKind::Method ? "" : reg.name;
    for (const ref::MethodRecord& m : reg.methods) registered.insert({owner, m.declaration});
  }
  // The one member with a real answer; it would break the neutral results expected here.
  registered.erase({"folderitem", "UnixpathXKZ as string"});
  std::set<std::pair<std::string, std::string>> listed;
  for (const StubRow& row : StubRows()) listed.insert({row.owner, row.declaration});
  for (const auto& m : registered)
    EXPECT_TRUE(listed.count(m)) << "no row for " << m.first << " " << m.second;
  for (const auto& m : listed)
    EXPECT_TRUE(registered.count(m)) << "not registered: " << m.first << " " << m.second;

  // Twice over, so that no member answers differently once the others (the
  // Set... members among them) have run.
  for (int pass = 1; pass <= 2; ++pass) {
    for (const StubRow& row : StubRows()) {
      const std::string where = std::string(row.owner) + " " + row.declaration + " (pass " +
                                std::to_string(pass) + ")";
      const ref::MethodRecord* record = host_->FindMethod(row.owner, row.declaration);
      // Stops at the first row that cannot be found, because the record is dereferenced below for
      // its flags, setter and parsed declaration.
      ASSERT_NE(record, nullptr) << where;
      EXPECT_EQ(record->flags, row.flags) << where;
      EXPECT_EQ(record->setter != nullptr, row.assignable) << where;

      HostObject receiver = NewReceiver(row.owner);
      // For window, folder item and global rows there is no plug-in class to find, and the checks
      // of the instance data are skipped.
      const ref::Registration* cls = host_->FindClass(row.owner);
      std::vector<uint8_t> before;
      if (cls) {
        // Distinct values in every integer field, so a stray write shows.
        int32_t n = 1000;
        // Numbering starts at 1000, so the two integers of FolderChangedNotificationXKZ hold 1000
        // and 1001. A zero written where it does not belong would go unseen on a fresh instance,
        // but not over these.
        for (const ref::PropertyRecord& p : cls->properties)
          if (ref::TypeFromName(p.type) == Type::Integer)
            host_->Set(receiver, row.owner, p.name, Value::Int(n++));
        const uint8_t* data = host_->InstanceData(receiver, row.owner);
        // A copy, since the data behind the pointer may change during the call. It is taken after
        // the fields are filled and serves as the expected image afterwards.
        before.assign(data, data + cls->dataSize);
        if (row.setsLastError) {
          const ref::PropertyRecord* lastError = host_->FindProperty(row.owner, "Lasterror");
          ASSERT_NE(lastError, nullptr) << where;
          const int32_t minusOne = -1;
          // The property record's param serves as the byte offset of the field. For Lasterror,
          // bytes 4 to 7 of the image become FF while Handle at 0 keeps its number, so the later
          // comparison demands this one change and no other.
          std::memcpy(before.data() + lastError->param, &minusOne, 4);
        }
      }

      std::vector<Arg> args;
      // An empty list also stands for a method without parameters, so a row cannot ask for a call
      // with no arguments where the declaration has some.
      if (row.args.empty()) {
        args = ref::NeutralArgs(record->parsed);
      } else {
        for (const Value& v : row.args) args.push_back(Arg(v));
      }
      Value got = host_->Call(receiver, row.owner, row.declaration, args);
      EXPECT_TRUE(SameResult(got, row.result))
          << where << ": answered " << Show(got) << ", expected " << Show(row.result);
      // Matters when the check above failed: a member that answered a real string or object would
      // otherwise leave its reference behind.
      Release(got);

      if (row.assignable) {
        Value assigned = AssignedValue(*host_, record->parsed.result);
        // Assignment goes through the record's setter, on the same receiver that was just read.
        // The following call must still give the neutral answer.
        host_->Assign(receiver, row.owner, row.declaration, assigned);
        Release(assigned);
        Value after = host_->Call(receiver, row.owner, row.declaration);
        EXPECT_TRUE(SameResult(after, row.result))
            << where << ": after assigning " << Show(assigned) << " reads " << Show(after)
            << ", expected " << Show(row.result);
        Release(after);
      }

      if (cls) {
        // The data is fetched again after the call and any assignment, and compared over the full
        // dataSize.
        const uint8_t* data = host_->InstanceData(receiver, row.owner);
        EXPECT_EQ(HexBytes(data, cls->dataSize), HexBytes(before))
            << where << ": instance data after the call";
      }
      // Global methods have no receiver to give back.
      if (receiver) host_->UnlockObject(receiver);
    }
  }
}

// --- the alias dates --------------------------------------------------------

uint64_t Bits(double d) {
  // Comparing bits is stricter than ==, which takes -0.0 and 0.0 for equal. memcpy is the defined
  // way to see a double's bytes; 3.25 gives 0x400A000000000000.
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  return bits;
}

// The two dates are neighbours, at 8 to 15 and 16 to 23. Each is set in turn on a fresh instance,
// then checked through its getter and in the raw data, while the other must remain zero.
TEST_F(Orchard, AliasDatesKeepTheirOwnEightBytes) {
  struct Case {
    const char* property;
    uint32_t offset;
    const char* other;
    uint32_t otherOffset;
  } fields[] = {
      {"TargetCreateDate", 16, "VolumeCreateDate", 8},
      {"VolumeCreateDate", 8, "TargetCreateDate", 16},
  };
  // Chosen to expose lost bits: -0.0 differs from zero in the sign alone, 1.0e308 overflows a
  // float, 4.9e-324 is the smallest positive double with just its lowest bit set, and infinity
  // must pass unchanged.
  const double values[] = {3.25, -0.0, 1.0e308, 4.9e-324, -86400.5,
                           std::numeric_limits<double>::infinity()};
  for (const Case& f : fields) {
    for (double v : values) {
      const std::string where = std::string(f.property) + " = " + std::to_string(v);
      HostObject alias = host_->NewInstance("AliasInfoXKZ");
      ASSERT_NE(alias, nullptr);
      host_->Set(alias, "AliasInfoXKZ", f.property, Value::Double(v));
      Value back = host_->Get(alias, "AliasInfoXKZ", f.property);
      EXPECT_EQ(back.type, Type::Double) << where;
      EXPECT_EQ(Bits(back.d), Bits(v)) << where << ": reads back " << back.d;
      EXPECT_EQ(host_->Get(alias, "AliasInfoXKZ", f.other).d, 0.0) << where << " changes " << f.other;
      const uint8_t* data = host_->InstanceData(alias, "AliasInfoXKZ");
      uint64_t stored, other;
      // Reading at the fixed offset catches what the getter cannot: a getter and setter that agree
      // with each other on the wrong place would still return the right value.
      std::memcpy(&stored, data + f.offset, 8);
      std::memcpy(&other, data + f.otherOffset, 8);
      EXPECT_EQ(stored, Bits(v)) << where << ": bytes at offset " << f.offset;
      EXPECT_EQ(other, 0u) << where << ": bytes at offset " << f.otherOffset;
      host_->UnlockObject(alias);
    }
  }
}

TEST_F(Orchard, BootVolumeFlagLeavesTheDatesAlone) {
  HostObject alias = host_->NewInstance("AliasInfoXKZ");
  host_->Set(alias, "AliasInfoXKZ", "TargetCreateDate", Value::Double(3.25));
  // The flag lies at offset 0, in front of the dates at 8 and 16. Setting it after
  // TargetCreateDate shows that its write does not reach into either of them.
  host_->Set(alias, "AliasInfoXKZ", "VolumeIsBootVolume", Value::Bool(true));
  EXPECT_TRUE(host_->Get(alias, "AliasInfoXKZ", "VolumeIsBootVolume").i);
  EXPECT_EQ(host_->Get(alias, "AliasInfoXKZ", "TargetCreateDate").d, 3.25);
  EXPECT_EQ(host_->Get(alias, "AliasInfoXKZ", "VolumeCreateDate").d, 0.0);
  host_->UnlockObject(alias);
}

// --- releases on destruction ------------------------------------------------

// Each case fills some reference fields of a fresh instance, drops the
// instance and counts the releases the destructor asks the host for.
TEST_F(Orchard, DestructorsReleaseWhatTheInstanceHoldsExactlyOnce) {
  const std::vector<std::string> aliasStrings = {"PathString", "VolumeName", "TargetName",
                                                 "FileCreator", "FileType"};
  struct Case {
    const char* cls;
    std::vector<std::string> strings;  // string properties to fill
    bool hiddenObject;                 // PermissionsXKZ's unexposed reference at offset 0
  };
  // The cases with nothing held matter as much as the full ones: the destructor must then ask for
  // no release at all, not even of nil.
  std::vector<Case> cases = {
      {"CGSessionXKZ", {"UserName"}, false},
      {"CGSessionXKZ", {}, false},
      {"AliasInfoXKZ", aliasStrings, false},
      {"AliasInfoXKZ", {}, false},
      {"PermissionsXKZ", {}, true},
      {"PermissionsXKZ", {}, false},
      {"FolderChangedNotificationXKZ", {}, false},
  };
  // One case for each string alone, five in addition to the seven above, so a field that the
  // destructor misses or releases under another field's condition is named in the failure.
  for (const std::string& s : aliasStrings) cases.push_back({"AliasInfoXKZ", {s}, false});

  for (const Case& c : cases) {
    std::string where = c.cls;
    for (const std::string& s : c.strings) where += " " + s;
    if (c.hiddenObject) where += " hidden reference";
    if (c.strings.empty() && !c.hiddenObject) where += " (nothing held)";

    HostObject obj = host_->NewInstance(c.cls);
    ASSERT_NE(obj, nullptr) << where;
    std::vector<HostString> held;
    for (const std::string& name : c.strings) {
      HostString s = host_->NewString(name + " text");
      host_->Set(obj, c.cls, name, Value::String(s));
      held.push_back(s);  // our reference; the field holds another
    }
    HostObject hidden = nullptr;
    if (c.hiddenObject) {
      // Nothing on Windows fills this field; put a reference there as the Mac
      // side would, handing it over to the instance.
      hidden = host_->NewInstance("CGSessionXKZ");
      // NewInstance gives one reference, which the test keeps; this lock adds the second, which
      // the raw copy below passes to the instance. The destructor must bring the count from 2 back
      // to 1.
      host_->LockObject(hidden);
      std::memcpy(host_->InstanceData(obj, c.cls), &hidden, 4);
    }

    // Cleared right before the last reference goes, so that the counts below cover the destruction
    // alone and not the setup.
    host_->ClearCallLog();
    host_->UnlockObject(obj);
    EXPECT_EQ(host_->CallCount("REALUnlockString"), static_cast<int>(c.strings.size())) << where;
    // The test's own unlock of obj does not count here: without a hidden reference the expected
    // number is 0. The log shows what the plug-in asked for.
    EXPECT_EQ(host_->CallCount("REALUnlockObject"), hidden ? 1 : 0) << where;
    for (HostString s : held) {
      // Each string had one reference from NewString and one from its field. Exactly 1 must
      // remain: 2 would mean the field's was never given back, and a lower count that the test's
      // was taken too.
      EXPECT_EQ(host_->RefCount(s), 1) << where << ": " << host_->Bytes(s);
      host_->UnlockString(s);
    }
    if (hidden) {
      EXPECT_EQ(host_->RefCount(hidden), 1) << where;
      host_->UnlockObject(hidden);
    }
    // After the test's own references are gone nothing may be alive, so a leak in one case is
    // reported under that case and not a later one.
    EXPECT_EQ(host_->Live(), ref::LiveCounts()) << where;
  }
}

// The destructor leaves nil behind in each field it released, so running it
// again (or reading the fields afterwards) finds nothing to give back.
TEST_F(Orchard, AliasDestructorStoresNilInEachReleasedField) {
  const ref::Registration* reg = host_->FindClass("AliasInfoXKZ");
  ASSERT_NE(reg, nullptr);
  ASSERT_NE(reg->destructor, nullptr);
  const char* const strings[] = {"PathString", "VolumeName", "TargetName", "FileCreator",
                                 "FileType"};
  HostObject alias = host_->NewInstance("AliasInfoXKZ");
  for (const char* name : strings) {
    HostString s = host_->NewString(name);
    host_->Set(alias, "AliasInfoXKZ", name, Value::String(s));
    // Drops the test's reference at once, leaving the field as the sole holder. The strings
    // therefore die when the destructor releases them, which the live count below can show.
    host_->UnlockString(s);
  }
  host_->Set(alias, "AliasInfoXKZ", "Flags", Value::Int(9));
  const ref::LiveCounts filled = host_->Live();

  auto destructor = reinterpret_cast<void (*)(HostObject)>(reg->destructor);
  // Called directly, so the instance itself stays alive and its fields can still be read. In the
  // normal course the destructor runs when the last reference is dropped.
  destructor(alias);
  ref::LiveCounts released = filled;
  // Five strings fewer and nothing else changed: the instance is still counted as a live object.
  released.strings -= 5;
  EXPECT_EQ(host_->Live(), released);
  for (const char* name : strings) {
    Value v = host_->Get(alias, "AliasInfoXKZ", name);
    EXPECT_EQ(v.ref, nullptr) << name << " after the destructor";
    Release(v);
  }
  // A field without a reference must keep its value, so a destructor that simply zeroed the whole
  // instance would fail here.
  EXPECT_EQ(host_->Get(alias, "AliasInfoXKZ", "Flags").i, 9) << "Flags is no reference";

  host_->ClearCallLog();
  // Dropping the last reference runs the destructor a second time over the same fields. With nil
  // in each of them it must not ask for a single string release.
  host_->UnlockObject(alias);
  EXPECT_EQ(host_->CallCount("REALUnlockString"), 0) << "released twice";
}

// --- UnixpathXKZ ------------------------------------------------------------

TEST_F(Orchard, UnixpathIsTheHostsOwnPathString) {
  // A plain path with a space, one with an accented letter given as UTF-8 bytes, and a network
  // share. The dot after \xa9 ends the escape; a hexadecimal digit there would be taken into it.
  const char* const paths[] = {"C:\\orchard\\test dir", "Z:\\tmp\\caf\xc3\xa9.txt", "\\\\server\\share"};
  for (const char* path : paths) {
    HostFolderItem item = host_->NewFolderItem(path);
    // What the host's service answers for this item, asked directly.
    auto service = reinterpret_cast<HostString (*)(HostFolderItem)>(
        host_->Resolve("REALpathFromFolderItem"));
    ASSERT_NE(service, nullptr);
    // A second, independent string for comparison, with its own reference, released at the end of
    // the loop.
    HostString own = service(item);
    // Taken while own is alive, so the only difference the member may make is the one string it
    // answers.
    const ref::LiveCounts before = host_->Live();
    // Without this the direct call to the service just made could be counted along with the one
    // the member makes.
    host_->ClearCallLog();

    Value got = host_->Call(item, "folderitem", "UnixpathXKZ as string");
    ASSERT_EQ(got.type, Type::String) << path;
    ASSERT_NE(got.ref, nullptr) << path;
    // Bytes and encoding are checked separately, because the same bytes under another encoding
    // would be a different text.
    EXPECT_EQ(host_->Bytes(got.str()), host_->Bytes(own)) << path;
    EXPECT_EQ(host_->Encoding(got.str()), host_->Encoding(own)) << path;
    EXPECT_EQ(host_->CallCount("REALpathFromFolderItem"), 1) << path;
    // The service's string itself, handed on with its one reference: no copy.
    EXPECT_EQ(host_->RefCount(got.str()), 1) << path;
    // One string more than before the call: a temporary string left behind by the member would
    // raise the count further.
    ref::LiveCounts oneMore = before;
    oneMore.strings += 1;
    EXPECT_EQ(host_->Live(), oneMore) << path;

    Release(got);
    host_->UnlockString(own);
    host_->UnlockObject(item);
  }
}

TEST_F(Orchard, UnixpathIsNilOnAHostWithoutThePathService) {
  ref::HostOptions options;
  options.without.push_back("REALpathFromFolderItem");
  // The entry has to be missing when the plug-in starts, so the option is set before Start and the
  // item is made on the host that results.
  Start(options);
  HostFolderItem item = host_->NewFolderItem("C:\\orchard");
  Value got = host_->Call(item, "folderitem", "UnixpathXKZ as string");
  // The answer keeps its declared type even when nil: the caller gets a String without a
  // reference, not an empty result.
  EXPECT_EQ(got.type, Type::String);
  EXPECT_EQ(got.ref, nullptr) << "UnixpathXKZ without the path service";
  Release(got);
  host_->UnlockObject(item);
}

}  // namespace
