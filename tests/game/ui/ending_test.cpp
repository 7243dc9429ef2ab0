// The ending over the shipped room and the shipped ending popup: the fall, the phases of the
// popup with its credits, the back key, the waits before the no-thanks button and the way back
// to the title.
#include "game/ui/popup_ending.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/anim/animation_player.h"
#include "engine/io/component_registry.h"
#include "engine/ui/fade_group.h"
#include "engine/ui/rect_transform.h"
#include "game/app/game_data_manager.h"
#include "game/pet/animation_event_handler.h"
#include "game/pet/can_manager.h"
#include "game/ui/popup_manager.h"
#include "tests/game/room_fixture.h"

namespace game {
namespace {

// Stands in for the share popup: closes on its own back press.
class GiftStandIn : public PopupBase {
 protected:
  // Showing and hiding do nothing extra, so what the tests see of this popup is the behaviour of
  // PopupBase alone.
  void OnEnableChild() override {}
  void OnDisableChild() override {}
};

class EndingTest : public testing::RoomTest {
 protected:
  EndingTest() {
    namespace fs = std::filesystem;
    const fs::path popups = assetRoot / "Resources" / "Prefabs" / "Popups";
    // Creating a symlink fails when the name is already taken, so an existing entry is removed
    // first; removing a missing one is no error.
    fs::remove(popups / "PopupEnding.json");
    fs::create_symlink(fs::path(BK_SOURCE_ASSETS) / "Resources/Prefabs/Popups/PopupEnding.json",
                       popups / "PopupEnding.json");
    // The template names its component by the type string registered just below, so the two
    // strings must stay equal.
    std::ofstream(popups / "PopupGift.json")
        << R"({"name": "PopupGift", "components": [{"type": "GiftStandIn"}]})";
    engine.Service<engine::ComponentRegistry>()->Register<GiftStandIn>("GiftStandIn");
    engine.SetBuildList({"SceneGame", "SceneTitle"});
  }
  // The manager is a singleton and would carry over into the next test.
  ~EndingTest() override { CanManager::DestroyInstance(); }

