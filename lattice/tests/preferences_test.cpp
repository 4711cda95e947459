// The found-flag of CFPreferencesXKZ: the two typed reads clear it, every
// other member leaves it as it was.
#include <set>

#include "lattice_fixture.h"

namespace lattice_test {
namespace {

using Preferences = LatticeHost;

const char* const kFlag = "KeyExistsAndHasValidFormat";

TEST_F(Preferences, OnlyTheTypedReadsClearKeyExistsAndHasValidFormat) {
  const std::set<std::string> clearing = {
      "CopyAppBooleanValue(Key as CFStringXKZ, ApplicationID as CFStringXKZ) as boolean",
      "CopyAppIntegerValue(Key as CFStringXKZ, ApplicationID as CFStringXKZ) as integer",
  };
  const ref::Registration* prefs = host_->FindClass("CFPreferencesXKZ");
  ASSERT_NE(prefs, nullptr);
  ASSERT_EQ(prefs->methods.size(), 20u);
  size_t cleared = 0;
  // The flag as a program sets it, and as any non-zero byte the host may hold.
  for (uint8_t held : {uint8_t{1}, uint8_t{0x80}}) {
    for (const ref::MethodRecord& m : prefs->methods) {
      HostObject object = New("CFPreferencesXKZ");
      host_->Set(object, "CFPreferencesXKZ", kFlag, ref::Value::Bool(true));
      *host_->InstanceData(object, "CFPreferencesXKZ") = held;
      std::vector<ref::Arg> args;
      for (const ref::Param& p : m.parsed.params) args.push_back(ref::Value::Nil(p.type));
      ref::Value result = host_->Call(object, "CFPreferencesXKZ", m.declaration, args);
      Own(result);
      bool clears = clearing.count(m.declaration) > 0;
      EXPECT_EQ(host_->Get(object, "CFPreferencesXKZ", kFlag).i != 0, !clears)
          << m.declaration << " with the flag holding " << int(held);
      EXPECT_EQ(*host_->InstanceData(object, "CFPreferencesXKZ"), clears ? 0 : held)
          << m.declaration << " with the flag holding " << int(held);
      if (clears) {
        EXPECT_EQ(result.i, 0) << m.declaration << " answers false or 0";
        ++cleared;
      }
    }
  }
  EXPECT_EQ(cleared, 4u);
}

}  // namespace
}  // namespace lattice_test
