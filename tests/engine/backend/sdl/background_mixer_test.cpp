// The sound device opened off the main thread: clips asked for before it is open still load,
// and the backend behaves the same whether a device turned up ("dummy") or not.
#include "engine/backend/sdl/background_mixer.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "tests/engine/audio/audio_test_support.h"

namespace engine {
namespace {

struct DriverCase {
  const char* name;
  const char* driver;
  bool device;
};

class BackgroundMixerTest : public ::testing::TestWithParam<DriverCase> {
 protected:
  void SetUp() override { ::setenv("SDL_AUDIODRIVER", GetParam().driver, 1); }
  void TearDown() override { ::unsetenv("SDL_AUDIODRIVER"); }

  // Advances in real time until `voice` ends, for at most two seconds.
  static bool PlaysOut(BackgroundMixer& mixer, VoiceId voice) {
    for (int i = 0; i < 400 && mixer.IsPlaying(voice); ++i) {
      SDL_Delay(5);
      mixer.Advance(0.005);
    }
    return !mixer.IsPlaying(voice);
  }

  test::TempFolder folder;
};

TEST_P(BackgroundMixerTest, ClipsLoadedWhileOpeningPlayOnceOpen) {
  const std::string tenth = test::WriteSound(folder, "tenth.wav", test::WavBytes(22050, 1, 2205));
  const std::string damaged = test::WriteSound(folder, "damaged.wav", "RIFF....WAVEjunk");
  testing::internal::CaptureStderr();
  BackgroundMixer mixer;
  const ClipId clip = mixer.LoadClip(tenth);
  const ClipId bad = mixer.LoadClip(damaged);
  EXPECT_NEAR(mixer.ClipDuration(clip), 0.1, 0.005);

  const VoiceId voice = mixer.Play(clip, 0.5f, false);  // waits for the open
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(mixer.Opened());
  if (GetParam().device && !mixer.HasDevice()) GTEST_SKIP() << "SDL audio cannot open here";
  EXPECT_EQ(mixer.HasDevice(), GetParam().device);
  EXPECT_NE(clip, kNoClip);
  EXPECT_EQ(bad, kNoClip);
  EXPECT_NEAR(mixer.ClipDuration(clip), 0.1, 0.005);
  ASSERT_NE(voice, kNoVoice);
  EXPECT_TRUE(mixer.IsPlaying(voice));
  EXPECT_TRUE(PlaysOut(mixer, voice));
}

// The game can go to the background before the device is open; what it started then must stay
// held.
TEST_P(BackgroundMixerTest, PauseAllBeforeTheOpenHoldsLaterVoices) {
  const std::string tenth = test::WriteSound(folder, "tenth.wav", test::WavBytes(22050, 1, 2205));
  testing::internal::CaptureStderr();
  BackgroundMixer mixer;
  mixer.PauseAll();
  const VoiceId voice = mixer.Play(mixer.LoadClip(tenth), 1, false);
  testing::internal::GetCapturedStderr();
  ASSERT_NE(voice, kNoVoice);
  for (int i = 0; i < 40; ++i) {
    SDL_Delay(5);
    mixer.Advance(0.005);
  }
  EXPECT_TRUE(mixer.IsPlaying(voice));
  mixer.ResumeAll();
  EXPECT_TRUE(PlaysOut(mixer, voice));
}

INSTANTIATE_TEST_SUITE_P(Drivers, BackgroundMixerTest,
                         ::testing::Values(DriverCase{"Device", "dummy", true},
                                           DriverCase{"NoDevice", "no-such-driver", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine
