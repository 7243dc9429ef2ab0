// The pet built from its shipped template and clips: the state machine, the idle cycle, the
// flight from the washing tool, the clip event relay, the food bowl and the part and name views.
#include "game/pet/pet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animation_player.h"
#include "engine/audio/sound_player.h"
#include "engine/io/resources.h"
#include "engine/ui/label.h"
#include "game/pet/animation_event_handler.h"
#include "game/pet/view_pet_custom_part.h"
#include "game/pet/view_pet_name.h"
#include "game/ui/sound_manager.h"
#include "tests/game/scene_fixture.h"

namespace game {
namespace {

using State = Pet::PetState;

// A state added to the enum has its clip checked only once it is listed here too.
constexpr State kAllStates[] = {State::NONE, State::STAY, State::WALK, State::HAPPY,
                                State::NEED, State::SAD,  State::FOOD, State::WASHING,
                                State::JUMP, State::AGG,  State::HIT};

// The pet template under a plain "area", with the shipped clips and a silent sound backend.
class PetTest : public testing::SceneTest {
 protected:
  PetTest() {
    InstallServices();
    area = engine.CreateObject("area");
  }

  // Makes the pet and runs its first frame, at whose end it turns happy.
  Pet& Spawn() {
    // The pet sits on the root object, while the relay and the animation player sit on its
    // "petCustom" child. These pointers are null until Spawn has run, so tests call it before the
    // helpers below.
    engine::GameObject* object = resources->Instantiate("Prefabs/Game/pet", area);
    EXPECT_NE(object, nullptr);
    pet = object->GetComponent<Pet>();
    handler = object->Find("petCustom")->GetComponent<AnimationEventHandler>();
    player = object->Find("petCustom")->GetComponent<engine::AnimationPlayer>();
    // Listening starts before the first frame, so tests that look at one finish alone clear the
    // list first.
    pet->OnMotionFinish.Add([this](State s) { finished.push_back(s); });
    Frame();
    return *pet;
  }
  float X() const { return pet->gameObject().localPosition.x; }
  void SetX(float x) { pet->gameObject().localPosition.x = x; }
  // The pet turns by mirroring: 1 faces right and -1 faces left.
  float FacingX() const { return pet->gameObject().localScale.x; }
  bool ChickPlaying() {
    engine::SoundPlayer* chick = SoundManager::GetInstance().GetSound("Sounds/chick");
    // A sound that cannot be found counts as not playing.
    return chick && chick->isPlaying();
  }
  // Runs frames until the pet is in `state`, at most `limit` seconds; the seconds it took.
  double SecondsUntil(State state, double limit = 5) {
    // The state is looked at after each frame, so one the pet already holds is noticed after 1/60
    // s at the earliest. A state first seen on frame 60 gives 1.0. Running out of time gives -1,
    // which is why callers assert a result above 0.
    for (int i = 1; i <= limit * 60; ++i) {
      Frame();
      if (pet->State() == state) return i / 60.0;
    }
    return -1;
  }

