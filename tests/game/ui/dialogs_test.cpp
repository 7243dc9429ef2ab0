// The four small dialogs from their shipped templates, opened over a bare scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/preference_store.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_system.h"
#include "game/app/game_data_manager.h"
#include "game/app/game_scene_manager.h"
#include "game/ui/popup_ask.h"
#include "game/ui/popup_manager.h"
#include "tests/game/front_fixture.h"

namespace game {
namespace {

// Opens each popup through PopupManager over an empty scene, answers it with clicks or the back
// key, and then checks what is visible, which events were logged and what the preferences hold.
// The constructor starts that scene and empties the event log, so a test can compare whole lists
// of event names. Popups are found by path below the [PopupManager] object. Some tests go on using
// a popup's component after it has closed, so closing has to hide the popup and leave its object
// alive.
class DialogsTest : public testing::FrontTest {
 protected:
  DialogsTest() {
    engine.SetBuildList({"SceneBare"});
    engine.SetSceneBuilder([](engine::Engine& e, const std::string& name) {
      e.CreateObject(name);
      return true;
    });
    Start("SceneBare");
    // Differs from the engine's scene, SceneBare, so the reset test can tell that the logged scene
    // comes from GameSceneManager.
    GameSceneManager::GetInstance().SetSceneName("somewhere");
    // Drops what the start itself logged; the exact lists compared with EventNames() would
    // otherwise begin with it.
    events.clear();
  }

