// Bounded texture memory: pictures whose size animates are scaled from a few rasters instead of
// being rasterised at every size, and still look like a raster made at that size.
#include "engine/backend/sdl/texture_cache.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/backend/sdl/offscreen_target.h"

namespace engine {
namespace {

TEST(TextureCache, LadderStepsAreRootTwoApart) {
  const std::pair<int, int> cases[] = {{-5, 1},    {1, 1},       {2, 2},      {5, 6},
                                       {64, 64},   {65, 91},     {183, 256},  {256, 256},
                                       {363, 512}, {4096, 4096}, {9000, 4096}};
  for (const auto& [size, step] : cases)
    EXPECT_EQ(TextureCache::StepAtOrAbove(size), step) << size;
}

class TextureCacheTest : public testing::Test {
 protected:
  void SetUp() override {
    target_ = OffscreenTarget::Create(BK_FIXTURES "/render");
    ASSERT_TRUE(target_);
  }
  TextureCache& Cache() { return target_->Renderer().Textures(); }
  static std::pair<int, int> SizeOf(SDL_Texture* texture) {
    int w = 0;
    int h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    return {w, h};
  }
  std::unique_ptr<OffscreenTarget> target_;
};

// The hanger button popping in went through 51 sizes from 59 to 363 px, each its own raster.
TEST_F(TextureCacheTest, AnAnimatedSizeIsScaledFromAFewRasters) {
  TextureCache& cache = Cache();
  for (int size = 59; size <= 363; size += 6) {
    cache.BeginFrame();
    SDL_Texture* texture = cache.Get("ball", size, size);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(SizeOf(texture), std::pair(size, size));
  }
  // The first size, then the steps 64, 91, 128, 181, 256, 362 and 512.
  EXPECT_LE(cache.LoadCount(), 8);

  // Once the size stays, it gets a raster of its own.
  const int loads = cache.LoadCount();
  SDL_Texture* settled = nullptr;
  for (int frame = 0; frame < TextureCache::kSettleFrames + 2; ++frame) {
    cache.BeginFrame();
    settled = cache.Get("ball", 200, 200);
  }
  // Its own raster, and the step above it again if the budget let that go meanwhile.
  EXPECT_GT(cache.LoadCount(), loads);
  EXPECT_LE(cache.LoadCount(), loads + 2);
  cache.BeginFrame();
  EXPECT_EQ(cache.Get("ball", 200, 200), settled);
  EXPECT_EQ(SizeOf(settled), std::pair(200, 200));
}

// The pet breathing in and out goes back through the sizes it went out through: those come from
// the textures already made, not from a new stretch each frame.
TEST_F(TextureCacheTest, ASizeThatComesBackReusesItsTexture) {
  TextureCache& cache = Cache();
  cache.BeginFrame();
  ASSERT_NE(cache.Get("ball", 181, 181), nullptr);  // its own raster; the rest are scaled
  std::vector<SDL_Texture*> out;
  for (int size = 182; size <= 190; ++size) {
    cache.BeginFrame();
    out.push_back(cache.Get("ball", size, size));
  }
  for (int size = 190; size >= 182; --size) {
    cache.BeginFrame();
    EXPECT_EQ(cache.Get("ball", size, size), out[static_cast<std::size_t>(size - 182)]) << size;
  }
}

TEST_F(TextureCacheTest, HoldsNoMoreThanItsBudgetBeyondTheLastTwoFrames) {
  TextureCache& cache = Cache();
  for (int frame = 0; frame < 200; ++frame) {
    cache.BeginFrame();
    const int size = 600 + (frame * 7) % 400;
    ASSERT_NE(cache.Get("panel", size, size), nullptr);
    // The last two frames may hold two sizes (up to 1000 x 1000 x 4 bytes each) and the two
    // ladder steps they are scaled from (724 and 1024 pixels square): about 14 MiB.
    EXPECT_LE(cache.Bytes(), cache.BudgetBytes() + (std::size_t{15} << 20)) << frame;
  }
  EXPECT_GE(cache.PeakBytes(), cache.Bytes());
}

// The rasteriser keeps a picture's proportions; a quad of other proportions (a squash, a wide
// button) must still be covered edge to edge, at exactly its size, however it was made.
TEST_F(TextureCacheTest, AQuadOfOtherProportionsIsFilled) {
  DrawList list;
  DrawItem wide;
  wide.kind = DrawItem::Kind::Sprite;
  wide.source = "quadrants";
  wide.rect = {100, 100, 128, 64};
  DrawItem tall = wide;
  tall.rect = {300, 100, 40, 90};
  list.items = {wide, tall};
  for (int frame = 0; frame < 2; ++frame) {  // its own raster, then one scaled from a step
    target_->Draw(list);
    for (const DrawItem& item : list.items) {
      const Rect& r = item.rect;
      // Pixel rows run down from the top; the green quarter is the upper right one.
      const int right = static_cast<int>(r.x + r.w * 0.9f);
      const int upper = static_cast<int>(1136 - (r.y + r.h * 0.9f));
      const Pixel p = *target_->ReadPixel(right, upper);
      EXPECT_TRUE(p.g > 200 && p.r < 60 && p.b < 60) << r.w << "x" << r.h << " frame " << frame;
    }
    list.items[0].rect.w += 10;
    list.items[1].rect.h += 10;
  }
  for (SDL_Texture* texture : target_->Renderer().LastTextures())
    EXPECT_NE(texture, nullptr);
  EXPECT_EQ(SizeOf(target_->Renderer().LastTextures()[0]), std::pair(138, 64));
}

// A scaled step shows the same picture as a raster made at the size: the quarters keep their
// colours and only pixels on their borders may differ.
TEST_F(TextureCacheTest, AScaledStepLooksLikeItsOwnRaster) {
  auto other = OffscreenTarget::Create(BK_FIXTURES "/render");
  ASSERT_TRUE(other);
  other->Renderer().Textures().Get("quadrants", 50, 50);  // later sizes go through the ladder
  DrawList list;
  DrawItem sprite;
  sprite.kind = DrawItem::Kind::Sprite;
  sprite.source = "quadrants";
  sprite.rect = {100, 100, 150, 150};
  list.items.push_back(sprite);
  target_->Draw(list);
  other->Draw(list);
  int differ = 0;
  for (int y = 880; y < 1040; ++y) {
    for (int x = 95; x < 255; ++x) {
      const Pixel a = *target_->ReadPixel(x, y);
      const Pixel b = *other->ReadPixel(x, y);
      if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60) ++differ;
    }
  }
  // The borders between the quarters and around them are about 900 pixels long; a blur of one
  // pixel there is the most a scale of at most 1.41 down may cost.
  EXPECT_LT(differ, 900);
  EXPECT_EQ(Cache().LoadCount(), 1);
  EXPECT_EQ(other->Renderer().Textures().LoadCount(), 2);
}

// Sizes from the scene data are clamped before anything is allocated.
TEST_F(TextureCacheTest, SizesAreClampedToOneToTheLargest) {
  constexpr int kMax = TextureCache::kMaxSize;
  struct Case {
    int width, height;
    std::pair<int, int> made;
  };
  for (const Case& c :
       {Case{0, -5, {1, 1}}, Case{kMax * 4, 20, {kMax, 20}}, Case{8, kMax + 1, {8, kMax}}}) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    Cache().BeginFrame();
    SDL_Texture* texture = Cache().Get("strip", c.width, c.height);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(SizeOf(texture), c.made);
  }
}

