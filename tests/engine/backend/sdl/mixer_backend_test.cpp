// The SDL_mixer backend on SDL's "dummy" audio driver: no sound card needed, but the device
// still consumes sound in real time, so these tests poll until a short clip has played out.
#include "engine/backend/sdl/mixer_backend.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/engine/audio/audio_test_support.h"

namespace engine {
namespace {

class MixerBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    testing::internal::CaptureStderr();
    backend = SdlMixerBackend::Open();
    const std::string err = testing::internal::GetCapturedStderr();
    if (!backend) GTEST_SKIP() << "SDL audio cannot open here: " << err;
    tenth =
        backend->LoadClip(test::WriteSound(folder, "tenth.wav", test::WavBytes(22050, 1, 2205)));
    ASSERT_NE(tenth, kNoClip);
  }

  // Feeds Advance with the wall-clock time until `voice` ends, for at most two seconds.
  bool PlaysOut(VoiceId voice) {
    for (int i = 0; i < 400 && backend->IsPlaying(voice); ++i) {
      SDL_Delay(5);
      backend->Advance(0.005);
    }
    return !backend->IsPlaying(voice);
  }

  test::TempFolder folder;
  std::unique_ptr<SdlMixerBackend> backend;
  ClipId tenth = kNoClip;
};

TEST_F(MixerBackendTest, GeneratedWavPlaysToItsEnd) {
  EXPECT_NEAR(backend->ClipDuration(tenth), 0.1, 0.005);
  const VoiceId voice = backend->Play(tenth, 0.5f, false);
  ASSERT_NE(voice, kNoVoice);
  EXPECT_TRUE(backend->IsPlaying(voice));
  EXPECT_TRUE(PlaysOut(voice));
  EXPECT_EQ(backend->Position(voice), 0);
}

TEST_F(MixerBackendTest, StaleVoiceReadsStoppedAfterItsChannelIsReused) {
  // One voice at a time, so each lands on the same (lowest free) channel.
  const VoiceId ended = backend->Play(tenth, 1, false);
  ASSERT_TRUE(PlaysOut(ended));
  const VoiceId stopped = backend->Play(tenth, 1, true);
  backend->Stop(stopped);
  const VoiceId current = backend->Play(tenth, 1, true);
  ASSERT_NE(current, kNoVoice);
  EXPECT_NE(current, ended);
  EXPECT_NE(current, stopped);

  for (const VoiceId stale : {ended, stopped}) {
    EXPECT_FALSE(backend->IsPlaying(stale));
    backend->Pause(stale);
    backend->Stop(stale);
  }
  EXPECT_TRUE(backend->IsPlaying(current));
  EXPECT_EQ(Mix_Paused(-1), 0);
  EXPECT_EQ(Mix_Playing(-1), 1);
}

TEST_F(MixerBackendTest, ChannelsGrowWhenEveryOneIsBusy) {
  std::vector<VoiceId> voices;
  for (int i = 0; i < 40; ++i)
    voices.push_back(backend->Play(tenth, 0, true));
  EXPECT_GE(backend->ChannelCount(), 40);
  backend->Advance(0.01);
  for (const VoiceId voice : voices)
    EXPECT_TRUE(backend->IsPlaying(voice));
  EXPECT_EQ(Mix_Playing(-1), 40);
}

TEST_F(MixerBackendTest, PausedVoicesDoNotEndAndOwnPausesOutlastResumeAll) {
  const VoiceId held = backend->Play(tenth, 1, false);
  const VoiceId own = backend->Play(tenth, 1, true);
  backend->Pause(own);
  backend->PauseAll();
  const VoiceId late = backend->Play(tenth, 1, false);  // starts paused, as the rest are
  EXPECT_EQ(Mix_Paused(-1), 3);
  SDL_Delay(200);  // twice the clip's length on the device
  backend->Advance(0.2);
  EXPECT_TRUE(backend->IsPlaying(held));
  EXPECT_TRUE(backend->IsPlaying(late));

  backend->ResumeAll();
  EXPECT_EQ(Mix_Paused(-1), 1);
  EXPECT_TRUE(PlaysOut(held));
  EXPECT_TRUE(PlaysOut(late));
  EXPECT_TRUE(backend->IsPlaying(own));
}

TEST_F(MixerBackendTest, UnreadableFilesGiveNoClip) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(backend->LoadClip(folder.path().string() + "/missing.ogg"), kNoClip);
  EXPECT_EQ(backend->LoadClip(test::WriteSound(folder, "junk.ogg", "OggS but not really")),
            kNoClip);
  EXPECT_EQ(backend->Play(kNoClip, 1, false), kNoVoice);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("missing.ogg"), std::string::npos) << err;
  EXPECT_NE(err.find("junk.ogg"), std::string::npos) << err;
}

TEST_F(MixerBackendTest, GameSoundsDecodeToTheirLengths) {
  const ClipId door =
      backend->LoadClip(std::string(BK_SOURCE_ASSETS) + "/Resources/Sounds/door.ogg");
  ASSERT_NE(door, kNoClip);
  EXPECT_NEAR(backend->ClipDuration(door), 0.5, 0.01);
}

}  // namespace
}  // namespace engine
