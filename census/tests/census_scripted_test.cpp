// Census on scripted Windows answers, through census_scripted.dll: the same
// plug-in as census.dll with the Windows call table replaceable.
#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "scripted_windows.h"
#include "census_fixture.h"

namespace {

// Each test sets up pretended Windows answers in a script, calls a plug-in member through the host
// by its declaration, and compares the value and its encoding with what those answers should give.
// The fixture puts the script behind the loaded DLL's Windows calls, and tests rewrite its fields
// between calls, expecting the next call to follow them. The script also records sizes and call
// counts, so tests can check which Windows function was asked as well as the result. Tables hold
// most of the cases, and the older global functions are checked against their module counterparts.
typedef void (*UseScriptedWindowsFn)(const WindowsApi*);

// Starts with the colon because a notice is the bare function name followed directly by this text,
// as NoticeName supplies it. It is 137 characters long, which the length check in
// LongestNoticeIsShownWhole depends on.
const char kSuffix[] =
    ": This function is deprecated and will be removed in a future plugin version. "
    "Please use the function in the SystemInformationXKZ module.";

// Ties one script to one loaded plug-in for the length of a test. The script lives in the fixture,
// so both the DLL and the scripted functions must let go of it before the fixture is destroyed.
class CensusScripted : public CensusHostTest {
 protected:
  CensusScripted() : CensusHostTest(TEST_PLUGIN_DIR "/census_scripted.dll") {}

  void SetUp() override {
    // A plain Windows XP SP3 answer, so tests about memory, names or adapters need not describe a
    // version. Tests that care overwrite it.
    script.versionEx = VersionExRecord(2, 5, 1, 2600, "Service Pack 3", 1);
    script.memoryEx.dwLength = sizeof script.memoryEx;
    script.memory.dwLength = sizeof script.memory;
    // The script is in place before the host starts, and the call table goes in afterwards: the
    // exported function that accepts the table can only be looked up once the DLL is loaded.
    UseScript(&script);
    CensusHostTest::SetUp();
    // A failed ASSERT inside the base SetUp only returns from that function, so without this check
    // the lookup below would run with no plug-in loaded.
    if (HasFatalFailure()) return;
    // GetModuleHandleA finds the copy the host has already loaded and adds no reference to it, so
    // there is nothing to free here. The step through void* avoids a direct cast between unrelated
    // function types.
    use = reinterpret_cast<UseScriptedWindowsFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("census_scripted.dll"), "UseScriptedWindows")));
    ASSERT_NE(use, nullptr) << "census_scripted.dll has no UseScriptedWindows";
    use(&ScriptedApi());
  }

  void TearDown() override {
    // Undoes SetUp in reverse. GoogleTest runs TearDown even after a fatal failure in SetUp, when
    // the pointer may still be null. The call has to come before the base TearDown, because the
    // function lives in the plug-in's DLL.
    if (use != nullptr) use(nullptr);
    UseScript(nullptr);
    CensusHostTest::TearDown();
  }

  // GoogleTest builds a new fixture for each test, so changes to the script never reach the next
  // test. Within one test they stay until overwritten.
  Script script;
  UseScriptedWindowsFn use = nullptr;
};

