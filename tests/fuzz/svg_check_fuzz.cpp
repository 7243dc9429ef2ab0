/*
 * Feeds each libFuzzer input to the XML check and ignores the verdict, so either answer passes.
 */
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/io/xml_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::IsWellFormedXml(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
