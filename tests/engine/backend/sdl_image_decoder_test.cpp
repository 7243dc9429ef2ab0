#include "engine/backend/sdl/sdl_image_decoder.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/backend/sdl/renderer.h"
#include "engine/gfx/picture_store.h"

namespace engine {
namespace {

// A width x height picture of one colour, encoded as PNG or JPEG by SDL_image.
std::string Encode(int width, int height, bool jpeg) {
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 200, 120, 40, 255));
  std::string bytes(1 << 20, '\0');
  SDL_RWops* rw = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
  if (jpeg) {
    IMG_SaveJPG_RW(surface, rw, 0, 90);
  } else {
    IMG_SavePNG_RW(surface, rw, 0);
  }
  bytes.resize(static_cast<std::size_t>(SDL_RWtell(rw)));
  SDL_RWclose(rw);
  SDL_FreeSurface(surface);
  return bytes;
}

TEST(SdlImageDecoder, DecodesPngAndJpegWithinLimits) {
  struct Case {
    const char* name;
    std::string bytes;
    bool decoded;
  };
  const Case cases[] = {
      {"png", Encode(320, 180, false), true},
      {"jpeg", Encode(320, 180, true), true},
      {"png wider than allowed", Encode(2049, 4, false), false},
      {"jpeg taller than allowed", Encode(4, 2049, true), false},
      {"png cut in half", Encode(320, 180, false).substr(0, 60), false},
      {"svg", "<svg xmlns='http://www.w3.org/2000/svg' width='9' height='9'/>", false},
      {"bmp", "BM\x36\0\0\0\0\0\0\0\x36\0\0\0", false},
  };
  SdlImageDecoder decoder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const auto image = decoder.Decode(c.bytes, ImageLimits{}, error);
    ASSERT_EQ(image.has_value(), c.decoded) << error;
    if (!image) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(image->width, 320);
    EXPECT_EQ(image->height, 180);
    ASSERT_EQ(image->rgba.size(), 320u * 180u * 4u);
    EXPECT_NEAR(image->rgba[0], 200, 4);  // red first: RGBA whatever the machine's byte order
    EXPECT_EQ(image->rgba[3], 255);
  }
}

// A picture is drawn by its source name while it is in the store; once released, its textures
// go and the name draws nothing.
TEST(SdlImageDecoder, PicturesAreDrawnUntilReleased) {
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
  ASSERT_NE(renderer, nullptr);
  {
    TextureCache cache(renderer, "");
    auto store = std::make_shared<PictureStore>();
    cache.SetPictures(store);
    std::string error;
    auto image = SdlImageDecoder().Decode(Encode(32, 16, false), ImageLimits{}, error);
    ASSERT_TRUE(image);
    const std::string source = store->Add(std::move(*image));
    // Scaled from the picture's own pixels to each size it is drawn at, like a PNG.
    EXPECT_NE(cache.Get(source, 5, 5), nullptr);
    EXPECT_NE(cache.Get(source, 64, 64), nullptr);
    EXPECT_EQ(cache.Get(source, 5, 5), cache.Get(source, 5, 5));
    EXPECT_EQ(cache.Size(), 2);
    store->Remove(source);
    for (int i = 0; i < 30; ++i)
      cache.BeginFrame();
    EXPECT_EQ(cache.Size(), 0);
    EXPECT_EQ(cache.Get(source, 5, 5), nullptr);
    EXPECT_EQ(cache.Get("picture:999", 5, 5), nullptr);
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(target);
}

}  // namespace
}  // namespace engine