  engine::GameObject* area = nullptr;
  Pet* pet = nullptr;
  AnimationEventHandler* handler = nullptr;
  engine::AnimationPlayer* player = nullptr;
  std::vector<State> finished;
};

TEST_F(PetTest, AnimationDataHoldsEveryStateWithItsEvents) {
  Spawn();
  auto& library = engine::AnimationLibrary::For(engine);
  for (const State state : kAllStates) {
    const std::string name(PetStateName(state));
    SCOPED_TRACE(name);
    ASSERT_TRUE(player->HasState(name));
    const auto clip = library.Get("Animations/pet@" + name);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name, "pet@" + name);
    ASSERT_FALSE(clip->events.empty());
    // The state machine moves on when it hears the finish event. It has to be the last event and
    // sit exactly at the clip's end, or the pet would change state early or not at all.
    EXPECT_EQ(clip->events.back().function, "_OnFinish");
    EXPECT_FLOAT_EQ(clip->events.back().time, clip->length);
    // The start event makes the chick sound, so only these two clips may carry it.
    const bool startsWithChick = state == State::HAPPY || state == State::JUMP;
    const bool hasStart =
        clip->events.front().function == "_OnStart" && clip->events.front().time == 0;
    EXPECT_EQ(hasStart, startsWithChick);
  }
}

TEST_F(PetTest, IdleCycleHappyThenStandOneSecondThenWalkToARandomSpotAndRepeat) {
  Spawn();
  ASSERT_EQ(pet->State(), State::HAPPY);
  EXPECT_EQ(player->currentState(), "happy");
  // The sound hangs on the clip's event at time 0, which needs one more frame of the player after
  // the state has changed.
  Frame();
  EXPECT_TRUE(ChickPlaying());

  ASSERT_GT(SecondsUntil(State::STAY), 0);
  // Standing aims the pet at its own place, so the movement code has nowhere to take it.
  EXPECT_FLOAT_EQ(pet->target, X());
  EXPECT_FLOAT_EQ(pet->speed, Pet::WALK_SPEED);
  const double stood = SecondsUntil(State::WALK);
  // The wait is one second; two frames are allowed for where it starts and ends within a frame.
  EXPECT_NEAR(stood, 1.0, 2.0 / 60);
  EXPECT_EQ(player->currentState(), "walk");

  // Each pass begins in WALK because the last check of the pass before waited for it.
  for (int walk = 0; walk < 3; ++walk) {
    SCOPED_TRACE(walk);
    ASSERT_EQ(pet->State(), State::WALK);
    const float goal = pet->target, from = X();
    EXPECT_GE(goal, -pet->district);
    EXPECT_LE(goal, pet->district);
    EXPECT_EQ(FacingX(), goal < from ? -1.0f : 1.0f);
    Frame();
    // 1.7 units per sixtieth of a second, unless the spot is nearer than that.
    EXPECT_NEAR(std::abs(X() - from), std::min(1.7f, std::abs(goal - from)), 1e-3);
    // The default five seconds could be too short: from wall to wall is 700 units, which at 1.7 a
    // frame takes 412 frames, nearly seven seconds.
    ASSERT_GT(SecondsUntil(State::STAY, 10), 0);
    // An exact match, since the last step is cut to the distance left instead of overshooting.
    EXPECT_EQ(X(), goal);
    EXPECT_NEAR(SecondsUntil(State::WALK), 1.0, 2.0 / 60);
  }
}

TEST_F(PetTest, WritingTheCurrentStateChangesNothingAndAChangeCancelsTheWait) {
  Spawn();
  ASSERT_GT(SecondsUntil(State::STAY), 0);
  Seconds(0.5);
  // Writing STAY again must restart neither the clip nor the wait. The clip's time shows the
  // first; the remaining half second before WALK shows the second.
  const float clipTime = player->normalizedTime();
  pet->SetState(State::STAY);
  EXPECT_FLOAT_EQ(player->normalizedTime(), clipTime);
  EXPECT_NEAR(SecondsUntil(State::WALK), 0.5, 2.0 / 60);  // the wait went on

  ASSERT_GT(SecondsUntil(State::STAY, 10), 0);
  Seconds(0.5);
  // Half of the wait is still to run here. If it outlived the change, the pet would walk off
  // within the three seconds below.
  pet->SetState(State::NEED);
  const float x = X();
  Seconds(3);
  EXPECT_EQ(pet->State(), State::NEED);
  EXPECT_EQ(X(), x);
}

TEST_F(PetTest, HidingThePetEndsItsWaitAndShowingItAgainStartsOverHappy) {
  Spawn();
  ASSERT_GT(SecondsUntil(State::STAY), 0);
  const float x = X();
  pet->gameObject().SetActive(false);
  // Twice the length of the wait, so a wait that kept running while hidden would show as a change
  // of state.
  Seconds(2);
  EXPECT_EQ(pet->State(), State::STAY);
  EXPECT_EQ(X(), x);

  pet->gameObject().SetActive(true);
  Frame();
  EXPECT_EQ(pet->State(), State::HAPPY);
  // Drops what was heard before hiding, so that a doubled listener would show as two entries for
  // one clip.
  finished.clear();
  ASSERT_GT(SecondsUntil(State::STAY), 0);
  // Heard once: hiding let go of the relay before showing took it up again.
  EXPECT_EQ(finished, std::vector<State>{State::HAPPY});
  EXPECT_NEAR(SecondsUntil(State::WALK), 1.0, 2.0 / 60);
}

TEST_F(PetTest, WashingSendsThePetAwayAndTurnsItBackNearTheWalls) {
  struct Case {
    float x;
    bool right;
    bool flagAfter;
    float target;
  };
  // The pet flees 245 units in its direction within a range of 350 each way. At 300 facing right
  // it is beyond 0.8 * 350 = 280, so it turns and aims at 300 - 245 = 55. At 280 it is not beyond,
  // and 280 + 245 = 525 is cut to 350.
  const Case cases[] = {
      {300, true, false, 55},    // past 0.8 of the range: turns back
      {280, true, true, 350},    // exactly at the edge: no turn, 525 clamped
      {-300, false, true, -55},  // the same on the left
      {0, false, false, -245},
  };
  Spawn();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    // Leaving WASHING first matters: writing the state the pet already has would do nothing, and
    // the target of the previous case would stay.
    pet->SetState(State::NONE);
    SetX(c.x);
    // The direction goes in before the state, because entering WASHING reads it to choose the
    // target.
    pet->SetPetDirection(c.right);
    pet->SetState(State::WASHING);
    EXPECT_EQ(pet->isPetDirectionRight, c.flagAfter);
    EXPECT_FLOAT_EQ(pet->target, c.target);
    EXPECT_EQ(FacingX(), c.target < c.x ? -1.0f : 1.0f);
  }
}

