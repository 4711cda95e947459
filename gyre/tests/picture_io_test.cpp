// plughost's picture files: .bmp stored rows kept word for word, byte 3
// included; .png carries the colours.
#include "host/files.h"
#include "host/picture_io.h"

#include <gtest/gtest.h>

namespace {

// The fixture's stored pixel (x, y), byte 3 set everywhere.
uint32_t GridPixel(int x, int y) {
  // Pixel (3, 2) is 0xA360801A: 0x80 + 32 + 3, 96, 128 and 26. With x below 8 and y below 4 no
  // part exceeds a byte, and byte 3 differs for every pixel, so a swapped row or column shows.
  return uint32_t(0x80 + y * 16 + x) << 24 | uint32_t(x * 32) << 16 | uint32_t(y * 64) << 8 |
         uint32_t(x * 8 + y);
}

std::string Data(const char* name) { return ref::WindowsPath(std::string(GYRE_DATA "/") + name); }
std::string Scratch(const char* name) {
  return ref::WindowsPath(std::string(GYRE_SCRATCH "/") + name);
}

TEST(PictureFiles, BmpStoredRowsRoundTripWordForWord) {
  ref::StoredImage image;
  std::string error;
  ASSERT_TRUE(ref::ReadPictureFile(Data("grid8x4.bmp"), &image, &error)) << error;
  // The sizes must hold before the loop, which indexes pixels up to 31.
  ASSERT_EQ(image.width, 8);
  ASSERT_EQ(image.height, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(image.pixels[y * 8 + x], GridPixel(x, y)) << "stored pixel " << x << ", " << y;

  ASSERT_TRUE(ref::WritePictureFile(Scratch("roundtrip.bmp"), image, &error)) << error;
  // A fresh image, so that matching pixels can only have come from the written file. The reader
  // was checked against the known grid above, which leaves the writer as what this half tests.
  ref::StoredImage back;
  ASSERT_TRUE(ref::ReadPictureFile(Scratch("roundtrip.bmp"), &back, &error)) << error;
  EXPECT_EQ(back.width, 8);
  EXPECT_EQ(back.height, 4);
  EXPECT_EQ(back.pixels, image.pixels);
}

TEST(PictureFiles, PngKeepsTheColours) {
  ref::StoredImage bmp, png;
  std::string error;
  ASSERT_TRUE(ref::ReadPictureFile(Data("grid8x4.bmp"), &bmp, &error)) << error;
  ASSERT_TRUE(ref::ReadPictureFile(Data("grid8x4.png"), &png, &error)) << error;
  // Guards the loop below, which indexes both arrays by one count.
  ASSERT_EQ(png.pixels.size(), bmp.pixels.size());
  for (size_t i = 0; i < bmp.pixels.size(); ++i)
    EXPECT_EQ(png.pixels[i], bmp.pixels[i] & 0x00FFFFFF) << "pixel " << i;

  ASSERT_TRUE(ref::WritePictureFile(Scratch("roundtrip.png"), bmp, &error)) << error;
  ref::StoredImage back;
  ASSERT_TRUE(ref::ReadPictureFile(Scratch("roundtrip.png"), &back, &error)) << error;
  // The image written had byte 3 set, yet the one read back must equal the fixture's PNG, where it
  // is 0.
  EXPECT_EQ(back.pixels, png.pixels);
}

TEST(PictureFiles, OtherFilesAreRefusedWithAMessage) {
  ref::StoredImage image;
  std::string error;
  EXPECT_FALSE(ref::ReadPictureFile(Data("grid8x4.gif"), &image, &error));
  EXPECT_FALSE(error.empty());
  // Emptied so that the last check cannot pass on the message left by the first refusal.
  error.clear();
  EXPECT_FALSE(ref::ReadPictureFile(Data("missing.bmp"), &image, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
