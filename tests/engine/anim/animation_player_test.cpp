/*
 * Tests clip playback from whole engine frames: the order of events, the pose written to objects,
 * layers, restarts, and what happens when a handler changes the player during an event. The
 * fixture builds a small object tree, puts its clips in a shared library, and gives each test a
 * player with a Recorder on the same object. A test then calls Frames to move time and compares
 * the event log and the objects' values. Play applies its pose at once but leaves events to the
 * next advance, so many checks come in two steps, before and after a frame.
 */
#include "engine/anim/animation_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/anim_registry.h"
#include "engine/anim/animation_system.h"
#include "engine/anim/clip_events.h"
#include "engine/core/engine.h"
#include "engine/io/component_registry.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

using Log = std::vector<std::string>;

// Logs every clip event it gets; `react` lets a test act from inside the handler.
class Recorder : public Component, public ClipEventReceiver {
 public:
  explicit Recorder(Log& log) : log_(log) {}
  // Writes "name", or "name(arg)" when there is an argument. The entry is logged before react
  // runs, so the event that triggers a reaction is in the log ahead of whatever the reaction
  // causes.
  void OnClipEvent(std::string_view function, std::string_view arg) override {
    std::string entry(function);
    if (!arg.empty()) entry.append("(").append(arg).append(")");
    log_.push_back(std::move(entry));
    if (react) react(function);
  }
  std::function<void(std::string_view)> react;

 private:
  Log& log_;
};

// Maps each state name to the clip path "Animations/<name>", so a state and its clip share a name
// here. An empty defaultState leaves the layer with nothing playing until Play is called.
AnimationLayerSpec Layer(std::string defaultState, std::vector<std::string> states) {
  AnimationLayerSpec spec;
  spec.defaultState = std::move(defaultState);
  for (auto& s : states)
    spec.states.emplace(s, "Animations/" + s);
  return spec;
}

// A pet with a body and a light on it, and clips in memory under "Animations/<name>".
class AnimationPlayerTest : public ::testing::Test {
 protected:
  AnimationPlayerTest() {
    AnimationSystem::Install(engine);
    // Provided before a player exists, so that players use this library with its in-memory clips
    // instead of one made on demand.
    engine.Provide(library);
    pet = engine.CreateObject("pet");
    body = engine.CreateObject("body", pet);
    light = engine.CreateObject("light", body);
    // Values no clip starts from, so a restored pose can be told from an animated one; z = 3 also
    // shows whether two-number position keys touch the third coordinate.
    body->localPosition = {1, 2, 3};
    body->localScale = {2, 2, 2};

    AddClip("once", R"({"name": "pet@once", "length": 1,
      "tracks": [{"path": "body", "property": "position", "keys": [[0, [0, 0]], [1, [10, 20]]]}],
      "events": [{"time": 0, "function": "_OnStart"}, {"time": 0.5, "function": "mid"},
                 {"time": 1, "function": "_OnFinish"}]})");
    AddClip("loop", R"({"name": "pet@loop", "length": 1, "loop": true,
      "events": [{"time": 0, "function": "_OnStart"}, {"time": 0.5, "function": "mid"},
                 {"time": 1, "function": "_OnFinish"}]})");
    AddClip("blink", R"({"name": "blink", "length": 0.1, "loop": true,
      "events": [{"time": 0, "function": "a"}, {"time": 0.1, "function": "b"}]})");
    // Two events at the same time: they must fire in the order written, and the first can cut off
    // the second.
    AddClip("twice", R"({"name": "twice", "length": 1,
      "events": [{"time": 0.5, "function": "first"}, {"time": 0.5, "function": "second"}]})");
    AddClip("lamp", R"({"name": "lamp", "length": 1.5, "tracks": [{"path": "body/light",
      "property": "active", "interpolation": "linear",
      "keys": [[0, true], [0.5, false], [1, true]]}]})");
    // The keys are out of order and leave gaps before 0.25 and after 0.75, where the nearest key's
    // value has to hold.
    AddClip("slide", R"({"name": "slide", "length": 1, "tracks": [{"path": "body",
      "property": "position", "keys": [[0.75, [10, 20]], [0.25, [0, 0]]]}]})");
    AddClip("grow", R"({"name": "grow", "length": 1, "tracks": [{"path": "body",
      "property": "scale", "keys": [[0, [1, 1]], [1, [3, 3]]]}]})");
    AddClip("pin", R"({"name": "pin", "length": 1, "tracks": [{"path": "body",
      "property": "position", "keys": [[0, [100, 100]]]}]})");
  }

  void AddClip(const std::string& name, std::string_view json) {
    std::string error;
    auto clip = ParseAnimationClip(nlohmann::json::parse(json), error);
    // ASSERT returns from this function only, which is why it sits in a void helper: the macro
    // cannot be used directly in the constructor.
    ASSERT_TRUE(clip) << name << ": " << error;
    library->Add("Animations/" + name, std::move(*clip));
  }
  AnimationPlayer* MakePlayer(std::vector<AnimationLayerSpec> layers, bool playOnStart = true) {
    // The recorder goes on the player's own object, where the clip events are delivered. Call this
    // once per test, or `recorder` will point at the second one only.
    recorder = pet->AddComponent<Recorder>(log);
    return pet->AddComponent<AnimationPlayer>(std::move(layers), playOnStart);
  }
  // The default step of 0.25 is exact in binary, so repeated steps land precisely on key and event
  // times such as 0.5 and 1.
  void Frames(int n, double dt = 0.25) {
    for (int i = 0; i < n; ++i)
      engine.RunFrame(dt);
  }

  Log log;  // declared before the engine, so it outlives the recorders writing to it
  Engine engine;
  // Clips added in memory sit beside the fixture files, so "broken", which no test adds, is read
  // from disk.
  std::shared_ptr<AnimationLibrary> library =
      std::make_shared<AnimationLibrary>(BK_FIXTURES "/anim");
  GameObject* pet = nullptr;
  GameObject* body = nullptr;
  GameObject* light = nullptr;
  Recorder* recorder = nullptr;
};

