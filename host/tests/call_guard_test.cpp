// The thunk every call into plug-in code goes through, and guarded memory,
// checked through breach_plugin.dll: each routine there breaks one rule, and
// the host must name that breach at the call, put the caller's state back
// and go on; the sound routines beside them answer as before and breach
// nothing.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <memory>

#include "host/files.h"
#include "host/host.h"

namespace {

const char kPlugin[] = TEST_PLUGIN_DIR "/breach_plugin.dll";

class CallGuard : public ::testing::Test {
 protected:
  void Start(bool guarded) {
    host.reset();
    ref::HostOptions options;
    options.guarded = guarded;
    host.reset(new ref::Host(options));
    std::string error;
    ASSERT_TRUE(host->Load(ref::WindowsPath(kPlugin), &error)) << error;
    EXPECT_TRUE(host->Breaches().empty()) << host->Breaches()[0];
  }
  void TearDown() override {
    if (!host) return;
    EXPECT_EQ(host->Live(), ref::LiveCounts()) << "left alive at the end";
    for (const std::string& e : host->Errors()) ADD_FAILURE() << "host noticed: " << e;
  }
  std::unique_ptr<ref::Host> host;
};

TEST_F(CallGuard, EachBreachOfTheConventionIsNamedAtItsCall) {
  Start(false);
  const struct {
    const char* declaration;
    const char* breach;  // "" for none
  } cases[] = {
      {"SumXKZ(a as integer, b as integer) as integer", ""},
      {"HalfXKZ(x as double) as double", ""},
      {"ThirdXKZ(x as single) as single", ""},
      {"SetBooleanXKZ(byref b as boolean)", ""},
      {"ClobberEbxXKZ as integer", "changed ebx from 0x5eb50001 to 0x00000000"},
      {"ClobberEsiXKZ as integer", "changed esi from 0x5eb50002 to 0x00001234"},
      {"ClobberEdiXKZ as integer", "changed edi from 0x5eb50003 to 0x00000000"},
      {"ClobberEbpXKZ as integer", "changed ebp from 0x5eb50004 to 0x"},  // to the stack
      {"PopArgumentsXKZ(a as integer, b as integer) as integer", "moved esp by +8 bytes"},
      {"LeaveDirectionXKZ as integer", "left the direction flag set"},
      {"LeaveControlWordXKZ as integer", "left the x87 control word 0x0c7f, was 0x"},
      {"LeaveX87ValueXKZ as integer", "left 1 value on the x87 stack"},
      {"IntegerForDoubleXKZ as double", "left no value on the x87 stack for its double result"},
      {"TwoForDoubleXKZ as double", "left 2 values on the x87 stack, where its double result is 1"},
      {"FlushToZeroXKZ as integer", "left MXCSR 0x9f80, was 0x1f80"},
      {"WideBooleanXKZ(byref b as boolean)", "wrote past the 1-byte variable of byref b as boolean"},
      {"WideDoubleXKZ(byref d as double)", "wrote past the 8-byte variable of byref d as double"},
  };
  for (const auto& c : cases) {
    ref::Declaration d;
    std::string why;
    ASSERT_TRUE(ref::ParseDeclaration(c.declaration, &d, &why)) << why;
    std::vector<ref::Arg> args = ref::NeutralArgs(d);
    host->Call(nullptr, "", c.declaration, args);
    const std::vector<std::string>& b = host->Breaches();
    if (*c.breach == 0) {
      EXPECT_TRUE(b.empty()) << c.declaration << ": " << b[0];
    } else {
      ASSERT_EQ(b.size(), 1u) << c.declaration;
      EXPECT_EQ(b[0].rfind(c.breach, 0), 0u) << c.declaration << ": " << b[0];
    }
    host->ClearBreaches();
  }
  // The host's own state came back after every one: its floating point works.
  volatile double third = 1.0;
  EXPECT_EQ(third / 3.0, 1.0 / 3.0);
}

// A routine that breaks the convention on every call, called for long: the
// host keeps the first breaches and one note, not one text a call.
TEST_F(CallGuard, BreachesAreKeptToABound) {
  Start(false);
  const char kDeclaration[] = "ClobberEdiXKZ as integer";
  for (int i = 0; i < 5000; ++i) host->Call(nullptr, "", kDeclaration);
  const std::vector<std::string>& b = host->Breaches();
  ASSERT_EQ(b.size(), 1001u);
  EXPECT_EQ(b[999].rfind("changed edi", 0), 0u) << b[999];
  EXPECT_EQ(b[1000], "more breaches than the host keeps (1000): the rest are not noted");
  host->ClearBreaches();
  host->Call(nullptr, "", kDeclaration);
  EXPECT_EQ(host->Breaches().size(), 1u);
  host->ClearBreaches();
}

TEST_F(CallGuard, DestructorsBreachesAreNamedAsTheirs) {
  Start(false);
  host->UnlockObject(host->NewInstance("BreachDestructorXKZ"));
  ASSERT_EQ(host->Breaches().size(), 1u);
  EXPECT_EQ(host->Breaches()[0],
            "changed ebx from 0x5eb50001 to 0x00000000 in the destructor of BreachDestructorXKZ");
  host->ClearBreaches();
}

TEST_F(CallGuard, ResultsAndArgumentsPassAsWithoutIt) {
  Start(false);
  std::vector<ref::Arg> sum{ref::Value::Int(40), ref::Value::Int(2)};
  EXPECT_EQ(host->Call(nullptr, "", "SumXKZ(a as integer, b as integer) as integer", sum).i, 42);
  std::vector<ref::Arg> half{ref::Value::Double(5.0)};
  EXPECT_EQ(host->Call(nullptr, "", "HalfXKZ(x as double) as double", half).d, 2.5);
  std::vector<ref::Arg> third{ref::Value::Single(1.0f)};
  EXPECT_EQ(host->Call(nullptr, "", "ThirdXKZ(x as single) as single", third).d,
            static_cast<double>(1.0f / 3.0f));
  std::vector<ref::Arg> flag{ref::Arg::ByRef(ref::Value::Bool(false))};
  host->Call(nullptr, "", "SetBooleanXKZ(byref b as boolean)", flag);
  EXPECT_EQ(flag[0].value.i, 1);
  // A routine popping its arguments still answers what it computed.
  std::vector<ref::Arg> popped{ref::Value::Int(3), ref::Value::Int(4)};
  EXPECT_EQ(host->Call(nullptr, "", "PopArgumentsXKZ(a as integer, b as integer) as integer", popped).i, 7);
  host->ClearBreaches();
}

// Guarded, a write at the object's own address is found after the call,
// named by what the object is to the caller, and the header put back.
TEST_F(CallGuard, BytesBeforeInstanceDataAreCheckedAfterEachCall) {
  Start(true);
  HostObject o = host->NewInstance("BreachCounterXKZ");
  host->Call(o, "BreachCounterXKZ", "Count");
  EXPECT_TRUE(host->Breaches().empty());
  host->Call(o, "BreachCounterXKZ", "AtObject");
  ASSERT_EQ(host->Breaches().size(), 1u);
  EXPECT_EQ(host->Breaches()[0], "wrote before a BreachCounterXKZ's instance data");
  host->ClearBreaches();
  host->NameInBreaches(o, "its");
  host->Call(o, "BreachCounterXKZ", "AtObject");
  ASSERT_EQ(host->Breaches().size(), 1u);
  EXPECT_EQ(host->Breaches()[0], "wrote before its instance data");
  host->ClearBreaches();
  host->Call(o, "BreachCounterXKZ", "Count");
  EXPECT_TRUE(host->Breaches().empty()) << "the header was put back";
  EXPECT_EQ(*reinterpret_cast<int32_t*>(host->InstanceData(o, "BreachCounterXKZ")), 2);
  host->UnlockObject(o);
}

bool Inaccessible(const void* at) {
  MEMORY_BASIC_INFORMATION m{};
  if (VirtualQuery(at, &m, sizeof m) == 0) return true;
  return m.State != MEM_COMMIT || (m.Protect & (PAGE_NOACCESS | PAGE_GUARD)) != 0;
}

// Guarded pictures stay real DIB sections with zero pixels, and the bytes
// right after their last stored row, and before the page of their first,
// are no-access; where the pixels fill whole pages, right before them too.
TEST_F(CallGuard, GuardedPixelsSitBetweenNoAccessPages) {
  Start(true);
  const struct {
    int32_t width, height;
    ref::PictureFormat format;
  } cases[] = {{4, 3, ref::PictureFormat::Bits32}, {4, 3, ref::PictureFormat::Bits24},
               {1024, 768, ref::PictureFormat::Bits32}, {1024, 768, ref::PictureFormat::Bits24},
               {1023, 767, ref::PictureFormat::Bits24}, {1024, 16, ref::PictureFormat::Bits32}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    HostPicture p = host->NewPicture(c.width, c.height, c.format);
    ASSERT_NE(p, nullptr);
    DIBSECTION dib{};
    PictureDescription d{};
    ASSERT_TRUE(host->Resolve("REALLockPictureDescription") != nullptr);
    auto lock = reinterpret_cast<bool (*)(HostPicture, PictureDescription*, int)>(
        host->Resolve("REALLockPictureDescription"));
    ASSERT_TRUE(lock(p, &d, 7));
    ASSERT_EQ(GetObjectA(d.handle, sizeof dib, &dib), static_cast<int>(sizeof dib));
    reinterpret_cast<void (*)(HostPicture)>(host->Resolve("unlockPictureDescription"))(p);
    const auto* bits = static_cast<const uint8_t*>(dib.dsBm.bmBits);
    EXPECT_EQ(bits, host->StoredRow(p, 0));
    const size_t bytes = static_cast<size_t>(host->RowBytes(p)) * c.height;
    EXPECT_EQ(dib.dsBm.bmWidth, c.width);
    size_t nonzero = 0;
    for (size_t i = 0; i < bytes; ++i) nonzero += bits[i] != 0;
    EXPECT_EQ(nonzero, 0u);
    EXPECT_TRUE(Inaccessible(bits + bytes)) << "after the last row";
    const uintptr_t page = reinterpret_cast<uintptr_t>(bits) / 4096 * 4096;
    EXPECT_TRUE(Inaccessible(reinterpret_cast<const void*>(page - 1))) << "before the first row's page";
    if (bytes % 4096 == 0) {
      EXPECT_TRUE(Inaccessible(bits - 1)) << "right before the first row";
    }
    host->UnlockObject(p);
  }
}

}  // namespace
