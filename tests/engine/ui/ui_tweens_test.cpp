/*
 * Runs the interface tweens on real frames of 1/60 second and checks how they end: by reaching
 * their target, by DoKill on their object, or by losing their component. A done counter tells
 * completions from silent ends, and the engine's ActiveCount shows which tweens are left.
 */
#include "engine/ui/ui_tweens.h"

#include <gtest/gtest.h>
#include <ostream>

#include "engine/ui/fade_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine {
namespace {

class UiTweensTest : public test::UiFixture {
 protected:
  UiTweensTest() {
    image = MakeImage("panel", MakeCanvas("Canvas"), {0, 0, 100, 100});
    object = &image->gameObject();
    rect = object->GetComponent<RectTransform>();
    fade = object->AddComponent<FadeGroup>();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i)
      Frame();
  }

  Image* image = nullptr;
  GameObject* object = nullptr;
  RectTransform* rect = nullptr;
  FadeGroup* fade = nullptr;
};

TEST_F(UiTweensTest, FadeAndAnchorPositionReachTheirEnds) {
  int done = 0;
  DoFade(*fade, 0, 0.5f).OnComplete([&] { ++done; });
  DoAnchorPos(*rect, {40, -60}, 0.25f).SetEase(Ease::Linear).OnComplete([&] { ++done; });
  // 10 frames are about 0.17 s, inside the 0.5 s fade; 40 in all are about 0.67 s, past the end of
  // both tweens.
  Frames(10);
  EXPECT_GT(fade->alpha, 0);
  EXPECT_LT(fade->alpha, 1);
  Frames(30);
  EXPECT_EQ(fade->alpha, 0);
  EXPECT_EQ(rect->anchoredPosition, (Vec2{40, -60}));
  EXPECT_EQ(done, 2);
  EXPECT_EQ(rect->WorldRect().x, 40) << "the layout follows the anchored position";
}

// atEnds means that all five tweened properties hold their targets.
struct KillCase {
  bool complete;
  int completions;
  bool atEnds;
};

void PrintTo(const KillCase& c, std::ostream* out) {
  *out << (c.complete ? "kill completing" : "kill without completing");
}

class UiTweensKill : public UiTweensTest, public testing::WithParamInterface<KillCase> {};

TEST_P(UiTweensKill, DoKillEndsEveryTweenOfTheObjectWhateverItDrives) {
  int done = 0;
  auto count = [&] { ++done; };
  DoFade(*fade, 0, 1).OnComplete(count);
  DoAnchorPos(*rect, {200, 0}, 1).OnComplete(count);
  DoScale(*object, 2, 1).OnComplete(count);
  DoColor(*image, Color{1, 0, 0, 1}, 1).OnComplete(count);
  DoFillAmount(*image, 0, 1).OnComplete(count);
  GameObject* bystander = MakeRect("bystander", object->parent(), {0, 0, 10, 10});
  // A control on another object, which the kill must leave running.
  DoMove(*bystander, {5, 5, 0}, 1);
  // 5 frames are about 0.08 s of 1 s, so no tween has ended by itself before the kill.
  Frames(5);

  DoKill(*object, GetParam().complete);
  EXPECT_EQ(engine.tweens().ActiveCount(), 1u) << "only the other object's tween is left";
  EXPECT_EQ(done, GetParam().completions);
  const bool atEnds = fade->alpha == 0 && rect->anchoredPosition == Vec2{200, 0} &&
                      object->localScale == Vec3{2, 2, 1} && image->color == Color{1, 0, 0, 1} &&
                      image->fillAmount == 0;
  EXPECT_EQ(atEnds, GetParam().atEnds);
  const float alpha = fade->alpha;
  // One more second, long enough for a surviving fade to show.
  Frames(60);
  EXPECT_EQ(fade->alpha, alpha) << "nothing moves after the kill";
}

INSTANTIATE_TEST_SUITE_P(CompleteOrNot, UiTweensKill,
                         testing::Values(KillCase{false, 0, false}, KillCase{true, 5, true}));

TEST_F(UiTweensTest, ATweenOfADestroyedComponentEndsSilently) {
  int done = 0;
  DoFade(*fade, 0, 1).OnComplete([&] { ++done; });
  Frames(2);
  // Only the component goes; its object stays. The 72 frames in all make 1.2 s and outlast the 1 s
  // fade, so a wrong completion would have been counted.
  engine.Destroy(fade);
  Frames(70);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(engine.tweens().ActiveCount(), 0u);
}

}  // namespace
}  // namespace engine
