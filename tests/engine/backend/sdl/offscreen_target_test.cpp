/*
 * Draws a small frame without a window, saves it as PNG and reads the file back to check its size
 * and colours, then checks that bad sizes, paths and pixel positions are refused.
 */
#include "engine/backend/sdl/offscreen_target.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace engine {
namespace {

TEST(OffscreenTarget, SavesTheFrameAsPng) {
  auto target = OffscreenTarget::Create(BK_FIXTURES "/render");
  ASSERT_NE(target, nullptr);
  DrawList list;
  list.clearColor = {0, 0, 1, 1};
  DrawItem red;
  // Canvas y points up but image rows run down, so this rectangle fills rows 568 to 1135: row 1130
  // is red and row 10 keeps the clear colour.
  red.rect = {0, 0, 320, 568};  // bottom-left quarter of the canvas
  red.color = {1, 0, 0, 1};
  list.items.push_back(red);
  target->Draw(list);

  const std::string path = testing::TempDir() + "offscreen.png";
  ASSERT_TRUE(target->SavePng(path));
  SDL_Surface* loaded = IMG_Load(path.c_str());
  ASSERT_NE(loaded, nullptr);
  // The loaded surface's format depends on the file; RGBA32 fixes the byte order as red, green,
  // blue, alpha on any machine.
  SDL_Surface* png = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(png->w, 640);
  EXPECT_EQ(png->h, 1136);
  const auto rgba = [&](int x, int y) {
    // Rows are stepped by pitch, as a surface may pad them beyond width times 4.
    const Uint8* p = static_cast<const Uint8*>(png->pixels) + y * png->pitch + x * 4;
    return Pixel{p[0], p[1], p[2], p[3]};
  };
  EXPECT_EQ(rgba(10, 1130), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(rgba(10, 10), (Pixel{0, 0, 255, 255}));
  SDL_FreeSurface(png);
  std::remove(path.c_str());
}

TEST(OffscreenTarget, RefusesWhatItCannotDo) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(OffscreenTarget::Create(BK_FIXTURES "/render", {}, 0, 100), nullptr);
  auto target = OffscreenTarget::Create(BK_FIXTURES "/render", {}, 8, 8);
  ASSERT_NE(target, nullptr);
  EXPECT_FALSE(target->SavePng("/nonexistent-folder/shot.png"));
  // Columns run from 0 to 7, so 8 is the first one outside.
  EXPECT_EQ(target->ReadPixel(8, 0), std::nullopt);
  EXPECT_EQ(target->ReadPixel(0, -1), std::nullopt);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("render: offscreen size 0x100 refused"), std::string::npos) << err;
  EXPECT_NE(err.find("render: cannot save screenshot /nonexistent-folder/shot.png"),
            std::string::npos)
      << err;
}

}  // namespace
}  // namespace engine
