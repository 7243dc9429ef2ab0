// The title's second mode with the web content, against the local server.
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "game/scenes/scene_title.h"
#include "game/services/popup_cross_promotion.h"
#include "game/ui/back_manager.h"
#include "tests/game/web_fixture.h"

namespace game {
namespace {

class TitleWebTest : public testing::WebTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.ok()) << "python3 and openssl are needed";
    engine.SetBuildList({"SceneTitle", "SceneCreate"});
    SceneTitle::isFirst = false;
    InitAnalytics();
  }
  void StartSecondMode(const std::string& serverAddress) {
    auto settings = BuildSettings::Current();
    settings.serverAddress = serverAddress;
    BuildSettings::SetCurrent(settings);
    prefs->SetInt("showEnding", 1);
    ASSERT_TRUE(engine.LoadSceneNow("SceneTitle"));
    Frame();
  }
  void Click(const std::string& path) {
    engine::GameObject* object = engine.Find(path);
    ASSERT_NE(object, nullptr) << path;
    object->GetComponent<engine::Button>()->OnClick.Raise();
    Frame();
  }
  void ResetFromTheTitle() {
    Click("SceneTitle/mode_2/btn_reset");
    Click("[PopupManager]/PopupReset/root/btn_reset");
    ASSERT_TRUE(engine.Find("SceneTitle/mode_1")->activeSelf());
  }
  bool PromotionShown() const {
    engine::GameObject* popup = engine.Find("[PopupManager]/PopupCrossPromotion");
    return popup && popup->activeSelf();
  }
};

TEST_F(TitleWebTest, SecondModeOffersAnAppAndTheVideoButtonOpensTheWindow) {
  StartSecondMode(server.base);
  ASSERT_TRUE(RunUntil([this] { return PromotionShown(); }));
  ASSERT_TRUE(RunUntil(
      [this] { return engine.Find("[PopupManager]/PopupCrossPromotion/root")->activeSelf(); }));
  EXPECT_EQ(CrossPromotionManager::namePackage, BuildSettings::Current().packageName);
  engine.Find("[PopupManager]/PopupCrossPromotion")->SetActive(false);

  Click("SceneTitle/mode_2/btn_video");
  EXPECT_EQ(PopupManager::TopmostPopupName(), "PopupYoutubeWindow");
  EXPECT_EQ(events.back().name, "button-video");
}

// A reset brings back the first mode while the list is still on its way: the late answer
// opens nothing over it (it used to open the popup over the naming screen).
TEST_F(TitleWebTest, ResetBeforeTheAnswerShowsNothing) {
  StartSecondMode(server.base + "/slow");
  ResetFromTheTitle();
  Seconds(2);
  Settle();
  EXPECT_FALSE(PromotionShown());
  EXPECT_TRUE(EventsStartingWith("CrossPromotion").empty());
}

// The list came but not the picture: the reset closes the empty popup, so the back key does not
// spend itself on something invisible.
TEST_F(TitleWebTest, ResetBeforeThePictureClosesTheEmptyPopup) {
  StartSecondMode(server.base + "/picfail/stall");
  ASSERT_TRUE(RunUntil([this] { return PromotionShown(); }));
  ResetFromTheTitle();
  EXPECT_FALSE(PromotionShown());
  EXPECT_TRUE(BackManager::GetInstance().Registered().empty());
  Frame();  // the cancelled download stops at the next poll
  EXPECT_EQ(http->ActiveCount(), 0u);
}

// Leaving the title by the second start button, or any other way, cancels what is loading.
TEST_F(TitleWebTest, LeavingTheTitleCancelsTheDownloads) {
  for (const char* leave : {"start button", "scene load"}) {
    SCOPED_TRACE(leave);
    StartSecondMode(server.base + "/fail/stall");
    Frames(2);
    ASSERT_EQ(http->ActiveCount(), 1u);
    if (std::string(leave) == "start button") {
      Click("SceneTitle/mode_2/btn_start");
    } else {
      engine.LoadScene("SceneCreate");
    }
    Frames(3);
    EXPECT_EQ(engine.activeSceneName(), "SceneCreate");
    EXPECT_EQ(http->ActiveCount(), 0u);
  }
}

}  // namespace
}  // namespace game