struct EventCase {
  const char* clip;
  double step;
  int frames;
  Log expected;
};

void PrintTo(const EventCase& c, std::ostream* out) {
  *out << c.clip << " in steps of " << c.step << " s";
}

class AnimationPlayerEvents : public AnimationPlayerTest,
                              public ::testing::WithParamInterface<EventCase> {};

TEST_P(AnimationPlayerEvents, FireInTimeOrderOncePerPass) {
  const EventCase& c = GetParam();
  MakePlayer({Layer(c.clip, {c.clip})});
  // MakePlayer has already started the default state, yet "_OnStart" at time 0 is held back until
  // a frame runs.
  EXPECT_TRUE(log.empty()) << "start events wait for the first advance";
  Frames(c.frames, c.step);
  EXPECT_EQ(log, c.expected);
}

// With steps of 0.25, "loop" ends its passes on frames 4 and 8, so frame 9 adds only the third
// "_OnStart". For "blink", 0.25 s over a length of 0.1 is 2.5 passes: a and b twice, then a.
INSTANTIATE_TEST_SUITE_P(Cases, AnimationPlayerEvents,
                         ::testing::Values(
                             // Held on its last frame afterwards: the end fires once.
                             EventCase{"once", 0.25, 8, {"_OnStart", "mid", "_OnFinish"}},
                             // Each pass ends, then the next one starts on the following advance.
                             EventCase{"loop",
                                       0.25,
                                       9,
                                       {"_OnStart", "mid", "_OnFinish", "_OnStart", "mid",
                                        "_OnFinish", "_OnStart"}},
                             // One long frame crosses two and a half passes.
                             EventCase{"blink", 0.25, 1, {"a", "b", "a", "b", "a"}}));

TEST_F(AnimationPlayerTest, NonLoopingClipIsStillReportedOnceHeld) {
  AnimationPlayer* player = MakePlayer({Layer("once", {"once"})});
  // Six frames make 1.5 s, past the length of 1; time and pose stay at the end.
  Frames(6);
  // Reports the name inside the clip, "pet@once", while currentState gives the state's name,
  // "once".
  EXPECT_EQ(player->PlayingClipNames(), (std::vector<std::string>{"pet@once"}));
  EXPECT_EQ(player->currentState(), "once");
  EXPECT_FLOAT_EQ(player->normalizedTime(), 1);
  EXPECT_EQ(body->localPosition, (Vec3{10, 20, 3}));
}

