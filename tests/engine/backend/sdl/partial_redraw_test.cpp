// Redrawing only the damaged rectangles: a frame sequence drawn that way must end in the same
// pixels as a whole redraw, and must actually leave the untouched parts alone.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/sdl/offscreen_target.h"
#include "engine/backend/sdl/renderer.h"

namespace engine {
namespace {

DrawItem Solid(Rect rect, Color color) {
  DrawItem item;
  item.rect = rect;
  item.color = color;
  return item;
}

DrawItem Sprite(const char* source, Rect rect) {
  DrawItem item;
  item.kind = DrawItem::Kind::Sprite;
  item.source = source;
  item.rect = rect;
  return item;
}

DrawItem Label(const char* text, Rect rect) {
  DrawItem item;
  item.kind = DrawItem::Kind::Text;
  item.source = text;
  item.rect = rect;
  item.color = {0.2f, 0.1f, 0.1f, 1};
  return item;
}

// A busy first frame: a backdrop, overlapping sprites, a turned one, a clipped one, a label.
DrawList Base() {
  DrawList list;
  list.clearColor = {0.9f, 0.9f, 0.8f, 1};
  list.items = {Solid({0, 0, 640, 600}, {0.4f, 0.6f, 0.9f, 1}),
                Sprite("quadrants", {100, 100, 64, 64}),
                Sprite("ball", {130, 120, 96, 96}),
                Sprite("panel", {300, 300, 200, 120}),
                Label("Score 12", {50, 700, 300, 60}),
                Solid({400, 800, 150, 40}, {1, 0, 0, 0.5f})};
  list.items[3].clip = Rect{300, 300, 120, 120};
  list.items[2].rotation = -12;
  list.items[5].rotation = 25;
  return list;
}

// The whole output as 32-bit pixels, row by row.
std::vector<std::uint32_t> ReadFrame(OffscreenTarget& target) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(target.Width()) *
                                    static_cast<std::size_t>(target.Height()));
  SDL_RenderReadPixels(target.Raw(), nullptr, SDL_PIXELFORMAT_ABGR8888, pixels.data(),
                       target.Width() * 4);
  return pixels;
}

struct Change {
  const char* name;
  std::function<void(DrawList&)> apply;
  bool redrawsAll = false;  // a change that touches every pixel is drawn whole
};

class PartialRedrawSteps : public testing::TestWithParam<Change> {};

