#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/fuzz/inputs/preference_store_input.h"

namespace {

// Each input is written and fsynced: a memory file system keeps that fast. One folder per
// process, since libFuzzer's -jobs runs several at once.
struct FuzzFolder {
  FuzzFolder() {
    const std::filesystem::path shm = "/dev/shm";
    std::error_code ec;
    path = (std::filesystem::is_directory(shm, ec) ? shm : std::filesystem::temp_directory_path()) /
           ("bk-fuzz-prefs-" + std::to_string(::getpid()));
  }
  ~FuzzFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const FuzzFolder folder;
  return engine::FuzzPreferenceStoreInput(data, size, folder.path);
}
