/*
 * Parses arbitrary bytes as records and checks that writing is stable: what ToJson wrote must
 * parse, and writing that again must give the same text. Input that does not parse is an ordinary
 * outcome and is skipped.
 */
#include "tests/fuzz/inputs/json_record_input.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/json_record.h"

namespace engine {
namespace {

// Covers every field kind the reader supports, nesting included.
struct FuzzPart {
  std::string name;
  int index = 0;
  std::vector<float> weights;
};

struct FuzzRecord {
  std::string title;
  int count = 0;
  std::int64_t big = 0;
  unsigned small = 0;
  double ratio = 0;
  float scale = 1;
  bool on = false;
  std::vector<std::string> tags;
  std::vector<FuzzPart> parts;
  FuzzPart main;
  std::vector<std::vector<int>> grid;
};

BK_RECORD(FuzzPart, name, index, weights);
BK_RECORD(FuzzRecord, title, count, big, small, ratio, scale, on, tags, parts, main, grid);

template <class T>
void RoundTrip(std::string_view text) {
  T first;
  if (!FromJson(text, first, "fuzz")) return;
  // Two written texts are compared, not the input, whose spacing or number forms may differ from
  // what is written.
  const std::string written = ToJson(first);
  T second;
  if (!FromJson(written, second, "fuzz") || ToJson(second) != written) std::abort();
}

}  // namespace

int FuzzJsonRecordInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  RoundTrip<FuzzRecord>(text);
  // The same bytes are also tried with a list at the top level.
  RoundTrip<std::vector<FuzzRecord>>(text);
  return 0;
}

}  // namespace engine