// The module first, then each older function as a global method of its own.
TEST_F(CensusScripted, RegistersTheModuleThenTheOlderFunctionsInOrder) {
  // Each pair is a declaration and its flags. The vectors are compared element by element, so
  // moving a member fails the test just as a changed flag does.
  const std::vector<std::pair<std::string, uint32_t>> module = {
      {"PhysicalRAM as double", 4},
      {"AvailableRAM as double", 4},
      {"LogicalRAM as double", 4},
      {"ShortUsername as string", 4},
      {"Username as string", 4},
      {"Computername as string", 4},
      {"OSVersionString as string", 4},
      {"OSName as string", 4},
      {"MacSerialNumber as string", 0},
      {"MacModel as string", 0},
      {"MacUUID as string", 0},
      {"SystemFont as string", 0},
      {"MacVRAMSize as integer", 0},
      {"MacHasHardwareAcceleratedCoreImage as boolean", 0},
      {"MACAddress as string", 0},
      {"MACAddressString as string", 0},
      {"ProcessorCount as integer", 0},
  };
  const std::vector<std::pair<std::string, uint32_t>> older = {
      {"SystemFontXKZ as string", 0},
      {"MacVRAMSizeXKZ as integer", 4},
      {"MacHasHardwareAcceleratedCoreImageXKZ as boolean", 4},
      {"PhysicalRAMXKZ as double", 4},
      {"LogicalRAMXKZ as double", 4},
      {"UsernameXKZ as string", 4},
      {"ComputernameXKZ as string", 4},
      {"OSVersionStrXKZ as string", 4},
      {"OSNameXKZ as string", 4},
      {"MACAddressXKZ as string", 4},
      {"MACAddressStringXKZ as string", 4},
      {"SerialNumberXKZ as string", 0},
  };
  const auto& registrations = host_->Registrations();
  // One registration for the module plus twelve for the older functions, 13 in all. ASSERT is
  // needed because the lines below index into the list.
  ASSERT_EQ(registrations.size(), 1 + older.size());
  EXPECT_EQ(registrations[0].kind, ref::RegistrationKind::Module);
  EXPECT_EQ(registrations[0].name, kModule);
  std::vector<std::pair<std::string, uint32_t>> got;
  for (const ref::MethodRecord& m : registrations[0].methods) {
    // Absent flags become 0xFFFFFFFF, a value no row expects, so they show up as a mismatch
    // instead of passing for 0.
    got.push_back({m.declaration, m.flags.value_or(0xFFFFFFFF)});
    EXPECT_EQ(m.setter, nullptr) << m.declaration << " has a setter";
  }
  EXPECT_EQ(got, module) << "module members (declaration, flags)";
  got.clear();
  for (size_t i = 1; i < registrations.size(); ++i) {
    EXPECT_EQ(registrations[i].kind, ref::RegistrationKind::Method) << "registration " << i;
    // Must stop the test on failure, since the next line reads the first method of what could be
    // an empty list.
    ASSERT_EQ(registrations[i].methods.size(), 1u) << "registration " << i;
    const ref::MethodRecord& m = registrations[i].methods[0];
    got.push_back({m.declaration, m.flags.value_or(0xFFFFFFFF)});
    EXPECT_EQ(m.setter, nullptr) << m.declaration << " has a setter";
  }
  EXPECT_EQ(got, older) << "older global functions (declaration, flags)";
}

// ---------------------------------------------------------------------------
// Operating system name

struct NameRow {
  // One version record and the name it should give. In the 6.x and 10.0 rows, product type 1
  // selects the client name, while 2 and 3 select the server name.
  DWORD platform, major, minor;
  int32_t build;
  BYTE productType;
  BOOL wow64;
  const char* name;  // nullptr: no name
};

// Build limits are tested from both sides: 21999 is still Windows 10 and 22000 is Windows 11; for
// servers the pairs are 17762/17763, 20347/20348 and 26099/26100. Version 5.2 is named by the
// WOW64 answer whatever its product type, while the Vista row sets WOW64 to show it has no effect
// there. Rows without a name cover gaps between known versions and an unknown platform.
const NameRow kNameTable[] = {
    {0, 3, 1, 0, 0, FALSE, "Win32s"},
    {1, 4, 0, 950, 0, FALSE, "Windows 95"},
    {1, 4, 10, 67766446, 0, FALSE, "Windows 98"},
    {1, 4, 90, 73010104, 0, FALSE, "Windows ME"},
    {1, 4, 3, 0, 0, FALSE, nullptr},
    {1, 5, 0, 0, 0, FALSE, nullptr},
    {2, 3, 51, 1057, 1, FALSE, "Windows NT"},
    {2, 4, 0, 1381, 1, FALSE, "Windows NT"},
    {2, 5, 0, 2195, 1, FALSE, "Windows 2000"},
    {2, 5, 1, 2600, 1, FALSE, "Windows XP"},
    {2, 5, 2, 3790, 1, TRUE, "Windows XP Professional x64 Edition"},
    {2, 5, 2, 3790, 3, TRUE, "Windows XP Professional x64 Edition"},
    {2, 5, 2, 3790, 1, FALSE, "Windows Server 2003"},
    {2, 5, 3, 0, 1, FALSE, nullptr},
    {2, 6, 0, 6002, 1, TRUE, "Windows Vista"},
    {2, 6, 0, 6002, 3, FALSE, "Windows Server 2008"},
    {2, 6, 0, 6002, 2, FALSE, "Windows Server 2008"},
    {2, 6, 1, 7601, 1, FALSE, "Windows 7"},
    {2, 6, 1, 7601, 3, FALSE, "Windows Server 2008 R2"},
    {2, 6, 2, 9200, 1, FALSE, "Windows 8"},
    {2, 6, 2, 9200, 3, FALSE, "Windows Server 2012"},
    {2, 6, 3, 9600, 1, FALSE, "Windows 8.1"},
    {2, 6, 3, 9600, 3, FALSE, "Windows Server 2012 R2"},
    {2, 6, 4, 9841, 1, FALSE, nullptr},
    {2, 10, 0, 19045, 1, FALSE, "Windows 10"},
    {2, 10, 0, 21999, 1, FALSE, "Windows 10"},
    {2, 10, 0, 22000, 1, FALSE, "Windows 11"},
    {2, 10, 0, 26100, 1, FALSE, "Windows 11"},
    {2, 10, 0, 14393, 3, FALSE, "Windows Server 2016"},
    {2, 10, 0, 17762, 3, FALSE, "Windows Server 2016"},
    {2, 10, 0, 17763, 3, FALSE, "Windows Server 2019"},
    {2, 10, 0, 20347, 3, FALSE, "Windows Server 2019"},
    {2, 10, 0, 20348, 3, FALSE, "Windows Server 2022"},
    {2, 10, 0, 26099, 2, FALSE, "Windows Server 2022"},
    {2, 10, 0, 26100, 3, FALSE, "Windows Server 2025"},
    {2, 10, 1, 19045, 1, FALSE, nullptr},
    {2, 2, 0, 0, 1, FALSE, nullptr},
    {2, 11, 0, 0, 1, FALSE, nullptr},
    {3, 10, 0, 19045, 1, FALSE, nullptr},
};

// Spells out the row in a failure message, since the loop would otherwise not tell which one
// failed. The product type is a BYTE, and to_string prints it as a number where a stream would
// print a character.
std::string Describe(const NameRow& row) {
  return "platform " + std::to_string(row.platform) + ", version " + std::to_string(row.major) +
         "." + std::to_string(row.minor) + " build " + std::to_string(row.build) +
         ", product type " + std::to_string(row.productType) + (row.wow64 ? ", WOW64" : "");
}

// A null pointer stands for an expected nil, which differs from an empty string. The test is also
// needed because a std::string must not be built from a null pointer.
HostText AsciiOrNil(const char* text) {
  return text != nullptr ? HostText::Of(text, kEncodingASCII) : HostText::Nil();
}

// Each row read both ways: from RtlGetVersion where it exists, and from
// GetVersionExA where it does not.
TEST_F(CensusScripted, OSNameFollowsTheNameTableFromEitherVersionRecord) {
  for (bool rtl : {true, false}) {
    for (const NameRow& row : kNameTable) {
      // Both records below get the same version, and this switch alone decides which one the
      // plug-in can read. A row that fails in just one pass therefore points at the reading of
      // that record.
      script.hasRtlGetVersion = rtl;
      script.rtl = RtlRecord(row.platform, row.major, row.minor, row.build, L"", row.productType);
      script.versionEx = VersionExRecord(row.platform, row.major, row.minor, row.build, "",
                                         row.productType);
      script.wow64 = row.wow64;
      // The counter adds up over calls, so it is cleared before each one to make the check below
      // count a single OSName call.
      script.wow64Calls = 0;
      HostText name = Text(kModule, "OSName as string");
      const char* source = rtl ? " (RtlGetVersion)" : " (GetVersionExA)";
      EXPECT_EQ(name, AsciiOrNil(row.name)) << "OSName on " << Describe(row) << source;
      bool is52 = row.platform == 2 && row.major == 5 && row.minor == 2;
      // WOW64 must be asked about exactly once for 5.2 and not at all for other versions, even in
      // the Vista row where the scripted answer is TRUE.
      EXPECT_EQ(script.wow64Calls, is52 ? 1 : 0)
          << "IsWow64Process calls for OSName on " << Describe(row) << source;
    }
  }
}

TEST_F(CensusScripted, WithoutIsWow64ProcessVersion52IsServer2003) {
  script.versionEx = VersionExRecord(2, 5, 2, 3790, "", 1);
  script.hasIsWow64Process = false;
  // Would give the x64 edition of XP if it were consulted. The expected Server 2003 shows that a
  // missing function counts as not running under WOW64.
  script.wow64 = TRUE;
  EXPECT_EQ(Text(kModule, "OSName as string"), AsciiOrNil("Windows Server 2003"));
}

// GetVersionExA tells a program without a newer manifest that it runs on
// 6.2; RtlGetVersion tells the truth and is the one asked.
TEST_F(CensusScripted, RtlGetVersionIsPreferredToTheCappedGetVersionExA) {
  script.hasRtlGetVersion = true;
  script.rtl = RtlRecord(2, 10, 0, 22631, L"", 1);
  // The two records disagree on purpose: this one would read as Windows 8, so the result reveals
  // which source was used.
  script.versionEx = VersionExRecord(2, 6, 2, 9200, "", 1);
  EXPECT_EQ(Text(kModule, "OSName as string"), AsciiOrNil("Windows 11"));
  EXPECT_EQ(Text(kModule, "OSVersionString as string"), AsciiOrNil("Windows 11 (Build 22631)"));
  // The list is never cleared in this test, so it being empty covers both calls above.
  EXPECT_TRUE(script.versionExSizes.empty()) << "GetVersionExA asked although RtlGetVersion answered";
}