TEST_F(AnimationPlayerTest, PlayRestartsFromTheGivenNormalizedTime) {
  struct Case {
    float from;
    float x;   // body x right after Play
    Log next;  // events of the following 0.25 s
  };
  AnimationPlayer* player = MakePlayer({Layer("once", {"once"})});
  // Starting at 0.5 puts x halfway from 0 to 10, at 5. An event exactly at the start time still
  // fires, so "mid" is due, but the earlier "_OnStart" is skipped.
  for (const Case& c : {Case{0, 0, {"_OnStart"}}, Case{0.5f, 5, {"mid"}}}) {
    // Moves the player away from its start first, so Play has something to reset.
    Frames(3);
    log.clear();

    player->Play("once", 0, c.from);
    EXPECT_FLOAT_EQ(player->normalizedTime(), c.from);
    EXPECT_FLOAT_EQ(body->localPosition.x, c.x) << "the pose is applied inside Play";
    EXPECT_TRUE(log.empty());
    Frames(1);
    EXPECT_EQ(log, c.next) << "from " << c.from;
    EXPECT_FLOAT_EQ(player->normalizedTime(), c.from + 0.25f);
  }
}

TEST_F(AnimationPlayerTest, SteppedActiveKeysSwitchAChildAtTheKeyTimes) {
  // Off beforehand, so that the key at 0 makes a visible change.
  light->SetActive(false);
  AnimationPlayer* player = MakePlayer({Layer("", {"lamp"})});
  player->Play("lamp");
  EXPECT_TRUE(light->activeSelf()) << "the key at 0 applies inside Play";
  std::vector<bool> seen;
  for (int i = 0; i < 5; ++i) {
    Frames(1);
    seen.push_back(light->activeSelf());
  }
  // 0.25: still the first key; "linear" is ignored for active.
  EXPECT_EQ(seen, (std::vector<bool>{true, false, false, true, true}));
}

TEST_F(AnimationPlayerTest, PositionIsInterpolatedLinearlyAndHeldOutsideTheKeys) {
  AnimationPlayer* player = MakePlayer({Layer("", {"slide"})});
  struct Case {
    float at;
    Vec3 position;
  };
  // At 0.625 the clip is (0.625 - 0.25) / 0.5 = 0.75 of the way between its keys, giving x 7.5 and
  // y 15. The cases at 0 and 1 lie outside the keys and take the nearest one.
  for (const Case& c : {Case{0, {0, 0, 3}}, Case{0.5f, {5, 10, 3}}, Case{0.625f, {7.5f, 15, 3}},
                        Case{1, {10, 20, 3}}}) {
    player->Play("slide", 0, c.at);
    EXPECT_FLOAT_EQ(body->localPosition.x, c.position.x) << c.at;
    EXPECT_FLOAT_EQ(body->localPosition.y, c.position.y) << c.at;
    EXPECT_EQ(body->localPosition.z, 3) << "two-number keys leave z alone";
  }
}

TEST_F(AnimationPlayerTest, HigherLayersOverrideLowerOnes) {
  AnimationPlayer* player = MakePlayer({Layer("once", {"once"}), Layer("", {"pin", "grow"})});
  Frames(2);
  EXPECT_FLOAT_EQ(body->localPosition.x, 5);
  EXPECT_TRUE(player->PlayingClipNames(1).empty());

  player->Play("pin", 1);
  Frames(1);
  // The base layer has moved on to 0.75, where x would be 7.5, but the pin on layer 1 is applied
  // over it.
  EXPECT_EQ(body->localPosition, (Vec3{100, 100, 3}));
  EXPECT_EQ(player->PlayingClipNames(0), (std::vector<std::string>{"pet@once"}));
  EXPECT_EQ(player->PlayingClipNames(1), (std::vector<std::string>{"pin"}));
  EXPECT_EQ(player->LayerOf("grow"), 1);
  EXPECT_EQ(player->LayerOf("nope"), -1);

  // The top layer lets go of the position: the base layer's pose shows again at once.
  player->Play("grow", 1);
  // No frame has run since Play, so the base layer's pose at 0.75 must be written again inside
  // that call.
  EXPECT_FLOAT_EQ(body->localPosition.x, 7.5f);
}

TEST_F(AnimationPlayerTest, SwitchingStatesPutsBackWhatOnlyTheOldClipAnimated) {
  AnimationPlayer* player = MakePlayer({Layer("grow", {"grow", "once"})});
  Frames(2);
  EXPECT_FLOAT_EQ(body->localScale.x, 2) << "halfway from 1 to 3";
  // The halfway scale equals the creation scale of 2, so a different value is needed to show that
  // the next frame overwrites it and that 5 is not what gets restored.
  body->localScale = {5, 5, 5};  // the clip owns it while it plays
  Frames(1);
  EXPECT_FLOAT_EQ(body->localScale.x, 2.5f);

  player->Play("once");
  // "once" has no scale track, so nothing else would reset the scale that "grow" left at 2.5.
  EXPECT_EQ(body->localScale, (Vec3{2, 2, 2})) << "back to the value at creation";
}

