// The sound manager over the silent backend: one kept player per clip, the current music, the
// two switches, missing clips; and the developer sound board built from its template.
#include "game/ui/sound_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_service.h"
#include "engine/audio/silent_audio_backend.h"
#include "engine/audio/sound_player.h"
#include "engine/io/component_registry.h"
#include "engine/io/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_registry.h"
#include "game/game_components.h"
#include "game/ui/sound_board.h"
#include "tests/game/game_fixture.h"

namespace game {
namespace {

using engine::SoundPlayer;

// The shipped sounds plus "broken.ogg", a file that is not a sound, in an asset folder of its
// own; a silent backend keeps the playing state and positions.
class SoundTest : public testing::GameTest {
 protected:
  // Builds the asset folder on disk first, then the services that read from it. Working on a copy
  // lets the tests add a bad file without touching the shipped assets.
  SoundTest() {
    assets = dataDir / "assets";
    const auto sounds = assets / "Resources" / "Sounds";
    std::filesystem::create_directories(sounds);
    // Without options this copies the files directly in the folder and leaves out subfolders.
    std::filesystem::copy(std::filesystem::path(BK_SOURCE_ASSETS) / "Resources" / "Sounds", sounds);
    // The temporary stream closes at the end of the statement, so the file is complete before
    // anything reads it.
    std::ofstream(sounds / "broken.ogg") << "not a sound at all";
    // Recursive because templates sit in subfolders, such as Dev for the sound board. The copy
    // makes Prefabs itself, inside the Resources folder created above.
    std::filesystem::copy(std::filesystem::path(BK_SOURCE_ASSETS) / "Resources" / "Prefabs",
                          assets / "Resources" / "Prefabs",
                          std::filesystem::copy_options::recursive);

    auto registry = std::make_shared<engine::ComponentRegistry>();
    engine::RegisterUiComponents(*registry);
    RegisterGameComponents(*registry);
    engine.Provide(registry);
    engine.Provide(std::make_shared<engine::Resources>(engine, assets));
    audio = &engine::AudioService::Install(engine, std::make_unique<engine::SilentAudioBackend>());
  }

  SoundManager& Sounds() { return SoundManager::GetInstance(); }
  // Each player is a child object of the manager, so the child count is the number of clips that
  // have been given a player.
  std::size_t PlayerCount() { return Sounds().gameObject().childCount(); }
  // GetSound wants the name with the PATH prefix, while PlaySFX, PlayBGM and Stop take the bare
  // name.
  SoundPlayer* Player(const std::string& name) {
    return Sounds().GetSound(std::string(SoundManager::PATH) + name);
  }

