// The frame as a host sees it: registration across host versions, bindings
// that find entries late, and the host value helpers.
#include <gtest/gtest.h>

#include <cstring>

#include "host/files.h"
#include "host/host.h"

namespace {

// Loads plug-ins into a simulated host whose version, available entries and failures can be set,
// then checks what was registered and how calls behave. Most tests build a Loaded, which loads the
// frame plug-in into a host of its own, so no state passes between tests. Entries removed through
// HostOptions are missing from the time of loading, whereas Withhold, Provide and FailOn act on a
// host already running. RecordWords instead loads every plug-in in turn and inspects the raw
// records.
const std::string kPlugin = ref::WindowsPath(TEST_PLUGIN_DIR "/frame_plugin.dll");

struct Loaded {
  // Options must be complete before construction, since the plug-in registers during Load. EXPECT
  // is used because gtest's ASSERT macros return from the function and cannot be used in a
  // constructor.
  explicit Loaded(ref::HostOptions options = ref::HostOptions()) : host(options) {
    std::string error;
    EXPECT_TRUE(host.Load(kPlugin, &error)) << error;
  }
  ref::Host host;
};

// Returns a pointer into the host's own list, or null when nothing matches; it must not be kept
// across further registrations.
const ref::Registration* Find(const ref::Host& host, ref::RegistrationKind kind,
                              const std::string& name) {
  for (const auto& r : host.Registrations())
    if (r.kind == kind && r.name == name) return &r;
  return nullptr;
}

TEST(Frame, AnnouncesInterfaceVersionBeforeRegistering) {
  Loaded loaded;
  ASSERT_FALSE(loaded.host.CallLog().empty());
  // The version call must come before every other logged call.
  EXPECT_EQ(loaded.host.CallLog().front(), "RegisterPluginVersion");
  EXPECT_EQ(loaded.host.InterfaceVersion(), 9);
}

TEST(Frame, HostWithoutRegisterPluginVersionStillGetsRecords) {
  ref::HostOptions options;
  // Lacking this entry must cost only the version number; the records still arrive.
  options.without = {"RegisterPluginVersion"};
  Loaded loaded(options);
  EXPECT_FALSE(loaded.host.InterfaceVersion().has_value());
  EXPECT_NE(Find(loaded.host, ref::RegistrationKind::Module, "FrameModuleXKZ"), nullptr);
  EXPECT_NE(Find(loaded.host, ref::RegistrationKind::Class, "FramePluginXKZ"), nullptr);
}

// Word i of the method list as the host was handed it.
uint32_t ListWord(const ref::Registration& r, int i) {
  // Modules have their own layout; any other kind is read as a ClassDefinition, which fits classes
  // and extensions. A global method's registration must not be passed in.
  const MethodDefinition* list = r.kind == ref::RegistrationKind::Module
      ? static_cast<const ModuleDefinition*>(r.record)->methods
      : static_cast<const ClassDefinition*>(r.record)->methods;
  // Reads the list as bare 32-bit words, because the size of one record depends on the host and
  // indexing by MethodDefinition would assume one size.
  return reinterpret_cast<const uint32_t*>(list)[i];
}

struct VersionCase {
  const char* label;
  double version;
  bool withoutVersionEntry;
  bool legacyRecords;  // 12-byte method records
  bool sharedAsGlobals;
};

// Gives gtest the label to print in place of the struct's raw bytes.
void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.label; }

class FrameVersions : public ::testing::TestWithParam<VersionCase> {};

