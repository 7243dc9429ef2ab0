/*
 * Feeds arbitrary bytes to ParseClipHeader and turns a broken promise into an abort, which the
 * fuzzer reports as a crash.
 */
#include "tests/fuzz/inputs/clip_header_input.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/audio/clip_header.h"

namespace engine {

int FuzzClipHeaderInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  const auto header =
      ParseClipHeader(std::string_view(reinterpret_cast<const char*>(data), size), error);
  if (!header) {
    if (error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  // The finite check is needed beside the sign check, because NaN < 0 is false.
  if (header->sampleRate <= 0 || header->channels <= 0 || !std::isfinite(header->seconds) ||
      header->seconds < 0) {
    std::abort();
  }
  return 0;
}

}  // namespace engine