// The first request passes the 156-byte extended record, the retry the 148-byte basic one, which
// has no product type field. The type then counts as 0 even though the script says 1, so version
// 6.0 is named Windows Server 2008 and not Windows Vista.
TEST_F(CensusScripted, FailingFirstGetVersionExAFallsBackTo148BytesAndProductType0) {
  script.versionEx = VersionExRecord(2, 6, 0, 6002, "Service Pack 2", 1);
  script.versionExFailures = 1;
  EXPECT_EQ(Text(kModule, "OSName as string"), AsciiOrNil("Windows Server 2008"));
  EXPECT_EQ(script.versionExSizes, (std::vector<DWORD>{156, 148}));

  // The earlier call used up the failure, so it is set again to send this member down the same
  // fallback.
  script.versionExFailures = 1;
  EXPECT_EQ(Text(kModule, "OSVersionString as string"),
            AsciiOrNil("Windows Server 2008 Service Pack 2 (Build 6002)"));
}

// With no version record at all, the version text is nil too. That differs from a record with an
// unknown version, which still gives text such as " (Build 5)". Each call uses up both failures,
// hence the repeated assignment.
TEST_F(CensusScripted, BothGetVersionExACallsFailingGiveNil) {
  script.versionExFailures = 2;
  EXPECT_EQ(Text(kModule, "OSName as string"), HostText::Nil());
  script.versionExFailures = 2;
  EXPECT_EQ(Text(kModule, "OSVersionString as string"), HostText::Nil());
  script.versionExFailures = 2;
  EXPECT_EQ(Text(kGlobal, "OSVersionStrXKZ as string"), HostText::Nil());
}

// ---------------------------------------------------------------------------
// Version text

struct TextRow {
  // A version record and the full text expected from it. The build is signed here because the text
  // prints it as a signed number.
  DWORD platform, major, minor;
  int32_t build;
  const char* servicePack;
  const char* text;
};

// The longest service pack text a version record can hold: its field has 128 characters, one of
// them the terminator.
const std::string kLongServicePack(127, 'S');

// The text is the name, then a space and the service pack if there is one, then " (Build n)". An
// unknown name leaves its place empty but keeps the space after it. Spaces inside the service pack
// are kept, so " A " gives two spaces on either side of the A. The build is printed whole:
// 0x040A08AE appears as 67766446, not as its low word 2222. INT_MIN is included because its
// positive counterpart does not fit in an int.
const TextRow kVersionTexts[] = {
    {2, 5, 1, 2600, "Service Pack 3", "Windows XP Service Pack 3 (Build 2600)"},
    // Windows 98 keeps the version numbers in the build field's high word.
    {1, 4, 10, 0x040A08AE, " A ", "Windows 98  A  (Build 67766446)"},
    {2, 11, 0, 5, "", " (Build 5)"},
    {2, 5, 3, 0, "Service Pack 1", " Service Pack 1 (Build 0)"},
    {2, 5, 0, 0, "", "Windows 2000 (Build 0)"},
    {2, 5, 0, 7, "", "Windows 2000 (Build 7)"},
    {2, 5, 0, -1, "", "Windows 2000 (Build -1)"},
    {2, 5, 0, -1000000000, "", "Windows 2000 (Build -1000000000)"},
    {2, 5, 0, INT_MIN, "", "Windows 2000 (Build -2147483648)"},
    {2, 5, 0, INT_MAX, "", "Windows 2000 (Build 2147483647)"},
    {2, 5, 0, 1000000000, "", "Windows 2000 (Build 1000000000)"},
    {2, 5, 0, 1000000, "", "Windows 2000 (Build 1000000)"},
};

TEST_F(CensusScripted, OSVersionStringIsNameServicePackAndWholeBuildField) {
  for (const TextRow& row : kVersionTexts) {
    script.versionEx = VersionExRecord(row.platform, row.major, row.minor, row.build,
                                       row.servicePack, 1);
    EXPECT_EQ(Text(kModule, "OSVersionString as string"), AsciiOrNil(row.text))
        << "OSVersionString on platform " << row.platform << ", " << row.major << "."
        << row.minor << " build " << row.build << ", service pack \"" << row.servicePack << "\"";
  }
}

// Every part is at its longest: a 35-character name, a space, 127 characters of service pack and
// 20 for " (Build -2147483648)", 183 in all. WOW64 is on because only the x64 edition's name is
// that long.
TEST_F(CensusScripted, LongestVersionTextIsWhole) {
  script.versionEx = VersionExRecord(2, 5, 2, INT_MIN, kLongServicePack.c_str(), 1);
  script.wow64 = TRUE;
  std::string expected =
      "Windows XP Professional x64 Edition " + kLongServicePack + " (Build -2147483648)";
  EXPECT_EQ(Text(kModule, "OSVersionString as string"), AsciiOrNil(expected.c_str()));
}

