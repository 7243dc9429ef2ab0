/*
 * Feeds short text scripts to a runner inside a real engine and checks the input, exit code and
 * messages that result. A script is parsed first, then advanced by engine frames until it
 * finishes, while a probe component notes what game code would see in each frame. The fixture
 * shares one engine, input and event log between the runner and the test. Further tests cover
 * rejected scripts, escaped output and the stored fuzz seeds.
 */
#include "engine/script/script_runner.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/component.h"
#include "engine/io/preference_store.h"
#include "tests/fuzz/inputs/script_runner_input.h"

namespace engine {
namespace {

// Records the pointer state it sees each frame.
class PointerProbe : public Component {
 public:
  explicit PointerProbe(Input* input) : input_(input) {}
  std::vector<std::string> seen;

 protected:
  void OnFrame() override {
    // Each note starts with the frame number, so the tests can check timing as well as order.
    std::string s = std::to_string(engine().time().frameCount) + ":";
    if (input_->pointerDown()) s += "down";
    if (input_->pointerUp()) s += "up";
    if (input_->KeyPressed("1")) s += "key1";
    if (input_->KeyHeld("left")) s += "left";
    // A note still ending in the colon saw no input, so idle frames leave no entry.
    if (s.back() != ':') seen.push_back(s);
  }

 private:
  Input* input_;
};

class ScriptTest : public ::testing::Test {
 protected:
  static ScriptProbes MakeProbes() {
    ScriptProbes probes;
    probes.centerOf = [](GameObject* o) { return std::optional<Vec2>(o->WorldPosition().xy()); };
    probes.textOf = [](GameObject* o) {
      return std::optional<std::string>(o->name() + " says hi");
    };
    return probes;
  }

  ScriptTest() {
    // Added ahead of the runner in the same stage, so that the input begins its frame before the
    // script presses or releases anything in it.
    engine.AddSystem(FrameStage::Input, &beginFrame);
    engine.AddSystem(FrameStage::Input, &runner);
  }

  // Runs frames until the script ends (or a limit).
  int Run(const std::string& text) {
    EXPECT_TRUE(runner.Parse("t.txt", text));
    // The cap of 10000 frames, about 166 seconds of game time, keeps a script that never finishes
    // from hanging the test.
    for (int i = 0; i < 10000 && !runner.finished(); ++i)
      engine.RunFrame(1.0 / 60);
    return runner.exitCode();
  }

  struct BeginFrame : FrameSystem {
    explicit BeginFrame(Input* i) : input(i) {}
    Input* input;
    void RunFrameStage(Engine&) override { input->BeginFrame(); }
  };

  // Declaration order matters here: the log is built from the engine's clock, and the runner from
  // the engine, input, log and probes, so the runner comes last and is destroyed first.
  Engine engine;
  Input input;
  EventLog log{engine.time()};
  ScriptProbes probes = MakeProbes();
  BeginFrame beginFrame{&input};
  ScriptRunner runner{engine, input, log, probes};
};

TEST_F(ScriptTest, TapIsDownAndUpOneFrameApartAndTheNextCommandWaitsForTheUp) {
  GameObject* button = engine.CreateObject("button");
  button->localPosition = {100, 200, 0};
  auto* probe = engine.CreateObject("probe")->AddComponent<PointerProbe>(&input);
  EXPECT_EQ(Run("frames 1\ntap button\nkey 1\n"), 0);
  // The frames command uses frame 1, so the tap goes down in 2 and up in 3. The key comes in 4
  // because the tap is not over until its release.
  EXPECT_EQ(probe->seen, (std::vector<std::string>{"2:down", "3:up", "4:key1"}));
  EXPECT_EQ(input.pointerPosition(), (Vec2{100, 200}));
}

TEST_F(ScriptTest, KeyLetsGoAtTheNextFrameAndHoldLastsUntilRelease) {
  auto* probe = engine.CreateObject("probe")->AddComponent<PointerProbe>(&input);
  EXPECT_EQ(Run("key left\nframes 1\nhold left\nframes 2\nrelease left\nframes 1\n"), 0);
  // The key shows in frame 1 only and is gone in 2. The hold starts in 3 and lasts through the two
  // frames that follow, 4 and 5; after the release nothing is noted.
  EXPECT_EQ(probe->seen, (std::vector<std::string>{"1:left", "3:left", "4:left", "5:left"}));
}

TEST_F(ScriptTest, WaitAdvancesWholeFrames) {
  EXPECT_EQ(Run("wait 1\n"), 0);
  EXPECT_EQ(engine.time().frameCount, 61u);  // 60 frames waited, the script ends in the next
}

TEST_F(ScriptTest, FailedExpectationReportsFileAndLine) {
  engine.SetBuildList({"SceneTitle"});
  engine.LoadSceneNow("SceneTitle");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Run("# comment\nexpect scene SceneTitle\n\nexpect scene SceneGame\nwait 5\n"), 1);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "t.txt:4: expected scene SceneGame, found SceneTitle\n");
  // The final wait would take 300 frames, so a count below 5 shows that the script stopped at the
  // failure.
  EXPECT_LT(engine.time().frameCount, 5u);
}

