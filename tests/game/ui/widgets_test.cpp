// The small interface widgets: gauge, switchable button, toggled object sets, the title eye,
// the auto-playing animator, number formatting and the run-wide event dispatcher.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animation_player.h"
#include "engine/anim/animation_system.h"
#include "engine/io/component_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/toggle.h"
#include "game/ui/animator_auto_play.h"
#include "game/ui/btn_enable.h"
#include "game/ui/persistent_event_system.h"
#include "game/ui/string_util.h"
#include "game/ui/toggled_objects.h"
#include "game/ui/ui_bar.h"
#include "game/ui/ui_title_eye.h"
#include "tests/engine/ui/ui_fixture.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Rect;
using engine::Vec2;

class WidgetTest : public engine::test::UiFixture {
 protected:
  WidgetTest() { canvas = MakeCanvas("Canvas"); }

  // A 40x200 bar standing on the canvas's bottom edge.
  UIBar* MakeBar(float presetHeight = 0) {
    // The bar is 40 wide and 200 high. With a preset of 0 the widget takes that height as its full
    // height; any other preset used here replaces it.
    bar = MakeRect("bar", canvas, {100, 0, 40, 200});
    bar->SetActive(false);  // the preset must be in place before the component is created
    auto* b = bar->AddComponent<UIBar>();
    b->height_init = presetHeight;
    bar->SetActive(true);
    return b;
  }
  float BarHeight() const { return bar->GetComponent<engine::RectTransform>()->size().y; }
  void Seconds(double s) {
    // Adding 0.5 rounds to the nearest frame, so a product that lands just under a whole number
    // does not lose one: 0.4 s gives 24 frames.
    for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i)
      Frame();
  }

  GameObject* canvas = nullptr;
  GameObject* bar = nullptr;
};

TEST_F(WidgetTest, BarClampsSetValueAndDrawsAtOnce) {
  struct Case {
    float value, height, read;
  };
  UIBar* b = MakeBar();
  // Init sets the maximum to 100 and the bar to full, which is the whole 200 of its rectangle.
  b->Init(100);
  EXPECT_FLOAT_EQ(BarHeight(), 200);
  // With a maximum of 100 and a full height of 200, 150 is cut to 100 and draws 200, -5 is raised
  // to 0 and draws 0, and 40 draws 40 / 100 * 200 = 80.
  for (const Case c : {Case{150, 200, 100}, Case{-5, 0, 0}, Case{40, 80, 40}}) {
    SCOPED_TRACE(c.value);
    b->SetValue(c.value);
    EXPECT_FLOAT_EQ(BarHeight(), c.height);
    EXPECT_FLOAT_EQ(b->Value(), c.read);
  }
  // The value drives the height alone; the width stays as it was made.
  EXPECT_FLOAT_EQ(bar->GetComponent<engine::RectTransform>()->size().x, 40);
}

TEST_F(WidgetTest, BarFullHeightIsThePresetOrTheRectangleAtCreation) {
  struct Case {
    float preset, halfHeight;
  };
  // Half the value gives half the full height: 200 / 2 = 100 from the rectangle, or 300 / 2 = 150
  // from the preset.
  for (const Case c : {Case{0, 100}, Case{300, 150}}) {
    SCOPED_TRACE(c.preset);
    UIBar* b = MakeBar(c.preset);
    b->Init(100);
    b->SetValue(50);
    EXPECT_FLOAT_EQ(BarHeight(), c.halfHeight);
    // The frame lets the destruction take effect before the next round makes another bar under the
    // same name.
    engine.Destroy(bar);
    Frame();
  }
}

