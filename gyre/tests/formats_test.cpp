// Pictures that are not 32-bit bitmaps the plug-in may write: the new-picture
// members work on a 32-bit copy, the in-place ones refuse, and BitmapXKZ hands
// back the picture itself only for kind 5.
#include "gyre_fixture.h"

namespace gyre_test {
namespace {

// Stands for the members that must give the copy back unchanged: the clones, of which the sized
// one is asked for the picture's own 7 x 5, and a turn by 0 degrees.
Image Same(const Image& s) { return s; }
// The angle and background are fixed here to fit Case::expected, so they must match the arguments
// in the table's Turn30 row.
Image Turn30(const Image& s) { return ExpectedRotate(s, 30, 0x00A0B0C0); }

struct Case {
  const char* member;
  std::vector<ref::Arg> args;
  // Applied to the clone's pixels, not to the source's: the two are only required to agree in
  // bytes 0 to 2.
  Image (*expected)(const Image&);
};

TEST_F(GyreTest, OtherFormatsAreReadThroughA32BitCopy) {
  // Bits32 stays out of this list because the loop below expects the in-place members to answer 0.
  const ref::PictureFormat formats[] = {ref::PictureFormat::Bits24, ref::PictureFormat::Kind5,
                                        ref::PictureFormat::Opaque};
  const Case cases[] = {
      {kRotate90, {}, ExpectedRotate90},
      {kRotate180, {}, ExpectedRotate180},
      {kRotate270, {}, ExpectedRotate270},
      {kRotate, {ref::Value::Double(30), ref::Value::Color(0x00A0B0C0)}, Turn30},
      {kRotate, {ref::Value::Double(0), ref::Value::Color(0)}, Same},
      {kVMirror, {}, ExpectedVMirror},
      {kHMirror, {}, ExpectedHMirror},
      {kMirror, {}, ExpectedMirror},
      {kClone, {}, Same},
      {kCloneSized, {ref::Value::Int(7), ref::Value::Int(5)}, Same},
  };
  for (ref::PictureFormat format : formats) {
    Image source;
    HostPicture picture = RandomPicture(7, 5, 21, format, &source);
    // Taken with the picture already made and compared before it is released, so the counts match
    // only if the calls between gave back what they took.
    ref::LiveCounts before = host_->Live();
    // The copy the host draws: the picture's colours, whatever it makes of byte 3.
    HostPicture clone = CallPicture(picture, kClone);
    ASSERT_NE(clone, nullptr) << "CloneXKZ of a " << FormatName(format) << " picture";
    EXPECT_EQ(ref::PictureFormat::Bits32, host_->Format(clone));
    Image copy = Pixels(clone);
    host_->UnlockObject(clone);
    // Byte 3 is cleared on both sides: 0x80123456 and 0x00123456 both compare as 0x00123456. A
    // mismatch ends the test, since every expectation below is computed from this copy.
    Image colours = copy;
    for (uint32_t& p : colours.px) p &= 0x00FFFFFF;
    Image sourceColours = source;
    for (uint32_t& p : sourceColours.px) p &= 0x00FFFFFF;
    ASSERT_EQ(Difference(colours, sourceColours), "") << FormatName(format) << " copy";

    for (const Case& c : cases) {
      std::vector<ref::Arg> args = c.args;
      HostPicture result = CallPicture(picture, c.member, args);
      ASSERT_NE(result, nullptr) << c.member << " on a " << FormatName(format) << " picture";
      // Here whole words are compared, byte 3 included, so each member's own conversion must give
      // the same byte 3 as the clone did.
      EXPECT_EQ(Difference(Pixels(result), c.expected(copy)), "")
          << c.member << " on a " << FormatName(format) << " picture";
      host_->UnlockObject(result);
    }
    // A refusal is a 0 result and stored pixels equal to the source in all four bytes. For 24-bit
    // pictures that works because RandomPicture has already cleared byte 3 in source.
    for (const char* member : {kVMirrorPicture, kHMirrorPicture, kMirrorPicture}) {
      EXPECT_EQ(Call(picture, member).i, 0) << member << " on a " << FormatName(format) << " picture";
      EXPECT_EQ(Difference(Pixels(picture), source), "")
          << member << " changed a " << FormatName(format) << " picture";
    }
    EXPECT_EQ(host_->Live(), before) << FormatName(format);
    host_->UnlockObject(picture);
  }
}

TEST_F(GyreTest, BitmapIsThePictureItselfOnlyForKind5) {
  const ref::PictureFormat formats[] = {ref::PictureFormat::Bits32, ref::PictureFormat::Bits24,
                                        ref::PictureFormat::Kind5, ref::PictureFormat::Opaque};
  for (ref::PictureFormat format : formats) {
    Image source;
    HostPicture picture = RandomPicture(5, 3, 31, format, &source);
    ref::LiveCounts before = host_->Live();
    int refs = host_->RefCount(picture);
    HostPicture result = CallPicture(picture, kBitmap);
    ASSERT_NE(result, nullptr) << "BitmapXKZ of a " << FormatName(format) << " picture";
    // For kind 5 the result is the same object with one more reference, so the UnlockObject of the
    // result below drops that reference and the later one of the picture drops the test's own.
    if (format == ref::PictureFormat::Kind5) {
      EXPECT_EQ(result, picture);
      EXPECT_EQ(host_->RefCount(picture), refs + 1) << "BitmapXKZ hands over one reference";
    } else {
      // A 32-bit picture takes this path too: it comes back as a separate picture, not as itself.
      EXPECT_NE(result, picture) << "BitmapXKZ of a " << FormatName(format) << " picture";
      EXPECT_EQ(host_->Format(result), ref::PictureFormat::Bits32);
      Image got = Pixels(result);
      for (uint32_t& p : got.px) p &= 0x00FFFFFF;
      for (uint32_t& p : source.px) p &= 0x00FFFFFF;
      EXPECT_EQ(Difference(got, source), "") << "BitmapXKZ of a " << FormatName(format);
    }
    host_->UnlockObject(result);
    EXPECT_EQ(host_->Live(), before) << FormatName(format);
    host_->UnlockObject(picture);
  }
}

}  // namespace
}  // namespace gyre_test