// The service pack text of the wide record goes out as 8-bit text tagged ASCII.
TEST_F(CensusScripted, ServicePackTextFromRtlGetVersionIsConvertedTo8Bit) {
  script.hasRtlGetVersion = true;
  script.rtl = RtlRecord(2, 6, 1, 7601, L"Service Pack 1", 1);
  EXPECT_EQ(Text(kModule, "OSVersionString as string"),
            AsciiOrNil("Windows 7 Service Pack 1 (Build 7601)"));
  // U+00E9 has no ASCII form and comes out as a question mark. Passing it on as the byte E9 would
  // contradict the ASCII tag.
  script.rtl = RtlRecord(2, 6, 1, 7601, L"Service Pack \u00E9", 1);
  EXPECT_EQ(Text(kModule, "OSVersionString as string"),
            AsciiOrNil("Windows 7 Service Pack ? (Build 7601)"));
}

// ---------------------------------------------------------------------------
// Memory

TEST_F(CensusScripted, MemorySizesComeFromTheExtendedRecord) {
  script.memoryEx.ullTotalPhys = 0x123456789ull;  // beyond 32 bits
  // This is 2^64 - 2048, which a double holds exactly. Read as a signed number it would be -2048,
  // so the test catches a conversion that loses the unsigned type.
  script.memoryEx.ullAvailPhys = 0xFFFFFFFFFFFFF800ull;
  script.memoryEx.ullTotalVirtual = 0x7FFE0000ull;
  EXPECT_EQ(Number("PhysicalRAM as double"), 4886718345.0);
  EXPECT_EQ(Number("AvailableRAM as double"), 18446744073709549568.0);
  EXPECT_EQ(Number("LogicalRAM as double"), 2147352576.0);
  // 64 is the size of MEMORYSTATUSEX, which must be filled in before the call. Three entries mean
  // one request for each member, with no cached record.
  EXPECT_EQ(script.memoryExLengths, (std::vector<DWORD>{64, 64, 64}));
}

TEST_F(CensusScripted, WithoutTheExtendedRecordMemorySizesAreUnsigned32Bit) {
  script.hasMemoryStatusEx = false;
  // Left in place as a decoy: if the extended record were still read, PhysicalRAM would be
  // 4886718345 and not the 32-bit value below.
  script.memoryEx.ullTotalPhys = 0x123456789ull;
  script.memory.dwTotalPhys = 0xFFFFFFFFu;
  // The top bit is set, so going through a signed 32-bit type would give -2147483648 where
  // 2147483648 is expected.
  script.memory.dwAvailPhys = 0x80000000u;
  script.memory.dwTotalVirtual = 0x7FFE0000u;
  EXPECT_EQ(Number("PhysicalRAM as double"), 4294967295.0);
  EXPECT_EQ(Number("AvailableRAM as double"), 2147483648.0);
  EXPECT_EQ(Number("LogicalRAM as double"), 2147352576.0);
  EXPECT_EQ(host_->Call(nullptr, kGlobal, "PhysicalRAMXKZ as double").d, 4294967295.0);
  EXPECT_EQ(host_->Call(nullptr, kGlobal, "LogicalRAMXKZ as double").d, 2147352576.0);
}

// ---------------------------------------------------------------------------
// User and computer names

struct NameSourceRow {
  // What the wide and 8-bit functions answer, and the text expected from the pair. A nullopt means
  // that function gives no name.
  const char* what;
  std::optional<std::wstring> wide;
  std::optional<std::string> narrow;
  HostText expected;
};

TEST_F(CensusScripted, NamesAreAskedWideFirstThen8Bit) {
  // The same letter shows the two paths apart: from the wide name U+00EB becomes the UTF-8 bytes
  // C3 AB, while from the 8-bit name the single byte EB passes through unchanged and is tagged
  // Windows Latin-1.
  const NameSourceRow rows[] = {
      {"wide name", std::wstring(L"Zo\u00EB \u65E5\u672C"), std::string("ignored"),
       HostText::Of("Zo\xC3\xAB \xE6\x97\xA5\xE6\x9C\xAC", kEncodingUTF8)},
      {"no wide function", std::nullopt, std::string("Zo\xEB"),
       HostText::Of("Zo\xEB", kEncodingWindowsLatin1)},
      {"neither", std::nullopt, std::nullopt, HostText::Nil()},
  };
  const char* members[][2] = {{kModule, "Username as string"},
                              {kModule, "ShortUsername as string"},
                              {kGlobal, "UsernameXKZ as string"},
                              {kModule, "Computername as string"},
                              {kGlobal, "ComputernameXKZ as string"}};
  for (const NameSourceRow& row : rows) {
    // User and computer get the same answers, so one expected value serves all five members.
    script.userW = script.computerW = row.wide;
    script.userA = script.computerA = row.narrow;
    for (auto& member : members) {
      script.nameSizes.clear();
      EXPECT_EQ(Text(member[0], member[1]), row.expected) << member[1] << " with " << row.what;
      // Both functions must be told the full 256 units. Windows may overwrite the size during the
      // wide call, so ReadName sets it again before trying the 8-bit one.
      for (DWORD size : script.nameSizes)
        EXPECT_EQ(size, 256u) << member[1] << " with " << row.what << ": size passed";
    }
  }
}