TEST_F(WidgetTest, BarValueWriteAnimatesAndASecondWriteTakesOverFromWhereItIs) {
  UIBar* b = MakeBar();
  b->Init(100);
  b->Value(0);
  // The read gives the new target at once, while the drawn height is still on its way there.
  EXPECT_FLOAT_EQ(b->Value(), 0);
  EXPECT_FLOAT_EQ(BarHeight(), 200);  // the write itself draws nothing
  Seconds(0.4);
  const float midway = BarHeight();
  // 0.4 s is inside the one-second run, so the bar has to be strictly between its two ends for the
  // second write to interrupt it.
  ASSERT_GT(midway, 0);
  ASSERT_LT(midway, 200);

  b->Value(150);  // clamped to the full bar
  EXPECT_FLOAT_EQ(b->Value(), 100);
  float last = midway;
  // One frame takes the start value, sixty more run the second.
  for (int i = 0; i < 61; ++i) {
    Frame();
    // From here the bar may only rise. If the first run to 0 were still active it would pull the
    // height down in some frame. The 0.001 allows for float rounding.
    ASSERT_GE(BarHeight(), last - 0.001f) << "frame " << i;  // no jump back, no fight
    last = BarHeight();
  }
  EXPECT_FLOAT_EQ(BarHeight(), 200);
  // Another second shows that nothing left over from either run moves the bar after it has
  // arrived.
  Seconds(1);
  EXPECT_FLOAT_EQ(BarHeight(), 200);
}

// A 100x100 button at (200, 200) with its "on" and "off" looks.
class BtnEnableTest : public WidgetTest {
 protected:
  // The button and both looks are in place before BtnEnable is added to the same object. The
  // closing frame lets the interface settle before the first tap.
  BtnEnableTest() {
    GameObject* o = &MakeImage("btn", canvas, {200, 200, 100, 100})->gameObject();
    o->AddComponent<engine::Button>();
    on = engine.CreateObject("on", o);
    off = engine.CreateObject("off", o);
    widget = o->AddComponent<BtnEnable>();
    widget->OnClick.Add([this](GameObject* sender) { clicks.push_back(sender); });
    Frame();
  }

  BtnEnable* widget = nullptr;
  GameObject* on = nullptr;
  GameObject* off = nullptr;
  std::vector<GameObject*> clicks;
};

TEST_F(BtnEnableTest, PassesClicksWithItsObjectOnlyWhileEnabled) {
  // (250, 250) is the middle of the button, which covers 200 to 300 both ways.
  Tap({250, 250});
  ASSERT_EQ(clicks, std::vector<GameObject*>{&widget->gameObject()});

  widget->IsEnable(false);
  EXPECT_FALSE(on->activeSelf());
  EXPECT_TRUE(off->activeSelf());
  Tap({250, 250});
  // Still one click: the tap hits the same spot but is not passed on while the widget is disabled.
  EXPECT_EQ(clicks.size(), 1u);

  widget->IsEnable(true);
  EXPECT_TRUE(on->activeSelf());
  EXPECT_FALSE(off->activeSelf());
  Tap({250, 250});
  EXPECT_EQ(clicks.size(), 2u);

  // Hidden and shown again, it listens to its button once, not twice.
  widget->gameObject().SetActive(false);
  widget->gameObject().SetActive(true);
  Tap({250, 250});
  // A listener left over from before the hiding would have passed this tap on twice and made it 4.
  EXPECT_EQ(clicks.size(), 3u);
}

// A toggle (starting off) whose widget names its siblings by path, with empty entries and one
// path that names nothing.
class ToggledObjectsTest : public WidgetTest {
 protected:
  // The holder stays inactive until the toggle and the filled widget are both on it, so the
  // widget's first activation finds everything ready.
  ToggledObjectsTest() {
    for (const char* name : {"a", "b", "c"})
      objects.push_back(engine.CreateObject(name, canvas));
    holder = engine.CreateObject("switch", canvas);
    holder->SetActive(false);
    toggle = holder->AddComponent<engine::Toggle>();
    auto widget = std::make_shared<ToggledObjects>();
    const auto fields = nlohmann::json::parse(
        R"({"list_active": ["a", "", "b", "nowhere"], "list_deactive": ["", "c"]})");
    engine::FieldReader reader(fields);
    widget->ReadFields(reader);
    // Empty entries and a path that names nothing are not reading errors; the widget has to cope
    // with them later.
    EXPECT_TRUE(reader.ok());
    holder->AddComponent(widget);
    holder->SetActive(true);
  }
  std::vector<bool> Shown() const {
    std::vector<bool> v;
    for (const GameObject* o : objects)
      v.push_back(o->activeSelf());
    return v;
  }

  std::vector<GameObject*> objects;
  GameObject* holder = nullptr;
  engine::Toggle* toggle = nullptr;
};