  engine::GameObject* Open(const std::string& name) {
    return PopupManager::GetInstance().Open(name);
  }
  PopupAsk* OpenAsk() {
    engine::GameObject* popup = Open("PopupAsk");
    return popup ? popup->GetComponent<PopupAsk>() : nullptr;
  }
  bool PopupShown(const std::string& name) { return Shown("[PopupManager]/" + name); }
  void Press(const std::string& popupPath) { Click("[PopupManager]/" + popupPath); }
};

TEST_F(DialogsTest, AskRunsThePressedAnswerOnceAfterClosingAndKeepsTheOtherSlot) {
  struct Case {
    const char* press;  // "yes", "no", "back"
    int yesRuns, noRuns;
    bool yesKept, noKept;
  };
  for (const Case c : {Case{"yes", 1, 0, false, true}, Case{"no", 0, 1, true, false},
                       Case{"back", 0, 0, true, true}}) {
    SCOPED_TRACE(c.press);
    PopupAsk* ask = OpenAsk();
    ASSERT_NE(ask, nullptr);
    int yes = 0, no = 0;
    // Recorded inside the slot, because after the press the popup is hidden in either order. Only
    // a look at the moment of the call shows that closing came first.
    bool hiddenWhenRun = false;
    ask->OnClickYes = [&] {
      ++yes;
      hiddenWhenRun = !PopupShown("PopupAsk");
    };
    ask->OnClickNo = [&] {
      ++no;
      hiddenWhenRun = !PopupShown("PopupAsk");
    };
    if (std::string(c.press) == "back") {
      Back();
    } else {
      Press(std::string("PopupAsk/root/btn_ask_") + c.press);
    }
    EXPECT_FALSE(PopupShown("PopupAsk"));
    EXPECT_EQ(yes, c.yesRuns);
    EXPECT_EQ(no, c.noRuns);
    // With "back" neither slot runs and hiddenWhenRun stays false, so the first half lets that
    // case pass.
    EXPECT_TRUE(yes + no == 0 || hiddenWhenRun);
    // Pressing yes must empty the yes slot and leave the no slot filled, and the other way round;
    // the back key leaves both filled.
    EXPECT_EQ(static_cast<bool>(ask->OnClickYes), c.yesKept);
    EXPECT_EQ(static_cast<bool>(ask->OnClickNo), c.noKept);
    // Both slots capture this round's local variables by reference, so they must not outlive the
    // round on a popup that is opened again.
    ask->OnClickYes = nullptr;
    ask->OnClickNo = nullptr;
  }
}

TEST_F(DialogsTest, AskAnsweredAgainWithoutNewSlotsOnlyCloses) {
  PopupAsk* ask = OpenAsk();
  int yes = 0;
  ask->OnClickYes = [&] { ++yes; };
  Press("PopupAsk/root/btn_ask_yes");
  // Opened without filling a slot. The first press emptied it, so the second press finds nothing
  // to run and the count stays at 1.
  OpenAsk();
  Press("PopupAsk/root/btn_ask_yes");
  EXPECT_EQ(yes, 1);
  EXPECT_FALSE(PopupShown("PopupAsk"));
}

TEST_F(DialogsTest, AskSlotMayReopenTheQuestionWithNewSlots) {
  PopupAsk* ask = OpenAsk();
  int second = 0;
  // This slot replaces itself while it runs. The popup therefore has to close and empty the slot
  // before calling it: done afterwards, that would hide the reopened question or wipe the new
  // function, and second would stay 0.
  ask->OnClickNo = [&] {
    PopupAsk* again = OpenAsk();
    again->SetMessage("again?");
    again->OnClickNo = [&] { ++second; };
  };
  Press("PopupAsk/root/btn_ask_no");
  EXPECT_TRUE(PopupShown("PopupAsk"));
  EXPECT_EQ(engine::TextOf(*Find("[PopupManager]/PopupAsk/root/pop_ask_ballon/txt_msg")), "again?");
  Press("PopupAsk/root/btn_ask_no");
  EXPECT_EQ(second, 1);
  EXPECT_FALSE(PopupShown("PopupAsk"));
}

TEST_F(DialogsTest, ExitLogsItsAnswersAndYesSavesAndQuits) {
  int flushes = 0;
  prefs->OnFlushed.Add([&] { ++flushes; });
  Open("PopupExit");
  Press("PopupExit/btn_exit_no");
  EXPECT_FALSE(PopupShown("PopupExit"));

  Open("PopupExit");
  Back();
  EXPECT_FALSE(PopupShown("PopupExit"));
  // The no button adds "PopExit-no" after its opening, while closing with the back key adds
  // nothing after the second "popExit".
  EXPECT_EQ(EventNames(), (std::vector<std::string>{"popExit", "PopExit-no", "popExit"}));
  EXPECT_FALSE(engine.quitRequested());

  Open("PopupExit");
  // Set after the popup opened, so the value reaches the disk only if something saves between here
  // and the reread.
  prefs->SetString("petName", "Bo");
  events.clear();
  Press("PopupExit/btn_exit_yes");
  EXPECT_EQ(EventNames(), std::vector<std::string>{"PopExit-yes"});
  EXPECT_TRUE(engine.quitRequested());
  EXPECT_GE(flushes, 1);
  // A second store on the same directory sees only what was written to disk, not the values prefs
  // holds in memory.
  engine::PreferenceStore reread(dataDir);
  reread.Load();
  EXPECT_EQ(reread.GetString("petName", ""), "Bo");
}

TEST_F(DialogsTest, GiftSharesTheGamesPageAndStaysOpen) {
  Open("PopupGift");
  Press("PopupGift/root/btn_share");
  EXPECT_TRUE(PopupShown("PopupGift"));
  EXPECT_EQ(shares, std::vector<std::string>{BuildSettings::Current().shareLink});
  EXPECT_EQ(EventNames(),
            (std::vector<std::string>{"popShare", "popShare-click", "share-complete"}));
  Press("PopupGift/root/btn_close");
  EXPECT_FALSE(PopupShown("PopupGift"));
}

TEST_F(DialogsTest, GiftLogsNoCompletedShareWhenTheSheetFails) {
  // A share sheet whose callback returns false stands for a failed share; the click is still
  // logged, but "share-complete" must be left out.
  engine.Provide(std::make_shared<engine::ShareSheet>(
      engine, [](const std::string&) { return false; }, nullptr));
  Open("PopupGift");
  ::testing::internal::CaptureStderr();
  Press("PopupGift/root/btn_share");
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(EventNames(), (std::vector<std::string>{"popShare", "popShare-click"}));
}

TEST_F(DialogsTest, ResetWithNoAdErasesAtOnceAndCloseOnlyCloses) {
  int resets = 0;
  GameDataManager::GetInstance().OnReset.Add([&] { ++resets; });
  // Both keys have to survive the close button and be gone after the reset button.
  prefs->SetInt("showEnding", 1);
  prefs->SetInt("BGM", 0);

  Open("PopupReset");
  Press("PopupReset/root/btn_close");
  EXPECT_FALSE(PopupShown("PopupReset"));
  EXPECT_TRUE(prefs->HasKey("showEnding"));
  EXPECT_EQ(SceneOf("button-reset-no"), "somewhere");

  Open("PopupReset");
  Press("PopupReset/root/btn_reset");
  EXPECT_FALSE(PopupShown("PopupReset"));
  EXPECT_EQ(resets, 1);
  EXPECT_FALSE(prefs->HasKey("showEnding"));
  EXPECT_FALSE(prefs->HasKey("BGM"));
  EXPECT_EQ(SceneOf("button-reset-yes"), "somewhere");
  EXPECT_EQ(EventNames(), (std::vector<std::string>{"popReset", "button-reset-no", "popReset",
                                                    "button-reset-yes"}));
}

TEST_F(DialogsTest, ShippedDialogsHaveEveryPiece) {
  ::testing::internal::CaptureStderr();
  // Anything printed to stderr while the four popups open fails the test, even when each Open
  // succeeds.
  for (const char* name : {"PopupAsk", "PopupExit", "PopupGift", "PopupReset"})
    EXPECT_NE(Open(name), nullptr) << name;
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(DialogsTest, AnswersThatQuitOrEraseWearTheWarningColourAndTheSafeOnesTheCalmOne) {
  struct Case {
    const char* button;
    const char* sprite;
  };
  constexpr const char* kWarning = "common/btn_no";  // coral
  constexpr const char* kCalm = "common/btn";        // mint
  for (const Case c :
       {Case{"PopupExit/btn_exit_yes", kWarning}, Case{"PopupExit/btn_exit_no", kCalm},
        Case{"PopupReset/root/btn_reset", kWarning}}) {
    SCOPED_TRACE(c.button);
    // The popup to open is the part before the first slash: "PopupReset/root/btn_reset" gives
    // "PopupReset".
    Open(std::string(c.button).substr(0, std::string(c.button).find('/')));
    const engine::GameObject* button = Find(std::string("[PopupManager]/") + c.button);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->GetComponent<engine::Image>(), nullptr);
    EXPECT_EQ(button->GetComponent<engine::Image>()->sprite, c.sprite);
  }
}

}  // namespace
}  // namespace game