TEST_F(PetTest, FleeingPetKeepsItsTargetUntilItArrivesThenStandsAndWalksOn) {
  Spawn();
  player->SetEnabled(false);  // no clip finishes: only the walking decides here
  SetX(0);
  pet->SetPetDirection(true);
  pet->SetState(State::WASHING);
  ASSERT_FLOAT_EQ(pet->target, 245);
  Frame();
  EXPECT_NEAR(X(), 3, 1e-4);  // speed 3 while fleeing
  // Moved and turned about while still fleeing. A target worked out again would be 100 - 245 =
  // -145, so 245 proves that the second write was ignored.
  SetX(100);
  pet->SetPetDirection(false);
  pet->SetState(State::WASHING);
  EXPECT_FLOAT_EQ(pet->target, 245);

  ASSERT_GT(SecondsUntil(State::STAY), 0);
  EXPECT_EQ(X(), 245);
  // Arriving also puts the speed back to walking, and it starts the one-second wait, unlike a
  // finish of the washing clip.
  EXPECT_FLOAT_EQ(pet->speed, Pet::WALK_SPEED);
  EXPECT_NEAR(SecondsUntil(State::WALK), 1.0, 2.0 / 60);
}

TEST_F(PetTest, ClipFinishesReachTheGameThroughTheRelayWithTheStateAtThatMoment) {
  Spawn();
  finished.clear();
  pet->SetState(State::FOOD);
  ASSERT_GT(SecondsUntil(State::HAPPY), 0);  // the real food clip ran to its end
  // The report carries FOOD although the pet is happy by now: listeners get the state whose clip
  // ended, not the one that follows it.
  EXPECT_EQ(finished, std::vector<State>{State::FOOD});

  // Washing's finish stands the pet still, with no wait to walk on from.
  SetX(0);
  pet->SetState(State::WASHING);
  // Ten frames at speed 3 take the pet to about 30, well short of its target of 245, so the finish
  // has to reset the target to where the pet is.
  Frames(10);
  finished.clear();
  // Called by hand in place of the clip's own event, so the test does not depend on how long the
  // clip is.
  handler->_OnFinish();
  EXPECT_EQ(finished, std::vector<State>{State::WASHING});
  EXPECT_EQ(pet->State(), State::STAY);
  const float x = X();
  EXPECT_FLOAT_EQ(pet->target, x);
  Seconds(3);
  EXPECT_EQ(pet->State(), State::STAY);
  EXPECT_EQ(X(), x);

  // States without a follow-up only report.
  for (const State state : {State::JUMP, State::NEED, State::SAD, State::AGG, State::HIT}) {
    SCOPED_TRACE(static_cast<int>(state));
    pet->SetState(state);
    finished.clear();
    handler->_OnFinish();
    // Exactly one report, and the state stays until something else sets it.
    EXPECT_EQ(finished, std::vector<State>{state});
    EXPECT_EQ(pet->State(), state);
  }
}

