// Every thread and synchronisation call Gyre's worker team makes, failed in
// turn: the member answers the pixels of a clean run, or nil, and returns
// with every thread it started ended and everything it took from the host
// given back; it never hangs.
#include "failing_imports.h"
#include "gyre_fixture.h"
#include "process_threads.h"

namespace gyre_test {
namespace {

struct Sweep {
  GyreBuild build;
  int32_t width, height;
  bool everyMember;  // or the quarter turn and the shears alone
};
void PrintTo(const Sweep& s, std::ostream* out) {
  PrintTo(s.build, out);
  *out << ", " << s.width << " x " << s.height;
}

class GyreThreadFailures : public GyreTest, public ::testing::WithParamInterface<Sweep> {
 protected:
  GyreThreadFailures() : GyreTest(GetParam().build) {}
};

// The split build takes four threads for any picture; the shipped one needs
// a picture of more than 2 M pixels for two.
const Sweep kSweeps[] = {{{"gyre_split", 4}, 40, 30, true}, {{"gyre", 4}, 2048, 1100, false}};

INSTANTIATE_TEST_SUITE_P(Builds, GyreThreadFailures, ::testing::ValuesIn(kSweeps),
                         [](const ::testing::TestParamInfo<Sweep>& info) {
                           return std::string(info.param.build.dll);
                         });

TEST_P(GyreThreadFailures, EachFailedCallGivesTheSamePixelsOrNilWithNoThreadLeft) {
  struct Case {
    const char* member;
    std::vector<ref::Arg> args;
    bool always;  // swept on every build
  };
  const Case cases[] = {
      {kRotate90, {}, true},   {kRotate180, {}, false}, {kRotate270, {}, false},
      {kVMirror, {}, false},   {kHMirror, {}, false},   {kMirror, {}, false},
      {kRotate, {ref::Value::Double(30), ref::Value::Color(0x445566)}, true},
  };
  const std::string dll = std::string(GetParam().build.dll) + ".dll";
  std::string error;
  FailingImports imports(GetModuleHandleA(dll.c_str()), &error);
  ASSERT_EQ(error, "");
  ASSERT_TRUE(imports.Imports(Import::CreateThread) && imports.Imports(Import::SetEvent));

  HostPicture picture = RandomPicture(GetParam().width, GetParam().height, 7);
  // Whatever the system starts on a process's first threads.
  host_->UnlockObject(CallPicture(picture, kRotate90));
  const int threads = ThreadsOfThisProcess();
  ASSERT_GT(threads, 0);

  for (const Case& c : cases) {
    if (!c.always && !GetParam().everyMember) continue;
    imports.FailAt(Import::CreateThread, 0);
    HostPicture clean = CallPicture(picture, c.member, c.args);
    ASSERT_NE(clean, nullptr) << c.member;
    const Image expected = Pixels(clean);
    host_->UnlockObject(clean);
    int calls[kImports];
    for (int k = 0; k < kImports; ++k) calls[k] = imports.Calls(static_cast<Import>(k));
    ASSERT_GT(calls[static_cast<int>(Import::CreateThread)], 0) << c.member << " made no thread";

    for (int k = 0; k < kImports; ++k) {
      const Import f = static_cast<Import>(k);
      // One past a clean run's count, for a wait the threads' timing adds.
      for (int n = 1; n <= calls[k] + 1; ++n) {
        const std::string where = std::string(c.member) + ", call " + std::to_string(n) + " of " +
                                  ImportName(f) + " failing";
        const ref::LiveCounts before = host_->Live();
        imports.FailAt(f, n);
        HostPicture result = CallPicture(picture, c.member, c.args);
        imports.FailAt(f, 0);
        if (result != nullptr) {
          EXPECT_EQ(Difference(Pixels(result), expected), "") << where;
          host_->UnlockObject(result);
        }
        EXPECT_EQ(ThreadsOfThisProcess(), threads) << "threads left running: " << where;
        EXPECT_EQ(host_->Live(), before) << where;
      }
    }
  }
  host_->UnlockObject(picture);
}

}  // namespace
}  // namespace gyre_test