// ---------------------------------------------------------------------------
// Font and processors

TEST_F(CensusScripted, SystemFontIsTheStockFontsFaceName) {
  script.fontFace = "MS Sans Serif";
  EXPECT_EQ(Text(kModule, "SystemFont as string"), HostText::Of("MS Sans Serif", kEncodingMacRoman));
  EXPECT_EQ(Text(kGlobal, "SystemFontXKZ as string"),
            HostText::Of("MS Sans Serif", kEncodingMacRoman));
  // LF_FACESIZE counts the terminator, so this is the longest face name the record can hold and it
  // must come back uncut.
  script.fontFace = std::string(LF_FACESIZE - 1, 'F');
  EXPECT_EQ(Text(kModule, "SystemFont as string"),
            HostText::Of(std::string(LF_FACESIZE - 1, 'F'), kEncodingMacRoman));
  // With no description delivered, the plug-in's zeroed record has an empty face name, and the
  // member gives nil instead of an empty string.
  script.fontFace = std::nullopt;
  EXPECT_EQ(Text(kModule, "SystemFont as string"), HostText::Nil()) << "unreadable description";
}

TEST_F(CensusScripted, ProcessorCountIsTheSystemsCount) {
  script.processors = 12;
  EXPECT_EQ(host_->Call(nullptr, kModule, "ProcessorCount as integer").i, 12);
}

// ---------------------------------------------------------------------------
// Hardware address

struct AdapterRow {
  // One adapter list as Windows would report it, with the results expected from it. raw is for the
  // members returning bytes and text for those returning hex digits; sizesAsked lists the buffer
  // size of each request in order, which shows whether there was a retry.
  const char* what;
  std::vector<uint8_t> address;
  UINT addressLength;
  ULONG listSize;
  ULONG listGrowth;
  DWORD result;
  HostText raw;
  HostText text;
  std::vector<ULONG> sizesAsked;
};

// The size of a list with a single adapter. It is well under the 10240 bytes first offered, so
// rows using it need just one request.
const ULONG kRecord = sizeof(IP_ADAPTER_INFO);