TEST_F(ToggledObjectsTest, FollowsTheToggleWhileActiveSkippingEmptyEntries) {
  // The toggle starts off, so the objects of list_active, a and b, are hidden and c from
  // list_deactive is shown. Switching on turns all three round.
  EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true}));  // applied on activation
  toggle->SetIsOn(true);
  EXPECT_EQ(Shown(), (std::vector<bool>{true, true, false}));

  holder->SetActive(false);
  toggle->SetIsOn(false);
  EXPECT_EQ(Shown(), (std::vector<bool>{true, true, false}));  // not listening while hidden
  holder->SetActive(true);
  // The change made while hidden was missed, but activation applies the toggle's present state, so
  // the objects catch up.
  EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true}));

  engine.Destroy(objects[1]);
  Frame();
  // The test's own pointer to b is dropped as well, because Shown reads every entry. The two
  // results left are a and c, and the widget must pass over the b it can no longer reach.
  objects.erase(objects.begin() + 1);
  toggle->SetIsOn(true);
  EXPECT_EQ(Shown(), (std::vector<bool>{true, false}));
}

TEST(StringUtil, GetCommaGroupsThousands) {
  struct Case {
    int number;
    const char* text;
  };
  // 1042007 and 2000007 check that the inner groups keep their zeros, as 042, 000 and 007.
  // Negative numbers come back without commas, so -1234 stays "-1234".
  for (const Case c :
       {Case{0, "0"}, Case{7, "7"}, Case{999, "999"}, Case{1000, "1,000"}, Case{12345, "12,345"},
        Case{1042007, "1,042,007"}, Case{2000007, "2,000,007"}, Case{-1, "-1"},
        Case{-1234, "-1234"}, Case{-2000007, "-2000007"}}) {
    EXPECT_EQ(StringUtil::GetComma(c.number), c.text) << c.number;
  }
}

// An eye whose pivot sits at (300, 500) on the canvas, inside a panel moved off the origin.
class TitleEyeTest : public WidgetTest {
 protected:
  TitleEyeTest() {
    GameObject* panel = MakeRect("panel", canvas, {100, 300, 400, 400});
    GameObject* socket = MakeRect("eye", panel, {150, 150, 100, 100});
    // The centre of a 100x100 rectangle at (150, 150) is (200, 200), so pivot and position
    // together leave it where it was. With the panel at (100, 300) the pivot lands on (300, 500).
    socket->GetComponent<engine::RectTransform>()->pivot = {0.5f, 0.5f};
    socket->GetComponent<engine::RectTransform>()->anchoredPosition = {200, 200};
    eye = &MakeImage("img_eye", socket, {0, 0, 40, 40})->gameObject();
    // The widget sits on the socket, while the picture it turns is the child img_eye.
    socket->AddComponent<UITitleEye>();
    Frame();
  }

  GameObject* eye = nullptr;
};

TEST_F(TitleEyeTest, TurnsItsPictureTowardsThePointer) {
  struct Case {
    Vec2 pointer;
    float degrees;
  };
  // The angle runs from the pivot to the pointer, with 0 to the right and 90 upwards. (200, 400)
  // is 100 left and 100 below, which gives -135. A pointer exactly on the pivot has no direction
  // and gives 0; coming after -135, that shows the old angle is not kept.
  for (const Case c :
       {Case{{400, 500}, 0}, Case{{300, 650}, 90}, Case{{100, 500}, 180}, Case{{300, 480}, -90},
        Case{{350, 550}, 45}, Case{{200, 400}, -135}, Case{{300, 500}, 0}}) {
    SCOPED_TRACE(testing::Message() << c.pointer.x << "," << c.pointer.y);
    input->PointerMove(c.pointer);
    Frame();
    EXPECT_NEAR(eye->WorldRotation(), c.degrees, 0.01);
  }
}

// A player whose "wave" clip turns the child "hand" from 0 to 90 degrees in one second; the
// hand's resting pose is 7 degrees.
class AnimatorAutoPlayTest : public ::testing::Test {
 protected:
  AnimatorAutoPlayTest() {
    engine::AnimationSystem::Install(engine);
    engine.Provide(library);
    std::string error;
    auto clip = engine::ParseAnimationClip(nlohmann::json::parse(R"({"name": "wave",
      "length": 1, "tracks": [{"path": "hand", "property": "rotation",
      "keys": [[0, 0], [1, 90]]}]})"),
                                           error);
    EXPECT_TRUE(clip) << error;
    // A constructor cannot use ASSERT, so a failed parse is recorded above and the empty result is
    // not dereferenced here.
    if (clip) library->Add("Animations/wave", std::move(*clip));

