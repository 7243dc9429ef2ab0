#include "engine/audio/one_shot_sound.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/audio_service.h"
#include "engine/audio/silent_audio_backend.h"
#include "engine/core/engine.h"
#include "tests/engine/audio/audio_test_support.h"

namespace engine {
namespace {

// A sound that outlives whatever made it: it sounds where it was asked, and its object goes
// once it has ended, or at once when the clip cannot play.
TEST(OneShotSound, PlaysWhereAskedAndRemovesItselfWhenSilent) {
  test::TempFolder folder;
  test::WriteSound(folder, "Sounds/short.wav", test::WavBytes(8000, 1, 800));  // 0.1 s
  Engine engine;
  AudioService& audio = AudioService::Install(engine, std::make_unique<SilentAudioBackend>());
  audio.SetClipResolver(AudioService::FolderResolver(folder.path()));
  const auto frames = [&](int n) {
    for (int i = 0; i < n; ++i)
      engine.RunFrame(1.0 / 60);
  };

  PlayClipAtPoint(engine, "Sounds/short", {12, -3}, 0.5f);
  GameObject* shot = engine.FindRoot("[OneShot] Sounds/short");
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->localPosition.x, 12);
  EXPECT_EQ(shot->localPosition.y, -3);
  EXPECT_TRUE(audio.IsPlaying("short"));
  frames(3);
  EXPECT_NE(engine.FindRoot("[OneShot] Sounds/short"), nullptr);
  frames(6);  // past 0.1 s
  EXPECT_EQ(engine.FindRoot("[OneShot] Sounds/short"), nullptr);

  testing::internal::CaptureStderr();
  PlayClipAtPoint(engine, "Sounds/missing", {0, 0});
  frames(2);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(engine.FindRoot("[OneShot] Sounds/missing"), nullptr);
}

}  // namespace
}  // namespace engine
