#include <cstddef>
#include <cstdint>

#include "game/ui/csv_parser_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return game::FuzzCsvInput(data, size);
}