TEST_F(AnimationPlayerTest, UnknownStateOrLayerChangesNothing) {
  AnimationPlayer* player = MakePlayer({Layer("once", {"once"})});
  Frames(1);
  const Vec3 before = body->localPosition;
  ::testing::internal::CaptureStderr();
  player->Play("nope");
  player->Play("once", 3);
  player->Play("once", -1);
  const std::string err = ::testing::internal::GetCapturedStderr();
  // One line for each of the three refused calls: an unknown state, a layer past the end and a
  // negative layer.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 3) << err;
  EXPECT_NE(err.find("pet: layer 0 has no state 'nope'"), std::string::npos) << err;
  EXPECT_EQ(player->currentState(), "once");
  EXPECT_FLOAT_EQ(player->normalizedTime(), 0.25f);
  EXPECT_EQ(body->localPosition, before);
  EXPECT_FALSE(player->HasState("nope"));
  EXPECT_FALSE(player->HasState("once", 1));
  // Asking about a layer that does not exist gives an empty name, the same answer as for a layer
  // with nothing playing.
  EXPECT_EQ(player->currentState(7), "");
}

TEST_F(AnimationPlayerTest, MalformedClipGivesOneLineAndAPlayerThatDoesNothing) {
  ::testing::internal::CaptureStderr();
  AnimationPlayer* player = MakePlayer({Layer("broken", {"broken"})});
  GameObject* other = engine.CreateObject("other");
  // A second player with the same clip shares the library, so the broken file must not be reported
  // again.
  other->AddComponent<AnimationPlayer>(std::vector{Layer("broken", {"broken"})});
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("Animations/broken"), std::string::npos) << err;

  Frames(4);
  player->Play("broken", 0, 0.5f);
  Frames(1);
  // The state is still current by name although it has no clip; with no length to measure against,
  // the normalized time stays 0 even after Play asked for 0.5.
  EXPECT_EQ(player->currentState(), "broken");
  EXPECT_TRUE(player->PlayingClipNames().empty());
  EXPECT_EQ(player->normalizedTime(), 0);
  EXPECT_EQ(body->localPosition, (Vec3{1, 2, 3}));
  EXPECT_TRUE(log.empty());
}

TEST_F(AnimationPlayerTest, TracksWithoutATargetLogOnceAndTheRestStillPlay) {
  AddClip("stray", R"({"name": "stray", "length": 1, "tracks": [
    {"path": "ghost", "property": "position", "keys": [[0, [5, 5]]]},
    {"path": "body", "property": "alpha", "keys": [[0, 0]]},
    {"path": "body", "property": "scale", "keys": [[0, [4, 4]]]}]})");
  ::testing::internal::CaptureStderr();
  AnimationPlayer* player = MakePlayer({Layer("", {"stray", "once"})});
  player->Play("stray");
  Frames(2);
  player->Play("once");
  // Returning to "stray" must not repeat its two messages, so the count below stays at one for
  // each track without a target.
  player->Play("stray");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
  EXPECT_NE(err.find("'ghost', which is not there"), std::string::npos) << err;
  EXPECT_NE(err.find("'body', which has no Image or Label"), std::string::npos) << err;
  // The good track still plays beside the two that are skipped, and its two-number key leaves z at
  // 2.
  EXPECT_EQ(body->localScale, (Vec3{4, 4, 2}));
}

TEST_F(AnimationPlayerTest, RebindRestoresTheCreationPoseAndDefaultStates) {
  AnimationPlayer* player = MakePlayer({Layer("once", {"once", "lamp"}), Layer("", {"grow"})});
  Frames(2);
  // Scale at 0.5 equals the creation value of 2; the frame below moves it to 2.5, which gives
  // Rebind something to undo.
  player->Play("grow", 1, 0.5f);
  // Normalized 0.4 of a 1.5 s clip is 0.6 s, between the key that turns the light off and the one
  // that turns it on. The next frame reaches 0.85 s, still off.
  player->Play("lamp", 0, 0.4f);
  Frames(1);
  ASSERT_FALSE(light->activeSelf());
  ASSERT_NE(body->localScale, (Vec3{2, 2, 2}));
  log.clear();

  player->Rebind();
  EXPECT_EQ(body->localPosition, (Vec3{1, 2, 3}));
  EXPECT_EQ(body->localScale, (Vec3{2, 2, 2}));
  EXPECT_TRUE(light->activeSelf());
  EXPECT_EQ(player->currentState(0), "once");
  EXPECT_EQ(player->normalizedTime(0), 0);
  // This layer has no default state, so Rebind leaves it empty instead of restarting "grow".
  EXPECT_EQ(player->currentState(1), "");
  Frames(1);
  EXPECT_EQ(log, (Log{"_OnStart"})) << "the default state starts over";
}