TEST_F(ScriptTest, ExpectationsTable) {
  GameObject* root = engine.CreateObject("Root");
  engine.CreateObject("hidden", root)->SetActive(false);
  engine.CreateObject("greeting", root);
  log.Record("analytics", {{"name", "game-food"}, {"params", nlohmann::json::object()}});
  log.Record("analytics", {{"name", "button-share"}, {"params", {{"scene", "title"}}}});
  log.Record("url", {{"url", "https://store.example/app"}});
  struct Case {
    const char* script;
    int exit;
  };
  // Text must match in full, while a URL matches by its beginning. Event expectations move forward
  // through the log: game-food then button-share passes, but the reverse fails because game-food
  // lies before the event already matched. An unknown kind of expectation fails rather than being
  // ignored.
  const Case cases[] = {
      {"expect inactive Root/hidden", 0},
      {"expect active Root/hidden", 1},
      {"expect active Root/missing", 1},
      {"expect text Root/greeting greeting says hi", 0},
      {"expect text Root/greeting greeting", 1},
      {"expect event game-food\nexpect event button-share scene=title", 0},
      {"expect event button-share scene=game", 1},
      {"expect event button-share\nexpect event game-food", 1},  // in order since the last
      {"expect no event popExit", 0},
      {"expect no event game-food", 1},
      {"expect no event button-share scene=game", 0},
      {"expect no event button-share scene=title", 1},
      {"expect url https://store.example/", 0},
      {"expect url https://other.example/", 1},
      {"expect sound chick stopped", 0},
      {"expect popup PopupExit", 1},
      {"expect nonsense here", 1},
  };
  for (const Case& c : cases) {
    // A fresh runner for each case starts its search at the beginning of the shared log and
    // carries no exit code over.
    ScriptRunner runner(engine, input, log, probes);
    engine.AddSystem(FrameStage::Input, &runner);
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(runner.Parse("t.txt", c.script));
    for (int i = 0; i < 100 && !runner.finished(); ++i)
      engine.RunFrame(1.0 / 60);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(runner.exitCode(), c.exit) << c.script;
    // The engine was given the address of a runner local to this loop, so it has to be taken out
    // before the runner is destroyed.
    engine.RemoveSystem(FrameStage::Input, &runner);
  }
}

TEST_F(ScriptTest, PrefSetsNumbersAsIntegersAndAnythingElseAsText) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("bk-script-pref-" + std::to_string(::getpid()));
  // The process id keeps parallel runs apart, and clearing the folder first drops preferences left
  // by an earlier process with the same id.
  std::filesystem::remove_all(dir);
  PreferenceStore prefs(dir);
  prefs.Load();
  runner.SetPreferences(&prefs);
  // The last command has no line break after it and must still run.
  EXPECT_EQ(Run("pref showEnding 1\npref petName Bo\nexpect pref showEnding 1\n"
                "expect pref petName Bo"),
            0);
  EXPECT_EQ(prefs.GetInt("showEnding", 0), 1);
  EXPECT_EQ(prefs.GetString("petName", ""), "Bo");
  std::filesystem::remove_all(dir);
}

