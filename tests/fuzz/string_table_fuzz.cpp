/*
 * Passes each libFuzzer input straight to FuzzCsvInput and returns its result.
 */
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/inputs/string_table_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return game::FuzzCsvInput(data, size);
}
