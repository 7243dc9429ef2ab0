#include "engine/backend/sdl/canvas_mapping.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace engine {
namespace {

struct FitCase {
  int width;
  int height;
  float scale;
  float offsetX;
  float offsetY;
};

void PrintTo(const FitCase& c, std::ostream* out) {
  *out << c.width << "x" << c.height;
}

class CanvasMappingFit : public testing::TestWithParam<FitCase> {};

TEST_P(CanvasMappingFit, LetterboxesAndMapsBack) {
  const FitCase c = GetParam();
  const CanvasMapping m = CanvasMapping::Fit(c.width, c.height);
  EXPECT_NEAR(m.scale, c.scale, 1e-5f);
  EXPECT_EQ(m.offsetX, c.offsetX);
  EXPECT_EQ(m.offsetY, c.offsetY);

  // The canvas corners land inside the output, the top-left one on the offset (y flips).
  EXPECT_EQ(m.CanvasToPixel({0, kCanvasHeight}), (Vec2{c.offsetX, c.offsetY}));
  const Vec2 bottomRight = m.CanvasToPixel({kCanvasWidth, 0});
  EXPECT_LE(bottomRight.x, static_cast<float>(m.outputWidth) + 1e-3f);
  EXPECT_LE(bottomRight.y, static_cast<float>(m.outputHeight) + 1e-3f);

  // Input uses the inverse: every point comes back where it started.
  for (const Vec2 p : {Vec2{0, 0}, Vec2{320, 568}, Vec2{640, 1136}, Vec2{17.5f, 1001.25f}}) {
    const Vec2 back = m.PixelToCanvas(m.CanvasToPixel(p));
    EXPECT_NEAR(back.x, p.x, 1e-3f);
    EXPECT_NEAR(back.y, p.y, 1e-3f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    OutputSizes, CanvasMappingFit,
    testing::Values(FitCase{640, 1136, 1, 0, 0},         // the reference canvas
                    FitCase{450, 800, 0.703125f, 0, 0},  // the starting window: 1.25 px spare
                    FitCase{720, 1280, 1.125f, 0, 1},    // a phone: one spare row each side
                    FitCase{1280, 1136, 1, 320, 0},      // wide: bars left and right
                    FitCase{640, 2272, 1, 0, 568},       // tall: bars above and below
                    FitCase{1920, 1080, 1080.0f / 1136, 655, 0},  // fullscreen: no -1 from rounding
                    FitCase{0, 0, 1.0f / 1136, 0, 0}),            // minimised: no division by zero
    [](const auto& info) {
      return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
    });

TEST(CanvasMapping, RectsMapToWholePixelsAndShareEdges) {
  const CanvasMapping m = CanvasMapping::Fit(1280, 1136);
  EXPECT_EQ(m.CanvasRectToPixels({0, 0, 100, 50}), (PixelRect{320, 1086, 100, 50}));
  EXPECT_EQ(m.CanvasArea(), (PixelRect{320, 0, 640, 1136}));

  // At a fractional scale, neighbouring rects neither overlap nor leave a gap.
  const CanvasMapping odd = CanvasMapping::Fit(450, 800);
  const PixelRect left = odd.CanvasRectToPixels({0, 0, 33.3f, 10});
  const PixelRect right = odd.CanvasRectToPixels({33.3f, 0, 33.3f, 10});
  EXPECT_EQ(left.x + left.w, right.x);
}

TEST(CanvasMapping, AStripBelowTheCanvasIsFittedWithItAndTakesTheBottomPixels) {
  const CanvasMapping m = CanvasMapping::Fit(640, 1136, {0, -100, 640, 1236});
  EXPECT_NEAR(m.scale, 1136.0f / 1236, 1e-5f);
  EXPECT_EQ(m.offsetX, 25);
  EXPECT_EQ(m.offsetY, 0);
  EXPECT_EQ(m.CanvasArea(), (PixelRect{25, 0, 588, 1136}));
  // The canvas's bottom edge sits the strip's height above the output's.
  EXPECT_NEAR(m.CanvasToPixel({0, 0}).y, 1136 - 100 * m.scale, 1e-3f);
  EXPECT_NEAR(m.PixelToCanvas({320, 1135}).y, -100 + 1 / m.scale, 1e-3f);
  const Vec2 back = m.PixelToCanvas(m.CanvasToPixel({17.5f, 1001.25f}));
  EXPECT_NEAR(back.x, 17.5f, 1e-3f);
  EXPECT_NEAR(back.y, 1001.25f, 1e-3f);
  // Nothing shown at all is the canvas.
  EXPECT_EQ(CanvasMapping::Fit(640, 1136, {0, 0, 0, 0}).shown, kWholeCanvas);
}

TEST(CanvasMapping, IntersectIsEmptyWhenApart) {
  EXPECT_EQ(Intersect({0, 0, 10, 10}, {5, 5, 10, 10}), (PixelRect{5, 5, 5, 5}));
  EXPECT_TRUE(Intersect({0, 0, 10, 10}, {20, 0, 10, 10}).Empty());
}

}  // namespace
}  // namespace engine
