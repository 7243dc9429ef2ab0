// One headless engine frame with 1,000 objects (a quarter with a per-frame component), 100
// running routines and 100 tweens: the fixed cost the engine adds to every frame of the game.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"

namespace {

class Spinner : public engine::Component {
 protected:
  void OnFrame() override { gameObject().localRotation += engine().time().deltaTime; }
};

engine::Routine Ticker(int& ticks) {
  while (true) {
    ++ticks;
    co_await engine::NextFrame{};
  }
}

void BM_HeadlessFrame(benchmark::State& state) {
  engine::Engine engine;
  engine::GameObject* root = engine.CreateObject("root");
  std::vector<engine::GameObject*> objects;
  for (int i = 0; i < 1000; ++i) {
    // Ten children per object, a few levels deep, as scene data tends to be.
    engine::GameObject* parent = i < 10 ? root : objects[i / 10 - 1];
    std::string name = "o";
    name += std::to_string(i);  // not "o" + ...: GCC 12 warns falsely on that at -O3
    engine::GameObject* o = engine.CreateObject(name, parent);
    if (i % 4 == 0) o->AddComponent<Spinner>();
    objects.push_back(o);
  }
  int ticks = 0;
  for (int i = 0; i < 100; ++i) {
    objects[i * 10]->AddComponent<engine::Component>()->StartRoutine(Ticker(ticks));
  }
  for (int i = 0; i < 100; ++i) {
    engine::GameObject* o = objects[i * 10 + 1];
    engine.tweens()
        .To([o] { return o->localPosition; }, [o](engine::Vec3 p) { o->localPosition = p; },
            engine::Vec3{1e6f, 0, 0}, 1e9f)
        .SetTarget(o->weak_from_this(), o);
  }
  engine.RunFrame(1.0 / 60);
  for (auto _ : state)
    engine.RunFrame(1.0 / 60);
  benchmark::DoNotOptimize(ticks);
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