  std::filesystem::path assets;
  engine::AudioService* audio = nullptr;
};

TEST_F(SoundTest, ManagerIsOneKeptObjectWithTheListenerAndOutlivesSceneLoads) {
  engine.SetBuildList({"A", "B"});
  engine.SetSceneBuilder([](engine::Engine& e, const std::string& name) {
    e.CreateObject(name);
    return true;
  });
  ASSERT_TRUE(engine.LoadSceneNow("A"));
  SoundManager& manager = Sounds();
  EXPECT_EQ(&Sounds(), &manager);
  EXPECT_EQ(manager.gameObject().name(), "[SoundManager]");
  // No parent means the manager is a root object of its own and not part of scene A, which is
  // about to be replaced.
  EXPECT_EQ(manager.gameObject().parent(), nullptr);
  auto* listener = manager.GetComponent<engine::AudioListener>();
  ASSERT_NE(listener, nullptr);
  EXPECT_TRUE(listener->isCurrent());

  SoundPlayer* ost = manager.PlayBGM("Bramblekin_ost");
  ASSERT_NE(ost, nullptr);
  EXPECT_EQ(ost->gameObject().name(), "audioSource");
  EXPECT_EQ(ost->gameObject().parent(), &manager.gameObject());

  engine.LoadScene("B");
  Frames(2);
  ASSERT_EQ(engine.activeSceneName(), "B");
  EXPECT_EQ(&Sounds(), &manager);
  // The player hangs under the manager, so it lives through the load with it and the music goes
  // on.
  EXPECT_TRUE(ost->isPlaying());
  EXPECT_EQ(manager.CurrentBgm(), ost);
}

TEST_F(SoundTest, ReplayingAnEffectRestartsItsOnePlayer) {
  SoundPlayer* first = Sounds().PlaySFX("saw");
  ASSERT_NE(first, nullptr);
  Frames(30);
  // The position has to be well past zero here, or finding it at zero after the replay would prove
  // nothing.
  ASSERT_GT(first->time(), 0.4);

  SoundPlayer* second = Sounds().PlaySFX("saw");
  EXPECT_EQ(second, first);
  EXPECT_TRUE(second->isPlaying());
  // Exactly zero, because no frame runs between the replay and this check.
  EXPECT_DOUBLE_EQ(second->time(), 0);
  EXPECT_FLOAT_EQ(second->volume(), 1);
  EXPECT_FALSE(second->loop());
  EXPECT_EQ(PlayerCount(), 1u);
  // The cast holds because the fixture installed a SilentAudioBackend. One voice shows that the
  // replay reused the first one and did not lay a second sound over it.
  EXPECT_EQ(static_cast<engine::SilentAudioBackend&>(audio->backend()).VoiceCount(), 1u);

  // A non-looping effect ends by itself; a looping one goes on past its length.
  Seconds(1.6);
  EXPECT_FALSE(first->isPlaying());
  // The arguments after the name are the volume and whether to loop.
  SoundPlayer* washing = Sounds().PlaySFX("washing", 1, true);
  Seconds(3);
  EXPECT_TRUE(washing->isPlaying());
}

TEST_F(SoundTest, AskingForTheCurrentMusicAgainNeverRestartsIt) {
  SoundManager& manager = Sounds();
  SoundPlayer* ost = manager.PlayBGM("Bramblekin_ost", true);
  ASSERT_NE(ost, nullptr);
  EXPECT_TRUE(ost->loop());
  EXPECT_FLOAT_EQ(ost->volume(), SoundManager::BGM_VOLUME_MAX);
  Seconds(2);
  const double at = ost->time();
  ASSERT_GT(at, 1.9);

  // A request for the music that is already current returns its player untouched. No frame runs in
  // between, so the position can be compared exactly.
  EXPECT_EQ(manager.PlayBGM("Bramblekin_ost", true), ost);
  EXPECT_DOUBLE_EQ(ost->time(), at);

  // Stop silences the music through the shared player but leaves it current, so asking for it
  // again keeps it silent until another music takes over.
  manager.Stop("Bramblekin_ost");
  EXPECT_FALSE(ost->isPlaying());
  EXPECT_EQ(manager.CurrentBgm(), ost);
  // What counts is which music is current, not whether it is heard: the stopped player is still
  // current, so the request changes nothing.
  EXPECT_EQ(manager.PlayBGM("Bramblekin_ost", true), ost);
  EXPECT_FALSE(ost->isPlaying());

  SoundPlayer* ending = manager.PlayBGM("ending_bgm", true);
  ASSERT_NE(ending, nullptr);
  EXPECT_NE(ending, ost);
  EXPECT_TRUE(ending->isPlaying());
  EXPECT_EQ(manager.CurrentBgm(), ending);

  // Back to the first music: it starts again from its beginning and the other one stops.
  Frames(10);
  // ending_bgm took over as current, so this counts as a change of music and starts the first one
  // from zero, on the player it already had.
  EXPECT_EQ(manager.PlayBGM("Bramblekin_ost", true), ost);
  EXPECT_FALSE(ending->isPlaying());
  EXPECT_TRUE(ost->isPlaying());
  EXPECT_DOUBLE_EQ(ost->time(), 0);

  // Unlike Stop, StopBGM also clears the current music, so the next request for the same name
  // would start it again.
  manager.StopBGM();
  EXPECT_FALSE(ost->isPlaying());
  EXPECT_EQ(manager.CurrentBgm(), nullptr);
  // Five PlayBGM calls for two clips leave two players.
  EXPECT_EQ(PlayerCount(), 2u);
}

TEST_F(SoundTest, MusicSwitchedOffPlaysSilentlyAndSwitchingOnIsHeardFromWhereItIs) {
  SoundManager& manager = Sounds();
  manager.SetEnableBGM(false);
  // The fallback of -1 tells a stored 0 apart from a key that was never written.
  EXPECT_EQ(prefs->GetInt("BGM", -1), 0);
  SoundPlayer* ost = manager.PlayBGM("Bramblekin_ost", true);
  ASSERT_NE(ost, nullptr);
  EXPECT_TRUE(ost->isPlaying());
  // The switch works through the volume: the player runs at 0 instead of being held back.
  EXPECT_FLOAT_EQ(ost->volume(), 0);

  Seconds(3);
  manager.SetEnableBGM(true);
  EXPECT_EQ(prefs->GetInt("BGM", -1), 1);
  EXPECT_FLOAT_EQ(ost->volume(), SoundManager::BGM_VOLUME_MAX);
  // Three seconds passed while it was silent, and the position moved with them. Music that only
  // started when switched on would be near zero.
  EXPECT_GT(ost->time(), 2.9);

  // Effects are not music: their volume does not follow the music switch.
  manager.SetEnableBGM(false);
  EXPECT_FLOAT_EQ(ost->volume(), 0);
  EXPECT_FLOAT_EQ(manager.PlaySFX("chick")->volume(), 1);
}

TEST_F(SoundTest, MusicSwitchReadAtStartUpSetsTheMusicVolume) {
  // Written before the first Sounds() call, so the manager finds the switch off when it is
  // created.
  prefs->SetInt("BGM", 0);
  EXPECT_FLOAT_EQ(Sounds().PlayBGM("ending_bgm")->volume(), 0);
}

TEST_F(SoundTest, SwitchesAreOnOnlyForAStoredOne) {
  struct Case {
    const char* key;
    // A pointer to one of the const getters, so a single loop can check all three switches; it is
    // called as (manager.*c.read)().
    bool (SoundManager::*read)() const;
  };
  const Case switches[] = {{"BGM", &SoundManager::isEnableBGM},
                           {"SOUND", &SoundManager::isEnableSFX},
                           {"VOICE", &SoundManager::isEnableVoice}};
  SoundManager& manager = Sounds();
  for (const Case& c : switches) {
    SCOPED_TRACE(c.key);
    EXPECT_TRUE((manager.*c.read)());  // a new installation has every switch on
    // Only a stored 1 means on. The values 2 and -1 are there because a plain non-zero test would
    // read them as on.
    for (const auto& [stored, on] : {std::pair{1, true}, {0, false}, {2, false}, {-1, false}}) {
      prefs->SetInt(c.key, stored);
      // The same manager gives a new answer after each write, so the getters look at the stored
      // value on every call and keep no copy.
      EXPECT_EQ((manager.*c.read)(), on) << stored;
    }
  }
  manager.SetEnableSFX(true);
  manager.SetEnableVoice(false);
  EXPECT_EQ(prefs->GetInt("SOUND", -1), 1);
  EXPECT_EQ(prefs->GetInt("VOICE", -1), 0);
}

TEST_F(SoundTest, EffectsSwitchedOffStartNothingButLeaveARunningLoopAlone) {
  SoundManager& manager = Sounds();
  SoundPlayer* washing = manager.PlaySFX("washing", 1, true);
  ASSERT_NE(washing, nullptr);

  manager.SetEnableSFX(false);
  EXPECT_EQ(prefs->GetInt("SOUND", -1), 0);
  EXPECT_EQ(manager.PlaySFX("chick"), nullptr);
  // Null comes back even though this clip has a player that is running. That player is neither
  // restarted nor stopped.
  EXPECT_EQ(manager.PlaySFX("washing", 1, true), nullptr);
  EXPECT_EQ(PlayerCount(), 1u);  // "chick" was not even loaded
  EXPECT_FALSE(audio->IsPlaying("chick"));
  Seconds(2);
  EXPECT_TRUE(washing->isPlaying());

  // Stop works with the effects switched off, which is how a loop started earlier can still be
  // ended.
  manager.Stop("washing");
  EXPECT_FALSE(washing->isPlaying());
  // Music does not depend on the effects switch.
  EXPECT_TRUE(manager.PlayBGM("Bramblekin_ost")->isPlaying());
}

TEST_F(SoundTest, StopOfANeverPlayedSoundMakesItsSilentPlayerForLaterUse) {
  SoundManager& manager = Sounds();
  // Stop finds its player the same way the play calls do, and that makes one when the clip has
  // none yet. The player gets volume 0 and does not run.
  manager.Stop("door");
  ASSERT_EQ(PlayerCount(), 1u);
  SoundPlayer* door = Player("door");
  ASSERT_NE(door, nullptr);
  EXPECT_FALSE(door->isPlaying());
  EXPECT_FLOAT_EQ(door->volume(), 0);
  EXPECT_EQ(door->clipName(), "door");

  // The player made by Stop is the one that is played, so no second child appears.
  EXPECT_EQ(manager.PlaySFX("door"), door);
  EXPECT_EQ(PlayerCount(), 1u);
}

TEST_F(SoundTest, MusicAndEffectsShareOnePlayerPerClip) {
  SoundManager& manager = Sounds();
  SoundPlayer* ending = manager.PlayBGM("ending_bgm");
  ASSERT_NE(ending, nullptr);
  EXPECT_EQ(Player("ending_bgm"), ending);

  // Played as an effect, the same player restarts at the effect's volume and stays current.
  Frames(30);
  // The player is found by clip, whichever call made it, so the effect rewinds the music and sets
  // its volume to 0.5. Which music is current is not touched.
  EXPECT_EQ(manager.PlaySFX("ending_bgm", 0.5f), ending);
  EXPECT_DOUBLE_EQ(ending->time(), 0);
  EXPECT_FLOAT_EQ(ending->volume(), 0.5f);
  EXPECT_EQ(manager.CurrentBgm(), ending);

  manager.Stop("ending_bgm");
  EXPECT_FALSE(ending->isPlaying());
  EXPECT_EQ(manager.CurrentBgm(), ending);
  EXPECT_EQ(PlayerCount(), 1u);
}

TEST_F(SoundTest, AMissingOrUnreadableClipIsReportedOnceAndNeverLookedForAgain) {
  SoundManager& manager = Sounds();
  SoundPlayer* ost = manager.PlayBGM("Bramblekin_ost");
  ASSERT_NE(ost, nullptr);
  // The first name has no file at all; the second has one that cannot be read as a sound. Both
  // must end the same way.
  for (const char* name : {"no_such_sound", "broken"}) {
    SCOPED_TRACE(name);
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) {
      // Three rounds of three calls ask for the clip nine times, yet one line is written: a failed
      // clip is remembered and later requests give null quietly.
      EXPECT_EQ(manager.PlaySFX(name), nullptr);
      manager.Stop(name);
      EXPECT_EQ(Player(name), nullptr);
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(name), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
  // Only the music has a player, so a clip that fails leaves no empty child behind.
  EXPECT_EQ(PlayerCount(), 1u);

  // As music it still ends the current music, and leaves none.
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(manager.PlayBGM("no_such_sound"), nullptr);
  // Silent because the loop above already reported this name.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(ost->isPlaying());
  // The old music is ended although the new clip cannot be had, so the outcome is no music instead
  // of the previous one playing on.
  EXPECT_EQ(manager.CurrentBgm(), nullptr);
  EXPECT_EQ(manager.PlayBGM("no_such_sound"), nullptr);
  EXPECT_EQ(PlayerCount(), 1u);
}

// The developer board, built from its template.
class SoundBoardTest : public SoundTest {
 protected:
  // This is in SetUp and not in a constructor because ASSERT macros return from the function they
  // are in, which a constructor does not allow.
  void SetUp() override {
    engine::GameObject* canvas = engine.CreateObject("Canvas");
    auto* resources = engine.Service<engine::Resources>();
    board = resources->Instantiate("Prefabs/Dev/SoundBoard", canvas);
    ASSERT_NE(board, nullptr);
  }
  // Raises the click event directly, with no pointer or layout involved. A failed ASSERT leaves
  // only this helper, so the test goes on to its next line.
  void Press(const std::string& sound) {
    engine::GameObject* button = board->Find("btn_" + sound);
    ASSERT_NE(button, nullptr) << sound;
    button->GetComponent<engine::Button>()->OnClick.Raise();
  }
  bool Playing(const std::string& sound) { return audio->IsPlaying(sound); }

  engine::GameObject* board = nullptr;
};

TEST_F(SoundBoardTest, HasALabelledButtonForEverySound) {
  // Checked before the loop, which would pass without testing anything if the list were empty.
  ASSERT_EQ(SoundBoard::Sounds().size(), 7u);
  for (const auto& sound : SoundBoard::Sounds()) {
    engine::GameObject* button = board->Find("btn_" + sound.name);
    ASSERT_NE(button, nullptr) << sound.name;
    auto* label = button->GetComponentInChildren<engine::Label>();
    ASSERT_NE(label, nullptr) << sound.name;
    EXPECT_EQ(label->text(), sound.name);
  }
}

TEST_F(SoundBoardTest, PressesPlayThroughTheManagerAndASecondPressStopsALoop) {
  SoundManager& manager = Sounds();
  Press("Bramblekin_ost");
  EXPECT_TRUE(Playing("Bramblekin_ost"));
  EXPECT_EQ(manager.CurrentBgm(), Player("Bramblekin_ost"));
  Press("ending_bgm");
  EXPECT_FALSE(Playing("Bramblekin_ost"));
  EXPECT_TRUE(Playing("ending_bgm"));
  // Pressing the current music stops it and leaves no current music. That is why the third press
  // starts it again instead of being taken for a request for music already chosen.
  Press("ending_bgm");
  EXPECT_FALSE(Playing("ending_bgm"));
  EXPECT_EQ(manager.CurrentBgm(), nullptr);
  Press("ending_bgm");
  EXPECT_TRUE(Playing("ending_bgm"));

  Press("washing");
  // The board starts this sound as a loop, and being a loop is what makes its second press a stop.
  EXPECT_TRUE(Player("washing")->loop());
  EXPECT_TRUE(Playing("washing"));
  Press("washing");
  EXPECT_FALSE(Playing("washing"));

  // A one-shot restarts on a second press instead of stopping.
  Press("saw");
  Frames(20);
  Press("saw");
  EXPECT_TRUE(Playing("saw"));
  EXPECT_DOUBLE_EQ(Player("saw")->time(), 0);

  // Effects respect the effects switch.
  manager.SetEnableSFX(false);
  Press("chick");
  EXPECT_FALSE(Playing("chick"));
}

}  // namespace
}  // namespace game
