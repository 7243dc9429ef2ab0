/*
 * Opens popups by name and drives the back key, then checks what is shown, which hooks ran and
 * which popup counts as topmost. Opening a popup enables its object and puts it at the end of the
 * list that BackManager keeps. A back press goes to the last entry of that list, and when the list
 * is empty it raises OnBackListEmpty instead. A closed popup leaves the list and is hidden, but
 * its object stays under the manager for the next opening. The last test uses an engine of its own
 * with the shipped assets.
 */
#include "game/ui/popup_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/input.h"
#include "engine/io/component_registry.h"
#include "engine/io/resources.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_registry.h"
#include "game/game_components.h"
#include "game/ui/back_manager.h"
#include "game/ui/popup_base.h"
#include "tests/game/game_fixture.h"

namespace game {
namespace {

// Counts its hooks; with "ignoreClose" its Close does nothing, as the ending popup's does.
class PopupTest : public PopupBase {
 public:
  template <class Reader>
  void ReadFields(Reader& reader) {
    reader.Read("ignoreClose", ignoreClose);
  }
  // With the flag set the base Close is not reached, so the popup stays shown and keeps its entry
  // in the back list.
  void Close() override {
    if (!ignoreClose) PopupBase::Close();
  }

  bool ignoreClose = false;
  int enabled = 0;
  int disabled = 0;
  // Both flags start at the value the tests do not expect, so a hook that never ran cannot pass
  // for one that saw the right state.
  bool registeredWhenEnabled = false;
  bool registeredWhenDisabled = true;

 protected:
  void OnEnableChild() override {
    ++enabled;
    const auto shown = BackManager::GetInstance().Registered();
    // The newest entry is the last one. The empty check comes first because back() on an empty
    // vector is undefined.
    registeredWhenEnabled = !shown.empty() && shown.back() == &gameObject();
  }
  void OnDisableChild() override {
    ++disabled;
    const auto shown = BackManager::GetInstance().Registered();
    // Looks through the whole list, not just its end, because a popup can be closed while a later
    // one is above it.
    registeredWhenDisabled = std::find(shown.begin(), shown.end(), &gameObject()) != shown.end();
  }
};

// The popup templates of tests/fixtures/popups, scenes that are one root named after the scene,
// and a back key driven through the Input service.
class PopupFixture : public testing::GameTest {
 protected:
  // PopupTest is registered by name so that the templates can use it as a component. The builder
  // and the build list are set before the first load, which needs both.
  PopupFixture() {
    auto registry = std::make_shared<engine::ComponentRegistry>();
    engine::RegisterUiComponents(*registry);
    RegisterGameComponents(*registry);
    registry->Register<PopupTest>("PopupTest");
    engine.Provide(registry);
    engine.Provide(std::make_shared<engine::Resources>(engine, BK_FIXTURES "/popups"));
    engine.Provide(input);
    engine.SetSceneBuilder([](engine::Engine& e, const std::string& name) {
      e.CreateObject(name);
      return true;
    });
    engine.SetBuildList({"SceneOne", "SceneTwo"});
    engine.LoadSceneNow("SceneOne");
  }

  // One call is one press: the key goes in, a frame handles it, and BeginFrame then moves the
  // input on so that the next call counts as a new press.
  void Back() {
    input->Key("escape");
    Frame();
    input->BeginFrame();
  }
  // Counts OnBackListEmpty raises from now on.
  void WatchEmptyList() {
    BackManager::GetInstance().OnBackListEmpty.Add([this] { ++emptyRaised; });
  }
  // Null when nothing was opened or when the opened object has no PopupTest, so callers check the
  // result before using it.
  PopupTest* Popup(const std::string& name) {
    engine::GameObject* object = PopupManager::GetInstance().Open(name);
    return object ? object->GetComponent<PopupTest>() : nullptr;
  }
  static bool Shown(const PopupTest* popup) { return popup->gameObject().activeInHierarchy(); }

