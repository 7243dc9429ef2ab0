#include "game/scenes/scene_create.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/anim/animation_player.h"
#include "engine/io/preference_store.h"
#include "engine/ui/input_field.h"
#include "game/app/game_scene_manager.h"
#include "game/ui/localizing_manager.h"
#include "game/ui/popup_manager.h"
#include "tests/game/front_fixture.h"

namespace game {
namespace {

// The shipped naming scene, with a bare stand-in for the room it leads to.
class SceneCreateTest : public testing::FrontTest {
 protected:
  SceneCreateTest() {
    engine.SetBuildList({"SceneCreate", "SceneGame"});
    engine.SetSceneBuilder([this](engine::Engine& e, const std::string& name) {
      if (name != "SceneCreate") {
        e.CreateObject(name);
        return true;
      }
      return resources->LoadScene(e, name);
    });
    engine.OnSceneLoaded.Add([this](const std::string& name) { loads.push_back(name); });
  }

  engine::InputField& Field() {
    return *Find("SceneCreate/tf_intro_bg/tf_input")->GetComponent<engine::InputField>();
  }
  std::string EggState() {
    return std::string(
        Find("SceneCreate/mc_egg")->GetComponent<engine::AnimationPlayer>()->currentState());
  }
  std::string SavedName() { return prefs->GetString("petName", "<none>"); }

  std::vector<std::string> loads;
};

TEST_F(SceneCreateTest, ArrivalProposesOneOfTheThirtyThreeNamesAndRandomDrawsEveryOne) {
  Start("SceneCreate");
  std::set<std::string> names;
  for (int n = 1; n <= SceneCreate::PET_NAME_COUNT; ++n)
    names.insert(LocalizingManager::GetStr(SceneCreate::PetNameKey(n)));
  ASSERT_EQ(names.size(), 33u);  // real names, not keys, and no two alike

  EXPECT_TRUE(names.contains(Field().text())) << Field().text();
  std::set<std::string> drawn;
  for (int i = 0; i < 600; ++i) {
    Click("SceneCreate/btn_random");
    ASSERT_TRUE(names.contains(Field().text())) << Field().text();
    drawn.insert(Field().text());
  }
  EXPECT_EQ(drawn, names);
  EXPECT_EQ(GameSceneManager::GetInstance().GetSceneName(), "create");
}

TEST_F(SceneCreateTest, EggWakesThenIdlesUntilNextOpensIt) {
  Start("SceneCreate");
  EXPECT_EQ(EggState(), "start");
  StepSeconds(1.5);
  EXPECT_EQ(EggState(), "idle");
  Click("SceneCreate/btn_next");
  EXPECT_EQ(EggState(), "open");
}

TEST_F(SceneCreateTest, EmptyNameIsIgnoredUntilANameIsTyped) {
  Start("SceneCreate");
  Field().SetText("");
  Click("SceneCreate/btn_next");
  StepSeconds(1.5);
  EXPECT_EQ(SavedName(), "<none>");
  EXPECT_EQ(loads, std::vector<std::string>{"SceneCreate"});
  EXPECT_EQ(Count("intro-next"), 0);

  // Spaces are a name: the text is taken as it is.
  Field().SetText("  ");
  Click("SceneCreate/btn_next");
  EXPECT_EQ(SavedName(), "  ");
}

TEST_F(SceneCreateTest, NextTwiceSavesOnceHatchesOnceAndLocksTheRandomButton) {
  Start("SceneCreate");
  Field().SetText("Bo");
  Click("SceneCreate/btn_next");
  EXPECT_FALSE(ButtonAt("SceneCreate/btn_random")->IsInteractable());
  EXPECT_FALSE(Field().IsInteractable());
  Click("SceneCreate/btn_random");
  EXPECT_EQ(Field().text(), "Bo");

  Field().SetText("Other");
  Click("SceneCreate/btn_next");
  EXPECT_EQ(SavedName(), "Bo");
  EXPECT_EQ(Count("intro-next"), 1);
  StepSeconds(1.5);
  EXPECT_EQ(loads, (std::vector<std::string>{"SceneCreate", "SceneGame"}));
}

TEST_F(SceneCreateTest, ASecondPetsNameIsOnDiskWithinASecond) {
  // The first pet's once-only event flushed the store, and so its name; for the second pet that
  // flag is already set, so nothing but the store itself saves the name.
  Start("SceneCreate");
  Field().SetText("Bo");
  Click("SceneCreate/btn_next");
  StepSeconds(1.5);
  prefs->Flush();
  GameSceneManager::GetInstance().LoadScene("SceneCreate");
  StepSeconds(0.1);
  Field().SetText("Momo");
  Click("SceneCreate/btn_next");
  ASSERT_EQ(SavedName(), "Momo");
  StepSeconds(1);
  engine::PreferenceStore disk(dataDir);
  disk.Load();
  EXPECT_EQ(disk.GetString("petName"), "Momo");
  EXPECT_EQ(Count("intro-next"), 1);
}

TEST_F(SceneCreateTest, ChickAfterThreeTenthsAndTheRoomAfterOneSecond) {
  Start("SceneCreate");
  Click("SceneCreate/btn_next");
  StepSeconds(0.25);
  EXPECT_FALSE(SoundPlaying("chick"));
  StepSeconds(0.1);
  EXPECT_TRUE(SoundPlaying("chick"));
  StepSeconds(0.6);
  EXPECT_EQ(engine.activeSceneName(), "SceneCreate");
  StepSeconds(0.1);
  EXPECT_EQ(engine.activeSceneName(), "SceneGame");
}

TEST_F(SceneCreateTest, ShippedSceneHasEveryPiece) {
  ::testing::internal::CaptureStderr();
  Start("SceneCreate");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(SceneCreateTest, BackKeyDoesNothingHere) {
  Start("SceneCreate");
  Back();
  EXPECT_EQ(PopupManager::TopmostPopupName(), "");
  EXPECT_EQ(engine.activeSceneName(), "SceneCreate");
}

}  // namespace
}  // namespace game
