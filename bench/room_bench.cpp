// The game room, the busiest everyday screen: the pet walking, the room scrolling after it, the
// gauges and the five buttons.
//   BM_RoomHeadlessFrame  one frame without rasterising (scripts run at this speed)
//   BM_RoomFrame          one frame drawn with the software renderer at canvas size
//   BM_RoomBareReplay     the same picture replayed with bare SDL calls
#include <SDL.h>
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "bench/scene_run.h"
#include "game/scenes/scene_game.h"

namespace {

constexpr const char* kScene = "SceneGame";

// Everything revealed, so the buttons are on screen as in a long game.
bool LoadRoom(bench::SceneRun& run, benchmark::State& state) {
  if (!run.Load(state, kScene)) return false;
  if (game::SceneGame* room = game::SceneGame::GetInstance()) room->CheatClear();
  for (int i = 0; i < 120; ++i)
    run.Frame(true);
  return true;
}

void BM_RoomHeadlessFrame(benchmark::State& state) {
  bench::SceneRun run;
  if (!LoadRoom(run, state)) return;
  for (auto _ : state)
    run.Frame(false);
}
BENCHMARK(BM_RoomHeadlessFrame)->Unit(benchmark::kMicrosecond);

void BM_RoomFrame(benchmark::State& state) {
  bench::SceneRun run;
  if (!LoadRoom(run, state)) return;
  for (auto _ : state)
    run.Frame(true);
  state.counters["items"] = static_cast<double>(run.ui->drawList().items.size());
}
BENCHMARK(BM_RoomFrame)->Unit(benchmark::kMillisecond);

void BM_RoomBareReplay(benchmark::State& state) {
  bench::SceneRun run;
  if (!LoadRoom(run, state)) return;
  bench::BareReplayLoop(state, *run.target, run.ui->drawList());
}
BENCHMARK(BM_RoomBareReplay)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
