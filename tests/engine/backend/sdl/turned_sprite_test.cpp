#include "engine/backend/sdl/turned_sprite.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>

namespace engine {
namespace {

constexpr std::uint32_t kRed = 0xffff0000;
constexpr std::uint32_t kBlue = 0xff0000ff;

// Left half red, right half blue.
SDL_Surface* HalvesPicture() {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 4, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < s->h; ++y) {
    auto* row =
        reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x)
      row[x] = x < s->w / 2 ? kRed : kBlue;
  }
  return s;
}

std::uint32_t At(SDL_Surface* s, int x, int y) {
  return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch)[x];
}

// A 20x10 quad turned about its centre: a quarter turn counter-clockwise puts its right half on
// top; mirrored, its left half.
TEST(TurnedSprite, AQuarterTurnStandsTheQuadUpCounterClockwise) {
  SDL_Surface* picture = HalvesPicture();
  ASSERT_NE(picture, nullptr);
  for (const bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored);
    const TurnedQuad quad{100, 100, 20, 10, 110, 105, 90, mirrored};
    EXPECT_EQ(TurnedBounds(quad), (PixelRect{105, 95, 10, 20}));
    SDL_Surface* turned = TurnPicture(picture, quad);
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(At(turned, 5, 2), mirrored ? kRed : kBlue);
    EXPECT_EQ(At(turned, 5, 17), mirrored ? kBlue : kRed);
    SDL_FreeSurface(turned);
  }
  SDL_FreeSurface(picture);
}

TEST(TurnedSprite, UnturnedBoundsAreTheQuadAndImpossibleQuadsMakeNothing) {
  SDL_Surface* picture = HalvesPicture();
  EXPECT_EQ(TurnedBounds({10.5f, 20, 30, 40, 0, 0, 0}), (PixelRect{10, 20, 31, 40}));
  const TurnedQuad cases[] = {
      {0, 0, 0, 10, 0, 0, 30},     // no width
      {0, 0, 5000, 10, 0, 0, 0},   // wider than any texture
      {0, 0, 1e9f, 10, 0, 0, 45},  // far off
  };
  for (const TurnedQuad& q : cases)
    EXPECT_EQ(TurnPicture(picture, q), nullptr) << q.w;
  EXPECT_EQ(TurnPicture(nullptr, {0, 0, 10, 10, 5, 5, 30}), nullptr);
  SDL_FreeSurface(picture);
}

}  // namespace
}  // namespace engine
