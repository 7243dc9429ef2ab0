/*
 * Taps and holds a button through the UI fixture's pointer helpers and checks who receives the
 * click and how the button looks meanwhile. The parameterised cases share one scene, a button and
 * a cover inside a panel, and each changes it before a single tap. The remaining tests follow the
 * pressed tint across release and hiding, and a click handler that throws.
 */
#include "engine/ui/button.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>

#include "engine/ui/fade_group.h"
#include "engine/ui/pointer_events.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::test {
namespace {

// Sits on the panel to catch clicks that nothing nearer handles. The panel has no image of its
// own: a tap hits the button's face or the cover and travels up the parents to the first click
// handler.
class ClickCounter : public Component, public PointerClickHandler {
 public:
  int clicks = 0;
  void OnPointerClick(const PointerEvent&) override { ++clicks; }
};

struct World {
  GameObject* panel;
  Button* button;
  Image* cover;  // a later sibling over the button, inactive unless a case wants it
};

struct TapCase {
  const char* name;
  std::function<void(World&)> setup;
  int buttonClicks;
  int panelClicks;  // what fell through to the panel behind the button
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of TapCase;
// failures then print the case name instead of raw bytes.
void PrintTo(const TapCase& c, std::ostream* out) {
  *out << c.name;
}

class ButtonTap : public UiFixture, public ::testing::WithParamInterface<TapCase> {};

TEST_P(ButtonTap, ClicksOnlyWhenReachableAndInteractable) {
  GameObject* canvas = MakeCanvas("canvas");
  World w;
  w.panel = MakeRect("panel", canvas, {0, 0, 640, 1136});
  auto* panelClicks = w.panel->AddComponent<ClickCounter>();
  Image* face = MakeImage("btn", w.panel, {100, 100, 200, 100});
  w.button = face->gameObject().AddComponent<Button>();
  int clicks = 0;
  w.button->OnClick.Add([&] { ++clicks; });
  w.cover = MakeImage("cover", w.panel, {150, 50, 300, 300});
  w.cover->gameObject().SetActive(false);
  GetParam().setup(w);

  // This point lies in both the button (100..300 by 100..200) and the cover (150..450 by 50..350),
  // so the setup alone decides who gets the tap.
  Tap({200, 150});
  EXPECT_EQ(clicks, GetParam().buttonClicks);
  EXPECT_EQ(panelClicks->clicks, GetParam().panelClicks);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonTap,
    ::testing::Values(
        TapCase{"Plain", [](World&) {}, 1, 0},
        TapCase{"NotInteractableStillTakesTheTap", [](World& w) { w.button->interactable = false; },
                0, 0},
        TapCase{"DisabledComponentLetsItThrough", [](World& w) { w.button->SetEnabled(false); }, 0,
                1},
        TapCase{"InsideNonInteractableGroup",
                [](World& w) { w.panel->AddComponent<FadeGroup>()->interactable = false; }, 0, 0},
        TapCase{"CoveredByLaterSibling", [](World& w) { w.cover->gameObject().SetActive(true); }, 0,
                1},
        TapCase{"CoverIsNoRaycastTarget",
                [](World& w) {
                  w.cover->gameObject().SetActive(true);
                  w.cover->raycastTarget = false;
                },
                1, 0},
        TapCase{"CoverInGroupThatDoesNotBlock",
                [](World& w) {
                  w.cover->gameObject().SetActive(true);
                  w.cover->gameObject().AddComponent<FadeGroup>()->blocksRaycasts = false;
                },
                1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

class ButtonTest : public UiFixture {
 protected:
  GameObject* canvas = MakeCanvas("canvas");
  Image* face = MakeImage("btn", canvas, {100, 100, 200, 100}, {1, 0.5f, 0.5f, 1});
  Button* button = face->gameObject().AddComponent<Button>();
};

TEST_F(ButtonTest, HeldDownItLooksPressedAndLetsGoOnUpOrWhenHidden) {
  Down({200, 150});
  EXPECT_TRUE(button->pressed());
  ASSERT_EQ(ui->drawList().items.size(), 1u);
  // With no pressedColor set, the face's colour is multiplied by 0.8: 1 becomes 0.8 and 0.5
  // becomes 0.4, with alpha kept.
  EXPECT_EQ(ui->drawList().items[0].color, (Color{0.8f, 0.4f, 0.4f, 1}));
  Up({200, 150});
  EXPECT_FALSE(button->pressed());
  EXPECT_EQ(ui->drawList().items[0].color, face->color);

  button->pressedColor = Color{0.5f, 0.5f, 0.5f, 1};
  Down({200, 150});
  EXPECT_EQ(face->tint, *button->pressedColor);
  // No Up has come yet, so hiding itself must reset the tint; otherwise the button would reappear
  // looking pressed.
  face->gameObject().SetActive(false);  // a popup closing under the finger
  EXPECT_EQ(face->tint, Color{});

  face->gameObject().SetActive(true);
  // Ends the press that is still held, so that the next Down is a fresh one and tests interactable
  // alone.
  Up({200, 150});
  button->interactable = false;
  Down({200, 150});
  EXPECT_FALSE(button->pressed());
}

TEST_F(ButtonTest, AThrowingClickHandlerIsContainedAndTheNextTapStillWorks) {
  int clicks = 0;
  button->OnClick.Add([&] {
    // Counted before the throw, so two clicks prove that the handler stayed subscribed after
    // failing once.
    ++clicks;
    throw std::runtime_error("boom");
  });
  EXPECT_NO_THROW(Tap({200, 150}));
  EXPECT_NO_THROW(Tap({200, 150}));
  EXPECT_EQ(clicks, 2);
  EXPECT_FALSE(button->pressed());
}

}  // namespace
}  // namespace engine::test