    root = engine.CreateObject("waver");
    root->SetActive(false);
    hand = engine.CreateObject("hand", root);
    // Differs from the clip's first key of 0, so the tests can tell the resting pose from the
    // start of the clip.
    hand->localRotation = 7;
    engine::AnimationLayerSpec layer;
    layer.states.emplace("wave", "Animations/wave");
    root->AddComponent<engine::AnimationPlayer>(std::vector{layer}, false);
    // Set while the object is inactive, so the name is there when the first activation starts the
    // state.
    root->AddComponent<AnimatorAutoPlay>()->stateName = "wave";
  }
  void Seconds(double s) {
    for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i)
      engine.RunFrame(1.0 / 60);
  }

  engine::Engine engine;
  std::shared_ptr<engine::AnimationLibrary> library =
      std::make_shared<engine::AnimationLibrary>("");
  GameObject* root = nullptr;
  GameObject* hand = nullptr;
};

TEST_F(AnimatorAutoPlayTest, RestartsOnEveryShowAndRestsWhenHidden) {
  root->SetActive(true);
  // No frame has run yet: showing the object puts it in the clip's first pose at once, 0 and not
  // the resting 7.
  EXPECT_NEAR(hand->localRotation, 0, 0.01);
  Seconds(0.5);
  // Half of a turn from 0 to 90. One frame is worth 1.5 degrees, so a tolerance of 1 lets through
  // less than a frame of drift.
  EXPECT_NEAR(hand->localRotation, 45, 1);

  root->SetActive(false);
  EXPECT_FLOAT_EQ(hand->localRotation, 7);
  root->SetActive(true);
  EXPECT_NEAR(hand->localRotation, 0, 0.01);  // from the beginning, not from halfway
  Seconds(1.2);
  // 1.2 s goes past the clip's one second, and the hand stays on the last key. Starting over would
  // leave it near 18.
  EXPECT_NEAR(hand->localRotation, 90, 0.01);
}

TEST(PersistentEventSystem, MakesOneKeptDispatcherAndProvidesTheServiceWhenMissing) {
  engine::Engine engine;
  engine.SetBuildList({"First", "Second"});
  engine.SetSceneBuilder([](engine::Engine& e, const std::string& name) {
    e.CreateObject(name);
    return true;
  });
  // Makes sure the engine begins without the service, so the one found below must come from
  // Initialize.
  ASSERT_EQ(engine.Service<engine::UiSystem>(), nullptr);
  PersistentEventSystem::Initialize();
  // The second call must change nothing; the count of dispatchers below would show a duplicate.
  PersistentEventSystem::Initialize();

  engine::UiSystem* ui = engine.Service<engine::UiSystem>();
  ASSERT_NE(ui, nullptr);
  ASSERT_TRUE(PersistentEventSystem::eventSystem);
  EXPECT_EQ(&PersistentEventSystem::eventSystem->ui(), ui);
  ASSERT_TRUE(engine.LoadSceneNow("First"));
  ASSERT_TRUE(engine.LoadSceneNow("Second"));
  int dispatchers = 0;
  // Each comparison adds 0 or 1, so this counts the roots with that name after both loads: a lost
  // dispatcher would give 0 and a repeated one 2.
  for (const auto& root : engine.roots())
    dispatchers += root->name() == "EventSystem";
  EXPECT_EQ(dispatchers, 1);
  EXPECT_EQ(engine.FindRoot("EventSystem"), &PersistentEventSystem::eventSystem->gameObject());
}

// The fixture already provides a UiSystem, so Initialize has to wrap that one and not make its
// own.
TEST_F(WidgetTest, PersistentEventSystemUsesTheDispatcherTheHostProvided) {
  PersistentEventSystem::Initialize();
  ASSERT_TRUE(PersistentEventSystem::eventSystem);
  EXPECT_EQ(&PersistentEventSystem::eventSystem->ui(), ui.get());
}

}  // namespace
}  // namespace game
