// What the string table costs to read: a table of N bytes (rows of four quoted cells with
// commas, doubled quotes, line breaks and Hangul, CRLF line ends) parsed once. The bar is
// 1 MB in under 50 ms; the time per byte should stay flat as the table grows.
#include <benchmark/benchmark.h>

#include <string>

#include "game/ui/csv_parser.h"

namespace {

std::string Table(std::size_t bytes) {
  std::string text = "key,en,es,ko\r\n";
  for (int row = 1; text.size() < bytes; ++row) {
    text += "gamelogic_text" + std::to_string(row) +
            ",\"Hello, \"\"friend\"\"\nsee you\",Hola amigo,\xEC\x95\x88\xEB\x85\x95_x000D_\r\n";
  }
  return text;
}

void BM_ParseTable(benchmark::State& state) {
  const std::string text = Table(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto rows = game::CSVParser::Parser(text);
    benchmark::DoNotOptimize(rows);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseTable)
    ->Arg(16 << 10)
    ->Arg(256 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
