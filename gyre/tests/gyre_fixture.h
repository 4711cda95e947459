// A host with a build of Gyre loaded, random pictures of each format, and
// calls of the Picture members by declaration.
#pragma once
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "host/host.h"
#include "tests/support/plugin_host.h"
#include "expected.h"

namespace gyre_test {

extern const char kRotate90[];
extern const char kRotate180[];
extern const char kRotate270[];
extern const char kRotate[];
extern const char kVMirror[];
extern const char kHMirror[];
extern const char kVMirrorPicture[];
extern const char kHMirrorPicture[];
extern const char kMirror[];
extern const char kMirrorPicture[];
extern const char kClone[];
extern const char kCloneSized[];
extern const char kBitmap[];

const char* FormatName(ref::PictureFormat format);

// A build of Gyre and the GYRE_THREADS a test runs it with.
struct GyreBuild {
  const char* dll;  // gyre (shipped), or a test build: gyre_split splits every
                    // picture into bands, however small; gyre_nothreads does
                    // too, but can make no thread; gyre_twothreads no more
                    // than two for a call
  int32_t threads;  // GYRE_THREADS; 0 leaves it unset: the plug-in's own choice
};
void PrintTo(const GyreBuild& build, std::ostream* out);

class GyreTest : public PluginHostTest {
 protected:
  GyreTest();  // the shipped build, its own choice of threads
  explicit GyreTest(const GyreBuild& build);
  void SetUp() override;
  void TearDown() override;

  // A picture of the format with random stored pixels (byte 3 included where
  // the format holds one); `image` gets the pixels as 32-bit words.
  HostPicture RandomPicture(int32_t w, int32_t h, uint32_t seed,
                            ref::PictureFormat format = ref::PictureFormat::Bits32,
                            Image* image = nullptr);
  HostPicture PictureOf(const Image& image, ref::PictureFormat format = ref::PictureFormat::Bits32);
  // Stored pixels as 32-bit words (24-bit pictures with byte 3 = 0).
  Image Pixels(HostPicture picture);

  // Calls a member on the picture; args as the declaration takes them.
  ref::Value Call(HostPicture picture, const char* declaration, std::vector<ref::Arg> args = {});
  HostPicture CallPicture(HostPicture picture, const char* declaration,
                          std::vector<ref::Arg> args = {});

 private:
  int32_t threads_;
};

// Each test of this fixture runs on every build and thread count of
// kThreadBuilds, which must all give the same pixels: one thread, two, a
// count that divides few of the pictures' sides, more threads than the small
// pictures have rows, and threads that cannot be made: none of them, or
// only some.
class GyreThreadsTest : public GyreTest, public ::testing::WithParamInterface<GyreBuild> {
 protected:
  GyreThreadsTest() : GyreTest(GetParam()) {}
};

}  // namespace gyre_test
