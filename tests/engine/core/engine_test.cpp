// One frame with work waiting at every stage, each piece logging into one list: the list must
// read in the documented frame order. Reordering two steps of Engine::RunFrame breaks it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/flow/routine.h"
#include "engine/flow/task.h"
#include "engine/flow/tween.h"

namespace engine {
namespace {

using Log = std::vector<std::string>;

// Logs `entry` each time its stage runs, while the log is open.
class LoggingStage : public FrameSystem {
 public:
  LoggingStage(Log& log, std::string entry, std::function<void()> also = {})
      : log_(log), entry_(std::move(entry)), also_(std::move(also)) {}
  void RunFrameStage(Engine&) override {
    log_.push_back(entry_);
    if (also_) also_();
  }

 private:
  Log& log_;
  std::string entry_;
  std::function<void()> also_;
};

class Hooks : public Component {
 public:
  Hooks(Log& log, std::string prefix) : log_(log), prefix_(std::move(prefix)) {}

 protected:
  void OnFirstFrame() override { log_.push_back(prefix_ + "first frame"); }
  void OnFrame() override { log_.push_back(prefix_ + "per frame"); }
  void OnDestroyed() override { log_.push_back(prefix_ + "destroyed"); }

 private:
  Log& log_;
  std::string prefix_;
};

Routine LoggingRoutine(Log& log) {
  co_await NextFrame{};
  log.push_back("routine");
  co_await EndOfFrame{};
  log.push_back("routine at end of frame");
}

Task<> LoggingTask(Log& log) {
  co_await WaitNextFrame();
  log.push_back("task");
  co_await WaitEndOfFrame();
  log.push_back("task at end of frame");
}

TEST(FrameOrder, EveryStageRunsInTheDocumentedOrder) {
  Log log;
  Engine engine;
  engine.SetBuildList({"SceneA", "SceneB"});
  engine.SetSceneBuilder([&log](Engine& e, const std::string& name) {
    if (name == "SceneB") {
      log.push_back("scene load");
      e.CreateObject("SceneB")->AddComponent<Hooks>(log, "new scene: ");
    }
    return true;
  });
  ASSERT_TRUE(engine.LoadSceneNow("SceneA"));

  bool focused = true;
  LoggingStage input(log, "input", [&] { engine.SetFocus(focused = !focused); });
  LoggingStage pointer(log, "pointer");
  LoggingStage animation(log, "animation");
  LoggingStage draw(log, "draw");
  engine.AddSystem(FrameStage::Input, &input);
  engine.AddSystem(FrameStage::Pointer, &pointer);
  engine.AddSystem(FrameStage::Animation, &animation);
  engine.AddSystem(FrameStage::Draw, &draw);
  engine.OnFocusChanged.Add([&log](bool) { log.push_back("focus"); });

  // A kept object that has had its first frame, so the measured frame gives it only a frame.
  GameObject* kept = engine.CreateObject("kept");
  engine.KeepAcrossLoads(kept);
  Component* hooks = kept->AddComponent<Hooks>(log, "");
  GameObject* doomed = engine.CreateObject("doomed");
  engine.KeepAcrossLoads(doomed);
  doomed->AddComponent<Hooks>(log, "doomed: ");
  engine.RunFrame(1.0 / 60);

  // Work for the next frame, each piece waiting for its own stage.
  log.clear();
  engine.LoadScene("SceneB");
  hooks->StartRoutine(LoggingRoutine(log));
  engine.tasks().Forget(LoggingTask(log));
  bool tweened = false;
  engine.tweens().To([] { return 0.0f; },
                     [&](float) {
                       if (!tweened) log.push_back("tween");
                       tweened = true;
                     },
                     1, 1);
  engine.Destroy(doomed);

  engine.RunFrame(1.0 / 60);
  log.push_back("present");  // the host presents the drawn frame after RunFrame returns

  const Log expected = {
      "input",                    // 1. input is polled
      "focus",                    //    and focus changes are delivered
      "scene load",               // 2. the pending scene load
      "new scene: first frame",   // 3. first-frame hooks
      "pointer",                  // 4. pointer events
      "per frame",                // 5. per-frame hooks, in tree order
      "doomed: per frame",        //
      "new scene: per frame",     //
      "routine",                  // 6. routines
      "task",                     //    and tasks whose wait is over
      "animation",                // 7. animation players
      "tween",                    // 8. tweens
      "draw",                     // 9. drawing
      "routine at end of frame",  // 10. end-of-frame waits
      "task at end of frame",     //
      "doomed: destroyed",        // 11. deferred destroys
      "present",
  };
  EXPECT_EQ(log, expected);
}

}  // namespace
}  // namespace engine
