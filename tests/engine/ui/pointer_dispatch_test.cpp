#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/ui/fade_group.h"
#include "engine/ui/mask.h"
#include "engine/ui/pointer_events.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::test {
namespace {

using Log = std::vector<std::string>;

// Logs every pointer event it gets as "<object>.<event>".
class PointerRecorder : public Component,
                        public PointerDownHandler,
                        public PointerUpHandler,
                        public PointerClickHandler,
                        public DragHandler {
 public:
  explicit PointerRecorder(Log* log) : log_(log) {}
  bool acceptsDrag = true;
  GameObject* lastPressTarget = nullptr;

  void OnPointerDown(const PointerEvent& e) override {
    lastPressTarget = e.pressTarget;
    Add("down");
  }
  void OnPointerUp(const PointerEvent&) override { Add("up"); }
  void OnPointerClick(const PointerEvent&) override { Add("click"); }
  void OnBeginDrag(const PointerEvent&) override { Add("begin"); }
  void OnDrag(const PointerEvent&) override { Add("drag"); }
  void OnEndDrag(const PointerEvent&) override { Add("end"); }
  bool AcceptsDrag() const override { return acceptsDrag; }

 private:
  void Add(const char* what) { log_->push_back(gameObject().name() + "." + what); }
  Log* log_;
};

// Only takes clicks, so a down bubbles past it.
class ClickOnly : public Component, public PointerClickHandler {
 public:
  explicit ClickOnly(Log* log) : log_(log) {}
  void OnPointerClick(const PointerEvent&) override {
    log_->push_back(gameObject().name() + ".click");
  }

 private:
  Log* log_;
};

class PointerDispatch : public UiFixture {
 protected:
  Log Take() { return std::exchange(log, {}); }