TEST_F(CensusScripted, MACAddressIsTheFirstAdaptersAddress) {
  // Addresses starting with a zero byte are given with an explicit length, since a plain literal
  // would end at that byte. A claimed length of 20 is cut to the 8-byte field. Only 6-byte
  // addresses have a text form, so the 4- and 8-byte rows expect raw bytes but nil text. A list of
  // 20000 bytes takes a second request of that size; if it has grown again by then, the result is
  // nil and there is no third request.
  const AdapterRow rows[] = {
      {"6-byte address", {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, 6, kRecord, 0, 0,
       HostText::Of(std::string("\x00\x1A\x2B\x3C\x4D\x5E", 6), kEncodingNone),
       HostText::Of("00:1A:2B:3C:4D:5E", kEncodingASCII), {10240}},
      {"6-byte address, high nibbles", {0xFF, 0xA0, 0x0B, 0xC9, 0xDE, 0xF1}, 6, kRecord, 0, 0,
       HostText::Of("\xFF\xA0\x0B\xC9\xDE\xF1", kEncodingNone),
       HostText::Of("FF:A0:0B:C9:DE:F1", kEncodingASCII), {10240}},
      {"8-byte address", {1, 2, 3, 4, 5, 6, 7, 8}, 8, kRecord, 0, 0,
       HostText::Of("\x01\x02\x03\x04\x05\x06\x07\x08", kEncodingNone), HostText::Nil(), {10240}},
      {"length beyond the 8-byte field", {1, 2, 3, 4, 5, 6, 7, 8}, 20, kRecord, 0, 0,
       HostText::Of("\x01\x02\x03\x04\x05\x06\x07\x08", kEncodingNone), HostText::Nil(), {10240}},
      {"4-byte address", {9, 8, 7, 6}, 4, kRecord, 0, 0,
       HostText::Of("\x09\x08\x07\x06", kEncodingNone), HostText::Nil(), {10240}},
      {"no address", {}, 0, kRecord, 0, 0, HostText::Nil(), HostText::Nil(), {10240}},
      {"list larger than the buffer", {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, 6, 20000, 0, 0,
       HostText::Of(std::string("\x00\x1A\x2B\x3C\x4D\x5E", 6), kEncodingNone),
       HostText::Of("00:1A:2B:3C:4D:5E", kEncodingASCII), {10240, 20000}},
      {"list growing again before the retry", {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, 6, 20000,
       640, 0, HostText::Nil(), HostText::Nil(), {10240, 20000}},
      {"no adapter list (ERROR_NO_DATA)", {}, 0, kRecord, 0, ERROR_NO_DATA, HostText::Nil(),
       HostText::Nil(), {10240}},
      {"no GetAdaptersInfo", {}, 0, kRecord, 0, 1, HostText::Nil(), HostText::Nil(), {10240}},
  };
  // The member pointer picks the column of AdapterRow to compare with, so one loop can check both
  // the raw and the text members.
  struct Member {
    const char* owner;
    const char* declaration;
    HostText AdapterRow::*expected;
  };
  const Member members[] = {{kModule, "MACAddress as string", &AdapterRow::raw},
                            {kGlobal, "MACAddressXKZ as string", &AdapterRow::raw},
                            {kModule, "MACAddressString as string", &AdapterRow::text},
                            {kGlobal, "MACAddressStringXKZ as string", &AdapterRow::text}};
  for (const AdapterRow& row : rows) {
    for (const Member& member : members) {
      script.address = row.address;
      script.addressLength = row.addressLength;
      script.listSize = row.listSize;
      script.listGrowth = row.listGrowth;
      script.adaptersResult = row.result;
      // Each call adds to this list, so it is cleared to show one member's requests alone. The
      // text members fetch the address through MACAddress, which is why all four expect the same
      // sizes.
      script.adapterSizes.clear();
      EXPECT_EQ(Text(member.owner, member.declaration), row.*member.expected)
          << member.declaration << " with " << row.what;
      EXPECT_EQ(script.adapterSizes, row.sizesAsked)
          << member.declaration << " with " << row.what << ": buffer sizes passed";
    }
  }
}

// ---------------------------------------------------------------------------
// Older global functions and their notice

struct OlderRow {
  const char* declaration;
  const char* counterpart;  // the module member it answers like
};

// The pairs are written out because dropping XKZ does not always give the module's name:
// OSVersionStrXKZ answers like OSVersionString, and SerialNumberXKZ like MacSerialNumber.
const OlderRow kOlder[] = {
    {"SystemFontXKZ as string", "SystemFont as string"},
    {"MacVRAMSizeXKZ as integer", "MacVRAMSize as integer"},
    {"MacHasHardwareAcceleratedCoreImageXKZ as boolean",
     "MacHasHardwareAcceleratedCoreImage as boolean"},
    {"PhysicalRAMXKZ as double", "PhysicalRAM as double"},
    {"LogicalRAMXKZ as double", "LogicalRAM as double"},
    {"UsernameXKZ as string", "Username as string"},
    {"ComputernameXKZ as string", "Computername as string"},
    {"OSVersionStrXKZ as string", "OSVersionString as string"},
    {"OSNameXKZ as string", "OSName as string"},
    {"MACAddressXKZ as string", "MACAddress as string"},
    {"MACAddressStringXKZ as string", "MACAddressString as string"},
    {"SerialNumberXKZ as string", "MacSerialNumber as string"},
};

// Cuts the declaration at " as ", so "PhysicalRAMXKZ as double" gives "PhysicalRAMXKZ", the name a
// notice begins with.
std::string NoticeName(const std::string& declaration) {
  return declaration.substr(0, declaration.find(" as "));
}

// Scripts real names, sizes and an address, so that comparing an older function with its
// counterpart means more than finding nil or zero on both sides.
class CensusOlderFunctions : public CensusScripted {
 protected:
  void SetUp() override {
    CensusScripted::SetUp();
    script.userW = L"zoe";
    script.computerW = L"DESK";
    // 8 GiB does not fit in 32 bits, so the literal must be 64-bit before the shift, and an older
    // function that cut the value short would differ from the module.
    script.memoryEx.ullTotalPhys = 8ull << 30;
    script.memoryEx.ullTotalVirtual = 2ull << 30;
    script.address = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    script.addressLength = 6;
  }

  // A result as text, whatever its type, for comparing two members.
  std::string Result(const std::string& owner, const std::string& declaration) {
    ref::Value value = host_->Call(nullptr, owner, declaration);
    switch (value.type) {
      case ref::Type::String: {
        // TakeText also releases the string, so callers of Result own nothing. Nil prints without
        // quotes and a string with them, so the two cannot be confused, and the encoding is part
        // of the comparison.
        HostText text = TakeText(*host_, value);
        std::ostringstream out;
        out << text;
        return out.str();
      }
      case ref::Type::Double:
        return std::to_string(value.d);
      // Integers and booleans both arrive in the integer field.
      default:
        return std::to_string(value.i);
    }
  }
};

TEST_F(CensusOlderFunctions, InDebugModeEachCallShowsItsNoticeThenAnswersLikeTheModule) {
  host_->SetDebugMode(true);
  for (const OlderRow& row : kOlder) {
    std::string notice = NoticeName(row.declaration) + kSuffix;
    // The second round shows that the notice comes with every call, not just the first.
    for (int call = 1; call <= 2; ++call) {
      host_->ClearMessages();
      std::string older = Result(kGlobal, row.declaration);
      // Compares the whole list, so a repeated or additional message fails as well as a missing
      // one. This has to be checked before the module member is called, which must show none.
      EXPECT_EQ(host_->Messages(), std::vector<std::string>{notice})
          << row.declaration << ", call " << call << " in debug mode: notices shown";
      host_->ClearMessages();
      EXPECT_EQ(older, Result(kModule, row.counterpart))
          << row.declaration << " against " << row.counterpart;
      EXPECT_TRUE(host_->Messages().empty()) << row.counterpart << " showed a notice";
    }
  }
}

TEST_F(CensusOlderFunctions, OutsideDebugModeNoNoticeIsShown) {
  for (const OlderRow& row : kOlder) {
    std::string older = Result(kGlobal, row.declaration);
    // Messages are not cleared in this loop, so a notice wrongly shown by the module call of the
    // previous row would be caught here too.
    EXPECT_TRUE(host_->Messages().empty()) << row.declaration << " outside debug mode";
    EXPECT_EQ(older, Result(kModule, row.counterpart))
        << row.declaration << " against " << row.counterpart;
  }
}

TEST_F(CensusOlderFunctions, LongestNoticeIsShownWhole) {
  host_->SetDebugMode(true);
  EXPECT_FALSE(host_->Call(nullptr, kGlobal, "MacHasHardwareAcceleratedCoreImageXKZ as boolean").i);
  ASSERT_EQ(host_->Messages().size(), 1u);
  // Written out in full instead of using kSuffix, so an error in that constant cannot hide here.
  // The function has the longest name of the older ones, 37 characters, which with the 137 of the
  // suffix makes 174.
  EXPECT_EQ(host_->Messages()[0],
            "MacHasHardwareAcceleratedCoreImageXKZ: This function is deprecated and will be "
            "removed in a future plugin version. Please use the function in the "
            "SystemInformationXKZ module.");
  EXPECT_EQ(host_->Messages()[0].size(), 174u);
}

TEST_F(CensusOlderFunctions, NoticeComesBeforeTheAnswerIsComputed) {
  host_->SetDebugMode(true);
  script.hasRtlGetVersion = true;
  script.rtl = RtlRecord(2, 5, 1, 2600, L"", 1);
  EXPECT_EQ(TakeText(*host_, host_->Call(nullptr, kGlobal, "OSNameXKZ as string")),
            AsciiOrNil("Windows XP"));
  EXPECT_EQ(TakeText(*host_, host_->Call(nullptr, kGlobal, "OSNameXKZ as string")),
            AsciiOrNil("Windows XP"));
  // Holds how many messages the host had at each request for the version. They are not cleared
  // between the calls, so the counts are 1 and 2; computing the answer before the notice would
  // give 0 and 1.
  EXPECT_EQ(script.messagesAtVersionCall, (std::vector<size_t>{1, 2}))
      << "notices already shown when OSNameXKZ asked for the version";
}

TEST_F(CensusOlderFunctions, NoticeThatCannotBeBuiltIsSkipped) {
  host_->SetDebugMode(true);
  // Only the first string built fails. That is the notice, because it comes before the answer, so
  // the user name built after it must still arrive intact.
  host_->FailOn("REALBuildString", 1);
  std::string older = Result(kGlobal, "UsernameXKZ as string");
  EXPECT_TRUE(host_->Messages().empty()) << "UsernameXKZ showed a notice it could not build";
  EXPECT_EQ(older, Result(kModule, "Username as string")) << "UsernameXKZ against Username";
}

// ---------------------------------------------------------------------------
// Mac-only members

TEST_F(CensusScripted, MacOnlyMembersAnswerNeutrally) {
  // Asked twice to show that the answers stay the same on a repeated call: nil for text, 0 for the
  // integer and false for the boolean.
  for (int call = 0; call < 2; ++call) {
    for (const char* member : {"MacSerialNumber as string", "MacModel as string",
                               "MacUUID as string"})
      EXPECT_EQ(Text(kModule, member), HostText::Nil()) << member;
    EXPECT_EQ(host_->Call(nullptr, kModule, "MacVRAMSize as integer").i, 0);
    EXPECT_EQ(host_->Call(nullptr, kModule, "MacHasHardwareAcceleratedCoreImage as boolean").i, 0);
  }
}

}  // namespace
