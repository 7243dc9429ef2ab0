/*
 * Drives sound players through a real Engine whose audio goes to a silent backend, so plays, stops
 * and positions can be checked by counting frames. The fixture installs the service, points it at
 * generated WAV files and logs the start and stop reports it sends out. Tests start players, step
 * the engine in frames of 1/60 s, then compare the drained log with the expected order of events.
 * The tests outside the fixture cover clip names, file lookup and an engine that has no service
 * yet.
 */
#include "engine/audio/audio_service.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/audio/audio_components.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/silent_audio_backend.h"
#include "engine/audio/sound_player.h"
#include "engine/core/engine.h"
#include "engine/io/component_registry.h"
#include "tests/engine/audio/audio_test_support.h"

namespace engine {
namespace {

using Log = std::vector<std::string>;

// An engine with the silent backend, clips under a temp folder ("Sounds/short" lasts 0.1 s,
// "Sounds/long" 1 s), and every start and stop written to `log`.
class AudioServiceTest : public ::testing::Test {
 protected:
  // Lengths follow from frames over rate: 800 / 8000 = 0.1 s and 8000 / 8000 = 1 s.
  AudioServiceTest() {
    test::WriteSound(folder, "Sounds/short.wav", test::WavBytes(8000, 1, 800));
    test::WriteSound(folder, "Sounds/long.wav", test::WavBytes(8000, 1, 8000));
    auto backend = std::make_unique<SilentAudioBackend>();
    // The raw pointer has to be taken before the move below, which hands the backend over and
    // leaves the unique_ptr empty.
    silent = backend.get();
    audio = &AudioService::Install(engine, std::move(backend));
    audio->SetClipResolver(AudioService::FolderResolver(folder.path()));
    audio->OnSoundChanged.Add(
        [this](const std::string& name, bool started) {
          log.push_back(name + (started ? " start" : " stop"));
        },
        this);
  }

  // Objects may share the default name, since tests hold on to the returned pointer and do not
  // look players up.
  SoundPlayer* MakePlayer(const std::string& clip, const std::string& name = "audioSource") {
    auto* player = engine.CreateObject(name)->AddComponent<SoundPlayer>();
    player->SetClip(clip);
    return player;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i)
      engine.RunFrame(1.0 / 60);
  }
  // Returns the events logged since the last call and leaves the log empty, so each check sees
  // only what happened after the previous one.
  Log Take() { return std::exchange(log, {}); }

