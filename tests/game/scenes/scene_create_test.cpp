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

  // Loads the scene and finds the pieces the tests read. Call it as
  // ASSERT_NO_FATAL_FAILURE(StartCreate()): a scene that fails to load or lacks a piece then
  // fails the test rather than crashing the run.
  void StartCreate() {
    ASSERT_NO_FATAL_FAILURE(Start("SceneCreate"));
    ASSERT_NO_FATAL_FAILURE(FindPieces());
  }
  // Finds them again, as after the scene was loaded anew.
  void FindPieces() {
    engine::GameObject* input = Find("SceneCreate/tf_intro_bg/tf_input");
    field_ = input ? input->GetComponent<engine::InputField>() : nullptr;
    ASSERT_NE(field_, nullptr) << "SceneCreate/tf_intro_bg/tf_input";
    engine::GameObject* egg = Find("SceneCreate/mc_egg");
    egg_ = egg ? egg->GetComponent<engine::AnimationPlayer>() : nullptr;
    ASSERT_NE(egg_, nullptr) << "SceneCreate/mc_egg";
    random_ = ButtonAt("SceneCreate/btn_random");
    ASSERT_NE(random_, nullptr) << "SceneCreate/btn_random";
  }
  engine::InputField& Field() { return *field_; }
  std::string EggState() { return std::string(egg_->currentState()); }
  std::string SavedName() { return prefs->GetString("petName", "<none>"); }

  std::vector<std::string> loads;
  engine::InputField* field_ = nullptr;
  engine::AnimationPlayer* egg_ = nullptr;
  engine::Button* random_ = nullptr;
};

TEST_F(SceneCreateTest, ArrivalProposesOneOfTheThirtyThreeNamesAndRandomDrawsEveryOne) {
  ASSERT_NO_FATAL_FAILURE(StartCreate());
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
  ASSERT_NO_FATAL_FAILURE(StartCreate());
  EXPECT_EQ(EggState(), "start");
  StepSeconds(1.5);
  EXPECT_EQ(EggState(), "idle");
  Click("SceneCreate/btn_next");
  EXPECT_EQ(EggState(), "open");
}

TEST_F(SceneCreateTest, EmptyNameIsIgnoredUntilANameIsTyped) {
  ASSERT_NO_FATAL_FAILURE(StartCreate());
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
  ASSERT_NO_FATAL_FAILURE(StartCreate());
  Field().SetText("Bo");
  Click("SceneCreate/btn_next");
  EXPECT_FALSE(random_->IsInteractable());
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
  ASSERT_NO_FATAL_FAILURE(StartCreate());
  Field().SetText("Bo");
  Click("SceneCreate/btn_next");
  StepSeconds(1.5);
  prefs->Flush();
  GameSceneManager::GetInstance().LoadScene("SceneCreate");
  StepSeconds(0.1);
  ASSERT_NO_FATAL_FAILURE(FindPieces());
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
  ASSERT_NO_FATAL_FAILURE(StartCreate());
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
  Start("SceneCreate");  // a fatal failure here must not leave the capture open
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(engine.activeSceneName(), "SceneCreate");
}

TEST_F(SceneCreateTest, BackKeyDoesNothingHere) {
  ASSERT_NO_FATAL_FAILURE(StartCreate());
  Back();
  EXPECT_EQ(PopupManager::TopmostPopupName(), "");
  EXPECT_EQ(engine.activeSceneName(), "SceneCreate");
}

}  // namespace
}  // namespace game