TEST_F(ScriptTest, MalformedScriptsAreRejectedWithTheirLine) {
  const char* bad[] = {
      "jump 3", "tap", "wait", "drag 1 2 3", "type", "pref showEnding",
      // Numbers out of range: each would otherwise pass as a zero wait or overflow an int.
      "wait -1", "wait inf", "wait nan", "wait 36000000", "wait 1e999", "wait 5s", "frames 1.5",
      "frames 1e30", "frames -0.5", "erase 1e30", "erase -1", "erase 2.5", "tap_at nan 3",
      "down_at 1 1e30", "drag 0 0 10 10 inf", "drag 0 0 10 10 -1", "drag 0 0 inf 10 1",
      // A screenshot stays in its folder.
      "screenshot ../outside", "screenshot /tmp/x", "screenshot .."};
  for (const char* text : bad) {
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(runner.Parse("bad.txt", std::string("# first\n") + text)) << text;
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("bad.txt:2: ", 0), 0u) << text << ": " << err;
    // One line break means one message for each rejected script, with no follow-on errors.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
  // Values that must stay legal: zero durations and counts, negative or fractional coordinates,
  // and a full hour given either way, as 3600 seconds or as 3600 × 60 = 216000 frames.
  const char* good[] = {"wait 0",  "wait 3600",        "frames 216000",
                        "erase 0", "tap_at -5 1136.5", "drag 0 0 640 1136 0"};
  for (const char* text : good) {
    EXPECT_TRUE(runner.Parse("good.txt", text)) << text;
  }
}

TEST_F(ScriptTest, ScriptsThatTestNothingAreRejected) {
  // A wrong path in CI must fail rather than pass having run nothing.
  const std::string folder = ::testing::TempDir();
  const std::string empty = folder + "/empty_script.txt";
  std::FILE* f = std::fopen(empty.c_str(), "w");
  std::fputs("# only a comment\n\n", f);
  std::fclose(f);
  for (const std::string& path : {folder, empty, folder + "/no_such_script.txt"}) {
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(runner.Load(path)) << path;
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind(path + ":0: ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
}

TEST_F(ScriptTest, ControlBytesFromTheScriptAreEscapedWhenPrinted) {
  engine.SetBuildList({"SceneTitle"});
  engine.LoadSceneNow("SceneTitle");
  // The first script has the escape byte in its command word, the second in the argument of a
  // known command, so both kinds of message are covered.
  for (const char* script : {"\x1b[2Jclear 1", "expect scene \x1b]0;title\x07"}) {
    ::testing::internal::CaptureStderr();
    // The message may come from parsing or from running, so a script that parses is also run
    // before the output is read.
    if (runner.Parse("t.txt", script)) {
      for (int i = 0; i < 10 && !runner.finished(); ++i)
        engine.RunFrame(1.0 / 60);
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find_first_of("\x1b\x07"), std::string::npos) << err;
    // The byte must appear in escaped form; merely dropping it would hide what the script
    // contained.
    EXPECT_NE(err.find("\\x1b"), std::string::npos) << err;
  }
}

TEST_F(ScriptTest, DragHoldsThePointerAndEndsWithUpAtTheEnd) {
  auto* probe = engine.CreateObject("probe")->AddComponent<PointerProbe>(&input);
  EXPECT_EQ(Run("drag 0 0 100 0 0.5\n"), 0);
  ASSERT_EQ(probe->seen.size(), 2u);
  EXPECT_EQ(probe->seen[0], "1:down");
  // Half a second is 30 frames, so a press in frame 1 is released in frame 31. The frames between
  // show no new press, only a held pointer.
  EXPECT_EQ(probe->seen[1], "31:up");
  EXPECT_EQ(input.pointerPosition(), (Vec2{100, 0}));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(ScriptFuzzSeeds, EverySeedReadsAndRuns) {
  // The script fuzzer's seeds, inputs that once failed included, replayed in every build.
  int seeds = 0;
  for (const auto& file : std::filesystem::directory_iterator(std::filesystem::path(BK_FIXTURES) /
                                                              "fuzz/script_runner")) {
    // Binary mode keeps the seed's bytes exactly as stored, with no line ending conversion on any
    // platform.
    std::ifstream in(file.path(), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ::testing::internal::CaptureStderr();
    FuzzScriptInput(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    ::testing::internal::GetCapturedStderr();
    ++seeds;
  }
  // Without this, an empty seed folder would pass having replayed nothing.
  EXPECT_GT(seeds, 0);
}

}  // namespace
}  // namespace engine