// Two choices depend on the version independently: the size of the method records, and whether
// shared methods stay on the class or become globals.
TEST_P(FrameVersions, MethodRecordsAndSharedMethodsFollowTheHostVersion) {
  const VersionCase& c = GetParam();
  ref::HostOptions options;
  options.version = c.version;
  if (c.withoutVersionEntry) options.without = {"REALGetRBVersion"};
  Loaded loaded(options);
  ref::Host& host = loaded.host;

  const ref::Registration* module = Find(host, ref::RegistrationKind::Module, "FrameModuleXKZ");
  const ref::Registration* cls = Find(host, ref::RegistrationKind::Class, "FramePluginXKZ");
  const ref::Registration* ext = Find(host, ref::RegistrationKind::Extension, "application");
  ASSERT_TRUE(module && cls && ext);
  for (const ref::Registration* r : {module, cls, ext}) {
    ASSERT_FALSE(r->methods.empty()) << r->name;
    // Only the longer record has a flags word, so its presence shows which layout the host was
    // given.
    for (const auto& m : r->methods)
      EXPECT_EQ(m.flags.has_value(), !c.legacyRecords) << r->name << ": " << m.declaration;
  }
  // The declaration of the module's second method sits at word 5 of a
  // 12-byte list and at word 6 of a 16-byte one.
  int stride = c.legacyRecords ? 3 : 4;
  EXPECT_STREQ(reinterpret_cast<const char*>(ListWord(*module, stride + 2)), "EmptyText as string");
  if (!c.legacyRecords) {
    EXPECT_EQ(module->methods[2].flags, 4u);
  }

  if (c.sharedAsGlobals) {
    EXPECT_TRUE(cls->sharedMethods.empty());
    const auto* record = static_cast<const ClassDefinition*>(cls->record);
    EXPECT_EQ(record->sharedMethods, nullptr);
    EXPECT_EQ(record->sharedMethodCount, 0u);
    // The shared methods follow the class as global methods named after it.
    const auto& regs = host.Registrations();
    // Turns the pointer into an index; this works because Find returned an element of this same
    // vector.
    size_t at = cls - regs.data();
    // Makes sure both following entries exist before they are indexed.
    ASSERT_GT(regs.size(), at + 2);
    EXPECT_EQ(regs[at + 1].kind, ref::RegistrationKind::Method);
    ASSERT_EQ(regs[at + 1].methods.size(), 1u);
    EXPECT_EQ(regs[at + 1].methods[0].declaration,
              "FramePluginXKZ_Answer(value as integer) as integer");
    // The getter survives as a global method, but the assignable half does not.
    EXPECT_EQ(regs[at + 1].methods[0].setter, nullptr);
    EXPECT_EQ(regs[at + 2].methods[0].declaration, "FramePluginXKZ_Nothing as string");
    std::vector<ref::Arg> args = {ref::Value::Int(7)};
    // 42 rather than 7 shows that the renamed global still reaches the Answer function, which
    // ignores its argument.
    EXPECT_EQ(host.Call(nullptr, "", "FramePluginXKZ_Answer(value as integer) as integer", args).i,
              42);
  } else {
    ASSERT_EQ(cls->sharedMethods.size(), 2u);
    EXPECT_EQ(cls->sharedMethods[0].declaration, "Answer(value as integer) as integer");
    EXPECT_NE(cls->sharedMethods[0].setter, nullptr);
    // On these hosts the prefixed global must not exist beside the shared method.
    EXPECT_EQ(host.FindMethod("", "FramePluginXKZ_Answer(value as integer) as integer"), nullptr);
  }

  // Instance methods must work the same on every version, whichever record size was used.
  std::vector<ref::Arg> args = {ref::Value::Int(21)};
  HostObject object = host.NewInstance("FramePluginXKZ");
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(host.Call(object, "FramePluginXKZ", "Twice(value as integer) as integer", args).i, 42);
  host.UnlockObject(object);
}

