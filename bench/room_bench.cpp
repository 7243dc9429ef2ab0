// The game room, the busiest everyday screen, as frames recorded from the running scene and
// replayed through the engine's renderer and with bare SDL (see recorded_frames.h):
//   BM_RoomHeadlessFrame   one frame without drawing (scripts run at this speed)
//   BM_Room<Activity>      the engine's renderer, redrawing only what changed
//   BM_Room<Activity>Bare  bare SDL calls drawing each of the same frames whole
//   BM_RoomIdleWhole       the engine's renderer drawing every frame whole (its overhead)
// Activities: Idle (the pet idling and walking, the room following it), Ball (the ball game),
// Washing. Each recording is ten seconds at 60 frames per second, or the whole activity.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "bench/recorded_frames.h"
#include "bench/scene_run.h"
#include "game/scenes/scene_game.h"

namespace {

constexpr const char* kScene = "SceneGame";
constexpr int kTenSeconds = 600;

// Everything revealed, so the buttons are on screen as in a long game.
bool LoadRoom(bench::SceneRun& run, benchmark::State& state) {
  if (!run.Load(state, kScene)) return false;
  if (game::SceneGame* room = game::SceneGame::GetInstance()) room->CheatClear();
  for (int i = 0; i < 120; ++i)
    run.Frame(false);
  return true;
}

// The frames of one activity, recorded once per process and shared by both sides.
const bench::Frames& Recorded(benchmark::State& state, const std::string& activity) {
  static std::map<std::string, bench::Frames> recordings;
  auto it = recordings.find(activity);
  if (it != recordings.end()) return it->second;
  bench::SceneRun run;
  bench::Frames frames;
  if (LoadRoom(run, state)) {
    int count = kTenSeconds;
    if (activity == "ball" && !bench::Tap(run, "SceneGame/ui_buttons/btn_ball"))
      state.SkipWithError("no ball button");
    if (activity == "washing") {
      if (!bench::Tap(run, "SceneGame/ui_buttons/btn_washing"))
        state.SkipWithError("no washing button");
      count = 240;  // washing lasts four seconds
    }
    frames = bench::Record(run, count);
  }
  return recordings.emplace(activity, std::move(frames)).first->second;
}

void BM_RoomHeadlessFrame(benchmark::State& state) {
  bench::SceneRun run;
  if (!LoadRoom(run, state)) return;
  for (auto _ : state)
    run.Frame(false);
}
BENCHMARK(BM_RoomHeadlessFrame)->Unit(benchmark::kMicrosecond);

void BM_RoomIdle(benchmark::State& state) {
  bench::EngineFramesLoop(state, Recorded(state, "idle"));
}
void BM_RoomIdleBare(benchmark::State& state) {
  bench::BareFramesLoop(state, Recorded(state, "idle"));
}
void BM_RoomIdleWhole(benchmark::State& state) {
  bench::EngineFramesLoop(state, Recorded(state, "idle"), engine::SdlRenderer::Redraw::Whole);
}
void BM_RoomBall(benchmark::State& state) {
  bench::EngineFramesLoop(state, Recorded(state, "ball"));
}
void BM_RoomBallBare(benchmark::State& state) {
  bench::BareFramesLoop(state, Recorded(state, "ball"));
}
void BM_RoomWashing(benchmark::State& state) {
  bench::EngineFramesLoop(state, Recorded(state, "washing"));
}
void BM_RoomWashingBare(benchmark::State& state) {
  bench::BareFramesLoop(state, Recorded(state, "washing"));
}
BENCHMARK(BM_RoomIdle)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RoomIdleBare)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RoomIdleWhole)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RoomBall)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RoomBallBare)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RoomWashing)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RoomWashingBare)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
