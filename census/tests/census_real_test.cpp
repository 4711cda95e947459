// The shipped census.dll on the real Windows calls (Wine's). Run plainly, it
// checks what any system answers; run by wine_versions.sh with
// CENSUS_WINDOWS_MODE set, it also checks the name and version text of the
// Windows version that prefix was switched to.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "census_fixture.h"

namespace {

class CensusReal : public CensusHostTest {
 protected:
  CensusReal() : CensusHostTest(PLUGIN_DIR "/census.dll") {}
};

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

bool UnderWow64() {
  typedef BOOL(WINAPI * Fn)(HANDLE, BOOL*);
  auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32"), "IsWow64Process")));
  BOOL wow64 = FALSE;
  return fn != nullptr && fn(GetCurrentProcess(), &wow64) && wow64;
}

TEST_F(CensusReal, MemorySizesAreSane) {
  double physical = Number("PhysicalRAM as double");
  double available = Number("AvailableRAM as double");
  double logical = Number("LogicalRAM as double");
  EXPECT_GT(physical, 0.0) << "PhysicalRAM";
  EXPECT_GT(available, 0.0) << "AvailableRAM";
  EXPECT_LE(available, physical) << "AvailableRAM against PhysicalRAM";
  // A 32-bit process: 2 GiB, 3 GiB or (large-address-aware under WOW64) 4 GiB,
  // less the reserved pages.
  EXPECT_GT(logical, 1.9 * (1u << 30)) << "LogicalRAM";
  EXPECT_LE(logical, 4294967296.0) << "LogicalRAM";
}

// Wine names the user, the computer and the processor count in the
// environment of every Windows process too.
TEST_F(CensusReal, NamesAndProcessorCountMatchTheSystem) {
  HostText user = Text(kModule, "Username as string");
  EXPECT_EQ(user, HostText::Of(Environment("USERNAME"), kEncodingUTF8)) << "Username";
  EXPECT_EQ(Text(kModule, "ShortUsername as string"), user) << "ShortUsername";
  EXPECT_EQ(Text(kModule, "Computername as string"),
            HostText::Of(Environment("COMPUTERNAME"), kEncodingUTF8))
      << "Computername";
  EXPECT_EQ(host_->Call(nullptr, kModule, "ProcessorCount as integer").i,
            std::atoi(Environment("NUMBER_OF_PROCESSORS").c_str()))
      << "ProcessorCount";
}

TEST_F(CensusReal, SystemFontIsNamed) {
  HostText font = Text(kModule, "SystemFont as string");
  ASSERT_FALSE(font.nil) << "SystemFont";
  EXPECT_EQ(font.encoding, kEncodingMacRoman) << "SystemFont " << font;
  EXPECT_FALSE(font.bytes.empty()) << "SystemFont";
}

// A machine may have no adapter Windows lists (only the loopback): then both
// are nil. Otherwise the text spells the raw bytes.
TEST_F(CensusReal, MACAddressTextSpellsTheRawAddress) {
  HostText raw = Text(kModule, "MACAddress as string");
  HostText text = Text(kModule, "MACAddressString as string");
  if (raw.nil) {
    EXPECT_TRUE(text.nil) << "MACAddressString without a MACAddress: " << text;
    return;
  }
  EXPECT_EQ(raw.encoding, kEncodingNone) << "MACAddress " << raw;
  if (raw.bytes.size() != 6) {
    EXPECT_TRUE(text.nil) << "MACAddressString for " << raw;
    return;
  }
  char expected[18];
  const unsigned char* b = reinterpret_cast<const unsigned char*>(raw.bytes.data());
  std::snprintf(expected, sizeof expected, "%02X:%02X:%02X:%02X:%02X:%02X", b[0], b[1], b[2],
                b[3], b[4], b[5]);
  EXPECT_EQ(text, HostText::Of(expected, kEncodingASCII)) << "MACAddressString for " << raw;
}

struct ModeRow {
  const char* mode;  // as winecfg -v takes it
  const char* name;
  const char* text;
};

// What each Windows version Wine emulates reports (RtlGetVersion's answer,
// where it differs from GetVersionExA's capped 6.2).
const ModeRow kModes[] = {
    {"win98", "Windows 98", "Windows 98  A  (Build 67766446)"},
    {"win2k", "Windows 2000", "Windows 2000 Service Pack 4 (Build 2195)"},
    {"winxp", "Windows XP", "Windows XP Service Pack 3 (Build 2600)"},
    {"win2003", "Windows Server 2003", "Windows Server 2003 Service Pack 2 (Build 3790)"},
    {"vista", "Windows Vista", "Windows Vista Service Pack 2 (Build 6002)"},
    {"win7", "Windows 7", "Windows 7 Service Pack 1 (Build 7601)"},
    {"win10", "Windows 10", "Windows 10 (Build 18362)"},
};

TEST_F(CensusReal, NameAndVersionTextAreThoseOfThePrefixsWindowsVersion) {
  std::string mode = Environment("CENSUS_WINDOWS_MODE");
  if (mode.empty()) GTEST_SKIP() << "run by wine_versions.sh, which switches the prefix";
  const ModeRow* row = nullptr;
  for (const ModeRow& r : kModes)
    if (mode == r.mode) row = &r;
  ASSERT_NE(row, nullptr) << "no expectation for Windows mode " << mode;
  std::string name = row->name, text = row->text;
  // On 64-bit Windows the 5.2 kernel is the x64 edition of XP.
  if (mode == "win2003" && UnderWow64()) {
    name = "Windows XP Professional x64 Edition";
    text = name + " Service Pack 2 (Build 3790)";
  }
  EXPECT_EQ(Text(kModule, "OSName as string"), HostText::Of(name, kEncodingASCII))
      << "OSName in mode " << mode;
  EXPECT_EQ(Text(kModule, "OSVersionString as string"), HostText::Of(text, kEncodingASCII))
      << "OSVersionString in mode " << mode;
  EXPECT_EQ(Text(kGlobal, "OSNameXKZ as string"), HostText::Of(name, kEncodingASCII))
      << "OSNameXKZ in mode " << mode;
}

}  // namespace
