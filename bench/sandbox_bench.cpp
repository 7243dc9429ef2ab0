// The sandbox scene as the game runs it, with the software renderer at canvas size:
//   BM_SandboxFrame        five recorded seconds of the scene through the engine's renderer
//   BM_SandboxBareReplay   the same frames, each drawn whole with bare SDL calls
//   BM_SandboxStaticFrame  the scene with nothing moving: the frame runs, nothing is redrawn
//   BM_EmptyLoop           clear and present only
// Frame / BareReplay is the engine's overhead; StaticFrame / EmptyLoop is what an idle screen
// costs against doing nothing.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_support.h"
#include "bench/recorded_frames.h"
#include "bench/scene_run.h"
#include "engine/backend/sdl/offscreen_target.h"
#include "engine/ui/ui_system.h"

namespace {

using Sandbox = bench::SceneRun;
constexpr const char* kScene = "SceneSandbox";

const bench::Frames& Recorded(benchmark::State& state) {
  static const bench::Frames frames = [&] {
    Sandbox sandbox;
    return sandbox.Load(state, kScene) ? bench::Record(sandbox, 300) : bench::Frames{};
  }();
  return frames;
}

void BM_SandboxFrame(benchmark::State& state) {
  bench::EngineFramesLoop(state, Recorded(state));
}
BENCHMARK(BM_SandboxFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SandboxBareReplay(benchmark::State& state) {
  bench::BareFramesLoop(state, Recorded(state));
}
BENCHMARK(BM_SandboxBareReplay)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SandboxStaticFrame(benchmark::State& state) {
  Sandbox sandbox;
  if (!sandbox.Load(state, kScene)) return;
  sandbox.engine.Find("SceneSandbox/spinner")->SetActive(false);
  sandbox.Frame(true);
  for (auto _ : state) {
    // What the window does: an unchanged list is neither drawn nor presented.
    sandbox.engine.RunFrame(bench::kStep);
    if (sandbox.ui->drawListChanged()) {
      sandbox.target->Renderer().Draw(sandbox.ui->drawList());
      SDL_RenderPresent(sandbox.target->Raw());
    }
  }
}
BENCHMARK(BM_SandboxStaticFrame)->Unit(benchmark::kMillisecond);

void BM_EmptyLoop(benchmark::State& state) {
  auto target = engine::OffscreenTarget::Create(std::string(BK_SOURCE_ASSETS) + "/Art");
  if (!target) {
    state.SkipWithError("no offscreen target");
    return;
  }
  bench::ClearAndPresentLoop(state, target->Raw());
}
BENCHMARK(BM_EmptyLoop)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
