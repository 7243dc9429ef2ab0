#include "engine/ui/vertical_layout_group.h"

#include <gtest/gtest.h>

#include "tests/engine/ui/ui_fixture.h"

namespace engine::test {
namespace {

// A 300-wide list whose top sits at canvas y 1000, holding three children: 100 high with a
// centred pivot, a hidden one, and 50 high with its pivot at a corner (a layout must place by
// the rectangle, not the pivot). Two lines with padding 10/20 and spacing 5.
class VerticalLayoutGroupTest : public UiFixture {
 protected:
  VerticalLayoutGroupTest() {
    GameObject* canvas = MakeCanvas("canvas");
    list = MakeRect("list", canvas, {100, 1000, 300, 0});
    list->GetComponent<RectTransform>()->pivot = {0, 1};
    group = list->AddComponent<VerticalLayoutGroup>();
    group->paddingTop = 10;
    group->paddingBottom = 20;
    group->spacing = 5;
    first = Child("first", {200, 100}, {0.5f, 0.5f});
    Child("hidden", {200, 400}, {0.5f, 0.5f})->SetActive(false);
    second = Child("second", {100, 50}, {0, 0});
    second->GetComponent<RectTransform>()->anchoredPosition = {999, 999};  // the group's to set
  }

  GameObject* Child(const char* name, Vec2 size, Vec2 pivot) {
    GameObject* o = engine.CreateObject(name, list);
    auto* rt = o->AddComponent<RectTransform>();
    rt->sizeDelta = size;
    rt->pivot = pivot;
    o->AddComponent<Image>();  // something to draw, as a slot has
    return o;
  }
  static Rect WorldOf(GameObject* o) { return o->GetComponent<RectTransform>()->WorldRect(); }

  GameObject* list = nullptr;
  VerticalLayoutGroup* group = nullptr;
  GameObject* first = nullptr;
  GameObject* second = nullptr;
};

TEST_F(VerticalLayoutGroupTest, StacksActiveChildrenCentredAndFitsTheListToThem) {
  Frame();
  EXPECT_EQ(WorldOf(first), (Rect{150, 1000 - 10 - 100, 200, 100}));
  EXPECT_EQ(WorldOf(second), (Rect{200, 1000 - 10 - 100 - 5 - 50, 100, 50}));
  EXPECT_EQ(list->GetComponent<RectTransform>()->size().y, 10 + 100 + 5 + 50 + 20);

  // Showing the hidden child makes room for it on the next frame.
  list->child(1)->SetActive(true);
  Frame();
  EXPECT_EQ(WorldOf(second).y, 1000 - 10 - 100 - 5 - 400 - 5 - 50);
  EXPECT_EQ(list->GetComponent<RectTransform>()->size().y, 10 + 100 + 5 + 400 + 5 + 50 + 20);
}

}  // namespace
}  // namespace engine::test
