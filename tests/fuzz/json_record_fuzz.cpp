#include <cstddef>
#include <cstdint>

#include "engine/io/json_record_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return engine::FuzzJsonRecordInput(data, size);
}
