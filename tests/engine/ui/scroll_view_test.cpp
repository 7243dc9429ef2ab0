/*
 * Drives a ScrollView with simulated pointer input and direct calls, and checks how far its
 * content moves. The shared fixture puts a long horizontal list under a root that also listens for
 * drags, so a test can tell whether the view kept a drag or let it pass up the tree. Presses and
 * moves go through the UI system to the view, which shifts the content's anchoredPosition; change
 * events arrive when a frame runs and are collected in `changes`. The last test builds a view from
 * JSON fields instead, to check how its paths are resolved.
 */
#include "engine/ui/scroll_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <vector>

#include "engine/io/component_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/mask.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_registry.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine {
namespace {

// Records the drags that reach an object.
class DragProbe : public Component, public DragHandler {
 public:
  void OnBeginDrag(const PointerEvent&) override { ++begins; }
  void OnDrag(const PointerEvent&) override {}
  void OnEndDrag(const PointerEvent&) override {}
  // Goes up once per drag, however many moves follow, so it counts the drags that the view let
  // through.
  int begins = 0;
};

// A horizontal list: a 600x400 viewport at (20, 100) holding an 1800-wide content, with a
// button near the content's left end.
class ScrollViewTest : public test::UiFixture {
 protected:
  ScrollViewTest() {
    root = MakeRect("root", MakeCanvas("Canvas"), {0, 0, 640, 1136});
    probe = root->AddComponent<DragProbe>();
    view = &MakeImage("scrollview", root, {20, 100, 600, 400})->gameObject();
    // 1800 of content in a 600-wide view leaves 1200 to scroll: x is 0 at the left end and -1200
    // at the right end.
    content = Place(engine.CreateObject("content", view), {0, 0, 1800, 400});
    scroll = view->AddComponent<ScrollView>();
    scroll->vertical = false;
    scroll->SetContent(content);
    // Placed in content coordinates. With the view at 20, 100 it covers 120 to 320 across and 200
    // to 400 up, so 220, 300 is its centre.
    auto* button = MakeImage("button", &content->gameObject(), {100, 100, 200, 200})
                       ->gameObject()
                       .AddComponent<Button>();
    button->OnClick.Add([this] { ++clicks; });
    // Keeps only x, but an event for either axis adds an entry, so an empty list means that no
    // event came at all.
    scroll->OnValueChanged.Add([this](Vec2 p) { changes.push_back(p.x); });
    Frame();
  }

  // Pointer down at `from`, `steps` frames of movement to `to`, then up there.
  void Drag(Vec2 from, Vec2 to, int steps = 6) {
    Down(from);
    for (int i = 1; i <= steps; ++i) {
      // Counting from 1 makes the last step land on `to`, so the release adds no movement; 500 to
      // 200 in 5 steps is 60 a frame.
      const float t = static_cast<float>(i) / steps;
      MoveTo({Lerp(from.x, to.x, t), Lerp(from.y, to.y, t)});
    }
    Up(to);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i)
      Frame();
  }
  float x() const { return content->anchoredPosition.x; }

  GameObject* root = nullptr;
  GameObject* view = nullptr;
  RectTransform* content = nullptr;
  ScrollView* scroll = nullptr;
  DragProbe* probe = nullptr;
  int clicks = 0;
  std::vector<float> changes;
};

TEST_F(ScrollViewTest, ADragStartingOnAButtonScrollsInsteadOfClicking) {
  Tap({220, 300});
  ASSERT_EQ(clicks, 1) << "the button is reachable";

  Down({220, 300});
  MoveTo({200, 300});  // past the threshold: the drag begins here
  MoveTo({100, 300});
  // Scrolling counts from where the drag began, 200, not from the press at 220, so the content
  // moves 100 and not 120.
  EXPECT_FLOAT_EQ(x(), -100);
  EXPECT_TRUE(scroll->dragging());
  Up({100, 300});
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(scroll->dragging());
  EXPECT_EQ(probe->begins, 0) << "the scroll view kept the drag";
  ASSERT_FALSE(changes.empty());
  // The event carries the normalized position, which grows as x falls: 100 / 1200 is about 0.08.
  EXPECT_GT(changes.back(), 0);
}

