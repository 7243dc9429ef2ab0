// M, the desktop's mute key: both sound switches as one, and never while a name is typed.
#include "game/desktop_keys.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_service.h"
#include "engine/audio/silent_audio_backend.h"
#include "engine/core/input.h"
#include "engine/ui/input_field.h"
#include "game_fixture.h"

namespace game {
namespace {

class DesktopKeysTest : public testing::GameTest {
 protected:
  DesktopKeysTest() {
    engine.Provide(input);
    engine::AudioService::Install(engine, std::make_unique<engine::SilentAudioBackend>());
    DesktopKeys::Install(engine);
  }

  void Press(const std::string& key) {
    input->BeginFrame();
    input->Key(key);
    Frame();
  }
  std::pair<int, int> Switches() const { return {prefs->GetInt("BGM"), prefs->GetInt("SOUND")}; }

  std::shared_ptr<engine::Input> input = std::make_shared<engine::Input>();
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

}  // namespace
}  // namespace game
