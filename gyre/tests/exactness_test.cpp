// Every member against the per-pixel readings in expected.cpp, on random
// pictures of many sizes and angles.
#include <cmath>
#include <cstdio>

#include "gyre_fixture.h"

namespace gyre_test {
namespace {

struct Size {
  int32_t w, h;
};
// Single pixels, lines, odd and even sides, and sides beyond one tile, strip
// or band of the walks.
const Size kSizes[] = {{1, 1},   {1, 9},   {9, 1},   {2, 2},   {3, 5},  {8, 4},
                       {4, 8},   {16, 16}, {17, 13}, {70, 33}, {33, 70}, {130, 3},
                       {3, 130}, {1100, 5}, {5, 1100}};

std::string SizeText(const Size& s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }

// Pairs a member's name with the function that computes its image from the source image. The
// in-place test uses it too, so nothing here says whether the member returns a picture or changes
// its own.
struct NewPictureCase {
  const char* member;
  Image (*expected)(const Image&);
};

// Each member must give the expected pixels, leave its argument's pixels alone and, once the
// result is unlocked, leave the host's live counts where they were. The seed is local, so the same
// pictures are made for every parameter value of the fixture.
TEST_P(GyreThreadsTest, NewPictureMembersGiveTheExpectedPixels) {
  const NewPictureCase cases[] = {
      {kRotate90, ExpectedRotate90}, {kRotate180, ExpectedRotate180},
      {kRotate270, ExpectedRotate270}, {kVMirror, ExpectedVMirror},
      {kHMirror, ExpectedHMirror}, {kMirror, ExpectedMirror},
  };
  uint32_t seed = 1;
  for (const NewPictureCase& c : cases) {
    for (const Size& size : kSizes) {
      Image source;
      // The seed is incremented before use, so the 90 pictures get seeds 2 to 91, and the seed
      // printed on a mismatch is the one that made the failing picture.
      HostPicture picture = RandomPicture(size.w, size.h, ++seed, ref::PictureFormat::Bits32, &source);
      // Taken after the source picture is made and compared before it is unlocked, so the source
      // is in both counts and only what the call leaves behind can make them differ.
      ref::LiveCounts before = host_->Live();
      HostPicture result = CallPicture(picture, c.member);
      // Fatal, unlike the checks below it, because those go on to read the result's pixels.
      ASSERT_NE(result, nullptr) << c.member << " on " << SizeText(size);
      EXPECT_EQ(Difference(Pixels(result), c.expected(source)), "")
          << c.member << " on " << SizeText(size) << ", seed " << seed;
      EXPECT_EQ(Difference(Pixels(picture), source), "") << c.member << " changed its picture";
      host_->UnlockObject(result);
      EXPECT_EQ(host_->Live(), before) << c.member << " on " << SizeText(size);
      host_->UnlockObject(picture);
    }
  }
}

// Here the picture is its own output, so it is compared with what the expected function makes of
// the source image filled in before the call. No new picture comes back to unlock, so the live
// counts must match straight after the call.
TEST_F(GyreTest, InPlaceMembersGiveTheExpectedPixels) {
  const NewPictureCase cases[] = {
      {kVMirrorPicture, ExpectedVMirror},
      {kHMirrorPicture, ExpectedHMirror},
      {kMirrorPicture, ExpectedMirror}};
  uint32_t seed = 100;
  for (const NewPictureCase& c : cases) {
    for (const Size& size : kSizes) {
      Image source;
      HostPicture picture = RandomPicture(size.w, size.h, ++seed, ref::PictureFormat::Bits32, &source);
      ref::LiveCounts before = host_->Live();
      ref::Value result = Call(picture, c.member);
      EXPECT_EQ(result.i, 1) << c.member << " on " << SizeText(size);
      EXPECT_EQ(Difference(Pixels(picture), c.expected(source)), "")
          << c.member << " on " << SizeText(size) << ", seed " << seed;
      EXPECT_EQ(host_->Live(), before) << c.member << " on " << SizeText(size);
      host_->UnlockObject(picture);
    }
  }
}

// The angles that take each path: whole turns, quarter turns before the
// shears, tiny remainders, and the tiny negative angle that normalises to 360.
const double kAngles[] = {0,   90,  180, 270,  360,   -90,   450,    100,  30,     45,
                          1,   10,  60,  89,   89.999, 0.001, 135,   200,  315,    359,
                          -30, -1e-15, 720.5, 1e-300, -359.5, 1080, 3.0e-7, 269.9999999};

// Seventeen significant digits identify a double exactly, so an angle copied from a failure
// message gives the same case again. The longest finite form, with sign, point and three-digit
// exponent, takes 24 characters and fits the buffer.
std::string AngleText(double angle) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", angle);
  return text;
}

TEST_P(GyreThreadsTest, RotateGivesTheExpectedPixelsAtEveryAngle) {
  uint32_t seed = 1000;
  // The high byte of the background is not part of the colour.
  const uint32_t backgrounds[] = {0xFF102030, 0x00FFFFFF, 0x80000000, 0x7F0180FE};
  int b = 0;
  for (double angle : kAngles) {
    for (const Size& size : kSizes) {
      Image source;
      HostPicture picture = RandomPicture(size.w, size.h, ++seed, ref::PictureFormat::Bits32, &source);
      // The index runs on from one angle to the next. Since 15 sizes and 4 backgrounds share no
      // factor, each size meets all four backgrounds within any four successive angles; resetting
      // it per angle would tie each size to one background.
      uint32_t background = backgrounds[b++ % 4];
      ref::LiveCounts before = host_->Live();
      HostPicture result = CallPicture(picture, kRotate,
                                       {ref::Value::Double(angle), ref::Value::Color(background)});
      std::string what = "RotateXKZ(" + AngleText(angle) + ") on " + SizeText(size) +
                         ", background " + std::to_string(background) + ", seed " +
                         std::to_string(seed);
      ASSERT_NE(result, nullptr) << what;
      EXPECT_EQ(Difference(Pixels(result), ExpectedRotate(source, angle, background)), "") << what;
      host_->UnlockObject(result);
      EXPECT_EQ(host_->Live(), before) << what;
      host_->UnlockObject(picture);
    }
  }
}

TEST_P(GyreThreadsTest, RotateGivesTheExpectedPixelsAtRandomAngles) {
  // One generator with a fixed seed supplies the sides, angle, background and picture seed, so
  // every run repeats the same 200 cases. Adding, removing or moving a draw changes all the cases
  // after it.
  std::mt19937 random(77);
  std::uniform_real_distribution<double> angles(-720.0, 720.0);
  std::uniform_int_distribution<int32_t> sides(1, 90);
  for (int i = 0; i < 200; ++i) {
    Size size = {sides(random), sides(random)};
    double angle = angles(random);
    uint32_t background = random();
    Image source;
    HostPicture picture = RandomPicture(size.w, size.h, random(), ref::PictureFormat::Bits32, &source);
    HostPicture result = CallPicture(picture, kRotate,
                                     {ref::Value::Double(angle), ref::Value::Color(background)});
    std::string what = "RotateXKZ(" + AngleText(angle) + ") on " + SizeText(size) +
                       ", background " + std::to_string(background);
    ASSERT_NE(result, nullptr) << what;
    EXPECT_EQ(Difference(Pixels(result), ExpectedRotate(source, angle, background)), "") << what;
    host_->UnlockObject(result);
    host_->UnlockObject(picture);
  }
}

TEST_F(GyreTest, RotateCanvasHoldsTheTurnedPicture) {
  struct Case {
    double angle;
    int32_t w, h;
  };
  // Sizes worked out for an 8x4 picture. At 30 degrees the width is trunc(4 * 0.5 + 8 * 0.866) + 1
  // = 9 and the height trunc(8 * 0.5 + 4 * 0.866) + 1 = 8. At -1e-15 the shears still run, and
  // their + 1 makes the canvas 9x5 rather than 8x4. At 100 degrees the picture is first turned to
  // 4x8, then sheared by the remaining 10.
  const Case cases[] = {{30, 9, 8}, {45, 9, 9}, {-1e-15, 9, 5}, {90, 4, 8}, {100, 6, 9}};
  for (const Case& c : cases) {
    HostPicture picture = RandomPicture(8, 4, 5);
    HostPicture result = CallPicture(picture, kRotate,
                                     {ref::Value::Double(c.angle), ref::Value::Color(0)});
    ASSERT_NE(result, nullptr) << "RotateXKZ(" << AngleText(c.angle) << ") on 8x4";
    EXPECT_EQ(host_->PictureWidth(result), c.w) << "RotateXKZ(" << AngleText(c.angle) << ") on 8x4";
    EXPECT_EQ(host_->PictureHeight(result), c.h) << "RotateXKZ(" << AngleText(c.angle) << ") on 8x4";
    host_->UnlockObject(result);
    host_->UnlockObject(picture);
  }
}

// Angles beyond what repeated subtraction can reduce, and angles that are not
// numbers: reduced in one step, or nil, never a hang.
TEST_P(GyreThreadsTest, RotateReducesHugeAnglesAndRefusesInfiniteOnes) {
  Image source;
  HostPicture picture = RandomPicture(7, 5, 9, ref::PictureFormat::Bits32, &source);
  ref::LiveCounts before = host_->Live();
  const double huge[] = {1e20, -1e20, 1.7976931348623157e308, 123456789012345.5};
  for (double angle : huge) {
    HostPicture result = CallPicture(picture, kRotate,
                                     {ref::Value::Double(angle), ref::Value::Color(0x123456)});
    ASSERT_NE(result, nullptr) << "RotateXKZ(" << AngleText(angle) << ")";
    // ExpectedRotate subtracts 360 in a loop, which would never end for 1e20, where neighbouring
    // doubles are 16384 apart. fmod is exact and keeps the sign of the angle, so a negative
    // remainder is lifted by one addition of 360 there.
    double reduced = std::fmod(angle, 360.0);
    EXPECT_EQ(Difference(Pixels(result), ExpectedRotate(source, reduced, 0x123456)), "")
        << "RotateXKZ(" << AngleText(angle) << ") against " << AngleText(reduced);
    host_->UnlockObject(result);
  }
  const double none[] = {INFINITY, -INFINITY, NAN};
  for (double angle : none) {
    EXPECT_EQ(CallPicture(picture, kRotate, {ref::Value::Double(angle), ref::Value::Color(0)}),
              nullptr)
        << "RotateXKZ(" << AngleText(angle) << ")";
  }
  // One comparison covers all the calls above, the refused ones included: a nil result must not
  // leave anything live either.
  EXPECT_EQ(host_->Live(), before);
  host_->UnlockObject(picture);
}

TEST_F(GyreTest, ClonesCopyThePictureAtItsOwnScale) {
  Image source;
  HostPicture picture = RandomPicture(6, 4, 11, ref::PictureFormat::Bits32, &source);
  ref::LiveCounts before = host_->Live();

  HostPicture clone = CallPicture(picture, kClone);
  ASSERT_NE(clone, nullptr);
  // Equal pixels alone would not tell a copy from the same picture handed back.
  EXPECT_NE(clone, picture);
  EXPECT_EQ(Difference(Pixels(clone), source), "") << "CloneXKZ";
  host_->UnlockObject(clone);

  // A larger canvas gets the picture in its top-left corner: the top row is
  // stored last, so the source's stored rows end the new picture's.
  HostPicture sized = CallPicture(picture, kCloneSized, {ref::Value::Int(9), ref::Value::Int(7)});
  ASSERT_NE(sized, nullptr);
  Image got = Pixels(sized);
  // Both sizes must hold before the loop, since at() does no bounds check and the loop reads as
  // far as stored row 6.
  ASSERT_EQ(got.w, 9);
  ASSERT_EQ(got.h, 7);
  // With 4 source rows in a canvas of 7, stored row 0 is expected at row 3 and row 3 at row 6.
  // Canvas pixels outside the picture are not compared.
  for (int y = 0; y < source.h; ++y)
    for (int x = 0; x < source.w; ++x)
      EXPECT_EQ(got.at(x, 7 - 4 + y), source.at(x, y)) << "CloneXKZ(9, 7) at " << x << ", " << y;
  host_->UnlockObject(sized);

  const int32_t refused[][2] = {{0, 4}, {6, 0}, {-1, 4}, {6, -3}};
  // Each pair has one valid side, so a zero or negative value in either place must be enough for
  // nil.
  for (const auto& r : refused)
    EXPECT_EQ(CallPicture(picture, kCloneSized, {ref::Value::Int(r[0]), ref::Value::Int(r[1])}),
              nullptr)
        << "CloneXKZ(" << r[0] << ", " << r[1] << ")";
  EXPECT_EQ(host_->Live(), before);
  host_->UnlockObject(picture);
}

}  // namespace
}  // namespace gyre_test
