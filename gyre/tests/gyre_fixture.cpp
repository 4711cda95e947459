/*
 * Runs a chosen Gyre DLL inside the test host and moves pictures between the host's form and the
 * tests' Image. The constructor picks the DLL and keeps a thread setting, which SetUp puts in the
 * environment before the base class starts and TearDown removes after the base class has finished.
 * Tests then make a picture from random words, call a member by its declaration text and read the
 * stored pixels back for comparison. Pictures made or returned here belong to the test, which
 * gives them back through the host.
 */
#include "gyre_fixture.h"
#include "host/files.h"

#include <windows.h>

#include <utility>

#include "host/picture_io.h"

namespace gyre_test {

// The text is what the host receives to pick the member, so the two CloneXKZ entries differ by
// their parameters alone. Some tests compare these arrays by address, so a copy with equal text
// would not match.
const char kRotate90[] = "Rotate90XKZ as picture";
const char kRotate180[] = "Rotate180XKZ as picture";
const char kRotate270[] = "Rotate270XKZ as picture";
const char kRotate[] = "RotateXKZ(angle as double,background as color) as picture";
const char kVMirror[] = "VMirrorXKZ as picture";
const char kHMirror[] = "HMirrorXKZ as picture";
const char kVMirrorPicture[] = "VMirrorPictureXKZ as boolean";
const char kHMirrorPicture[] = "HMirrorPictureXKZ as boolean";
const char kMirror[] = "MirrorXKZ as picture";
const char kMirrorPicture[] = "MirrorPictureXKZ as boolean";
const char kClone[] = "CloneXKZ as picture";
const char kCloneSized[] = "CloneXKZ(width as integer, height as integer) as picture";
const char kBitmap[] = "BitmapXKZ as picture";

const char* FormatName(ref::PictureFormat format) {
  switch (format) {
    case ref::PictureFormat::Bits32: return "32";
    case ref::PictureFormat::Bits24: return "24";
    case ref::PictureFormat::Kind5: return "kind5";
    case ref::PictureFormat::Opaque: return "opaque";
  }
  return "?";
}

GyreTest::GyreTest() : GyreTest(GyreBuild{"gyre", 0}) {}

// The name is compared as a std::string because == on two char pointers would compare addresses.
// "gyre" comes from PLUGIN_DIR, any other name from TEST_PLUGIN_DIR, as in
// TEST_PLUGIN_DIR/gyre_split.dll.
GyreTest::GyreTest(const GyreBuild& build)
    : PluginHostTest(ref::WindowsPath(
          std::string(std::string(build.dll) == "gyre" ? PLUGIN_DIR : TEST_PLUGIN_DIR) + "/" +
          build.dll + ".dll")),
      threads_(build.threads) {}

// The plug-in reads GYRE_THREADS at every call.
void GyreTest::SetUp() {
  // A null value deletes the variable, so with 0 threads a setting inherited from the shell does
  // not reach the plug-in.
  SetEnvironmentVariableA("GYRE_THREADS",
                          threads_ > 0 ? std::to_string(threads_).c_str() : nullptr);
  PluginHostTest::SetUp();
}

void GyreTest::TearDown() {
  PluginHostTest::TearDown();
  // Removed whatever its value was, so the setting does not carry over into the next test in this
  // process.
  SetEnvironmentVariableA("GYRE_THREADS", nullptr);
}

// GoogleTest finds this by argument lookup and uses it to show the parameter in its output.
void PrintTo(const GyreBuild& build, std::ostream* out) {
  *out << build.dll << ".dll, GYRE_THREADS "
       << (build.threads > 0 ? std::to_string(build.threads) : std::string("unset"));
}

const GyreBuild kThreadBuilds[] = {{"gyre", 0},       {"gyre_split", 1}, {"gyre_split", 2},
                                   {"gyre_split", 3}, {"gyre_split", 12}, {"gyre_nothreads", 4},
                                   {"gyre_twothreads", 5}};

INSTANTIATE_TEST_SUITE_P(Builds, GyreThreadsTest, ::testing::ValuesIn(kThreadBuilds),
                         [](const ::testing::TestParamInfo<GyreBuild>& info) {
                           // Gives names such as gyre_split_3_threads and gyre_own_threads.
                           // GoogleTest needs them unique, so a pair of DLL and count may stand in
                           // kThreadBuilds only once.
                           return std::string(info.param.dll) + "_" +
                                  (info.param.threads > 0 ? std::to_string(info.param.threads)
                                                          : std::string("own")) +
                                  "_threads";
                         });

HostPicture GyreTest::PictureOf(const Image& image, ref::PictureFormat format) {
  return ref::NewPictureOf(*host_, ref::StoredImage{image.w, image.h, image.px}, format);
}

HostPicture GyreTest::RandomPicture(int32_t w, int32_t h, uint32_t seed,
                                    ref::PictureFormat format, Image* image) {
  // The standard fixes the output of mt19937, so the same seed and size give the same words on
  // every run.
  std::mt19937 random(seed);
  Image pixels(w, h);
  for (uint32_t& p : pixels.px) p = random();
  // Cleared before the words are handed to the caller, so that image equals what Pixels later
  // reads from a 24-bit picture.
  if (format == ref::PictureFormat::Bits24)
    for (uint32_t& p : pixels.px) p &= 0x00FFFFFF;
  if (image != nullptr) *image = pixels;
  return PictureOf(pixels, format);
}

Image GyreTest::Pixels(HostPicture picture) {
  ref::StoredImage stored = ref::ImageOf(*host_, picture);
  Image image;
  image.w = stored.width;
  image.h = stored.height;
  image.px = std::move(stored.pixels);
  return image;
}

ref::Value GyreTest::Call(HostPicture picture, const char* declaration,
                          std::vector<ref::Arg> args) {
  return host_->Call(picture, "Picture", declaration, args);
}

// For members declared as picture only; the boolean ones go through Call and its i field. The
// caller must unlock a non-null result.
HostPicture GyreTest::CallPicture(HostPicture picture, const char* declaration,
                                  std::vector<ref::Arg> args) {
  return Call(picture, declaration, std::move(args)).obj();
}

}  // namespace gyre_test