// The cases sit on either side of each switch: 5.8 and 5.9 for the record size, 2006.03 and
// 2006.04 for shared methods. A host that cannot report its version is expected to get the oldest
// form of both.
INSTANTIATE_TEST_SUITE_P(
    Hosts, FrameVersions,
    ::testing::Values(VersionCase{"v5_8", 5.8, false, true, true},
                      VersionCase{"v5_9", 5.9, false, false, true},
                      VersionCase{"v2006_03", 2006.03, false, false, true},
                      VersionCase{"v2006_04", 2006.04, false, false, false},
                      VersionCase{"v2012", 2012.0, false, false, false},
                      VersionCase{"oldHostWithoutVersionEntry", 5.0, true, true, true}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Frame, EntryMissingAtFirstCallIsFoundLater) {
  ref::HostOptions options;
  options.debugMode = true;
  Loaded loaded(options);
  ref::Host& host = loaded.host;
  const std::string decl = "PluginInDebugModeXKZ as boolean";
  // Withheld before the first call, so the plug-in's first lookup fails and gives false although
  // the host is in debug mode. The second call shows that the failure was not remembered.
  host.Withhold("REALInDebugMode");
  EXPECT_FALSE(host.Call(nullptr, "", decl).i);
  host.Provide("REALInDebugMode");
  EXPECT_TRUE(host.Call(nullptr, "", decl).i);
}

TEST(FrameValues, Utf16TextBecomesUtf8OrStaysUtf16WhenTheHostCannotConvert) {
  Loaded loaded;
  ref::Host& host = loaded.host;
  // Compared at the end, so a string left behind on a success or a failure path shows up.
  ref::LiveCounts before = host.Live();

  ref::Value converted = host.Call(nullptr, "FrameModuleXKZ", "ThreeUnits as string");
  ASSERT_NE(converted.str(), nullptr);
  EXPECT_EQ(host.Bytes(converted.str()), "abc");
  EXPECT_EQ(host.Encoding(converted.str()), kEncodingUTF8);
  host.UnlockString(converted.str());

  // Makes the conversion inside the next call fail; the text must then come back unconverted and
  // marked as UTF-16.
  host.FailOn("REALConvertString", 1);
  ref::Value raw = host.Call(nullptr, "FrameModuleXKZ", "ThreeUnits as string");
  ASSERT_NE(raw.str(), nullptr);
  // Three units of two bytes, low byte first. The explicit length is needed because the text
  // contains zero bytes, and a plain literal would end after "a".
  EXPECT_EQ(host.Bytes(raw.str()), std::string("a\0b\0c\0", 6));
  EXPECT_EQ(host.Encoding(raw.str()), kEncodingUTF16);
  host.UnlockString(raw.str());

  // Empty text is expected as nil, not as a string of length 0.
  EXPECT_EQ(host.Call(nullptr, "FrameModuleXKZ", "EmptyText as string").str(), nullptr);
  // When the string cannot be built at all, the result is nil as well.
  host.FailOn("REALBuildString", 1);
  EXPECT_EQ(host.Call(nullptr, "FrameModuleXKZ", "ThreeUnits as string").str(), nullptr);
  EXPECT_EQ(host.Live(), before);
}

TEST(FrameValues, BuiltStringCarriesItsEncodingAndBytes) {
  Loaded loaded;
  ref::Host& host = loaded.host;
  ref::Value s = host.Call(nullptr, "FrameModuleXKZ", "Latin1Bytes as string");
  ASSERT_NE(s.str(), nullptr);
  EXPECT_EQ(host.Bytes(s.str()), "caf\xE9");
  EXPECT_EQ(host.Encoding(s.str()), kEncodingWindowsLatin1);
  host.UnlockString(s.str());
}

TEST(FrameValues, StringBytesReadThroughTheHostLayout) {
  Loaded loaded;
  ref::Host& host = loaded.host;
  // Five characters but six bytes, since the second takes two in UTF-8; the expected count of 6 is
  // therefore in bytes.
  HostString text = host.NewString("h\xC3\xA9llo");
  struct Case {
    HostString string;
    int32_t count;
    int32_t first;
  } cases[] = {{text, 6, 'h'}, {nullptr, 0, -1}};
  for (const Case& c : cases) {
    std::vector<ref::Arg> args = {ref::Value::String(c.string)};
    EXPECT_EQ(host.Call(nullptr, "", "PluginByteCountXKZ(s as string) as integer", args).i, c.count);
    EXPECT_EQ(host.Call(nullptr, "", "PluginFirstByteXKZ(s as string) as integer", args).i, c.first);
  }
  host.UnlockString(text);
}

TEST(FrameValues, IntegerPropertyIsZeroWhenItCannotBeRead) {
  Loaded loaded;
  ref::Host& host = loaded.host;
  HostObject app = host.Application();
  // Width and height differ, so reading the wrong property would not give 4.
  HostPicture picture = host.NewPicture(4, 3);
  const std::string decl = "PluginWidthXKZ(p as picture) as integer";
  std::vector<ref::Arg> withPicture = {ref::Value::Object(picture)};
  std::vector<ref::Arg> withNil = {ref::Value::Nil()};
  EXPECT_EQ(host.Call(app, "application", decl, withPicture).i, 4);
  EXPECT_EQ(host.Call(app, "application", decl, withNil).i, 0);
  // The same call has just returned 4, so the 0 below shows that a binding found earlier is not
  // used once the host withholds the entry.
  host.Withhold("REALGetPropValueInt");
  EXPECT_EQ(host.Call(app, "application", decl, withPicture).i, 0);
  host.UnlockObject(picture);
  host.UnlockObject(app);
}

// The words no table names: the interface version at the head of class and
// module records, 0 in every reserved word of class, module, property and
// event records, as each plug-in handed them to the host.
class RecordWords : public ::testing::TestWithParam<const char*> {};

TEST_P(RecordWords, AreTheInterfaceVersionAndZero) {
  const std::string file = std::string(GetParam()) + ".dll";
  ref::Host host;
  std::string error;
  // Tidings' declarations name classes of Lattice.
  if (file == "tidings.dll") {
    ASSERT_TRUE(host.Load(ref::WindowsPath(PLUGIN_DIR "/lattice.dll"), &error)) << error;
  }
  // The tests' own plug-in is built into a different folder from the shipped ones.
  const std::string dir = file == "frame_plugin.dll" ? TEST_PLUGIN_DIR : PLUGIN_DIR;
  ASSERT_TRUE(host.Load(ref::WindowsPath(dir + "/" + file), &error)) << error;
  size_t records = 0;
  for (const ref::Registration& r : host.Registrations()) {
    // Skips Lattice's records when it was loaded only for Tidings, and global methods, which are
    // not checked for these words.
    if (r.plugin != file || r.kind == ref::RegistrationKind::Method) continue;
    SCOPED_TRACE(std::string(ref::EntryName(r.kind)) + " " + r.name);
    ++records;
    if (r.kind == ref::RegistrationKind::Module) {
      const auto* module = static_cast<const ModuleDefinition*>(r.record);
      EXPECT_EQ(module->version, 9u);
      for (uint32_t word : module->reserved) EXPECT_EQ(word, 0u);
      // Leaves before the cast below, which would misread a module as a class.
      continue;
    }
    // Classes and extensions share this layout, so one set of checks covers both.
    const auto* cls = static_cast<const ClassDefinition*>(r.record);
    EXPECT_EQ(cls->version, 9u);
    for (uint32_t word : cls->reserved1) EXPECT_EQ(word, 0u);
    for (uint32_t word : cls->reserved2) EXPECT_EQ(word, 0u);
    for (uint32_t i = 0; i < cls->propertyCount; ++i)
      for (uint32_t word : cls->properties[i].reserved)
        EXPECT_EQ(word, 0u) << "property " << cls->properties[i].name;
    for (uint32_t i = 0; i < cls->eventCount; ++i)
      EXPECT_EQ(cls->events[i].reserved, 0u) << "event " << cls->events[i].declaration;
  }
  // Without this, a plug-in that registered no such record would pass with nothing checked.
  EXPECT_GT(records, 0u);
}

INSTANTIATE_TEST_SUITE_P(Plugins, RecordWords,
                         ::testing::Values("frame_plugin", XKZ_PLUGIN_NAMES));

}  // namespace