// A 64x64 output gets the smallest budget (4 MiB); each 600x600 texture takes 1.4 MiB.
class TextureBudgetTest : public TextureCacheTest {
 protected:
  void SetUp() override {
    target_ = OffscreenTarget::Create(BK_FIXTURES "/render", {}, 64, 64);
    ASSERT_TRUE(target_);
    ASSERT_EQ(Cache().BudgetBytes(), TextureCache::kMinBudgetBytes);
  }
};

// Over the budget, what was drawn longest ago goes first: of three sources drawn one a frame,
// the first goes and the second stays.
TEST_F(TextureBudgetTest, TheOldestTexturesGoFirst) {
  for (const char* source : {"ball", "panel", "quadrants"}) {
    Cache().BeginFrame();
    ASSERT_NE(Cache().Get(source, 600, 600), nullptr) << source;
  }
  Cache().BeginFrame();
  EXPECT_LE(Cache().Bytes(), Cache().BudgetBytes());
  const int loads = Cache().LoadCount();
  Cache().Get("panel", 600, 600);
  Cache().Get("quadrants", 600, 600);
  EXPECT_EQ(Cache().LoadCount(), loads);
  Cache().Get("ball", 600, 600);
  EXPECT_EQ(Cache().LoadCount(), loads + 1);
}

// What the last frame drew stays, even past the budget: the renderer still holds it.
TEST_F(TextureBudgetTest, TheLastFramesTexturesStayPastTheBudget) {
  Cache().BeginFrame();
  SDL_Texture* big = Cache().Get("ball", 1100, 1100);  // 4.6 MiB
  ASSERT_NE(big, nullptr);
  Cache().BeginFrame();
  EXPECT_GT(Cache().Bytes(), Cache().BudgetBytes());
  const int loads = Cache().LoadCount();
  EXPECT_EQ(Cache().Get("ball", 1100, 1100), big);
  EXPECT_EQ(Cache().LoadCount(), loads);
}

}  // namespace
}  // namespace engine
