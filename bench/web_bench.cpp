// What the web content costs the frame loop: a Poll with nothing under way (every frame pays
// it), a Poll while transfers wait on a server that does not answer, decoding one thumbnail
// (the frame in which a download ends pays it), and a whole thumbnail round trip to the local
// HTTPS server (tools/web_test_server.py), handshake included.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "../tests/engine/net/web_test_server.h"
#include "engine/backend/sdl/picture_decoder.h"
#include "engine/net/http_client.h"

namespace {

engine::testing::WebTestServer& Server() {
  static engine::testing::WebTestServer server;
  return server;
}

std::unique_ptr<engine::HttpClient> Client(long settleMs) {
  engine::HttpOptions options;
  options.caBundle = Server().ca;
  options.settleMs = settleMs;
  return std::make_unique<engine::HttpClient>(options, std::make_shared<engine::PictureDecoder>());
}

void BM_PollIdle(benchmark::State& state) {
  auto http = Client(0);
  for (auto _ : state)
    http->Poll();
}
BENCHMARK(BM_PollIdle);

void BM_PollWhileStalled(benchmark::State& state) {
  auto http = Client(0);
  std::vector<std::shared_ptr<engine::WebRequest>> stalled;
  for (int i = 0; i < state.range(0); ++i)
    stalled.push_back(http->GetText(Server().base + "/fail/stall/" + std::to_string(i)));
  for (int i = 0; i < 200; ++i)  // past the handshakes
    http->Poll();
  for (auto _ : state)
    http->Poll();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PollWhileStalled)->Arg(3)->Arg(12);

void BM_DecodeThumbnail(benchmark::State& state) {
  auto http = Client(1000);
  auto text = http->GetText(Server().base + "/vi/AS1voQG6yyz/mqdefault.jpg");
  while (!text->IsDone())
    http->Poll();
  const std::string bytes = text->text();
  const engine::PictureDecoder decoder;
  for (auto _ : state) {
    std::string error;
    benchmark::DoNotOptimize(decoder.Decode(bytes, {}, {}, error));
  }
}
BENCHMARK(BM_DecodeThumbnail)->Unit(benchmark::kMicrosecond);

void BM_ThumbnailRoundTrip(benchmark::State& state) {
  auto http = Client(1000);
  int n = 0;
  for (auto _ : state) {
    auto request =
        http->GetImage(Server().base + "/vi/id" + std::to_string(n++) + "/mqdefault.jpg");
    while (!request->IsDone())
      http->Poll();
    if (!request->Succeeded()) state.SkipWithError("download failed");
  }
}
BENCHMARK(BM_ThumbnailRoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
