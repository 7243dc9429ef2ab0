#include <cstddef>
#include <cstdint>

#include "engine/script/script_runner_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return engine::FuzzScriptInput(data, size);
}