TEST_F(PetTest, TheBowlShowsOnlyWhileThePetEats) {
  Spawn();
  engine::GameObject* bowl = pet->gameObject().Find("bowl");
  ASSERT_NE(bowl, nullptr);
  EXPECT_FALSE(bowl->activeSelf());
  pet->SetState(State::FOOD);
  // No frame runs in between: the bowl switches together with the state.
  EXPECT_TRUE(bowl->activeSelf());
  // The clip's end turns the pet happy, and the bowl goes with the meal.
  EXPECT_GT(SecondsUntil(State::HAPPY), 0);
  EXPECT_FALSE(bowl->activeSelf());
}

TEST_F(PetTest, StandingAndWalkingClipsReplayWithoutChangingTheState) {
  Spawn();
  ASSERT_GT(SecondsUntil(State::WALK), 0);
  pet->target = 1000;  // out of reach, so the walk goes on
  Seconds(0.3);
  ASSERT_GT(player->normalizedTime(), 0.1f);
  // A finish in the middle of the clip must start it over at 0. Writing WALK again could not do
  // that, as the same state is ignored, so the replay takes a path of its own.
  handler->_OnFinish();
  EXPECT_EQ(player->normalizedTime(), 0);
  EXPECT_EQ(pet->State(), State::WALK);
  Seconds(2);  // the clip's own finishes keep it going
  EXPECT_EQ(player->currentState(), "walk");
  // Without the replays the time would run up to 1 and stay past it.
  EXPECT_LT(player->normalizedTime(), 1);
}

TEST_F(PetTest, ChickPlaysWhenTheHappyOrJumpClipStarts) {
  Spawn();
  for (const State state : {State::HAPPY, State::JUMP, State::FOOD, State::STAY}) {
    SCOPED_TRACE(static_cast<int>(state));
    // Spawn leaves the pet happy, so HAPPY has to be left before it can be entered again.
    pet->SetState(State::NONE);
    // Silences the sound from the round before, so that only this state's clip can account for it.
    SoundManager::GetInstance().Stop("chick");
    pet->SetState(state);
    Frame();
    EXPECT_EQ(ChickPlaying(), state == State::HAPPY || state == State::JUMP);
  }
}

TEST_F(PetTest, ClipEventWithNoClipPlayingReportsTheEmptyNameAndDoesNothingElse) {
  Spawn();
  pet->SetState(State::NEED);
  engine::GameObject* custom = &player->gameObject();
  // A player with no state on layer 0 lists no clip.
  custom->AddComponent<engine::AnimationPlayer>(std::vector<engine::AnimationLayerSpec>{}, false);
  // Points the relay at the player just added, the last component. The pet keeps its own, so only
  // the name lookup comes up empty.
  handler->anim = custom->components().back()->ref<engine::AnimationPlayer>();
  EXPECT_EQ(handler->GetCurrentAnimationName(), "");
  finished.clear();
  handler->_OnFinish();
  // The pet reports its own state, not one worked out from the clip name, so the empty name does
  // no harm to the report.
  EXPECT_EQ(finished, std::vector<State>{State::NEED});
  EXPECT_EQ(pet->State(), State::NEED);
}

