// Gyre's threads live for one call: every new-picture member, split over
// four threads, leaves the process with the threads it had, and so does
// unloading the plug-in.
#include "gyre_fixture.h"
#include "process_threads.h"

namespace gyre_test {
namespace {

class GyreOnFourThreads : public GyreTest {
 protected:
  GyreOnFourThreads() : GyreTest(GyreBuild{"gyre_split", 4}) {}
};

TEST_F(GyreOnFourThreads, NoThreadOutlivesTheCallThatMadeIt) {
  struct Case {
    const char* member;
    std::vector<ref::Arg> args;
  };
  const Case cases[] = {
      {kRotate90, {}},   {kRotate180, {}}, {kRotate270, {}}, {kVMirror, {}}, {kHMirror, {}},
      {kMirror, {}},     {kRotate, {ref::Value::Double(30), ref::Value::Color(0)}},
      {kRotate, {ref::Value::Double(100), ref::Value::Color(0)}},
  };
  HostPicture picture = RandomPicture(40, 30, 3);
  // Whatever the system starts on a process's first threads.
  host_->UnlockObject(CallPicture(picture, kRotate90));
  const int before = ThreadsOfThisProcess();
  ASSERT_GT(before, 0);
  for (const Case& c : cases) {
    HostPicture result = CallPicture(picture, c.member, c.args);
    ASSERT_NE(result, nullptr) << c.member;
    EXPECT_EQ(ThreadsOfThisProcess(), before) << "threads left running after " << c.member;
    host_->UnlockObject(result);
  }
  host_->UnlockObject(picture);
  host_.reset();
  EXPECT_EQ(ThreadsOfThisProcess(), before) << "threads left running after the unload";
}

}  // namespace
}  // namespace gyre_test
