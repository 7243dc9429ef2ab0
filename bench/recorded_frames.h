// Frames recorded from a running scene, replayed two ways over the same pictures: through the
// engine's renderer (which redraws only what changed) and with bare SDL calls that redraw every
// frame whole from the same textures. Both sides draw exactly the recorded frames, in order, so
// their ratio compares like with like.
#pragma once

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bare_replay.h"
#include "bench/scene_run.h"
#include "engine/backend/sdl/offscreen_target.h"
#include "engine/core/input.h"
#include "engine/ui/ui_system.h"

namespace bench {

using Frames = std::vector<engine::DrawList>;

// Runs `run` for `count` frames without drawing, keeping each frame's draw list.
inline Frames Record(SceneRun& run, int count) {
  Frames frames;
  frames.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    run.Frame(false);
    frames.push_back(run.ui->drawList());
  }
  return frames;
}

// Presses and releases the pointer on the centre of `path`, a frame each.
inline bool Tap(SceneRun& run, const std::string& path) {
  engine::GameObject* object = run.engine.Find(path);
  auto* input = run.engine.Service<engine::Input>();
  if (object == nullptr || input == nullptr) return false;
  const engine::Vec2 at = engine::CanvasCenterOf(*object);
  input->PointerDown(at);
  run.Frame(false);
  input->BeginFrame();
  input->PointerUp(at);
  run.Frame(false);
  input->BeginFrame();
  return true;
}

inline std::unique_ptr<engine::OffscreenTarget> ReplayTarget(benchmark::State& state) {
  auto target = engine::OffscreenTarget::Create(std::string(BK_SOURCE_ASSETS) + "/Art");
  if (!target) state.SkipWithError("no offscreen target");
  return target;
}

// The engine's side: one iteration draws every recorded frame in order (the time of the whole
// recording). The frames are drawn once before the timing, so that rasters are made outside it.
// With Redraw::Whole the ratio to BareFramesLoop is the renderer's own overhead.
inline void EngineFramesLoop(
    benchmark::State& state, const Frames& frames,
    engine::SdlRenderer::Redraw redraw = engine::SdlRenderer::Redraw::Damaged) {
  auto target = ReplayTarget(state);
  if (!target || frames.empty()) return;
  engine::SdlRenderer& renderer = target->Renderer();
  renderer.SetRedraw(redraw);
  for (const engine::DrawList& list : frames)
    renderer.Draw(list);
  double pixels = 0;
  double skipped = 0;
  for (auto _ : state) {
    for (const engine::DrawList& list : frames) {
      renderer.Draw(list);
      SDL_RenderPresent(target->Raw());
      pixels += static_cast<double>(renderer.LastStats().pixels);
      skipped += renderer.LastStats().skipped ? 1 : 0;
    }
  }
  const double n = static_cast<double>(state.iterations() * frames.size());
  const double whole = static_cast<double>(target->Width()) * target->Height();
  state.counters["redrawn"] = n > 0 ? pixels / n / whole : 0;  // share of the output per frame
  state.counters["skipped"] = n > 0 ? skipped / n : 0;         // share of frames not drawn
  state.counters["texMiB"] = static_cast<double>(renderer.Textures().PeakBytes()) / (1 << 20);
  state.counters["frames"] = static_cast<double>(frames.size());
}

// The yardstick: the same frames, each drawn whole with bare SDL calls from textures that a
// renderer made once and keeps for the whole run.
inline void BareFramesLoop(benchmark::State& state, const Frames& frames) {
  auto target = ReplayTarget(state);
  if (!target || frames.empty()) return;
  engine::SdlRenderer& renderer = target->Renderer();
  renderer.Textures().HoldAll();
  renderer.Texts().HoldAll();
  renderer.SetRedraw(engine::SdlRenderer::Redraw::Whole);
  renderer.SetResampleTurned(false);  // plain SDL turns sprites with triangles
  std::vector<std::vector<SDL_Texture*>> textures;
  for (const engine::DrawList& list : frames) {
    renderer.Draw(list);
    textures.push_back(renderer.LastTextures());
  }
  for (auto _ : state) {
    for (std::size_t i = 0; i < frames.size(); ++i) {
      engine::ReplayBare(target->Raw(), textures[i], frames[i]);
      SDL_RenderPresent(target->Raw());
    }
  }
}

}  // namespace bench
