/*
 * Runs the bytes as an input script against a three-object tree, stepping a local engine until the
 * script finishes or the frame limit is reached. Bytes that do not parse return before a system is
 * added.
 */
#include "tests/fuzz/inputs/script_runner_input.h"

#include <string>

#include "engine/script/script_runner.h"

namespace engine {
namespace {

struct BeginInputFrame : FrameSystem {
  explicit BeginInputFrame(Input& i) : input(i) {}
  Input& input;
  void RunFrameStage(Engine&) override { input.BeginFrame(); }
};

}  // namespace

int FuzzScriptInput(const std::uint8_t* data, std::size_t size) {
  Engine engine;
  Input input;
  EventLog log(engine.time());
  log.Record("analytics", {{"name", "game-food"}, {"params", {{"scene", "title"}}}});
  GameObject* root = engine.CreateObject("Root");
  engine.CreateObject("button", root);
  engine.CreateObject("hidden", root)->SetActive(false);
  ScriptProbes probes;
  probes.centerOf = [](GameObject* o) { return std::optional<Vec2>(o->WorldPosition().xy()); };
  probes.textOf = [](GameObject* o) { return std::optional<std::string>(o->name()); };
  ScriptRunner runner(engine, input, log, probes);
  if (!runner.Parse("fuzz.txt", std::string(reinterpret_cast<const char*>(data), size))) return 0;
  BeginInputFrame begin(input);
  engine.AddSystem(FrameStage::Input, &begin);
  engine.AddSystem(FrameStage::Input, &runner);
  // The cap stops a script that never finishes: 300 frames of 1/60 s are 5 s of engine time.
  for (int frame = 0; frame < 300 && !runner.finished(); ++frame)
    engine.RunFrame(1.0 / 60);
  // Both systems are locals destroyed before the engine, so it must not keep their pointers.
  engine.RemoveSystem(FrameStage::Input, &runner);
  engine.RemoveSystem(FrameStage::Input, &begin);
  return 0;
}

}  // namespace engine
