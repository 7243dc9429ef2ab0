// What every AudioBackend promises (engine/audio/audio_backend.h), checked on both: the silent
// backend that headless runs use and the SDL_mixer one on SDL's "dummy" driver, so the two
// cannot drift apart. The dummy device consumes sound in real time, so time passes there by
// waiting on the wall clock; the silent backend is simply advanced.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/audio/silent_audio_backend.h"
#include "engine/backend/sdl/mixer_backend.h"
#include "tests/engine/audio/audio_test_support.h"

namespace engine {
namespace {

struct Silent {
  static constexpr const char* kName = "Silent";
  static std::unique_ptr<AudioBackend> Open() { return std::make_unique<SilentAudioBackend>(); }
  static void Pass(AudioBackend& backend, double seconds) { backend.Advance(seconds); }
};

struct SdlMixer {
  static constexpr const char* kName = "SdlMixerOnDummyDriver";
  static std::unique_ptr<AudioBackend> Open() {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The variable has to be set before this call, because SDL reads it when its audio subsystem
    // starts; set later, it would not select the driver.
    return SdlMixerBackend::Open();
  }
  static void Pass(AudioBackend& backend, double seconds) {
    // Sleeping and advancing go in matching 5 ms steps, so the backend's clock keeps close to the
    // device's. A Pass of 0.2 takes about 40 rounds.
    for (double left = seconds; left > 0; left -= 0.005) {
      SDL_Delay(5);
      backend.Advance(0.005);
    }
  }
};

// GoogleTest calls GetName for each type in the list, so a result reads
// AudioBackendContract/Silent instead of AudioBackendContract/0.
struct BackendNames {
  template <class T>
  static std::string GetName(int) {
    return T::kName;
  }
};

template <class Backend>
class AudioBackendContract : public ::testing::Test {
 protected:
  void SetUp() override {
    ::testing::internal::CaptureStderr();
    // What the backend prints while opening is captured so that the skip message can give the
    // reason. The capture ends before the check below, since a skip returns from SetUp at once.
    backend = Backend::Open();
    const std::string err = ::testing::internal::GetCapturedStderr();
    // After a skip or a failed assertion in SetUp the test body does not run, so the bodies can
    // use the backend without a null check.
    if (!backend) GTEST_SKIP() << "audio cannot open here: " << err;
    // 2205 mono samples at 22050 Hz last 0.1 s, the length the tests below count on.
    tenth =
        backend->LoadClip(test::WriteSound(folder, "tenth.wav", test::WavBytes(22050, 1, 2205)));
    ASSERT_NE(tenth, kNoClip);
  }

  void Pass(double seconds) { Backend::Pass(*backend, seconds); }
  // Lets time pass until `voice` ends, for at most two seconds.
  bool PlaysOut(VoiceId voice) {
    // The limit is twenty times the clip's length. A voice that never ends makes this return false
    // instead of hanging the run.
    for (int i = 0; i < 400 && backend->IsPlaying(voice); ++i)
      Pass(0.005);
    return !backend->IsPlaying(voice);
  }