TEST_F(AnimationPlayerTest, StoppedPlayersDoNotAdvance) {
  AnimationPlayer* player = MakePlayer({Layer("once", {"once"})});
  // Two ways to stop a player, by disabling the component and by deactivating its object, run
  // through the same checks.
  const std::function<void(bool)> stops[] = {
      [&](bool on) { player->SetEnabled(on); },
      [&](bool on) { pet->SetActive(on); },
  };
  for (const auto& stop : stops) {
    player->Play("once");
    Frames(1);
    log.clear();
    stop(false);
    Frames(4);
    EXPECT_TRUE(log.empty());
    EXPECT_FLOAT_EQ(player->normalizedTime(), 0.25f);
    stop(true);
    Frames(1);
    // Resuming goes on from 0.25 to 0.5: "mid" fires, "_OnStart" does not come again, and the four
    // stopped frames are not caught up.
    EXPECT_EQ(log, (Log{"mid"}));
  }
}

TEST_F(AnimationPlayerTest, AdvancesByScaledTimeTimesSpeed) {
  AnimationPlayer* player = MakePlayer({Layer("loop", {"loop"})});
  player->speed = 2;
  engine.time().timeScale = 0.5f;
  Frames(1, 0.2);
  // 0.2 s × time scale 0.5 × speed 2 = 0.2 s, on a clip of length 1.
  EXPECT_FLOAT_EQ(player->normalizedTime(), 0.2f);
  player->speed = -1;
  Frames(1, 0.2);
  EXPECT_FLOAT_EQ(player->normalizedTime(), 0.2f) << "negative speed holds";
}

TEST_F(AnimationPlayerTest, PlayFromInsideAnEventStopsTheOldClipsEventsAndStartsTheNewOne) {
  AnimationPlayer* player = MakePlayer({Layer("twice", {"twice", "blink"})});
  recorder->react = [&](std::string_view f) {
    if (f == "first") player->Play("blink");
  };
  Frames(3);
  // "first" fires on frame 2, and "blink" spends none of that frame's time. Frame 3 then gives it
  // 0.25 s, which is 2.5 passes.
  EXPECT_EQ(log, (Log{"first", "a", "b", "a", "b", "a"})) << "'second' belonged to the old clip";
  EXPECT_EQ(player->currentState(), "blink");
}

TEST_F(AnimationPlayerTest, ReplayingTheSameStateAtItsEndLoopsIt) {
  AnimationPlayer* player = MakePlayer({Layer("once", {"once"})});
  recorder->react = [&](std::string_view f) {
    if (f == "_OnFinish") player->Play("once");
  };
  Frames(8);
  // Frame 4 reaches the end and the handler restarts the clip, so frames 5 to 8 make a full second
  // pass. The restart on frame 8 logs nothing, since its "_OnStart" waits for a ninth frame.
  EXPECT_EQ(log, (Log{"_OnStart", "mid", "_OnFinish", "_OnStart", "mid", "_OnFinish"}));
}

TEST_F(AnimationPlayerTest, HandlerThatDeactivatesThePlayerEndsItsEvents) {
  AnimationPlayer* player = MakePlayer({Layer("once", {"once"})});
  recorder->react = [&](std::string_view f) {
    if (f == "mid") {
      // Takes the player out of the system while that player is still handling its own event; the
      // third frame must then pass without it.
      pet->SetActive(false);
      player->Rebind();  // what an auto-play helper does when hidden
    }
  };
  Frames(3);
  EXPECT_EQ(log, (Log{"_OnStart", "mid"}));
  EXPECT_EQ(engine.Service<AnimationSystem>()->playerCount(), 0u);
  // Frame 2 would have put x at 5; writing that pose after the handler returned would undo the
  // Rebind.
  EXPECT_EQ(body->localPosition, (Vec3{1, 2, 3})) << "no pose written after the rebind";
}

