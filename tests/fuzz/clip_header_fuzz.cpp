#include <cstddef>
#include <cstdint>

#include "engine/audio/clip_header_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return engine::FuzzClipHeaderInput(data, size);
}
