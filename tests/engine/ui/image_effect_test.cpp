#include "engine/ui/image_effect.h"

#include <gtest/gtest.h>

#include "engine/ui/effect_tweener.h"
#include "ui_fixture.h"

namespace engine::test {
namespace {

TEST(ImageEffect, BandStaysInsideTheImageAndItsEllipse) {
  const Rect image{0, 0, 100, 100};
  ImageEffect effect;
  effect.width = 0.2f;
  struct Case {
    ImageEffect::Shape shape;
    float location;
    Rect band;
  };
  const Case cases[] = {
      {ImageEffect::Shape::Rect, 0.5f, {40, 0, 20, 100}},
      // Half of it past the left edge: only the inner half is drawn.
      {ImageEffect::Shape::Rect, 0, {0, 0, 10, 100}},
      {ImageEffect::Shape::Rect, -0.2f, {}},
      {ImageEffect::Shape::Ellipse, 0.5f, {40, 0, 20, 100}},
      // Centred at x 90 of a circle of radius 50: chord 2 * sqrt(50^2 - 40^2) = 60.
      {ImageEffect::Shape::Ellipse, 0.9f, {80, 20, 20, 60}},
      {ImageEffect::Shape::Ellipse, 1.2f, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    effect.shape = c.shape;
    effect.location = c.location;
    const Rect band = effect.BandIn(image);
    EXPECT_NEAR(band.x, c.band.x, 1e-3);
    EXPECT_NEAR(band.y, c.band.y, 1e-3);
    EXPECT_NEAR(band.w, c.band.w, 1e-3);
    EXPECT_NEAR(band.h, c.band.h, 1e-3);
  }
}

class EffectTweenerTest : public UiFixture {
 protected:
  EffectTweenerTest() {
    GameObject* canvas = MakeCanvas("canvas");
    Image* image = MakeImage("image", canvas, {100, 100, 120, 120});
    holder = &image->gameObject();
    holder->SetActive(false);
    effect = holder->AddComponent<ImageEffect>();
    tweener = holder->AddComponent<EffectTweener>();
    tweener->duration = 0.5f;
    tweener->interval = 0.25f;
    tweener->loops = 2;
    tweener->OnComplete.Add([this] { ++completions; });
  }

  // Draw items that come from the effect's art this frame.
  int ShineItems() const {
    int n = 0;
    for (const DrawItem& item : ui->drawList().items)
      n += item.source == effect->sprite;
    return n;
  }

  GameObject* holder = nullptr;
  ImageEffect* effect = nullptr;
  EffectTweener* tweener = nullptr;
  int completions = 0;
};

TEST_F(EffectTweenerTest, SweepsTwiceThenCompletesOnceAndRests) {
  holder->SetActive(true);
  int framesWithShine = 0;
  for (int i = 0; i < 120; ++i) {
    Frame();
    framesWithShine += ShineItems();
  }
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(tweener->playing());
  EXPECT_EQ(ShineItems(), 0);
  // Two half-second sweeps at 60 FPS, give or take the frames where the band is just outside.
  EXPECT_NEAR(framesWithShine, 60, 3);
  // A new activation is a new play with a completion of its own.
  holder->SetActive(false);
  holder->SetActive(true);
  for (int i = 0; i < 120; ++i)
    Frame();
  EXPECT_EQ(completions, 2);
}

TEST_F(EffectTweenerTest, CompletionHandlerMaySwitchBothOff) {
  tweener->OnComplete.Add([this] {
    effect->SetEnabled(false);
    tweener->SetEnabled(false);
  });
  holder->SetActive(true);
  for (int i = 0; i < 120; ++i)
    Frame();
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(effect->enabled());
  EXPECT_FALSE(tweener->enabled());
}

}  // namespace
}  // namespace engine::test
