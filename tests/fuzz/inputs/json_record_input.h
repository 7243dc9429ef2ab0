// One fuzz input for the JSON records reader, shaped for a libFuzzer target:
//   extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
//     return engine::FuzzJsonRecordInput(d, n); }
// Run the fuzzer with -close_fd_mask=2: malformed inputs each log a line on stderr.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

// Reads `size` arbitrary bytes as records of a representative shape, writes them back and
// reads that again; aborts when a written record does not read back the same. Returns 0.
int FuzzJsonRecordInput(const std::uint8_t* data, std::size_t size);

}  // namespace engine
