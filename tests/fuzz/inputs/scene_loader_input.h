// One fuzz input for the template loader, shaped for a libFuzzer target:
//   extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
//     engine::FuzzLoadTemplate(d, n); return 0; }
// Run the fuzzer with -close_fd_mask=2: failures log a line.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

// Treats the bytes as template "Fuzz/Self", builds it in a fresh engine with a component type
// "Fuzz" that reads every field kind, and attaches it. Nested references to "Fuzz/Self" reach
// the input itself (cycles), "Fuzz/Leaf" a small fixed template; others are missing.
// Returns whether it built.
bool FuzzLoadTemplate(const std::uint8_t* data, std::size_t size);

}  // namespace engine
