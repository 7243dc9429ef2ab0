// One fuzz input for the input-script reader and runner, shaped for a libFuzzer target:
//   extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
//     return engine::FuzzScriptInput(d, n); }
// Run the fuzzer with -close_fd_mask=2: rejected scripts and failed expectations log a line.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

// Reads the bytes as a script and, when it is well-formed, runs it for at most a few hundred
// frames against a small tree ("Root", "Root/button", "Root/hidden") in a fresh engine.
// Returns 0.
int FuzzScriptInput(const std::uint8_t* data, std::size_t size);

}  // namespace engine