TEST_F(ScrollViewTest, AFlingCoastsThenStopsInsideTheBounds) {
  Drag({500, 300}, {200, 300}, 5);
  const float released = x();
  EXPECT_LT(scroll->velocity.x, -100);
  Frames(10);
  EXPECT_LT(x(), released - 20) << "inertia carries the content on";
  // Five seconds of frames, enough for the fling to die out; the five after it show that the
  // content really rests.
  Frames(300);
  EXPECT_EQ(scroll->velocity.x, 0);
  const float rest = x();
  Frames(5);
  EXPECT_EQ(x(), rest);
  // The slack of 0.01 allows for float rounding at the far end of the range.
  EXPECT_GE(rest, -1200.01f);
  EXPECT_LE(rest, 0);

  // A touch stops the next fling where it is (away from the edge, which would spring back).
  Drag({200, 300}, {400, 300}, 3);
  // Without a fling still running, the check after the touch would prove nothing.
  ASSERT_NE(scroll->velocity.x, 0);
  // Inside the view but above the button, which ends at 400, so the press does not land on the
  // button.
  Down({600, 450});
  EXPECT_EQ(scroll->velocity.x, 0);
}

TEST_F(ScrollViewTest, WithoutInertiaTheContentStopsAtRelease) {
  scroll->inertia = false;
  Drag({500, 300}, {200, 300}, 5);
  const float released = x();
  Frames(10);
  EXPECT_EQ(x(), released);
}

struct EdgeCase {
  ScrollView::MovementType type;
  float minWhilePulled, maxWhilePulled;  // content x after pulling 200 past the left edge
  float afterRelease;                    // content x one second after letting go
};

void PrintTo(const EdgeCase& c, std::ostream* out) {
  *out << "movement type " << static_cast<int>(c.type);
}

class ScrollViewEdges : public ScrollViewTest, public testing::WithParamInterface<EdgeCase> {};

