// M, the desktop's mute key: both sound switches as one, never while a name is typed, and a
// notice that says what it did (and, at launch, that the sound was left off).
#include "game/desktop_keys.h"

#include <gtest/gtest.h>

#include "engine/core/input.h"
#include "engine/io/device_locale.h"
#include "engine/ui/input_field.h"
#include "engine/ui/label.h"
#include "game/ui/notice.h"
#include "scene_fixture.h"

namespace game {
namespace {

class DesktopKeysTest : public testing::SceneTest {
 protected:
  DesktopKeysTest() {
    InstallServices();
    DesktopKeys::Install(engine);
  }

  // The notice's text while it is on screen, else "".
  std::string NoticeShown() const {
    const engine::GameObject* notice = engine.FindRoot("[Notice]");
    if (!notice || !notice->activeInHierarchy()) return "";
    return notice->Find("box/txt")->GetComponent<engine::Label>()->text();
  }

  void Press(const std::string& key) {
    input->BeginFrame();
    input->Key(key);
    Frame();
    input->BeginFrame();
  }
  std::pair<int, int> Switches() const { return {prefs->GetInt("BGM"), prefs->GetInt("SOUND")}; }
};

TEST_F(DesktopKeysTest, MTurnsBothSwitchesOffWhenEitherIsOnElseBothOn) {
  struct Case {
    int bgm;
    int sound;
    std::pair<int, int> after;
  };
  const Case cases[] = {{1, 1, {0, 0}}, {0, 1, {0, 0}}, {1, 0, {0, 0}}, {0, 0, {1, 1}}};
  for (const Case& c : cases) {
    prefs->SetInt("BGM", c.bgm);
    prefs->SetInt("SOUND", c.sound);
    Press("m");
    EXPECT_EQ(Switches(), c.after) << c.bgm << c.sound;
  }
}

TEST_F(DesktopKeysTest, OtherKeysAndShortcutsLeaveTheSoundAlone) {
  Press("ctrl+m");
  Press("n");
  EXPECT_FALSE(prefs->HasKey("BGM"));
  EXPECT_FALSE(prefs->HasKey("SOUND"));
}

TEST_F(DesktopKeysTest, AnMTypedIntoAFocusedFieldIsText) {
  engine::GameObject* object = engine.CreateObject("field");
  auto* field = object->AddComponent<engine::InputField>();
  field->Focus();
  ASSERT_TRUE(field->focused());
  Press("m");
  EXPECT_FALSE(prefs->HasKey("BGM"));

  field->Unfocus();
  Press("m");
  EXPECT_EQ(Switches(), (std::pair<int, int>{0, 0}));
}

TEST_F(DesktopKeysTest, MSaysWhatItDidForAFewSecondsAndTheNextSayingReplacesIt) {
  Frame();
  EXPECT_EQ(NoticeShown(), "");  // the sound is on: nothing to say at launch
  Press("m");
  EXPECT_EQ(NoticeShown(), "Sound off");
  Seconds(Notice::SECONDS - 0.5);
  Press("m");
  EXPECT_EQ(NoticeShown(), "Sound on");
  Seconds(Notice::SECONDS - 0.1);
  EXPECT_EQ(NoticeShown(), "Sound on");
  Seconds(0.2);
  EXPECT_EQ(NoticeShown(), "");
}

TEST_F(DesktopKeysTest, ALaunchWithTheSoundLeftOffSaysSoInThePlayersLanguage) {
  auto locale = std::make_shared<engine::DeviceLocale>();
  locale->tags = {"es"};
  engine.Provide(locale);
  prefs->SetInt("BGM", 0);
  prefs->SetInt("SOUND", 0);
  Frame();
  EXPECT_EQ(NoticeShown(), "El sonido está desactivado. Pulsa M para activarlo.");
  Seconds(DesktopKeys::LEFT_OFF_SECONDS + 0.1);
  EXPECT_EQ(NoticeShown(), "");
}

}  // namespace
}  // namespace game