  // Steps until `done` holds, at most `limit` frames; the frames it took.
  int StepUntil(const std::function<bool()>& done, int limit = 1200) {
    // The condition is tested before the first step, so one that already holds costs 0 frames. The
    // default limit of 1200 frames is 20 seconds at 60 frames a second. Reaching it records a
    // failure but still returns, so the caller goes on.
    int frames = 0;
    while (!done() && frames < limit) {
      Step();
      ++frames;
    }
    EXPECT_TRUE(done()) << "not reached in " << limit << " frames";
    return frames;
  }
  // From a fresh room: cycling, the fall, and the popup's first frame.
  PopupEnding& CycleToTheEnding() {
    Start();
    Click("btn_cycling");
    StepUntil([this] { return PopupShown("PopupEnding"); });
    return Ending();
  }
  PopupEnding& Ending() const {
    // Dereferences without a check: the popup must have been opened before, though it may be
    // hidden by now.
    return *engine.Find("[PopupManager]/PopupEnding")->GetComponent<PopupEnding>();
  }
  bool EndingShown(const std::string& path) const {
    // False both for a missing object and for one hidden by itself or by a parent, so a mistyped
    // path passes an EXPECT_FALSE.
    engine::GameObject* o = engine.Find("[PopupManager]/PopupEnding/" + path);
    return o && o->activeInHierarchy();
  }
  void Tap(const std::string& path) {
    // Raises the button's event directly, so neither the pointer position nor an object lying
    // above plays a part.
    engine.Find("[PopupManager]/" + path)->GetComponent<engine::Button>()->OnClick.Raise();
  }
  void StepToPhase(int phase) {
    // Compares for equality, so the phase has to be the current one or still ahead. Asking for one
    // already passed runs to the frame limit and fails.
    StepUntil([&] { return Ending().state == phase; });
  }
  float CreditsAlpha() const { return Ending().closingCredits->alpha; }
  int ScreenViews(const std::string& name) const {
    int n = 0;
    for (const auto& e : events)
      n += e.name == "screen_view" && e.params.value("screen_name", "") == name;
    return n;
  }
};

TEST_F(EndingTest, TheFallMovesThePetOnlyDownWhereverItStarts) {
  // The pet reaches its flight target before its washing clip ends; the wait that arrival
  // starts must not make it walk off in mid-air, however long the fall takes.
  struct From {
    float x, y;
  };
  for (const From& from : {From{0, 15}, From{300, 15}, From{-340, 600}, From{120, 900}}) {
    SCOPED_TRACE(::testing::Message() << from.x << "," << from.y);
    Start();
    engine::GameObject& petObject = ThePet().gameObject();
    petObject.localPosition.x = from.x;
    petObject.localPosition.y = from.y;
    Click("btn_cycling");
    StepUntil([this] { return Shown("ui_cycling"); });
    // Taken once the cycling display is up. From here x must stay exactly equal, while y may rest
    // for a frame but never rise.
    const float x = petObject.localPosition.x;
    float lastY = petObject.localPosition.y;
    while (Shown("scrollview/area/pet")) {
      Step();
      ASSERT_EQ(petObject.localPosition.x, x);
      ASSERT_LE(petObject.localPosition.y, lastY);
      ASSERT_EQ(ThePet().State(), PetState::STAY);
      lastY = petObject.localPosition.y;
    }
    // The pet may vanish only far below the room, even from a start at height 900.
    EXPECT_LT(lastY, -1000);
    // Each round starts the room anew within one test, while the fixture's destructor runs only
    // once at the end.
    CanManager::DestroyInstance();
  }
}

TEST_F(EndingTest, FromHeightZeroThePetIsGoneAndTheEndingUpAfterAboutSixtyFrames) {
  Start();
  ThePet().gameObject().localPosition.y = 0;
  Click("btn_cycling");
  // Counting begins when the cycling display appears, so the time between the click and that
  // moment is left out of the sixty frames.
  StepUntil([this] { return Shown("ui_cycling"); });
  const int frames = StepUntil([this] { return !Shown("scrollview/area/pet"); });
  EXPECT_NEAR(frames, 60, 3);
  // No step lies between the pet's vanishing and this check, so the popup has to be open by that
  // same frame.
  EXPECT_TRUE(PopupShown("PopupEnding"));
  EXPECT_EQ(PopupManager::TopmostPopupName(), "PopupEnding");
}

TEST_F(EndingTest, ThePopupsPetsAreThePlayersPetInTheRig) {
  Start();
  // Set before the cycling starts, so that the popup's pets can take it over. The index counts
  // from 0 and the rig's names from 1: SetHead(4) must show head5 and hide head1.
  GameDataManager::GetInstance().customData.SetHead(4);
  Click("btn_cycling");
  StepUntil([this] { return PopupShown("PopupEnding"); });
  for (const char* placeholder :
       {"ending/ending/pet_state_stay/anchor/pet_state_stay",
        "ending/ending/pet_deadAction/anchor/pet_deadAction/pet_state_washing/anchor/"
        "pet_state_washing"}) {
    SCOPED_TRACE(placeholder);
    engine::GameObject* dist =
        engine.Find(std::string("[PopupManager]/PopupEnding/") + placeholder);
    ASSERT_NE(dist, nullptr);
    EXPECT_FALSE(dist->activeSelf());
    const std::string name = dist->name();
    // The pet object went in beside its placeholder, last, 157 units below it.
    engine::GameObject* parent = dist->parent();
    // Pet and placeholder share one name, so the path cannot tell them apart; the pet is taken as
    // the parent's last child.
    engine::GameObject* pet = parent->child(parent->childCount() - 1);
    EXPECT_EQ(pet->name(), name);
    EXPECT_NE(pet, dist);
    EXPECT_TRUE(pet->activeSelf());
    EXPECT_EQ(pet->localPosition.y, dist->localPosition.y - PopupEnding::PET_DROP);
    EXPECT_EQ(pet->localPosition.x, dist->localPosition.x);
    // The falling pet's rig shows only later in the animation: its look is taken then.
    for (engine::GameObject* o = pet; o; o = o->parent())
      o->SetActive(true);
    EXPECT_TRUE(pet->Find("petCustom/head/head5")->activeSelf());
    EXPECT_FALSE(pet->Find("petCustom/head/head1")->activeSelf());
  }
}

TEST_F(EndingTest, PhasesRunInOrderAndRecordTheEndingWhenTheCreditsStart) {
  PopupEnding& ending = CycleToTheEnding();
  EXPECT_EQ(ending.state, PopupEnding::START);
  EXPECT_TRUE(ending.isFirst);
  EXPECT_EQ(Count("ending"), 1);
  EXPECT_EQ(ScreenViews("ending"), 1);
  EXPECT_FALSE(EndingShown("btn_surprise"));
  EXPECT_FALSE(EndingShown("btn_nothanks"));
  // Nothing is recorded while the opening animation runs, so leaving before the credits would keep
  // the next ending a first one.
  EXPECT_FALSE(prefs->HasKey("showEnding"));

  StepToPhase(PopupEnding::CREDITS);
  // The record is made when the credits start, not when they end, so cutting them short still
  // counts as having seen the ending.
  EXPECT_EQ(prefs->GetInt("showEnding"), 1);
  EXPECT_TRUE(EndingShown("closingCredits"));
  EXPECT_TRUE(SoundPlaying("ending_bgm"));

  StepToPhase(PopupEnding::CLOSING);
  EXPECT_FALSE(EndingShown("closingCredits"));
  EXPECT_EQ(CreditsAlpha(), 0);
  EXPECT_TRUE(EndingShown("btn_surprise"));
  EXPECT_EQ(Count("endingUI"), 1);
  EXPECT_EQ(ScreenViews("endingUI"), 1);
  EXPECT_TRUE(SoundPlaying("ending_bgm"));
}

TEST_F(EndingTest, ABtnTapCutsTheCreditsShortOnlyWhileTheyRoll) {
  PopupEnding& ending = CycleToTheEnding();
  // A tap during the opening must be ignored; the credits cannot be skipped before they roll.
  Tap("PopupEnding/btn");
  EXPECT_EQ(ending.state, PopupEnding::START);

  StepToPhase(PopupEnding::CREDITS);
  StepSeconds(2);
  Tap("PopupEnding/btn");
  EXPECT_EQ(ending.state, PopupEnding::CREDITS_OUT);
  Step();
  // Alpha one frame into the fade. A tap that began the fade afresh would keep the next value from
  // falling below this one.
  const float fading = CreditsAlpha();
  Tap("PopupEnding/btn");  // a second fade would not restart from here
  Step();
  EXPECT_LT(CreditsAlpha(), fading);
  EXPECT_EQ(ending.state, PopupEnding::CREDITS_OUT);

  StepToPhase(PopupEnding::CLOSING);
  Tap("PopupEnding/btn");
  // Four seconds give a wrongly started second closing screen time to log its view, which would
  // raise the count to 2.
  StepSeconds(4);
  EXPECT_EQ(ending.state, PopupEnding::CLOSING);
  EXPECT_EQ(ScreenViews("endingUI"), 1);
}

TEST_F(EndingTest, ATapInTheCrawlsLastSecondStartsOneFadeAndOneClosingScreen) {
  PopupEnding& ending = CycleToTheEnding();
  StepToPhase(PopupEnding::CREDITS);
  // Half a second before the crawl's end, so that its end falls inside the fade the tap starts.
  StepSeconds(PopupEnding::CREDITS_TIME - 0.5);
  Tap("PopupEnding/btn");
  // The crawl ends while the fade-out runs; it must not start a second fade, whose end would
  // play "skip" over again.
  engine::AnimationPlayer& player = *ending.mc_ending.get();
  int skipRestarts = 0;
  // Below any real position, so the first reading of "skip" is never taken for a restart.
  float lastSkipTime = -1;
  StepUntil([&] {
    if (player.currentState() == "skip") {
      // Within one playing the position only grows, so a drop while the state is still "skip", say
      // from 0.4 to 0, means the clip began again.
      if (player.normalizedTime() < lastSkipTime) ++skipRestarts;
      lastSkipTime = player.normalizedTime();
    }
    // Waits for the clip's end as well as for the phase, so a restart late in the clip is still
    // counted.
    return ending.state == PopupEnding::CLOSING && player.normalizedTime() >= 1;
  });
  StepSeconds(4);
  EXPECT_EQ(skipRestarts, 0);
  EXPECT_EQ(ending.state, PopupEnding::CLOSING);
  EXPECT_EQ(ScreenViews("endingUI"), 1);
  EXPECT_EQ(ending.btn_surprise->gameObject().localScale.x, 1);
}

TEST_F(EndingTest, StrayClipFinishesChangeNothing) {
  PopupEnding& ending = CycleToTheEnding();
  // Raising OnFinish on this relay with a clip name tells the popup that the clip has ended,
  // without playing it.
  AnimationEventHandler& relay = *ending.animHandler.get();
  struct Stray {
    int phase;
    const char* clip;
  };
  // The phases are listed in the order they run, because the loop can only move forward through
  // them. The second case of a phase finds the popup already there.
  for (const Stray& stray :
       {Stray{PopupEnding::START, "skip"}, Stray{PopupEnding::START, "walk"},
        Stray{PopupEnding::CREDITS, "start"}, Stray{PopupEnding::CREDITS, "skip"},
        Stray{PopupEnding::CLOSING, "skip"}, Stray{PopupEnding::CLOSING, "start"}}) {
    SCOPED_TRACE(::testing::Message() << stray.phase << " " << stray.clip);
    if (ending.state != stray.phase) {
      // Cuts the credits short, so the closing phase comes without waiting for the whole crawl.
      if (stray.phase == PopupEnding::CLOSING && ending.state == PopupEnding::CREDITS)
        Tap("PopupEnding/btn");
      StepToPhase(stray.phase);
    }
    // Lets the phase get under way. The crawl has then left its starting height, so starting over
    // would show as a smaller y, and the surprise button has reached full size, so replaying its
    // entrance would show in its scale.
    StepSeconds(0.6);
    const float creditsY =
        ending.closingCredits->GetComponent<engine::RectTransform>()->anchoredPosition.y;
    const int closingScreens = ScreenViews("endingUI");
    relay.OnFinish.Raise(stray.clip);
    EXPECT_EQ(ending.state, stray.phase);
    Step();
    EXPECT_EQ(ScreenViews("endingUI"), closingScreens);
    if (stray.phase == PopupEnding::CREDITS) {
      // The crawl goes on from where it was instead of starting over.
      EXPECT_GT(ending.closingCredits->GetComponent<engine::RectTransform>()->anchoredPosition.y,
                creditsY);
    }
    if (stray.phase == PopupEnding::CLOSING) {
      EXPECT_EQ(ending.btn_surprise->gameObject().localScale.x, 1);
    }
  }
}

TEST_F(EndingTest, TheBackKeyDoesNothingUnderTheEndingButClosesTheShareAboveIt) {
  PopupEnding& ending = CycleToTheEnding();
  for (const int phase : {PopupEnding::START, PopupEnding::CREDITS, PopupEnding::CLOSING}) {
    SCOPED_TRACE(phase);
    // The previous round left the popup in the credits, where a tap is accepted and leads on to
    // the closing phase.
    if (phase == PopupEnding::CLOSING) Tap("PopupEnding/btn");
    StepToPhase(phase);
    PressKey("escape");
    EXPECT_TRUE(PopupShown("PopupEnding"));
    // The key must not pass through the ending to the exit question either.
    EXPECT_FALSE(PopupShown("PopupExit"));
    EXPECT_EQ(ending.state, phase);
  }
  Tap("PopupEnding/btn_surprise");
  EXPECT_EQ(PopupManager::TopmostPopupName(), "PopupGift");
  // One press reaches the topmost popup only: the share closes, and the ending with its music
  // stays.
  PressKey("escape");
  EXPECT_FALSE(PopupShown("PopupGift"));
  EXPECT_EQ(PopupManager::TopmostPopupName(), "PopupEnding");
  EXPECT_TRUE(SoundPlaying("ending_bgm"));
}

TEST_F(EndingTest, WithoutAShareTemplateTheSurpriseButtonDoesNothing) {
  // Removed before the button is tapped, so opening the share popup finds no template.
  std::filesystem::remove(assetRoot / "Resources/Prefabs/Popups/PopupGift.json");
  PopupEnding& ending = CycleToTheEnding();
  StepToPhase(PopupEnding::CREDITS);
  Tap("PopupEnding/btn");
  StepToPhase(PopupEnding::CLOSING);
  ::testing::internal::CaptureStderr();
  Tap("PopupEnding/btn_surprise");
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(PopupManager::TopmostPopupName(), "PopupEnding");
  // Just over the three seconds of a first ending: the failed share must not stop the wait for the
  // no-thanks button.
  StepSeconds(3.1);
  EXPECT_TRUE(EndingShown("btn_nothanks"));
  EXPECT_EQ(ending.state, PopupEnding::CLOSING);
}

TEST_F(EndingTest, NoThanksWaitsThreeSecondsTheFirstTimeThenOneUntilAReset) {
  CycleToTheEnding();
  struct Showing {
    const char* when;
    bool resetBefore;
    double wait;
  };
  // Each showing builds on the one before. The first records the ending when its credits start, so
  // the next two wait one second; the reset erases that record and brings back the three.
  for (const Showing& showing : {Showing{"first ending", false, 3}, Showing{"second", false, 1},
                                 Showing{"third", false, 1}, Showing{"after a reset", true, 3}}) {
    SCOPED_TRACE(showing.when);
    if (showing.resetBefore) GameDataManager::GetInstance().Reset();
    // In the first round the popup is already open from the cycling; later rounds show the hidden
    // one again.
    if (!PopupShown("PopupEnding")) PopupManager::GetInstance().Open("PopupEnding");
    PopupEnding& ending = Ending();
    EXPECT_EQ(ending.isFirst, showing.wait == 3);
    StepToPhase(PopupEnding::CREDITS);
    Tap("PopupEnding/btn");
    StepUntil([this] { return EndingShown("btn_surprise"); });
    // Counted from the surprise button's appearance: three seconds are 180 frames, one second is
    // 60, with two frames of tolerance.
    const int frames = StepUntil([this] { return EndingShown("btn_nothanks"); });
    EXPECT_NEAR(frames, showing.wait * 60, 2);
    // Hidden, as the way to the title leaves it, for the next showing.
    ending.gameObject().SetActive(false);
  }
}

TEST_F(EndingTest, HidingThePopupDuringTheWaitKeepsTheNoThanksButtonAway) {
  PopupEnding& ending = CycleToTheEnding();
  StepToPhase(PopupEnding::CREDITS);
  Tap("PopupEnding/btn");
  StepToPhase(PopupEnding::CLOSING);
  ending.gameObject().SetActive(false);
  StepSeconds(4);
  // Looks at the button's own flag. With the popup hidden, EndingShown would be false even if the
  // wait had gone on and switched the button on.
  EXPECT_FALSE(ending.btn_nothanks->gameObject().activeSelf());
}

TEST_F(EndingTest, NoThanksStopsTheMusicAndGoesToTheTitleThenHidesThePopup) {
  CycleToTheEnding();
  StepToPhase(PopupEnding::CREDITS);
  Tap("PopupEnding/btn");
  StepUntil([this] { return EndingShown("btn_nothanks"); });
  ASSERT_TRUE(SoundPlaying("ending_bgm"));
  Tap("PopupEnding/btn_nothanks");
  // Checked before any step: the music stops with the tap itself, not with the change of scene.
  EXPECT_FALSE(SoundPlaying("ending_bgm"));
  // The tap only asks for the title; the scene change and the hiding of the popup get two frames
  // to happen.
  Step();
  Step();
  EXPECT_EQ(engine.activeSceneName(), "SceneTitle");
  EXPECT_FALSE(PopupShown("PopupEnding"));
  EXPECT_NE(engine.Find("[PopupManager]/PopupEnding"), nullptr);  // kept for a later ending
}

TEST_F(EndingTest, WithoutTheEndingTemplateTheRoomGoesOnToTheTitle) {
  // Removes only the symlink made by the constructor; the shipped template it points to stays.
  std::filesystem::remove(assetRoot / "Resources/Prefabs/Popups/PopupEnding.json");
  Start();
  Click("btn_cycling");
  ::testing::internal::CaptureStderr();
  StepUntil([this] { return engine.activeSceneName() == "SceneTitle"; });
  ::testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace game
