#include "engine/backend/sdl/picture_decoder.h"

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

// A JPEG with no more than a frame header that says width x height.
std::string JpegHeader(int width, int height) {
  std::string bytes("\xff\xd8\xff\xc0\x00\x11\x08", 7);
  for (int v : {height, width}) {
    bytes += static_cast<char>(v >> 8);
    bytes += static_cast<char>(v & 0xff);
  }
  return bytes + std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01\xff\xd9", 12);
}

// Decoded pictures come out in RGBA, no larger than the box they are for, and the decoder's
// libraries print nothing of their own, whatever they are given.
TEST(PictureDecoder, DecodesPngAndJpegWithinLimitsQuietly) {
  std::string crcBroken = Encode(320, 180, false);
  crcBroken[45] = static_cast<char>(crcBroken[45] ^ 0x55);  // inside the picture data
  struct Case {
    const char* name;
    std::string bytes;
    ImageFit fit;
    int width = 0;  // 0: not decoded
    int height = 0;
    const char* why = "";
  };
  const Case cases[] = {
      {"png", Encode(320, 180, false), {}, 320, 180},
      {"jpeg", Encode(320, 180, true), {}, 320, 180},
      {"png smaller than its box", Encode(320, 180, false), {480, 270}, 320, 180},
      {"png shrunk to its box", Encode(2048, 1024, false), {480, 270}, 480, 240},
      {"jpeg shrunk to its box", Encode(2048, 1024, true), {480, 270}, 480, 240},
      {"png wider than allowed", Encode(2049, 4, false), {}, 0, 0, "2049x4"},
      {"jpeg taller than allowed", Encode(4, 2049, true), {}, 0, 0, "4x2049"},
      // Only the header is there: the size it claims is refused before any pixel is decoded.
      {"jpeg header of 20000x20000", JpegHeader(20000, 20000), {}, 0, 0, "20000x20000"},
      {"png cut in half", Encode(320, 180, false).substr(0, 60), {}},
      {"png with damaged data", crcBroken, {}},
      {"jpeg cut in half", Encode(320, 180, true).substr(0, 400), {}},
      {"svg", "<svg xmlns='http://www.w3.org/2000/svg' width='9' height='9'/>", {}},
      {"bmp", "BM\x36\0\0\0\0\0\0\0\x36\0\0\0", {}},
  };
  PictureDecoder decoder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    ::testing::internal::CaptureStderr();
    const auto image = decoder.Decode(c.bytes, ImageLimits{}, c.fit, error);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(image.has_value(), c.width > 0) << error;
    if (!image) {
      EXPECT_FALSE(error.empty());
      EXPECT_NE(error.find(c.why), std::string::npos) << error;
      continue;
    }
    EXPECT_EQ(image->width, c.width);
    EXPECT_EQ(image->height, c.height);
    ASSERT_EQ(image->rgba.size(), static_cast<std::size_t>(c.width * c.height * 4));
    const std::size_t middle = (static_cast<std::size_t>(c.height / 2 * c.width + c.width / 2)) * 4;
    EXPECT_NEAR(image->rgba[middle], 200, 4);  // red first: RGBA whatever the byte order
    EXPECT_EQ(image->rgba[middle + 3], 255);
  }
}

// The pixels held stay within the store's budget: a picture beyond it is left out (one line),
// and letting one go makes room again.
TEST(PictureStore, KeepsWithinItsBudget) {
  const auto image = [] {
    WebImage i;
    i.width = 16;
    i.height = 8;
    i.rgba.assign(16 * 8 * 4, 0xff);
    return i;
  };
  PictureStore store(1000);
  const std::string first = store.Add(image());
  ASSERT_FALSE(first.empty());
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(store.Add(image()), "");
  EXPECT_EQ(store.Add(image()), "");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "gfx: downloaded pictures would take more than 1 MB; leaving some out\n");
  EXPECT_EQ(store.Count(), 1u);
  EXPECT_EQ(store.Bytes(), 512u);
  store.Remove(first);
  EXPECT_EQ(store.Bytes(), 0u);
  EXPECT_FALSE(store.Add(image()).empty());
}

// A picture is drawn by its source name while it is in the store; once released, its textures
// go and the name draws nothing.
TEST(PictureDecoder, PicturesAreDrawnUntilReleased) {
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
  ASSERT_NE(renderer, nullptr);
  {
    TextureCache cache(renderer, "");
    auto store = std::make_shared<PictureStore>();
    cache.SetPictures(store);
    std::string error;
    auto image = PictureDecoder().Decode(Encode(32, 16, false), ImageLimits{}, {}, error);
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
