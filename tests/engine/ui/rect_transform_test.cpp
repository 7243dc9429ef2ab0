/*
 * Checks where a RectTransform puts its rectangle on a 640x1136 canvas whose coordinates start at
 * the bottom left. The parameterised test builds a canvas, an optional panel and one rectangle
 * from a LayoutCase, then compares WorldRect, size and corners with the case's numbers. Two
 * further tests work on single rectangles: one sets a size and reads back sizeDelta, the other
 * runs a frame and reads the localPosition derived from the layout.
 */
#include "engine/ui/rect_transform.h"

#include <gtest/gtest.h>
#include <ostream>

#include "tests/engine/ui/ui_fixture.h"

namespace engine::test {
namespace {

struct RectSetup {
  // Size is the parent's size times the anchor span, plus sizeDelta; anchoredPosition then moves
  // the pivot away from the anchors. With anchors at .5, an offset of 10, 20 and a 100x50 size,
  // the pivot lands at 330, 588 and the bottom left corner at 280, 563.
  Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
};

struct LayoutCase {
  const char* name;
  bool nested;       // under a 200x200 panel centred on the screen, else right on the canvas
  // Applied only when nested, yet the size check divides by it in every case, so a case without
  // the panel must keep it at 1.
  float panelScale;  // the panel's localScale
  float ownScale;
  RectSetup rect;
  Rect world;
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside LayoutCase.
void PrintTo(const LayoutCase& c, std::ostream* out) {
  *out << c.name;
}

class RectLayout : public UiFixture, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(RectLayout, WorldRectFollowsAnchorsPivotAndParents) {
  const LayoutCase& c = GetParam();
  GameObject* canvas = MakeCanvas("canvas");
  GameObject* parent = canvas;
  if (c.nested) {
    parent = engine.CreateObject("panel", canvas);
    auto* panel = parent->AddComponent<RectTransform>();
    // Anchors and pivot keep their defaults, which the expected numbers take as the centre: the
    // panel spans 220 to 420 across and 468 to 668 up.
    panel->sizeDelta = {200, 200};
    parent->localScale = {c.panelScale, c.panelScale, 1};
  }
  GameObject* o = engine.CreateObject("rect", parent);
  auto* rt = o->AddComponent<RectTransform>();
  rt->anchorMin = c.rect.anchorMin;
  rt->anchorMax = c.rect.anchorMax;
  rt->pivot = c.rect.pivot;
  rt->anchoredPosition = c.rect.anchoredPosition;
  rt->sizeDelta = c.rect.sizeDelta;
  o->localScale = {c.ownScale, c.ownScale, 1};

  // Asked before any frame placed anything: the query lays out the chain itself.
  const Rect r = rt->WorldRect();
  EXPECT_FLOAT_EQ(r.x, c.world.x);
  EXPECT_FLOAT_EQ(r.y, c.world.y);
  EXPECT_FLOAT_EQ(r.w, c.world.w);
  EXPECT_FLOAT_EQ(r.h, c.world.h);
  // size() leaves both scales out: in ScaledParent the drawn width of 100 gives 100 / (2 * 1) =
  // 50.
  EXPECT_FLOAT_EQ(rt->size().x, c.world.w / (c.panelScale * c.ownScale));

  const auto corners = rt->GetWorldCorners();
  EXPECT_EQ(corners[0], (Vec2{r.x, r.y}));              // bottom left
  EXPECT_EQ(corners[2], (Vec2{r.x + r.w, r.y + r.h}));  // top right
}

// StretchedInset loses 40 of the 640 width around a centred pivot, so 20 on each side;
// StretchedOffPivot loses the same 40 with its pivot at the left, so all of it on the right. In
// ScaledParent the panel is drawn 400x400 with its top right corner at 520, 768, and the child's
// drawn 100x100 hangs from there, starting at 420, 668.
INSTANTIATE_TEST_SUITE_P(
    Cases, RectLayout,
    ::testing::Values(LayoutCase{"PointAnchorCentre",
                                 false,
                                 1,
                                 1,
                                 {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {10, 20}, {100, 50}},
                                 {280, 563, 100, 50}},
                      LayoutCase{"StretchedFull",
                                 false,
                                 1,
                                 1,
                                 {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}},
                                 {0, 0, 640, 1136}},
                      LayoutCase{"StretchedInset",
                                 false,
                                 1,
                                 1,
                                 {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-40, -100}},
                                 {20, 50, 600, 1036}},
                      LayoutCase{"StretchedOffPivot",
                                 false,
                                 1,
                                 1,
                                 {{0, 0}, {1, 0}, {0, 0}, {0, 10}, {-40, 30}},
                                 {0, 10, 600, 30}},
                      LayoutCase{"TopRightCorner",
                                 false,
                                 1,
                                 1,
                                 {{1, 1}, {1, 1}, {1, 1}, {-5, -5}, {20, 20}},
                                 {615, 1111, 20, 20}},
                      LayoutCase{"NestedHalfStretch",
                                 true,
                                 1,
                                 1,
                                 {{.5f, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}},
                                 {320, 468, 100, 200}},
                      LayoutCase{"ScaledParent",
                                 true,
                                 2,
                                 1,
                                 {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {50, 50}},
                                 {420, 668, 100, 100}},
                      LayoutCase{"OwnScaleKeepsPivot",
                                 false,
                                 1,
                                 0.5f,
                                 {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {100, 100}},
                                 {100, 100, 50, 50}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiFixture, SetSizeWithCurrentAnchorsGivesTheSizeWhateverTheAnchorsSpan) {
  GameObject* canvas = MakeCanvas("canvas");
  auto* rt = engine.CreateObject("bar", canvas)->AddComponent<RectTransform>();
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 0.5f};
  rt->SetSizeWithCurrentAnchors(Axis::Horizontal, 500);
  rt->SetSizeWithCurrentAnchors(Axis::Vertical, 100);
  EXPECT_EQ(rt->size(), (Vec2{500, 100}));
  // The anchors span 640x568 of the canvas, so 500 - 640 = -140 and 100 - 568 = -468.
  EXPECT_EQ(rt->sizeDelta, (Vec2{-140, -468}));
}

TEST_F(UiFixture, LocalPositionIsThePivotDerivedFromTheRectEachFrame) {
  GameObject* canvas = MakeCanvas("canvas");
  GameObject* o = MakeRect("o", canvas, {100, 200, 50, 50});
  o->localPosition = {999, 999, 3};  // a stray write; the rectangle wins, z is kept
  Frame();
  // Measured from the canvas's centre at 320, 568 to the pivot, which for this rectangle is its
  // bottom left corner.
  EXPECT_EQ(o->localPosition, (Vec3{100 - 320, 200 - 568, 3}));
  EXPECT_EQ(CanvasCenterOf(*o), (Vec2{125, 225}));
}

}  // namespace
}  // namespace engine::test
