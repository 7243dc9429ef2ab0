/*
 * Tests the backend that keeps time for voices without making any sound. A clip is loaded from a
 * generated WAV file, Play turns it into a voice id, and Advance moves the clock by hand, so
 * positions and endings are exact. The tests cover ends, loops, the two levels of pause, ids that
 * have gone stale, and bad input.
 */
#include "engine/audio/silent_audio_backend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/engine/audio/audio_test_support.h"

namespace engine {
namespace {

class SilentBackendTest : public ::testing::Test {
 protected:
  // Loading happens here and not in a constructor because ASSERT_NE needs a function returning
  // void; if it fails, the test body is skipped. The clip has 4000 frames at 8000 Hz, or 0.5 s.
  void SetUp() override {
    halfSecond =
        backend.LoadClip(test::WriteSound(folder, "half.wav", test::WavBytes(8000, 1, 4000)));
    ASSERT_NE(halfSecond, kNoClip);
  }

  test::TempFolder folder;
  SilentAudioBackend backend;
  ClipId halfSecond = kNoClip;
};

TEST_F(SilentBackendTest, ClipPlaysUntilItsEndThenStops) {
  EXPECT_DOUBLE_EQ(backend.ClipDuration(halfSecond), 0.5);
  const VoiceId voice = backend.Play(halfSecond, 1, false);
  ASSERT_NE(voice, kNoVoice);
  EXPECT_TRUE(backend.IsPlaying(voice));
  backend.Advance(0.3);
  EXPECT_TRUE(backend.IsPlaying(voice));
  EXPECT_DOUBLE_EQ(backend.Position(voice), 0.3);
  // 0.3 + 0.2 lands right on the end, and reaching the end already counts as finished. The voice
  // is then dropped, so its position reads 0.
  backend.Advance(0.2);
  EXPECT_FALSE(backend.IsPlaying(voice));
  EXPECT_EQ(backend.Position(voice), 0);
  EXPECT_EQ(backend.VoiceCount(), 0u);
}

TEST_F(SilentBackendTest, LoopingVoiceWrapsAndPlaysOn) {
  const VoiceId voice = backend.Play(halfSecond, 1, true);
  for (int i = 0; i < 7; ++i)
    backend.Advance(0.1);
  EXPECT_TRUE(backend.IsPlaying(voice));
  // Seven steps of 0.1 make 0.7 s, and one 0.5 s lap leaves 0.2. The tolerance allows for rounding
  // in the repeated sums.
  EXPECT_NEAR(backend.Position(voice), 0.2, 1e-9);
}

TEST_F(SilentBackendTest, StopEndsOnlyThatVoiceAndStaleIdsStayStopped) {
  // Both voices loop, so neither can end by itself and blur what Stop did.
  const VoiceId a = backend.Play(halfSecond, 1, true);
  const VoiceId b = backend.Play(halfSecond, 1, true);
  EXPECT_NE(a, b);
  backend.Stop(a);
  backend.Stop(a);
  EXPECT_FALSE(backend.IsPlaying(a));
  EXPECT_TRUE(backend.IsPlaying(b));
  const VoiceId c = backend.Play(halfSecond, 1, true);
  EXPECT_NE(c, a);  // ids are not reused
  backend.SetVolume(a, 0.5f);
  // Setting the volume of a stopped voice is ignored, and reading it gives 0.
  EXPECT_EQ(backend.Volume(a), 0);
}

TEST_F(SilentBackendTest, PausedVoicesHoldTheirPlaceAndStayPlaying) {
  const VoiceId own = backend.Play(halfSecond, 1, false);
  const VoiceId other = backend.Play(halfSecond, 1, false);
  backend.Advance(0.1);
  backend.Pause(own);
  backend.Advance(0.1);
  EXPECT_TRUE(backend.IsPlaying(own));
  EXPECT_DOUBLE_EQ(backend.Position(own), 0.1);
  EXPECT_DOUBLE_EQ(backend.Position(other), 0.2);

  backend.PauseAll();
  // A voice started while everything is paused gets a valid id and reads as playing, but stays at
  // 0 until ResumeAll.
  const VoiceId startedPaused = backend.Play(halfSecond, 1, false);
  backend.Advance(10);  // the app sat in the background
  EXPECT_TRUE(backend.IsPlaying(other));
  EXPECT_TRUE(backend.IsPlaying(startedPaused));
  EXPECT_DOUBLE_EQ(backend.Position(other), 0.2);
  EXPECT_EQ(backend.Position(startedPaused), 0);

  // Resuming everything leaves the voice paused on its own where it was.
  backend.ResumeAll();
  backend.Advance(0.1);
  EXPECT_DOUBLE_EQ(backend.Position(own), 0.1);
  EXPECT_NEAR(backend.Position(other), 0.3, 1e-9);
  // Only now is `own` free of both pauses, so it moves on from 0.1 to 0.2.
  backend.Resume(own);
  backend.Advance(0.1);
  EXPECT_NEAR(backend.Position(own), 0.2, 1e-9);
}

// Volumes are held to the range 0 to 1, and a NaN becomes 0. Steps that are negative or NaN leave
// the clock where it is.
TEST_F(SilentBackendTest, VolumeIsClampedAndBadInputIsHarmless) {
  const struct {
    float given;
    float kept;
  } volumes[] = {{0.25f, 0.25f}, {-1, 0}, {3, 1}, {std::nanf(""), 0}};
  const VoiceId voice = backend.Play(halfSecond, 1, true);
  for (const auto& v : volumes) {
    backend.SetVolume(voice, v.given);
    EXPECT_EQ(backend.Volume(voice), v.kept) << v.given;
  }
  backend.Advance(-1);
  backend.Advance(std::nan(""));
  EXPECT_EQ(backend.Position(voice), 0);

  testing::internal::CaptureStderr();
  EXPECT_EQ(backend.LoadClip(folder.path().string() + "/missing.ogg"), kNoClip);
  EXPECT_EQ(backend.Play(kNoClip, 1, false), kNoVoice);
  // An id that no load has returned is refused in the same way as kNoClip.
  EXPECT_EQ(backend.Play(99, 1, false), kNoVoice);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("audio: cannot load"), std::string::npos) << err;
  EXPECT_NE(err.find("missing.ogg"), std::string::npos) << err;
}

}  // namespace
}  // namespace engine