  // Declared before the engine and so destroyed after it: the clip files exist for as long as the
  // engine does.
  test::TempFolder folder;
  Log log;  // outlives the engine, whose teardown still reports stops
  Engine engine;
  AudioService* audio = nullptr;
  SilentAudioBackend* silent = nullptr;
};

TEST_F(AudioServiceTest, PlayerReportsStartStopRestartAndNaturalEnd) {
  SoundPlayer* shortOne = MakePlayer("Sounds/short");
  SoundPlayer* longOne = MakePlayer("Sounds/long");

  shortOne->Play();
  longOne->Play();
  EXPECT_TRUE(shortOne->isPlaying());
  EXPECT_TRUE(audio->IsPlaying("short"));
  Frames(5);  // 0.083 s
  EXPECT_TRUE(audio->IsPlaying("short"));
  // Five frames stay short of the 0.1 s clip, so there are two starts and no stop yet.
  EXPECT_EQ(Take(), (Log{"short start", "long start"}));

  Frames(2);  // past 0.1 s: the end is seen at the start of the frame
  EXPECT_FALSE(shortOne->isPlaying());
  EXPECT_FALSE(audio->IsPlaying("short"));
  EXPECT_EQ(Take(), (Log{"short stop"}));

  // Playing again restarts from the beginning; the two plays do not overlap.
  EXPECT_GT(longOne->time(), 0.1);
  longOne->Play();
  EXPECT_EQ(longOne->time(), 0);
  // A restart is reported as a start alone; the play it cuts off gets no stop.
  EXPECT_EQ(Take(), (Log{"long start"}));

  longOne->Stop();
  // The second call finds nothing playing and must not report another stop.
  longOne->Stop();
  EXPECT_FALSE(audio->IsPlaying("long"));
  EXPECT_EQ(Take(), (Log{"long stop"}));
}

// Thirty frames are 0.5 s, five lengths of the 0.1 s clip. A position still below 0.1 shows that
// the loop wraps, and the single start in the log shows that wrapping is not reported.
TEST_F(AudioServiceTest, LoopingPlayerPlaysOnSilentlyUntilTurnedUp) {
  SoundPlayer* music = MakePlayer("Sounds/short");
  music->SetVolume(0);
  music->SetLoop(true);
  music->Play();
  Frames(30);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_LT(music->time(), 0.1);
  EXPECT_EQ(Take(), (Log{"short start"}));

  // Turning the music up reaches the running voice at once (the silent backend numbers voices
  // from 1).
  EXPECT_EQ(silent->Volume(1), 0);
  music->SetVolume(0.55f);
  EXPECT_EQ(silent->Volume(1), 0.55f);
  EXPECT_TRUE(Take().empty());
}

TEST_F(AudioServiceTest, SwitchingThePlayerOffStopsItsSound) {
  SoundPlayer* plain = MakePlayer("Sounds/long", "plain");
  SoundPlayer* awake = MakePlayer("Sounds/short", "awake");
  // Set after the component was added, so the test starts the first sound itself; the flag counts
  // when the object is switched on again.
  awake->playOnAwake = true;
  awake->SetLoop(true);
  plain->Play();
  awake->Play();
  Take();

  plain->gameObject().SetActive(false);
  awake->gameObject().SetActive(false);
  EXPECT_FALSE(plain->isPlaying());
  // No frame has run since the objects were switched off, so the stops are reported from within
  // SetActive, in call order.
  EXPECT_EQ(Take(), (Log{"long stop", "short stop"}));

  // Back on: only the play-on-awake player starts by itself.
  plain->gameObject().SetActive(true);
  awake->gameObject().SetActive(true);
  EXPECT_FALSE(plain->isPlaying());
  EXPECT_TRUE(awake->isPlaying());
  EXPECT_EQ(Take(), (Log{"short start"}));

  // An inactive player does not play.
  plain->gameObject().SetActive(false);
  // Keeps whatever the refused play prints out of the test output; the text is dropped, not
  // checked.
  testing::internal::CaptureStderr();
  plain->Play();
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(plain->isPlaying());

  // This clip loops and would not end by itself, so the stop logged below can only come from the
  // destruction, which is checked after one more frame.
  engine.Destroy(&awake->gameObject());
  Frames(1);
  EXPECT_FALSE(audio->IsPlaying("short"));
  EXPECT_EQ(Take(), (Log{"short stop"}));
}

// Clips are shared by resolved file, not by the name given. Had "Sounds/long" and
// "Sounds/long.wav" been loaded separately they would have taken ids 0 and 1, and "Sounds/short"
// would get 2.
TEST_F(AudioServiceTest, EachClipIsLoadedOncePerFile) {
  SoundPlayer* a = MakePlayer("Sounds/long");
  SoundPlayer* b = MakePlayer("Sounds/long.wav");  // the same file by its full name
  EXPECT_TRUE(a->HasClip());
  EXPECT_TRUE(b->HasClip());
  const ClipId id = audio->LoadClip("Sounds/long");
  EXPECT_EQ(id, 0);
  // The silent backend numbers clips in load order: one load so far.
  EXPECT_EQ(audio->LoadClip("Sounds/short"), 1);
}

TEST_F(AudioServiceTest, MissingClipIsReportedOnceAndStaysSilent) {
  testing::internal::CaptureStderr();
  SoundPlayer* a = MakePlayer("Sounds/nope");
  SoundPlayer* b = MakePlayer("Sounds/nope");
  // Two players trying twice make four attempts at the same missing clip, yet only one line may
  // reach stderr.
  for (int i = 0; i < 2; ++i) {
    a->Play();
    b->Play();
  }
  Frames(2);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(a->isPlaying());
  EXPECT_FALSE(audio->IsPlaying("nope"));
  EXPECT_FALSE(a->HasClip());
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  // With neither an .ogg nor a .wav on disk the resolver falls back to the .ogg name, so that is
  // the path in the message.
  EXPECT_NE(err.find("Sounds/nope.ogg"), std::string::npos) << err;
}

// There are two kinds of pause. SetPaused on the service freezes positions while players still
// read as playing; Pause on one player makes it read as stopped until UnPause. Neither is
// reported, so the log ends with just the first start.
TEST_F(AudioServiceTest, PausingHoldsEverySoundWhereItIs) {
  SoundPlayer* player = MakePlayer("Sounds/long");
  player->Play();
  Frames(6);
  const double at = player->time();
  audio->SetPaused(true);
  // Ten times the length of the clip, so a voice that kept moving would have ended long before the
  // checks.
  Frames(600);  // ten seconds in the background
  EXPECT_TRUE(player->isPlaying());
  EXPECT_TRUE(audio->IsPlaying("long"));
  EXPECT_EQ(player->time(), at);
  audio->SetPaused(false);
  Frames(6);
  // Six frames before the pause and six after it give twice the first position; the 600 in between
  // add nothing.
  EXPECT_NEAR(player->time(), 2 * at, 1e-6);

  // A player paused on its own reads as not playing until it goes on.
  player->Pause();
  Frames(6);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_FALSE(audio->IsPlaying("long"));
  player->UnPause();
  EXPECT_TRUE(player->isPlaying());
  EXPECT_NEAR(player->time(), 2 * at, 1e-6);
  EXPECT_EQ(Take(), (Log{"long start"}));
}

// Handlers run while the service is still working through the sounds that ended, so it must cope
// with players changing under it. Here b has both run out and been switched off, but its stop may
// be reported only once.
TEST_F(AudioServiceTest, StopHandlersMayStopAndRestartPlayers) {
  SoundPlayer* a = MakePlayer("Sounds/short", "a");
  SoundPlayer* b = MakePlayer("Sounds/short", "b");
  SoundPlayer* c = MakePlayer("Sounds/long", "c");
  a->Play();
  b->Play();
  c->Play();
  // Both short clips end in one frame; the first report switches b off and restarts c.
  bool first = true;
  audio->OnSoundChanged.Add([&](const std::string& name, bool started) {
    if (name != "short" || started || !first) return;
    // Cleared before the calls below, because switching b off reports a "short" stop of its own
    // and enters this handler again.
    first = false;
    b->gameObject().SetActive(false);
    c->Play();
  });
  Take();
  Frames(7);
  // The second stop comes from switching b off inside the handler, which is why it precedes the
  // restart of c.
  EXPECT_EQ(Take(), (Log{"short stop", "short stop", "long start"}));
  EXPECT_TRUE(c->isPlaying());
  EXPECT_FALSE(b->isPlaying());
}

// Setting another clip stops the running sound at once but does not start the new one; that waits
// for Play.
TEST_F(AudioServiceTest, ChangingTheClipStopsTheOldSound) {
  SoundPlayer* player = MakePlayer("Sounds/long");
  player->Play();
  player->SetClip("Sounds/short");
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(player->clipName(), "short");
  player->Play();
  EXPECT_EQ(Take(), (Log{"long start", "long stop", "short start"}));
}

TEST_F(AudioServiceTest, ReplacedServiceLeavesItsPlayersStoppedButUsable) {
  SoundPlayer* player = MakePlayer("Sounds/long");
  player->Play();
  AudioService& fresh = AudioService::Install(engine, std::make_unique<SilentAudioBackend>());
  // The resolver belongs to a service, so the new one is given its own before the player looks up
  // its clip. From here on the test uses `fresh`, as the fixture's `audio` and `silent` refer to
  // the replaced pair.
  fresh.SetClipResolver(AudioService::FolderResolver(folder.path()));
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(player->time(), 0);
  player->Play();
  Frames(1);
  EXPECT_TRUE(player->isPlaying());
  EXPECT_TRUE(fresh.IsPlaying("long"));
}

// A known sound extension is cut, but other text after a dot is part of the name, so "ending.bgm"
// stays whole.
TEST(AudioServiceNames, ClipNameIsTheLastPartWithoutExtension) {
  const struct {
    const char* clip;
    const char* name;
  } cases[] = {{"Sounds/chick", "chick"},
               {"/a/b/chick.ogg", "chick"},
               {"door.wav", "door"},
               {"Bramblekin_ost", "Bramblekin_ost"},
               {"Sounds/ending.bgm", "ending.bgm"}};
  for (const auto& c : cases)
    EXPECT_EQ(AudioService::ClipName(c.clip), c.name) << c.clip;
}

TEST(AudioServiceNames, FolderResolverPrefersOggAndKeepsGivenNames) {
  test::TempFolder folder;
  // Empty files are enough, since the resolver picks by name and existence and does not parse the
  // contents.
  test::WriteSound(folder, "Sounds/both.ogg", "");
  test::WriteSound(folder, "Sounds/both.wav", "");
  test::WriteSound(folder, "Sounds/wavonly.wav", "");
  const auto resolve = AudioService::FolderResolver(folder.path());
  const std::string root = folder.path().string();
  EXPECT_EQ(resolve("Sounds/both"), root + "/Sounds/both.ogg");
  EXPECT_EQ(resolve("Sounds/wavonly"), root + "/Sounds/wavonly.wav");
  EXPECT_EQ(resolve("Sounds/both.wav"), root + "/Sounds/both.wav");
  // When nothing matches, the answer is still a path, the .ogg one, which gives the later load
  // error a file to name.
  EXPECT_EQ(resolve("Sounds/none"), root + "/Sounds/none.ogg");
  EXPECT_EQ(resolve("/abs/clip.ogg"), "/abs/clip.ogg");
}

TEST_F(AudioServiceTest, GameSoundsPlayFromTheAssets) {
  audio->SetClipResolver(
      AudioService::FolderResolver(std::string(BK_SOURCE_ASSETS) + "/Resources"));
  SoundPlayer* chick = MakePlayer("Sounds/chick");
  chick->Play();
  // The clip has 7021 samples at 22050 Hz, about 0.318 s: 18 frames (0.3 s) fall short of the end
  // and 20 (0.333 s) pass it.
  Frames(18);  // 0.3 s of a 0.318 s clip
  EXPECT_TRUE(audio->IsPlaying("chick"));
  Frames(2);
  EXPECT_FALSE(audio->IsPlaying("chick"));
}

TEST_F(AudioServiceTest, SceneDataBuildsPlayersAndListeners) {
  ComponentRegistry registry;
  RegisterAudioComponents(registry);
  const auto* source = registry.Find("SoundPlayer");
  ASSERT_NE(source, nullptr);

  const auto fields = nlohmann::json::parse(
      R"({"clip": "Sounds/long", "volume": 0.5, "loop": true, "playOnAwake": true})");
  FieldReader reader(fields);
  auto made = (*source)(reader);
  // Has to come after the maker has run, as it looks for fields that nobody has read.
  reader.ReportUnreadFields();
  EXPECT_TRUE(reader.ok()) << (reader.errors().empty() ? "" : reader.errors().front());
  auto* player = dynamic_cast<SoundPlayer*>(made.get());
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->clip(), "Sounds/long");
  EXPECT_EQ(player->volume(), 0.5f);
  EXPECT_TRUE(player->loop());
  // Adding the finished component to an active object is what starts it, because playOnAwake was
  // already set from the data.
  engine.CreateObject("music")->AddComponent(made);
  EXPECT_TRUE(player->isPlaying());

