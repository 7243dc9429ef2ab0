/*
 * Hands each libFuzzer input unchanged to FuzzClipHeaderInput and returns its result.
 */
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/inputs/clip_header_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return engine::FuzzClipHeaderInput(data, size);
}
