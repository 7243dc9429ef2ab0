/*
 * Passes each libFuzzer input straight to FuzzScriptInput and returns its result.
 */
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/inputs/script_runner_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return engine::FuzzScriptInput(data, size);
}