  const auto loud = nlohmann::json::parse(R"({"clip": "Sounds/long", "volume": 1.5})");
  FieldReader loudReader(loud);
  (*source)(loudReader);
  // Scene data with a volume above 1 is an error, whereas the silent backend clamps such a value.
  EXPECT_FALSE(loudReader.ok());

  ASSERT_NE(registry.Find("AudioListener"), nullptr);
}

// The second listener draws a warning as it is added but stays in reserve: it takes over as soon
// as the object of the first is switched off.
TEST_F(AudioServiceTest, OnlyTheFirstListenerIsUsed) {
  auto* first = engine.CreateObject("first")->AddComponent<AudioListener>();
  testing::internal::CaptureStderr();
  auto* second = engine.CreateObject("second")->AddComponent<AudioListener>();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("second audio listener at 'second'"), std::string::npos) << err;
  EXPECT_TRUE(first->isCurrent());
  EXPECT_FALSE(second->isCurrent());
  first->gameObject().SetActive(false);
  EXPECT_TRUE(second->isCurrent());
  EXPECT_EQ(audio->listener(), second);
}

TEST(AudioServiceAbsent, PlayerWithoutAServiceIsSilentUntilOneIsInstalled) {
  test::TempFolder folder;
  // The clip is given by its full path, so the service installed later needs no resolver to find
  // it.
  const std::string clip = test::WriteSound(folder, "tone.wav", test::WavBytes(8000, 1, 8000));
  Engine engine;
  auto* player = engine.CreateObject("audioSource")->AddComponent<SoundPlayer>();
  player->SetClip(clip);
  player->Play();
  EXPECT_FALSE(player->isPlaying());
  EXPECT_FALSE(player->HasClip());
  AudioService& audio = AudioService::Install(engine, std::make_unique<SilentAudioBackend>());
  // The clip set before the install is still remembered; the earlier failed lookup must not stick
  // to the player.
  player->Play();
  EXPECT_TRUE(player->isPlaying());
  EXPECT_TRUE(audio.IsPlaying("tone"));
}

}  // namespace
}  // namespace engine