TEST_P(ScrollViewEdges, PullingPastTheLeftEdge) {
  scroll->movementType = GetParam().type;
  // With inertia off, movement after the release can come only from the edge handling.
  scroll->inertia = false;
  Down({100, 300});
  MoveTo({120, 300});
  // The move to 120 only starts the drag; this one pulls 320 - 120 = 200, which Unrestricted
  // follows in full.
  MoveTo({320, 300});
  EXPECT_GE(x(), GetParam().minWhilePulled);
  EXPECT_LE(x(), GetParam().maxWhilePulled);
  Up({320, 300});
  Frames(60);
  EXPECT_NEAR(x(), GetParam().afterRelease, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(
    MovementTypes, ScrollViewEdges,
    testing::Values(EdgeCase{ScrollView::MovementType::Unrestricted, 200, 200, 200},
                    // Elastic gives way less than the finger moved, then springs back.
                    EdgeCase{ScrollView::MovementType::Elastic, 10, 150, 0},
                    EdgeCase{ScrollView::MovementType::Clamped, 0, 0, 0}));

TEST_F(ScrollViewTest, ADisabledScrollViewTakesNoDragAndKeepsItsContent) {
  Drag({500, 300}, {200, 300}, 5);  // a fling in progress
  scroll->SetEnabled(false);
  const float stopped = x();
  Drag({500, 300}, {100, 300}, 5);
  Frames(10);
  EXPECT_EQ(x(), stopped);
  EXPECT_FALSE(scroll->dragging());
  // The first drag was kept by the view; only the second, made while it was disabled, climbed to
  // the root.
  EXPECT_EQ(probe->begins, 1) << "the drag passes the declining view by";

  // A game component relaying its own drags gets nowhere either.
  PointerEvent e;
  e.position = {300, 300};
  scroll->OnBeginDrag(e);
  e.position = {100, 300};
  scroll->OnDrag(e);
  EXPECT_EQ(x(), stopped);

  scroll->SetEnabled(true);
  e.position = {300, 300};
  scroll->OnBeginDrag(e);
  e.position = {250, 300};
  scroll->OnDrag(e);
  scroll->OnEndDrag(e);
  // No frame runs between these calls, so neither coasting nor a spring can add to the 50 dragged.
  EXPECT_FLOAT_EQ(x(), stopped - 50);
}

TEST_F(ScrollViewTest, NormalizedPositionMapsTheScrollRange) {
  scroll->SetHorizontalNormalizedPosition(1);
  // Position 1 is the whole range of 1200, and 0.25 of it is 300.
  EXPECT_FLOAT_EQ(x(), -1200);
  scroll->SetHorizontalNormalizedPosition(0.25f);
  EXPECT_FLOAT_EQ(x(), -300);
  EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0.25f);
  Frame();
  // The move to 1 leaves no entry because no frame ran before 0.25 replaced it.
  EXPECT_EQ(changes, (std::vector<float>{0.25f})) << "one change a frame, after the move";
  Frame();
  EXPECT_EQ(changes.size(), 1u);

  // A scaled content scrolls by its drawn size.
  content->gameObject().localScale = {2, 2, 1};
  scroll->SetHorizontalNormalizedPosition(1);
  const Rect shown = content->WorldRect();
  // Drawn 3600 wide, the content has 3000 to scroll, and its right edge must meet the view's at 20
  // + 600 = 620.
  EXPECT_FLOAT_EQ(shown.x + shown.w, 620);

  // A content narrower than the view has nothing to scroll.
  content->gameObject().localScale = {1, 1, 1};
  content->sizeDelta.x = 300;
  content->anchoredPosition.x = 0;
  // 300 in a 600-wide view leaves no range to divide by, and the position reads 0.
  EXPECT_EQ(scroll->horizontalNormalizedPosition(), 0);
}

TEST_F(ScrollViewTest, MovingTheWholeViewIsNoScroll) {
  auto* panel = root->GetComponent<RectTransform>();
  for (int i = 1; i <= 30; ++i) {
    // The fractional step gives world positions that round differently from frame to frame, and
    // such noise must not pass for scrolling.
    panel->anchoredPosition = {0, -1136.0f + i * 37.87f};
    Frame();
  }
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(x(), 0);
}

TEST_F(ScrollViewTest, TheViewportClipsHitsOnItsContent) {
  // The content's far end lies right of the viewport, over empty canvas.
  GameObject* far = &MakeImage("far", &content->gameObject(), {620, 0, 200, 400})->gameObject();
  // The object spans 640 to 840, so it covers this point, but the view ends at 620.
  EXPECT_EQ(ui->RaycastAt({700, 300}), nullptr);
  scroll->SetHorizontalNormalizedPosition(0.5f);
  Frame();
  // Half the range moves the content by -600, which brings the object to 40 to 240, inside the
  // view.
  EXPECT_EQ(ui->RaycastAt({100, 300}), far);
}

TEST_F(ScrollViewTest, AToggleInTheContentStillTakesItsTap) {
  auto* toggle = MakeImage("toggle", &content->gameObject(), {400, 100, 100, 100})
                     ->gameObject()
                     .AddComponent<Toggle>();
  Tap({470, 250});
  EXPECT_TRUE(toggle->isOn());
}

// Hears clicks and nothing else, as a list entry may.
class ClickProbe : public Component, public PointerClickHandler {
 public:
  // With no down handler here, a press bubbles on to the view above, while the click must still
  // come to this object.
  void OnPointerClick(const PointerEvent&) override { ++clicks; }
  int clicks = 0;
};

TEST_F(ScrollViewTest, AClickOnlyEntryInTheContentGetsItsClick) {
  auto* entry = MakeImage("entry", &content->gameObject(), {400, 100, 100, 100})
                    ->gameObject()
                    .AddComponent<ClickProbe>();
  Tap({470, 250});
  EXPECT_EQ(entry->clicks, 1) << "the scroll view must not take the down from it";
}

using ScrollViewData = test::UiFixture;

// Made by the registry from scene fields, before the tree's hooks run, as the loader does.
TEST_F(ScrollViewData, FindsItsViewportAndContentByPathAndMasksTheViewport) {
  ComponentRegistry registry;
  RegisterUiComponents(registry);
  GameObject* view = MakeRect("scrollview", MakeCanvas("Canvas"), {0, 0, 300, 300});
  // Kept inactive while the tree is put together, so the component's hooks run only once the
  // children it looks up exist.
  view->SetActive(false);
  GameObject* port = MakeRect("viewport", view, {0, 0, 300, 300});
  auto* content = MakeRect("content", port, {0, 0, 300, 900})->GetComponent<RectTransform>();
  const nlohmann::json fields{
      {"content", "viewport/content"}, {"viewport", "viewport"}, {"horizontal", false},
      {"movementType", "Clamped"},     {"elasticity", 0.2},      {"inertia", false},
      {"decelerationRate", 0.5},       {"scrollSensitivity", 2}};
  FieldReader reader(fields);
  // The registry's factory returns a general component pointer; the cast is unchecked and relies
  // on the name "ScrollView" making that type.
  auto made = std::static_pointer_cast<ScrollView>((*registry.Find("ScrollView"))(reader));
  reader.ReportUnreadFields();
  ASSERT_TRUE(reader.ok());
  view->AddComponent(made);
  view->SetActive(true);

  EXPECT_EQ(made->content(), content);
  EXPECT_EQ(made->viewport(), port->GetComponent<RectTransform>());
  // The viewport was made without a Mask, so the view must have added it.
  EXPECT_NE(port->GetComponent<Mask>(), nullptr);
  EXPECT_EQ(made->movementType, ScrollView::MovementType::Clamped);
  made->SetVerticalNormalizedPosition(1);
  // 900 of content in a 300-high viewport leaves 600 to scroll, and position 1 lines up the top
  // edges.
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, -600);
}

}  // namespace
}  // namespace engine