  std::shared_ptr<engine::Input> input = std::make_shared<engine::Input>();
  int emptyRaised = 0;
};

TEST_F(PopupFixture, BackClosesTheNewestPopupThenTheNextThenRaisesListEmpty) {
  WatchEmptyList();
  PopupTest* a = Popup("PopupTestA");
  PopupTest* b = Popup("PopupTestB");
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(a->registeredWhenEnabled && b->registeredWhenEnabled);
  EXPECT_EQ(PopupManager::TopmostPopupName(), "PopupTestB");

  // Only the last entry, B, is closed. Its entry is already gone when its disable hook runs, while
  // A keeps its own and becomes topmost.
  Back();
  EXPECT_TRUE(Shown(a));
  EXPECT_FALSE(Shown(b));
  EXPECT_EQ(b->disabled, 1);
  EXPECT_FALSE(b->registeredWhenDisabled);
  EXPECT_EQ(PopupManager::TopmostPopupName(), "PopupTestA");

  Back();
  EXPECT_FALSE(Shown(a));
  // Closing the last popup empties the list without raising the event. It takes one more press,
  // with nothing registered, to raise it.
  EXPECT_EQ(emptyRaised, 0);
  EXPECT_EQ(PopupManager::TopmostPopupName(), "");

  Back();
  EXPECT_EQ(emptyRaised, 1);
}

TEST_F(PopupFixture, ClosingAPopupUnderALaterOneLeavesTheLaterOneOnTop) {
  WatchEmptyList();
  PopupTest* a = Popup("PopupTestA");
  PopupTest* b = Popup("PopupTestB");
  // A sits below B in the list, so its entry has to be taken out by object and not popped from the
  // end.
  a->Close();
  EXPECT_EQ(PopupManager::TopmostPopupName(), "PopupTestB");
  EXPECT_EQ(BackManager::GetInstance().Registered().size(), 1u);

  Back();
  EXPECT_FALSE(Shown(b));
  // B was the only entry left, since A had already gone, so this second press finds the list
  // empty.
  Back();
  EXPECT_EQ(emptyRaised, 1);
}

TEST_F(PopupFixture, APopupWhoseCloseDoesNothingHoldsTheBackKey) {
  WatchEmptyList();
  PopupTest* a = Popup("PopupTestA");
  PopupTest* stuck = Popup("PopupTestStuck");
  ASSERT_TRUE(stuck && stuck->ignoreClose);
  // Both presses end at the stuck popup: the first leaves it registered, so the second meets it
  // again and never gets as far as A.
  Back();
  Back();
  EXPECT_TRUE(Shown(stuck));
  EXPECT_TRUE(Shown(a));
  EXPECT_EQ(emptyRaised, 0);
  EXPECT_EQ(PopupManager::TopmostPopupName(), "PopupTestStuck");
}

TEST_F(PopupFixture, OnePopupInstancePerNameSurvivesSceneLoadsAndStaysShown) {
  PopupTest* a = Popup("PopupTestA");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->gameObject().name(), "PopupTestA");
  EXPECT_EQ(a->gameObject().parent()->name(), "[PopupManager]");
  EXPECT_FLOAT_EQ(a->gameObject().localPosition.x, 10);
  EXPECT_FLOAT_EQ(a->gameObject().localPosition.y, 20);

  engine.LoadScene("SceneTwo");
  Frame();
  ASSERT_EQ(engine.activeSceneName(), "SceneTwo");
  EXPECT_TRUE(Shown(a));
  EXPECT_EQ(PopupManager::TopmostPopupName(), "PopupTestA");