TEST_F(PetTest, RelayReportsTheTextAfterTheFirstAtSignAndPassesSoundNames) {
  struct Case {
    std::string clipName, reported;
  };
  // The cut is at the first sign only: "a@b@c" gives "b@c". A name without a sign is passed whole,
  // and "@" alone leaves nothing.
  const Case cases[] = {{"pet@happy", "happy"}, {"happy", "happy"}, {"a@b@c", "b@c"}, {"@", ""}};
  engine::AnimationLayerSpec layer;
  // Each clip goes in under its own name as both the library path and the state.
  for (const Case& c : cases) {
    engine::AnimationClip clip;
    clip.name = c.clipName;
    clip.length = 1;
    engine::AnimationLibrary::For(engine).Add(c.clipName, clip);
    layer.states.emplace(c.clipName, c.clipName);
  }
  engine::GameObject* object = engine.CreateObject("egg");
  auto* anim = object->AddComponent<engine::AnimationPlayer>(
      std::vector<engine::AnimationLayerSpec>{layer}, false);
  auto* relay = object->AddComponent<AnimationEventHandler>();
  // Nothing has been played yet, so there is no clip to name.
  EXPECT_EQ(relay->GetCurrentAnimationName(), "");

  std::vector<std::string> starts, finishes, sounds;
  relay->OnStart.Add([&](const std::string& s) { starts.push_back(s); });
  relay->OnFinish.Add([&](const std::string& s) { finishes.push_back(s); });
  relay->OnSoundStart.Add([&](const std::string& s) { sounds.push_back("start " + s); });
  relay->OnSoundStop.Add([&](const std::string& s) { sounds.push_back("stop " + s); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clipName);
    anim->Play(c.clipName);
    // Cleared after Play, so the lists hold just what the two calls below raise.
    starts.clear();
    finishes.clear();
    relay->OnClipEvent("_OnStart", "");
    relay->OnClipEvent("_OnFinish", "");
    EXPECT_EQ(starts, std::vector<std::string>{c.reported});
    EXPECT_EQ(finishes, std::vector<std::string>{c.reported});
  }
  relay->OnClipEvent("_OnSoundStart", "saw");
  relay->OnClipEvent("_OnSoundStop", "saw");
  relay->OnClipEvent("somethingElse", "x");
  // The unknown function name must add no third entry.
  EXPECT_EQ(sounds, (std::vector<std::string>{"start saw", "stop saw"}));
}

TEST_F(PetTest, PartViewsShowExactlyTheChosenVariant) {
  Spawn();
  engine::GameObject* custom = pet->gameObject().Find("petCustom");
  // An extra child of "etc" that is not one of its numbered variants. The view must leave it as it
  // is, whether off (the check for etc1) or on (the check for etc3).
  engine::GameObject* hat = engine.CreateObject("hat", custom->Find("etc"));
  hat->SetActive(false);
  auto shown = [&](const std::string& part) {
    std::vector<std::string> names;
    engine::GameObject* view = custom->Find(part);
    for (std::size_t i = 0; i < view->childCount(); ++i)
      if (view->child(i)->activeSelf()) names.push_back(view->child(i)->name());
    return names;
  };
  CustomData& data = GameDataManager::GetInstance().customData;
  EXPECT_EQ(shown("head"), std::vector<std::string>{"head1"});

  data.SetHead(3);
  // The record takes 12 although the eyes have no such variant, and the view then shows none of
  // them.
  data.SetEye(12);
  data.SetBody(7);
  data.SetEtc(0);
  EXPECT_EQ(shown("head"), std::vector<std::string>{"head4"});
  EXPECT_EQ(shown("eye"), std::vector<std::string>{});
  EXPECT_EQ(shown("body"), std::vector<std::string>{"body8"});
  EXPECT_EQ(shown("etc"), std::vector<std::string>{"etc1"});
  hat->SetActive(true);
  data.SetEtc(2);
  EXPECT_EQ(shown("etc"), (std::vector<std::string>{"etc3", "hat"}));

  // A change made while hidden shows once the pet is shown again.
  pet->gameObject().SetActive(false);
  // A hidden view does not redraw, so the old body stays on until showing the pet makes the view
  // read the record again.
  data.SetBody(1);
  EXPECT_EQ(shown("body"), std::vector<std::string>{"body8"});
  pet->gameObject().SetActive(true);
  EXPECT_EQ(shown("body"), std::vector<std::string>{"body2"});
}

TEST_F(PetTest, NameViewShowsTheSavedNameEachTimeItIsShown) {
  GameDataManager::GetInstance().SetPetName("Coco");
  engine::GameObject* object = engine.CreateObject("tf_name");
  // Kept inactive while it is put together, so that the view first shows once the label is there
  // to write to.
  object->SetActive(false);
  auto* label = object->AddComponent<engine::Label>();
  object->AddComponent<ViewPetName>();
  object->SetActive(true);
  EXPECT_EQ(label->text(), "Coco");
  GameDataManager::GetInstance().SetPetName("Pip");
  // The view reads the name when it is shown and does not follow later changes, so a rename
  // appears only after hiding and showing.
  EXPECT_EQ(label->text(), "Coco");
  object->SetActive(false);
  object->SetActive(true);
  EXPECT_EQ(label->text(), "Pip");
}

}  // namespace
}  // namespace game
