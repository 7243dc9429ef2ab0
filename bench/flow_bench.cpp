// What the flow phases cost per frame: N running tweens advanced once, N tasks resumed every
// frame, and N tasks parked on long delays (the price of checking waits that are not over).
// A headless game frame has about 20 us in all; divide by N for the cost of one tween or task.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/flow/task.h"
#include "engine/flow/tween.h"

namespace {

void BM_TweenAdvance(benchmark::State& state) {
  engine::Time time;
  engine::TweenManager tweens;
  std::vector<float> values(static_cast<std::size_t>(state.range(0)));
  for (float& v : values) {
    tweens.To([&v] { return v; }, [&v](float x) { v = x; }, 1, 1e9f);  // never ends here
  }
  for (auto _ : state) {
    time.Advance(1.0 / 60);
    tweens.Advance(time);
  }
  benchmark::DoNotOptimize(values.data());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TweenAdvance)->Arg(16)->Arg(256);

engine::Task<> EveryFrame(int& counter) {
  while (true) {
    co_await engine::WaitNextFrame();
    ++counter;
  }
}

engine::Task<> Parked() {
  co_await engine::Delay(1e9f);
}

void BM_TaskResumeEveryFrame(benchmark::State& state) {
  engine::Time time;
  engine::TaskScheduler tasks(time);
  int counter = 0;
  for (int i = 0; i < state.range(0); ++i)
    tasks.Forget(EveryFrame(counter));
  for (auto _ : state) {
    time.Advance(1.0 / 60);
    tasks.Resume(time);
    tasks.ResumeEndOfFrame(time);
  }
  benchmark::DoNotOptimize(counter);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TaskResumeEveryFrame)->Arg(16)->Arg(256);

void BM_TaskParkedOnDelays(benchmark::State& state) {
  engine::Time time;
  engine::TaskScheduler tasks(time);
  for (int i = 0; i < state.range(0); ++i)
    tasks.Forget(Parked());
  for (auto _ : state) {
    time.Advance(1.0 / 60);
    tasks.Resume(time);
    tasks.ResumeEndOfFrame(time);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TaskParkedOnDelays)->Arg(16)->Arg(256);

}  // namespace

BENCHMARK_MAIN();