TEST_F(AnimationPlayerTest, InterfaceObjectsAnimateTheirRectangleColourAndSprite) {
  // These parts and their values are set before the player is made, because the state at its
  // creation is what Rebind puts back.
  auto* rect = body->AddComponent<RectTransform>();
  rect->anchoredPosition = {7, 8};
  auto* image = body->AddComponent<Image>();
  image->color = {0.2f, 0.4f, 0.6f, 1};
  image->sprite = "eye_0";
  auto* label = light->AddComponent<Label>();
  AddClip("skin", R"({"name": "skin", "length": 1, "tracks": [
    {"path": "body", "property": "position", "keys": [[0, [0, 0]], [1, [10, 20]]]},
    {"path": "body", "property": "alpha", "keys": [[0, 1], [1, 0]]},
    {"path": "body", "property": "sprite", "keys": [[0, "eye_0"], [0.5, "eye_1"]]},
    {"path": "body/light", "property": "color", "keys": [[0, [1, 0, 0]], [1, [0, 0, 1]]]}]})");

  AnimationPlayer* player = MakePlayer({Layer("", {"skin"})});
  player->Play("skin", 0, 0.75f);
  // At 0.75 of the clip, x is 7.5 and y 15. The sprite is past its 0.5 key, alpha has fallen from
  // 1 to 0.25, and blue has risen to 0.75.
  EXPECT_EQ(rect->anchoredPosition, (Vec2{7.5f, 15}));
  EXPECT_EQ(body->localPosition, (Vec3{1, 2, 3})) << "a rectangle moves, not the transform";
  EXPECT_FLOAT_EQ(image->color.a, 0.25f);
  EXPECT_FLOAT_EQ(image->color.g, 0.4f) << "alpha leaves the colour alone";
  EXPECT_EQ(image->sprite, "eye_1");
  EXPECT_FLOAT_EQ(label->color.b, 0.75f);
  EXPECT_EQ(label->color.a, 1) << "three numbers leave alpha alone";

  player->Rebind();
  EXPECT_EQ(rect->anchoredPosition, (Vec2{7, 8}));
  EXPECT_EQ(image->color, (Color{0.2f, 0.4f, 0.6f, 1}));
  EXPECT_EQ(image->sprite, "eye_0");
  EXPECT_EQ(label->color, Color{});
}

TEST(AnimatorFields, ReadFromSceneData) {
  Engine engine;
  auto library = std::make_shared<AnimationLibrary>(BK_FIXTURES "/anim");
  engine.Provide(library);
  ComponentRegistry registry;
  RegisterAnimComponents(registry);
  const ComponentRegistry::Factory* factory = registry.Find("AnimationPlayer");
  ASSERT_TRUE(factory);

  const nlohmann::json good = nlohmann::json::parse(R"({"playOnStart": false, "speed": 2,
    "layers": [{"name": "Base", "default": "default",
                "states": {"default": "Animations/door@default"}}]})");
  FieldReader reader(good);
  auto component = (*factory)(reader);
  // Turns any field the factory did not read into an error, so the check below also shows that the
  // factory knows all the names used here.
  reader.ReportUnreadFields();
  ASSERT_TRUE(reader.ok()) << reader.errors().front();
  auto* player = static_cast<AnimationPlayer*>(
      engine.CreateObject("door_state_shake")->AddComponent(std::move(component)));
  EXPECT_EQ(player->speed, 2);
  EXPECT_FALSE(player->playOnStart());
  EXPECT_TRUE(player->HasState("default"));
  EXPECT_EQ(player->currentState(), "") << "no play on start";
  player->Play("default");
  EXPECT_EQ(player->PlayingClipNames(), (std::vector<std::string>{"door@default"}));

  struct Bad {
    const char* json;
    const char* error;
  };
  for (const Bad& bad : {
           Bad{R"({"layers": {}})", "field 'layers'"},
           Bad{R"({"layers": [{"default": "x", "states": {}}]})", "layers[0]: default state 'x'"},
           Bad{R"({"layers": [{"states": {"idle": 3}}]})", "state 'idle'"},
           Bad{R"({"layers": [{"stats": {}}]})", "unknown field 'stats'"},
       }) {
    const nlohmann::json json = nlohmann::json::parse(bad.json);
    FieldReader r(json);
    (*factory)(r);
    // ASSERT, because front() on an empty error list would be undefined.
    ASSERT_FALSE(r.ok()) << bad.json;
    EXPECT_NE(r.errors().front().find(bad.error), std::string::npos) << r.errors().front();
  }
}

}  // namespace
}  // namespace engine
