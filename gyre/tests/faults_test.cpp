// Every host call a member makes, made to fail in turn: the member answers
// nil or false (or, where a failed lock only sends it through a 32-bit copy,
// the right picture), an in-place member leaves the picture as it was, and
// every object and lock it took is given back.
#include <set>

#include "gyre_fixture.h"

namespace gyre_test {
namespace {

// The entries with a result that can fail.
const char* const kFallible[] = {"newPicture", "REALLockPictureDescription",
                                 "pluginPictureGraphicsGetter", "REALLoadObjectMethod",
                                 "REALGetPropValueInt"};

Image Same(const Image& s) { return s; }
Image Turn30(const Image& s) { return ExpectedRotate(s, 30, 0x445566); }
Image Turn100(const Image& s) { return ExpectedRotate(s, 100, 0x445566); }
Image Turn200(const Image& s) { return ExpectedRotate(s, 200, 0x445566); }
Image Turn300(const Image& s) { return ExpectedRotate(s, 300, 0x445566); }
Image Turn90(const Image& s) { return ExpectedRotate90(s); }

struct Case {
  const char* member;
  std::vector<ref::Arg> args;
  bool inPlace;
  Image (*expected)(const Image&);  // applied to the 32-bit copy
};

std::string ArgsText(const std::vector<ref::Arg>& args) {
  std::string text;
  for (const ref::Arg& a : args)
    text += ' ' + (a.value.type == ref::Type::Double ? std::to_string(a.value.d)
                                                     : std::to_string(a.value.i));
  return text;
}

TEST_P(GyreThreadsTest, EveryFailingHostCallGivesNilOrFalseAndGivesEverythingBack) {
  const Case cases[] = {
      {kRotate90, {}, false, ExpectedRotate90},
      {kRotate180, {}, false, ExpectedRotate180},
      {kRotate270, {}, false, ExpectedRotate270},
      {kRotate, {ref::Value::Double(30), ref::Value::Color(0x445566)}, false, Turn30},
      {kRotate, {ref::Value::Double(100), ref::Value::Color(0x445566)}, false, Turn100},
      {kRotate, {ref::Value::Double(200), ref::Value::Color(0x445566)}, false, Turn200},
      {kRotate, {ref::Value::Double(300), ref::Value::Color(0x445566)}, false, Turn300},
      {kRotate, {ref::Value::Double(450), ref::Value::Color(0x445566)}, false, Turn90},
      {kRotate, {ref::Value::Double(0), ref::Value::Color(0x445566)}, false, Same},
      {kVMirror, {}, false, ExpectedVMirror},
      {kHMirror, {}, false, ExpectedHMirror},
      {kVMirrorPicture, {}, true, ExpectedVMirror},
      {kHMirrorPicture, {}, true, ExpectedHMirror},
      {kMirror, {}, false, ExpectedMirror},
      {kMirrorPicture, {}, true, ExpectedMirror},
      {kClone, {}, false, Same},
      {kCloneSized, {ref::Value::Int(6), ref::Value::Int(5)}, false, Same},
      {kBitmap, {}, false, Same},
  };
  const ref::PictureFormat formats[] = {ref::PictureFormat::Bits32, ref::PictureFormat::Bits24,
                                        ref::PictureFormat::Kind5};
  for (ref::PictureFormat format : formats) {
    for (const Case& c : cases) {
      const std::string what = std::string(c.member) + ArgsText(c.args) + " on a " +
                               FormatName(format) + " picture";
      Image source;
      HostPicture picture = RandomPicture(6, 5, 41, format, &source);
      HostPicture clone = CallPicture(picture, kClone);
      ASSERT_NE(clone, nullptr);
      Image copy = Pixels(clone);
      host_->UnlockObject(clone);
      // The kind-5 picture itself is what BitmapXKZ hands back.
      Image expected = c.expected(format == ref::PictureFormat::Kind5 && c.member == kBitmap
                                       ? source : copy);

      // One clean run counts the calls to sweep.
      host_->ClearCallLog();
      std::vector<ref::Arg> args = c.args;
      ref::Value clean = Call(picture, c.member, args);
      std::vector<std::pair<std::string, int>> points;
      for (const char* entry : kFallible)
        for (int n = 1; n <= host_->CallCount(entry); ++n) points.push_back({entry, n});
      if (clean.type == ref::Type::Object && clean.obj() != nullptr) host_->UnlockObject(clean.obj());
      ASSERT_FALSE(points.empty()) << what;

      for (const auto& point : points) {
        const std::string where = what + ", call " + std::to_string(point.second) + " of " +
                                  point.first + " failing";
        Image pixelsBefore = Pixels(picture);
        ref::LiveCounts before = host_->Live();
        host_->FailOn(point.first, point.second);
        args = c.args;
        ref::Value result = Call(picture, c.member, args);
        host_->ClearFaults();
        if (c.inPlace) {
          EXPECT_EQ(result.i, 0) << where;
          EXPECT_EQ(Difference(Pixels(picture), pixelsBefore), "") << where;
        } else if (result.obj() != nullptr) {
          // A failed lock of a 32-bit picture may be worked around through a
          // copy; then the result must still be right.
          EXPECT_EQ(Difference(Pixels(result.obj()), expected), "") << where;
          host_->UnlockObject(result.obj());
        }
        EXPECT_EQ(host_->Live(), before) << where;
      }
      host_->UnlockObject(picture);
    }
  }
}

// A turn whose canvas a 32-bit process cannot hold: nil, everything given back.
TEST_F(GyreTest, RotateOfAPictureTooLargeForTheHostGivesNil) {
  HostPicture picture = host_->NewPicture(12000, 12000);
  if (picture == nullptr) GTEST_SKIP() << "the host cannot hold the 12000x12000 source";
  ref::LiveCounts before = host_->Live();
  HostPicture result = CallPicture(picture, kRotate,
                                   {ref::Value::Double(45), ref::Value::Color(0)});
  EXPECT_EQ(result, nullptr) << "RotateXKZ(45) on 12000x12000";
  if (result != nullptr) host_->UnlockObject(result);
  EXPECT_EQ(host_->Live(), before);
  host_->UnlockObject(picture);
}

}  // namespace
}  // namespace gyre_test