  Log log;
  GameObject* canvas = MakeCanvas("canvas");
};

TEST_F(PointerDispatch, DownBubblesToTheNearestHandlerAndTheUpGoesBackToIt) {
  GameObject* panel = MakeRect("panel", canvas, {0, 0, 640, 600});
  auto* recorder = panel->AddComponent<PointerRecorder>(&log);
  recorder->acceptsDrag = false;
  Image* icon = MakeImage("icon", panel, {100, 100, 100, 100});

  Down({150, 150});
  EXPECT_EQ(Take(), (Log{"panel.down"}));
  EXPECT_EQ(recorder->lastPressTarget, &icon->gameObject());

  // Released far away, over nothing: the up still reaches the panel, and it is no click.
  MoveTo({600, 1000});
  Up({600, 1000});
  EXPECT_EQ(Take(), (Log{"panel.up"}));

  Tap({150, 150});
  EXPECT_EQ(Take(), (Log{"panel.down", "panel.up", "panel.click"}));
}

TEST_F(PointerDispatch, ClickNeedsTheUpOverTheSameHandlerAndSkipsDisabledOnes) {
  GameObject* outer = MakeRect("outer", canvas, {0, 0, 640, 1136});
  outer->AddComponent<ClickOnly>(&log);
  GameObject* inner = MakeRect("inner", outer, {0, 0, 300, 300});
  auto* innerClick = inner->AddComponent<ClickOnly>(&log);
  MakeImage("a", inner, {0, 0, 100, 100});
  MakeImage("b", outer, {400, 400, 100, 100});

  Tap({50, 50});
  EXPECT_EQ(Take(), (Log{"inner.click"}));

  // Down on one handler, up on another: nobody is clicked.
  Down({50, 50});
  Up({450, 450});
  EXPECT_EQ(Take(), Log{});

  innerClick->SetEnabled(false);
  Tap({50, 50});
  EXPECT_EQ(Take(), (Log{"outer.click"}));
}

TEST_F(PointerDispatch, DragPastTheThresholdGoesToTheNearestAcceptingHandlerAndCancelsTheClick) {
  GameObject* list = MakeRect("list", canvas, {0, 0, 640, 1136});
  list->AddComponent<PointerRecorder>(&log);
  GameObject* locked = MakeRect("locked", list, {0, 0, 640, 1136});
  locked->AddComponent<PointerRecorder>(&log)->acceptsDrag = false;  // a disabled scroll view
  GameObject* item = MakeRect("item", locked, {100, 100, 200, 200});
  item->AddComponent<PointerRecorder>(&log)->acceptsDrag = false;
  item->AddComponent<Image>();

  Down({150, 150});
  MoveTo({150, 150 + UiSystem::dragThreshold / 2});  // under the threshold: nothing yet
  EXPECT_EQ(Take(), (Log{"item.down"}));

  MoveTo({150, 180});
  // The item lets go of its press once the list moves.
  EXPECT_EQ(Take(), (Log{"item.up", "list.begin", "list.drag"}));
  EXPECT_TRUE(ui->dragging());

  MoveTo({150, 200});
  Up({150, 150});  // back over the item: still no click after a drag
  EXPECT_EQ(Take(), (Log{"list.drag", "list.drag", "list.end"}));
  EXPECT_FALSE(ui->dragging());
}

TEST_F(PointerDispatch, HitsHonourTreeOrderCanvasOrderMasksAndFadeGroups) {
  Image* back = MakeImage("back", canvas, {0, 0, 640, 1136});
  Image* front = MakeImage("front", canvas, {0, 0, 320, 568});
  GameObject* viewport = MakeRect("viewport", canvas, {400, 400, 200, 200});
  viewport->AddComponent<Mask>();
  // Content scrolled so that its top half sits above the viewport.
  Image* content = MakeImage("content", viewport, {0, 100, 200, 200});
  GameObject* popup = MakeCanvas("popup", 5);
  GameObject* group = MakeRect("group", popup, {0, 800, 640, 336});
  auto* fade = group->AddComponent<FadeGroup>();
  Image* dialog = MakeImage("dialog", group, {0, 0, 640, 336});
  MakeCanvas("hud", -1);  // below the scene's canvas
  Frame();

  struct Probe {
    Vec2 point;
    GameObject* hit;
  };
  const Probe probes[] = {
      {{100, 100}, &front->gameObject()},    // the later sibling is on top
      {{500, 100}, &back->gameObject()},     //
      {{500, 550}, &content->gameObject()},  // inside the viewport
      {{500, 650}, &back->gameObject()},     // content outside the mask is not hit
      {{100, 900}, &dialog->gameObject()},   // higher canvas wins though it is a later root
  };
  for (const Probe& p : probes) {
    EXPECT_EQ(ui->RaycastAt(p.point), p.hit) << p.point.x << "," << p.point.y;
  }

  fade->blocksRaycasts = false;
  EXPECT_EQ(ui->RaycastAt({100, 900}), &back->gameObject());
  front->raycastTarget = false;
  EXPECT_EQ(ui->RaycastAt({100, 100}), &back->gameObject());
  canvas->SetActive(false);
  EXPECT_EQ(ui->RaycastAt({100, 100}), nullptr);
}

TEST_F(PointerDispatch, RotatedAndScaledTargetsAreHitWhereTheyAreDrawn) {
  GameObject* arm = MakeRect("arm", canvas, {320, 568, 0, 0});
  arm->localRotation = 90;
  arm->localScale = {2, 2, 1};
  // 100 wide, 10 high before the turn: 20 wide and 200 high after it, going up from the arm.
  Image* bar = MakeImage("bar", arm, {0, -5, 100, 10});
  Frame();
  EXPECT_EQ(ui->RaycastAt({320, 700}), &bar->gameObject());
  EXPECT_EQ(ui->RaycastAt({400, 580}), nullptr);
  ASSERT_EQ(ui->drawList().items.size(), 1u);
  EXPECT_FLOAT_EQ(ui->drawList().items[0].rotation, 90);
}

}  // namespace
}  // namespace engine::test