  // Declared before the backend and so destroyed after it: the folder outlives the backend that
  // loaded from it.
  test::TempFolder folder;
  std::unique_ptr<AudioBackend> backend;
  ClipId tenth = kNoClip;
};

using Backends = ::testing::Types<Silent, SdlMixer>;
TYPED_TEST_SUITE(AudioBackendContract, Backends, BackendNames);

TYPED_TEST(AudioBackendContract, ClipPlaysToItsEndThenReadsStopped) {
  // The typed test is a template with a dependent base class, so fixture members need `this->` to
  // be found.
  AudioBackend& b = *this->backend;
  EXPECT_NEAR(b.ClipDuration(this->tenth), 0.1, 0.005);
  const VoiceId voice = b.Play(this->tenth, 0.5f, false);
  ASSERT_NE(voice, kNoVoice);
  EXPECT_TRUE(b.IsPlaying(voice));
  EXPECT_TRUE(this->PlaysOut(voice));
  // A voice that has ended reports 0, not the clip's length.
  EXPECT_EQ(b.Position(voice), 0);
}

TYPED_TEST(AudioBackendContract, LoopingVoicePlaysPastItsLength) {
  AudioBackend& b = *this->backend;
  const VoiceId voice = b.Play(this->tenth, 0, true);
  // Two and a half times the clip's length, so a voice that did not loop would have ended by now.
  this->Pass(0.25);
  EXPECT_TRUE(b.IsPlaying(voice));
  // The position wraps with the loop instead of adding up: after 0.25 s it is near 0.05. The 1e-9
  // only absorbs rounding.
  EXPECT_LT(b.Position(voice), 0.1 + 1e-9);
}

TYPED_TEST(AudioBackendContract, StopEndsOnlyThatVoiceAndStaleIdsStayStopped) {
  AudioBackend& b = *this->backend;
  // One id goes stale by playing out and the other by Stop, so both ways of ending are covered.
  const VoiceId ended = b.Play(this->tenth, 1, false);
  ASSERT_TRUE(this->PlaysOut(ended));
  const VoiceId stopped = b.Play(this->tenth, 1, true);
  const VoiceId other = b.Play(this->tenth, 1, true);
  b.Stop(stopped);
  // Stopping the same voice twice must do nothing the second time.
  b.Stop(stopped);
  const VoiceId current = b.Play(this->tenth, 1, true);
  EXPECT_NE(current, kNoVoice);
  EXPECT_NE(current, ended);  // ids are never reused
  EXPECT_NE(current, stopped);
  // None of these calls may revive a stale voice or reach a live one; the two checks after the
  // loop cover the live ones.
  for (const VoiceId stale : {ended, stopped}) {
    b.Pause(stale);
    b.Resume(stale);
    b.SetVolume(stale, 1);
    b.Stop(stale);
    EXPECT_FALSE(b.IsPlaying(stale));
    EXPECT_EQ(b.Position(stale), 0);
  }
  EXPECT_TRUE(b.IsPlaying(other));
  EXPECT_TRUE(b.IsPlaying(current));
}

TYPED_TEST(AudioBackendContract, PausedVoicesDoNotEndAndOwnPausesOutlastResumeAll) {
  AudioBackend& b = *this->backend;
  // `held` is paused by PauseAll alone, `own` by its own Pause as well, and `late` only by
  // starting during the pause.
  const VoiceId held = b.Play(this->tenth, 1, false);
  const VoiceId own = b.Play(this->tenth, 1, false);
  b.Pause(own);
  b.PauseAll();
  const VoiceId late = b.Play(this->tenth, 1, false);  // starts paused, as the rest are
  this->Pass(0.2);                                     // twice the clip's length
  for (const VoiceId voice : {held, own, late})
    EXPECT_TRUE(b.IsPlaying(voice));

  b.ResumeAll();
  EXPECT_TRUE(this->PlaysOut(held));
  EXPECT_TRUE(this->PlaysOut(late));
  EXPECT_TRUE(b.IsPlaying(own));  // paused on its own: still held
  b.Resume(own);
  EXPECT_TRUE(this->PlaysOut(own));
}

TYPED_TEST(AudioBackendContract, UnreadableFilesAndUnknownClipsGiveNothingWithALine) {
  AudioBackend& b = *this->backend;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(b.LoadClip(this->folder.path().string() + "/missing.ogg"), kNoClip);
  EXPECT_EQ(b.LoadClip(test::WriteSound(this->folder, "junk.ogg", "OggS but not really")), kNoClip);
  EXPECT_EQ(b.Play(kNoClip, 1, false), kNoVoice);
  // Only one clip has loaded, so this id was never given out.
  EXPECT_EQ(b.Play(this->tenth + 99, 1, false), kNoVoice);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("missing.ogg"), std::string::npos) << err;
  EXPECT_NE(err.find("junk.ogg"), std::string::npos) << err;
  EXPECT_EQ(b.ClipDuration(kNoClip), 0);
  EXPECT_EQ(b.ClipDuration(this->tenth + 99), 0);
}

TYPED_TEST(AudioBackendContract, BadTimeAndVolumeAreHarmless) {
  AudioBackend& b = *this->backend;
  const VoiceId voice = b.Play(this->tenth, std::nanf(""), true);
  ASSERT_NE(voice, kNoVoice);
  for (const float volume : {-1.0f, 3.0f, std::nanf("")})
    b.SetVolume(voice, volume);
  // Time that is negative or not a number must neither end the voice nor move it outside the clip.
  b.Advance(-1);
  b.Advance(std::nan(""));
  EXPECT_TRUE(b.IsPlaying(voice));
  // Comparisons with NaN are false, so this also fails if a bad time has turned the position into
  // NaN.
  EXPECT_GE(b.Position(voice), 0);
  EXPECT_LT(b.Position(voice), 0.1 + 1e-9);
}

}  // namespace
}  // namespace engine
