/*
 * Passes each libFuzzer input straight to FuzzJsonRecordInput and returns its result.
 */
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/inputs/json_record_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return engine::FuzzJsonRecordInput(data, size);
}
