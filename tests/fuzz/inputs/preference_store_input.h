// One fuzz input for the preference store, shaped for a libFuzzer target:
//   extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
//     return engine::FuzzPreferenceStoreInput(d, n, folder); }
// Run the fuzzer with -close_fd_mask=2: damaged files each log a line on stderr.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace engine {

// Empties `folder` (use one on a memory file system: every input is written and fsynced) and
// makes the first part of the bytes its prefs.json; loads it, changes keys named by the rest,
// flushes and loads the result into a second store. Aborts when the flush fails or the second
// store does not hold exactly what the first flushed. Returns 0.
int FuzzPreferenceStoreInput(const std::uint8_t* data, std::size_t size,
                             const std::filesystem::path& folder);

}  // namespace engine
