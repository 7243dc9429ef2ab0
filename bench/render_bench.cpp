// What the renderer costs on top of SDL: the same busy picture (60 rotated, alpha-blended
// sprites and 20 labels) drawn through SdlRenderer and replayed with bare SDL calls, plus an
// empty clear-and-present loop, all with the software renderer into a 720x1280 surface.
// Divide BM_EngineFrame by BM_BareReplay for the overhead ratio.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "engine/backend/sdl/offscreen_target.h"

namespace {

using engine::DrawItem;
using engine::DrawList;

#ifdef BK_SOURCE_ASSETS
const std::string kArt = BK_SOURCE_ASSETS "/../tests/fixtures/render";
#else
const std::string kArt = std::string(__FILE__) + "/../../tests/fixtures/render";
#endif

DrawList SampleList() {
  DrawList list;
  list.clearColor = {0.99f, 0.95f, 0.88f, 1};
  const char* art[] = {"ball", "quadrants", "panel"};
  const float sizes[] = {48, 64, 96, 128};
  for (int i = 0; i < 60; ++i) {
    DrawItem sprite;
    sprite.kind = DrawItem::Kind::Sprite;
    sprite.source = art[i % 3];
    const float size = sizes[i % 4];
    sprite.rect = {static_cast<float>((i * 97) % 560), static_cast<float>((i * 181) % 1040), size,
                   size};
    sprite.rotation = static_cast<float>((i * 37) % 360);
    sprite.color = {1, 1, 1, 0.55f + 0.15f * static_cast<float>(i % 4)};
    list.items.push_back(sprite);
  }
  for (int i = 0; i < 20; ++i) {
    DrawItem label;
    label.kind = DrawItem::Kind::Text;
    label.source = "Label " + std::to_string(i * 7);
    label.rect = {static_cast<float>((i % 2) * 320), static_cast<float>(40 + i * 52), 300, 48};
    label.textStyle.fontSize = 28 + static_cast<float>(i % 3) * 6;
    label.color = {0.36f, 0.23f, 0.16f, 1};
    list.items.push_back(label);
  }
  return list;
}

std::unique_ptr<engine::OffscreenTarget> MakeTarget(benchmark::State& state) {
  auto target = engine::OffscreenTarget::Create(kArt, {}, 720, 1280);
  if (target == nullptr) state.SkipWithError("no offscreen target");
  return target;
}

void BM_EngineFrame(benchmark::State& state) {
  auto target = MakeTarget(state);
  if (target == nullptr) return;
  const DrawList list = SampleList();
  // The same list every time: drawn whole, or the renderer would rightly draw nothing.
  target->Renderer().SetRedraw(engine::SdlRenderer::Redraw::Whole);
  target->Renderer().Draw(list);  // rasterise and cache outside the timing
  for (auto _ : state) {
    target->Renderer().Draw(list);
    SDL_RenderPresent(target->Raw());
  }
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMillisecond);

void BM_BareReplay(benchmark::State& state) {
  auto target = MakeTarget(state);
  if (target == nullptr) return;
  bench::BareReplayLoop(state, *target, SampleList());
}
BENCHMARK(BM_BareReplay)->Unit(benchmark::kMillisecond);

void BM_EmptyLoop(benchmark::State& state) {
  auto target = MakeTarget(state);
  if (target == nullptr) return;
  bench::ClearAndPresentLoop(state, target->Raw());
}
BENCHMARK(BM_EmptyLoop)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
