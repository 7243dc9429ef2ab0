/*
 * Checks reading an image's size from its first bytes and scaling decoded pixels into a box, on
 * bytes built in memory. The headers run through one table where nullopt means no size could be
 * read, and FitWithin is tried for the target size alone before ShrinkToFit is tried on real
 * pixels.
 */
#include "engine/gfx/web_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {
namespace {

TEST(PeekImageSize, ReadsPngAndJpegHeadersOnly) {
  // The explicit lengths keep the embedded zero bytes, which would otherwise end the string. Width
  // 0x4e20 is 20000 and height 0x010e is 270; cutting at 20 bytes keeps the width but loses the
  // height.
  const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) +
                          std::string("\0\0\x4e\x20\0\0\x01\x0e", 8);  // 20000 x 270
  // JPEG stores height before width: 0x00b4 is 180, then 0x0140 is 320. The reader must step over
  // the first segment to reach them.
  const std::string jpeg = std::string("\xff\xd8\xff\xe0\x00\x04\x00\x00", 8) +
                           std::string("\xff\xc0\x00\x11\x08\x00\xb4\x01\x40", 9);  // 320 x 180
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<std::pair<int, int>> size;
  };
  const Case cases[] = {
      {"png", png, std::pair(20000, 270)},
      {"png cut short", png.substr(0, 20), std::nullopt},
      {"jpeg", jpeg, std::pair(320, 180)},
      {"jpeg cut short", jpeg.substr(0, 12), std::nullopt},
      {"gif", "GIF89a\x10\x00\x10\x00", std::nullopt},
      {"svg", "<svg xmlns='http://www.w3.org/2000/svg'/>", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PeekImageSize(c.bytes), c.size);
  }
  ImageLimits limits;
  EXPECT_FALSE(limits.Allows(20000, 20000));
  EXPECT_FALSE(limits.Allows(2048, 2049));
  EXPECT_TRUE(limits.Allows(320, 180));
}

// Shrinking keeps the proportions, never enlarges, and averages what each pixel covers with
// transparent pixels lending no colour.
TEST(ShrinkToFit, AveragesDownToTheBoxKeepingProportions) {
  EXPECT_EQ(FitWithin(2048, 2048, {480, 270}), std::pair(270, 270));
  // The height scales to 1 * 480 / 2048, about 0.23, yet a side never drops below one pixel.
  EXPECT_EQ(FitWithin(2048, 1, {480, 480}), std::pair(480, 1));
  EXPECT_EQ(FitWithin(1, 4096, {480, 480}), std::pair(1, 480));
  EXPECT_EQ(FitWithin(320, 180, {480, 270}), std::pair(320, 180));
  // An empty box sets no bound.
  EXPECT_EQ(FitWithin(4000, 10, {}), std::pair(4000, 10));

  WebImage image;
  image.width = 2;
  image.height = 1;
  // Colour is weighted by alpha, so red stays 200 instead of halving to 100, while alpha averages
  // 127.5 and rounds to 128.
  image.rgba = {200, 0, 0, 255, 0, 255, 0, 0};  // opaque red, transparent green
  const WebImage one = ShrinkToFit(image, {1, 1});
  ASSERT_EQ(one.width, 1);
  ASSERT_EQ(one.height, 1);
  EXPECT_EQ(one.rgba, (std::vector<std::uint8_t>{200, 0, 0, 128}));
  EXPECT_EQ(ShrinkToFit(image, {4, 4}).rgba, image.rgba);
}

}  // namespace
}  // namespace engine
