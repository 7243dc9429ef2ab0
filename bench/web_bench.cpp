// What the web content costs the frame loop: a Poll with nothing under way (every frame pays
// it), a Poll while transfers wait on a server that does not answer, decoding one thumbnail
// (on the client's decoding thread, not on the frame), a whole thumbnail round trip to the
// local HTTPS server (tools/web_test_server.py), handshake included, and the longest Poll of
// a round trip for the largest thumbnail allowed (2048x2048): the most such a picture adds to
// one frame, against decoding it, which a frame used to pay.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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

void BM_DecodeLargeThumbnail(benchmark::State& state) {
  auto http = Client(1000);
  auto text = http->GetText(Server().base + "/big/vi/AS1voQG6yyz/mqdefault.jpg");
  http->Poll();
  const std::string bytes = text->text();
  const engine::PictureDecoder decoder;
  for (auto _ : state) {
    std::string error;
    benchmark::DoNotOptimize(decoder.Decode(bytes, {}, {480, 270}, error));
  }
}
BENCHMARK(BM_DecodeLargeThumbnail)->Unit(benchmark::kMillisecond);

void BM_LargeThumbnailLongestPoll(benchmark::State& state) {
  auto http = Client(0);
  int n = 0;
  double longest = 0;
  for (auto _ : state) {
    auto request = http->GetImage(
        Server().base + "/big/vi/id" + std::to_string(n++) + "/mqdefault.jpg", {480, 270});
    while (!request->IsDone()) {
      const auto start = std::chrono::steady_clock::now();
      http->Poll();
      longest = std::max(
          longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    if (!request->Succeeded()) state.SkipWithError("download failed");
  }
  state.counters["longest_poll_ms"] = longest * 1000;
}
BENCHMARK(BM_LargeThumbnailLongestPoll)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
