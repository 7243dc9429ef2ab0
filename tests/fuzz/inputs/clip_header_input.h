// One fuzz input for the sound clip header reader, shaped for a libFuzzer target:
//   extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
//     return engine::FuzzClipHeaderInput(d, n); }
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

// Parses the bytes as a whole sound file; aborts when a header it accepts has a rate or a
// channel count that is not positive, or a length that is negative or not finite. Returns 0.
int FuzzClipHeaderInput(const std::uint8_t* data, std::size_t size);

}  // namespace engine
