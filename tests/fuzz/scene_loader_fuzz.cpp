/*
 * Runs each libFuzzer input through FuzzLoadTemplate and returns 0 whether or not it built.
 */
#include <cstddef>
#include <cstdint>

#include "engine/io/scene_loader.h"
#include "tests/fuzz/inputs/scene_loader_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::FuzzLoadTemplate(data, size);
  return 0;
}