TEST_P(PartialRedrawSteps, EndsAsAWholeRedraw) {
  // Software renderers keep the frame in their output; GPU ones in a target texture.
  for (const SdlRenderer::Keep keep : {SdlRenderer::Keep::Output, SdlRenderer::Keep::Target}) {
    auto damaged = OffscreenTarget::Create(BK_FIXTURES "/render");
    auto whole = OffscreenTarget::Create(BK_FIXTURES "/render");
    ASSERT_TRUE(damaged && whole);
    damaged->Renderer().SetKeeping(keep);
    whole->Renderer().SetKeeping(keep);  // turned sprites are drawn by the same method
    whole->Renderer().SetRedraw(SdlRenderer::Redraw::Whole);
    DrawList list = Base();
    // A copy of the output that takes only the areas each frame says it changed, as the page's
    // canvas does (backend/sdl/browser/frame_present.cpp): it must end as the output itself.
    std::vector<std::uint32_t> shown;
    // Each change three times over, so that one applied to an already changed frame counts too.
    for (int step = 0; step < 4; ++step) {
      if (step > 0) GetParam().apply(list);
      damaged->Draw(list);
      whole->Draw(list);
      const auto at = damaged->FirstDifference(*whole);
      EXPECT_FALSE(at) << "keeping " << static_cast<int>(keep) << ", step " << step
                       << ": first stale pixel at (" << at->first << ", " << at->second << ")";
      const std::vector<std::uint32_t> frame = ReadFrame(*damaged);
      shown.resize(frame.size());
      const int width = damaged->Width();
      for (const PixelRect& area : damaged->Renderer().LastAreas()) {
        for (int y = area.y; y < area.y + area.h; ++y) {
          const auto row = static_cast<std::size_t>(y * width + area.x);
          std::copy_n(frame.begin() + static_cast<long>(row), area.w,
                      shown.begin() + static_cast<long>(row));
        }
      }
      EXPECT_TRUE(shown == frame) << "keeping " << static_cast<int>(keep) << ", step " << step
                                  << ": a changed pixel lies outside the changed areas";
    }
    EXPECT_EQ(damaged->Renderer().LastStats().whole, GetParam().redrawsAll);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, PartialRedrawSteps,
    testing::Values(Change{"Move", [](DrawList& l) { l.items[1].rect.x += 7.5f; }},
                    Change{"Grow", [](DrawList& l) { l.items[2].rect.w += 9; }},
                    Change{"Recolour", [](DrawList& l) { l.items[0].color.g -= 0.1f; }},
                    Change{"Fade", [](DrawList& l) { l.items[2].color.a -= 0.3f; }},
                    Change{"OtherPicture", [](DrawList& l) { l.items[1].source = "ball"; }},
                    Change{"OtherText", [](DrawList& l) { l.items[4].source += "3"; }},
                    Change{"Reorder", [](DrawList& l) { std::swap(l.items[1], l.items[2]); }},
                    Change{"Hide", [](DrawList& l) { l.items.erase(l.items.begin() + 2); }},
                    Change{"Show",
                           [](DrawList& l) {
                             l.items.insert(l.items.begin() + 1, Sprite("ball", {0, 50, 80, 80}));
                           }},
                    Change{"Clip", [](DrawList& l) { l.items[3].clip->w += 30; }},
                    Change{"Scroll", [](DrawList& l) { l.items[3].rect.x -= 25; }},
                    // Fractions of a pixel: only some steps cross into the next whole pixel.
                    Change{"Nudge",
                           [](DrawList& l) {
                             l.items[0].rect.x += 0.4f;
                             l.items[0].rect.w += 0.3f;
                             l.items[3].rect.y -= 0.35f;
                           }},
                    Change{"Turn",
                           [](DrawList& l) {
                             l.items[5].rotation += 40;
                             l.items[2].rotation += 7.5f;
                           }},
                    Change{"Mirror",
                           [](DrawList& l) { l.items[2].mirrored = !l.items[2].mirrored; }},
                    Change{"Fill",
                           [](DrawList& l) {
                             l.items[3].uv.w *= 0.7f;
                             l.items[3].rect.w *= 0.7f;
                           }},
                    Change{"ClearColour", [](DrawList& l) { l.clearColor.r -= 0.2f; }, true},
                    Change{"OffTheCanvas", [](DrawList& l) { l.items[1].rect.x -= 60; }}),
    [](const auto& info) { return std::string(info.param.name); });

// Pixels outside the damage are not touched: a pixel painted behind the renderer's back
// survives a frame that moves something elsewhere, and a frame equal to the last draws nothing.
TEST(PartialRedraw, LeavesUndamagedPixelsAlone) {
  auto target = OffscreenTarget::Create(BK_FIXTURES "/render");
  ASSERT_TRUE(target);
  SdlRenderer& renderer = target->Renderer();
  DrawList list = Base();
  target->Draw(list);
  EXPECT_TRUE(renderer.LastStats().whole);

  SDL_SetRenderDrawColor(target->Raw(), 255, 0, 255, 255);
  SDL_RenderDrawPoint(target->Raw(), 600, 1100);
  target->Draw(list);
  EXPECT_TRUE(renderer.LastStats().skipped);

  list.items[1].rect.x += 10;
  target->Draw(list);
  const SdlRenderer::FrameStats stats = renderer.LastStats();
  EXPECT_FALSE(stats.whole);
  EXPECT_EQ(stats.rects, 1);
  EXPECT_LT(stats.pixels, 90 * 80);  // the old and the new place, a pixel around each
  EXPECT_EQ(target->ReadPixel(600, 1100), (Pixel{255, 0, 255, 255}));

  // After Invalidate (the window was exposed) everything is drawn again.
  renderer.Invalidate();
  target->Draw(list);
  EXPECT_TRUE(renderer.LastStats().whole);
  EXPECT_NE(target->ReadPixel(600, 1100), (Pixel{255, 0, 255, 255}));
}

// A changed item damages the whole pixels it can touch and one more on every side: SDL rounds
// float edges its own way, and a GPU's filtered edges bleed into the next pixel, which the
// software renderer here never shows. A recoloured solid damages only its own box. A fill is
// placed on the whole pixels the software renderer fills, so half a pixel off lands on the same
// box.
TEST(PartialRedraw, DamageReachesOnePixelPastTheItem) {
  struct Case {
    Rect rect;
    long pixels;
  };
  for (const Case& c :
       {Case{{100, 100, 10, 10}, 12 * 12}, Case{{100.5f, 100.5f, 10, 10}, 12 * 12}}) {
    SCOPED_TRACE(testing::Message() << c.rect.x);
    auto target = OffscreenTarget::Create(BK_FIXTURES "/render");
    ASSERT_TRUE(target);
    DrawList list;
    list.items = {Solid(c.rect, {1, 0, 0, 1})};
    target->Draw(list);
    list.items[0].color = {0, 0, 1, 1};
    target->Draw(list);
    EXPECT_EQ(target->Renderer().LastStats().rects, 1);
    EXPECT_EQ(target->Renderer().LastStats().pixels, c.pixels);
  }
}

struct MergeCase {
  const char* name;
  std::vector<PixelRect> in;
  std::size_t maxRects;
  std::size_t wantRects;
};

class MergeDamageCases : public testing::TestWithParam<MergeCase> {};

TEST_P(MergeDamageCases, KeepsEveryPixelCoveredInFewRects) {
  std::vector<PixelRect> rects = GetParam().in;
  MergeDamage(rects, GetParam().maxRects);
  EXPECT_EQ(rects.size(), GetParam().wantRects);
  for (const PixelRect& r : GetParam().in) {
    if (r.Empty()) continue;
    for (int y = r.y; y < r.y + r.h; ++y) {
      for (int x = r.x; x < r.x + r.w; ++x) {
        const bool covered = std::any_of(rects.begin(), rects.end(), [&](const PixelRect& m) {
          return x >= m.x && x < m.x + m.w && y >= m.y && y < m.y + m.h;
        });
        ASSERT_TRUE(covered) << "(" << x << ", " << y << ") lost";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MergeDamageCases,
    testing::Values(MergeCase{"NothingToDo", {}, 6, 0},
                    MergeCase{"EmptiesDropped", {{5, 5, 0, 10}, {1, 1, 3, 3}, {9, 9, 4, -1}}, 6, 1},
                    MergeCase{"OverlappingJoin", {{0, 0, 100, 100}, {20, 20, 100, 100}}, 6, 1},
                    MergeCase{
                        "OldAndNewPlaceOfAStepJoin", {{10, 10, 60, 60}, {14, 10, 60, 60}}, 6, 1},
                    MergeCase{"FarApartStayApart", {{0, 0, 40, 40}, {500, 900, 40, 40}}, 6, 2},
                    MergeCase{"TooManyAreCutDown",
                              {{0, 0, 10, 10},
                               {200, 0, 10, 10},
                               {400, 0, 10, 10},
                               {0, 300, 10, 10},
                               {200, 300, 10, 10},
                               {400, 300, 10, 10},
                               {0, 600, 10, 10},
                               {200, 600, 10, 10}},
                              3,
                              3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MergeDamage, ManySmallRectsStayQuick) {
  std::vector<PixelRect> rects;
  for (int i = 0; i < 2000; ++i)
    rects.push_back({(i * 37) % 600, (i * 53) % 1100, 8, 8});
  MergeDamage(rects, SdlRenderer::kMaxDamageRects);
  EXPECT_LE(rects.size(), SdlRenderer::kMaxDamageRects);
}

}  // namespace
}  // namespace engine
