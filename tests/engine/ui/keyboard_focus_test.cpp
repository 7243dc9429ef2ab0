#include "engine/ui/keyboard_focus.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/label.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::test {
namespace {

// Five buttons in two rows, and a popup (a screen-wide backdrop and two buttons) that starts
// closed:
//   a   b   c        y 900
//   d     e          y 700
//   [popup: p1  p2]  y 300
class KeyboardFocusTest : public UiFixture {
 protected:
  KeyboardFocusTest() {
    GameObject* canvas = MakeCanvas("canvas");
    for (const auto& [name, r] :
         std::vector<std::pair<std::string, Rect>>{{"a", {100, 900, 100, 80}},
                                                   {"b", {300, 900, 100, 80}},
                                                   {"c", {500, 900, 100, 80}},
                                                   {"d", {100, 700, 100, 80}},
                                                   {"e", {400, 700, 100, 80}}}) {
      AddButton(name, canvas, r);
    }
    popup = MakeRect("popup", canvas, {0, 0, 640, 1136});
    MakeImage("dim", popup, {0, 0, 640, 1136});
    AddButton("p1", popup, {100, 300, 100, 80});
    AddButton("p2", popup, {400, 300, 100, 80});
    popup->SetActive(false);
    Frame();
  }

  Button* AddButton(const std::string& name, GameObject* parent, Rect r) {
    Button* b = MakeImage(name, parent, r)->gameObject().AddComponent<Button>();
    b->OnClick.Add([this, name] { ++clicks[name]; });
    buttons[name] = b;
    return b;
  }

  // A key pressed for one frame, as the window reports it.
  void Key(const std::string& name) {
    input->Key(name);
    Frame();
    input->KeyUp(name);
  }

  std::string Focused() const {
    GameObject* f = ui->focus().focused();
    return f ? f->name() : "none";
  }

  int RingPieces() const {
    int n = 0;
    for (const DrawItem& item : ui->drawList().items)
      n += item.source == KeyboardFocus::Ring{}.cornerArt ? 1 : 0;
    return n;
  }

 public:
  GameObject* popup = nullptr;
  std::map<std::string, Button*> buttons;
  std::map<std::string, int> clicks;
};

// One step of a case: keys to press (or "open"/"close" for the popup), and where the focus is
// after it.
struct Step {
  const char* key;
  const char* focus;
};

struct NavigationCase {
  const char* name;
  std::function<void(KeyboardFocusTest&)> setup;
  std::vector<Step> steps;
};

void PrintTo(const NavigationCase& c, std::ostream* out) {
  *out << c.name;
}

class KeyboardFocusNavigation : public KeyboardFocusTest,
                                public ::testing::WithParamInterface<NavigationCase> {};

TEST_P(KeyboardFocusNavigation, MovesAsExpected) {
  GetParam().setup(*this);
  int i = 0;
  for (const Step& step : GetParam().steps) {
    const std::string key = step.key;
    if (key == "open" || key == "close") {
      popup->SetActive(key == "open");
      Frame();
    } else {
      Key(key);
    }
    EXPECT_EQ(Focused(), step.focus) << "after step " << i << " (" << key << ")";
    ++i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyboardFocusNavigation,
    ::testing::Values(
        NavigationCase{
            "TabWalksRowsLeftToRightAndWraps",
            [](KeyboardFocusTest&) {},
            {{"tab", "a"}, {"tab", "b"}, {"tab", "c"}, {"tab", "d"}, {"tab", "e"}, {"tab", "a"}}},
        NavigationCase{"ShiftTabStartsAtTheEnd",
                       [](KeyboardFocusTest&) {},
                       {{"shift+tab", "e"}, {"shift+tab", "d"}, {"shift+tab", "c"}}},
        NavigationCase{"ArrowsTakeTheNearestAhead",
                       [](KeyboardFocusTest&) {},
                       {{"tab", "a"}, {"right", "b"}, {"down", "e"}, {"left", "d"}, {"up", "a"}}},
        NavigationCase{"NothingAheadStays",
                       [](KeyboardFocusTest&) {},
                       {{"tab", "a"}, {"left", "a"}, {"up", "a"}}},
        NavigationCase{"PassesOverWhatCannotBePressed",
                       [](KeyboardFocusTest& f) {
                         f.buttons["b"]->interactable = false;
                         f.buttons["c"]->focusable = false;
                       },
                       {{"tab", "a"}, {"tab", "d"}, {"right", "e"}, {"up", "a"}}},
        NavigationCase{"APopupKeepsTheFocusInside",
                       [](KeyboardFocusTest&) {},
                       {{"tab", "a"}, {"open", "p1"}, {"tab", "p2"}, {"tab", "p1"}, {"up", "p1"}}},
        NavigationCase{"ClosingThePopupGoesBackToWhereItWas",
                       [](KeyboardFocusTest&) {},
                       {{"tab", "a"}, {"tab", "b"}, {"open", "p1"}, {"close", "b"}}},
        NavigationCase{
            "TheBackKeyIsNoNavigation", [](KeyboardFocusTest&) {}, {{"escape", "none"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyboardFocusTest, ReturnAndSpacePressOnlyOnceTheRingShows) {
  Key("return");  // the first key only shows where the focus is
  EXPECT_EQ(Focused(), "a");
  EXPECT_EQ(clicks["a"], 0);
  Key("return");
  Key("space");
  EXPECT_EQ(clicks["a"], 2);
  EXPECT_EQ(RingPieces(), 4);

  // A tap hides the ring and keeps the focus; the next key shows it again without pressing.
  Tap({250, 500});
  EXPECT_EQ(RingPieces(), 0);
  EXPECT_EQ(Focused(), "a");
  Key("space");
  EXPECT_EQ(clicks["a"], 2);
  EXPECT_EQ(RingPieces(), 4);
}

TEST_F(KeyboardFocusTest, TheGameCanHandTheFocusOver) {
  Key("tab");
  Tap({250, 500});  // the ring hides
  // Handed over by the game (the ball), the first Return presses at once.
  ui->focus().Focus(&buttons["d"]->gameObject());
  Key("return");
  EXPECT_EQ(clicks["d"], 1);
  // Gone: back to the earlier focus.
  buttons["d"]->gameObject().SetActive(false);
  Frame();
  EXPECT_EQ(Focused(), "a");
}

TEST_F(KeyboardFocusTest, AnInputFieldKeepsItsKeysWhileEditing) {
  GameObject* canvas = engine.Find("canvas");
  auto* field =
      MakeImage("field", canvas, {100, 1000, 300, 80})->gameObject().AddComponent<InputField>();
  Frame();
  Key("tab");  // the field is first in reading order: the edit starts
  ASSERT_EQ(Focused(), "field");
  EXPECT_TRUE(field->focused());
  // Space and the arrows are the field's while it edits: typed, not pressed or moved.
  input->Text(" ");
  Key("space");
  Key("right");
  EXPECT_EQ(Focused(), "field");
  EXPECT_EQ(field->text(), " ");
  // Return ends the edit and stays; Return again starts it without ending it at once.
  Key("return");
  EXPECT_FALSE(field->focused());
  EXPECT_EQ(Focused(), "field");
  Key("return");
  EXPECT_TRUE(field->focused());
  Frame();
  EXPECT_TRUE(field->focused());
  // Tab leaves, and the edit ends.
  Key("tab");
  EXPECT_EQ(Focused(), "a");
  EXPECT_FALSE(field->focused());
}

}  // namespace
}  // namespace engine::test
