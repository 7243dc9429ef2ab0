// The fuzz targets' seeds, inputs that once crashed a reader included, replayed in every build
// (the fuzzers themselves need clang).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/io/scene_loader.h"
#include "engine/io/xml_check.h"
#include "tests/engine/io/io_test_support.h"
#include "tests/fuzz/inputs/json_record_input.h"
#include "tests/fuzz/inputs/preference_store_input.h"
#include "tests/fuzz/inputs/scene_loader_input.h"

namespace engine {
namespace {

using Entry = std::function<void(const std::uint8_t*, std::size_t)>;

// Feeds each file in the target's seed folder to the entry. Results are not compared: a seed
// passes if the entry returns without crashing or throwing.
void ReplaySeeds(const char* target, const Entry& entry) {
  int seeds = 0;
  for (const auto& file :
       std::filesystem::directory_iterator(std::filesystem::path(BK_FIXTURES) / "fuzz" / target)) {
    // Names the seed file in any failure reported while it runs.
    SCOPED_TRACE(file.path().string());
    const std::string bytes = test::ReadFile(file.path());
    // Captured lines are discarded, which keeps complaints about damaged seeds out of the test
    // output.
    test::StderrLinesOf(
        [&] { entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()); });
    ++seeds;
  }
  // An empty seed folder would otherwise pass without testing anything.
  EXPECT_GT(seeds, 0) << target;
}

TEST(FuzzSeeds, EveryReaderTakesItsSeeds) {
  test::TempFolder dir;
  ReplaySeeds("json_record", [](auto data, auto size) { FuzzJsonRecordInput(data, size); });
  ReplaySeeds("scene_loader", [](auto data, auto size) { FuzzLoadTemplate(data, size); });
  // Every seed of this target gets the same path inside the temporary folder, which is removed
  // when the test ends.
  ReplaySeeds("preference_store",
              [&](auto data, auto size) { FuzzPreferenceStoreInput(data, size, dir / "prefs"); });
  // The XML check is called directly, and its verdict is ignored because seeds may be malformed.
  ReplaySeeds("svg_check", [](auto data, auto size) {
    IsWellFormedXml(std::string_view(reinterpret_cast<const char*>(data), size));
  });
}

}  // namespace
}  // namespace engine