  Back();
  EXPECT_FALSE(Shown(a));
  // The same pointer comes back because closing only hid the object. Its enable count is 2, one
  // for each opening, so the scene load in between did not disable and enable it.
  EXPECT_EQ(Popup("PopupTestA"), a);
  EXPECT_EQ(PopupManager::GetInstance().gameObject().childCount(), 1u);
  EXPECT_EQ(a->enabled, 2);
}

TEST_F(PopupFixture, AnInactiveTemplateStaysHiddenUntilOpened) {
  PopupManager& manager = PopupManager::GetInstance();
  // Get builds the object without showing it, so its enable hook has not run and nothing is
  // registered for the back key.
  engine::GameObject* hidden = manager.Get("PopupTestHidden");
  ASSERT_TRUE(hidden);
  EXPECT_FALSE(hidden->activeSelf());
  EXPECT_TRUE(BackManager::TryGetInstance() == nullptr ||
              BackManager::TryGetInstance()->Registered().empty());

  EXPECT_EQ(manager.Open("PopupTestHidden"), hidden);
  auto* popup = hidden->GetComponent<PopupTest>();
  EXPECT_TRUE(Shown(popup));
  // Opening a shown popup again runs no hooks and does not stack it twice.
  manager.Open("PopupTestHidden");
  EXPECT_EQ(popup->enabled, 1);
  EXPECT_EQ(BackManager::GetInstance().Registered().size(), 1u);
}

TEST_F(PopupFixture, AnUnknownPopupNameOpensNothing) {
  PopupManager& manager = PopupManager::GetInstance();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(manager.Open("PopupMissing"), nullptr);
  EXPECT_EQ(manager.Get("PopupMissing"), nullptr);
  const std::string err = ::testing::internal::GetCapturedStderr();
  // Two requests for the same missing name may write one line at most between them.
  EXPECT_LE(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(manager.gameObject().childCount(), 0u);
  EXPECT_EQ(PopupManager::TopmostPopupName(), "");
}

TEST_F(PopupFixture, ADestroyedPopupIsBuiltAgainOnTheNextGet) {
  PopupTest* a = Popup("PopupTestA");
  // The destroyed object is gone after the frame, so "a" must not be used from there on. A child
  // count of 1 shows that only the new object hangs under the manager.
  engine.Destroy(&a->gameObject());
  Frame();
  PopupTest* again = Popup("PopupTestA");
  ASSERT_TRUE(again);
  EXPECT_TRUE(Shown(again));
  EXPECT_EQ(PopupManager::GetInstance().gameObject().childCount(), 1u);
}

TEST_F(PopupFixture, RegisteringAnObjectAgainMovesItToTheTopWithTheNewHandler) {
  BackManager& back = BackManager::GetInstance();
  engine::GameObject* x = engine.CreateObject("x");
  engine::GameObject* y = engine.CreateObject("y");
  std::vector<std::string> calls;
  back.AddEvent(x, [&] { calls.push_back("x1"); });
  back.AddEvent(y, [&] { calls.push_back("y"); });
  back.AddEvent(x, [&] { calls.push_back("x2"); });
  EXPECT_EQ(back.Registered(), (std::vector<engine::GameObject*>{y, x}));

  // The list is y, x, so this press runs x2; x1 was replaced. These handlers do not unregister
  // themselves, so each entry is removed by hand before the next press. The second press runs y
  // and the third finds nothing to call.
  Back();
  back.RemoveEvent(x);
  Back();
  back.RemoveEvent(y);
  back.RemoveEvent(y);  // not registered any more: ignored
  Back();
  EXPECT_EQ(calls, (std::vector<std::string>{"x2", "y"}));
  EXPECT_TRUE(back.Registered().empty());
}

// The shipped manager template draws popups above the scenes (which use sort order 0).
TEST(PopupManagerTemplate, BuildsAKeptCanvasAboveTheScenes) {
  engine::Engine engine;
  auto registry = std::make_shared<engine::ComponentRegistry>();
  engine::RegisterUiComponents(*registry);
  RegisterGameComponents(*registry);
  engine.Provide(registry);
  engine.Provide(std::make_shared<engine::Resources>(engine, BK_SOURCE_ASSETS));
  engine.SetSceneBuilder([](engine::Engine& e, const std::string& name) {
    e.CreateObject(name);
    return true;
  });
  engine.SetBuildList({"SceneOne"});
  ASSERT_TRUE(engine.LoadSceneNow("SceneOne"));

  ::testing::internal::CaptureStderr();
  PopupManager& manager = PopupManager::GetInstance();
  // The capture spans the first GetInstance call, which builds the manager from its template, so
  // any complaint about the template would show up here.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(engine.FindRoot("[PopupManager]"), &manager.gameObject());
  EXPECT_TRUE(manager.gameObject().keptAcrossLoads());
  auto* canvas = manager.GetComponent<engine::Canvas>();
  ASSERT_TRUE(canvas);
  EXPECT_GT(canvas->sortOrder, 0);
}

}  // namespace
}  // namespace game
