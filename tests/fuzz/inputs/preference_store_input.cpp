/*
 * Checks that a PreferenceStore reads back what it flushed. The input is split into a preference
 * file and a list of changes; a first store loads the file, applies the changes and flushes, and a
 * second store loads the result from the same folder. Both must then agree on the keys collected
 * on the way, or the run aborts.
 */
#include "tests/fuzz/inputs/preference_store_input.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/io/file_util.h"
#include "engine/io/preference_store.h"

namespace engine {
namespace {

// Every key the second store must agree on: those in the flushed file and those changed.
void CheckSame(const PreferenceStore& a, const PreferenceStore& b,
               const std::vector<std::string>& keys) {
  // A fallback unlike an empty string, so that a lost empty value still shows; -7 does the same
  // for a lost 0.
  static const std::string kMissing = "\x01missing";
  for (const std::string& key : keys) {
    if (a.HasKey(key) != b.HasKey(key) || a.GetInt(key, -7) != b.GetInt(key, -7) ||
        a.GetString(key, kMissing) != b.GetString(key, kMissing)) {
      std::abort();
    }
  }
}

}  // namespace

int FuzzPreferenceStoreInput(const std::uint8_t* data, std::size_t size,
                             const std::filesystem::path& folder) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // "<file>\n--\n<changes>": each change line is "i KEY=NUMBER", "s KEY=TEXT" or "d KEY".
  const std::size_t split = input.find("\n--\n");
  // Without a separator split is npos, so the whole input is the file and there are no changes.
  const std::string_view file = input.substr(0, split);
  const std::string_view changes =
      split == std::string_view::npos ? std::string_view() : input.substr(split + 4);

  std::error_code ec;
  // Everything in the folder is deleted, so it must be a scratch one; this keeps one input's files
  // from reaching the next.
  std::filesystem::remove_all(folder, ec);
  std::filesystem::create_directories(folder, ec);
  {
    // The enclosing block closes the stream, so the bytes are written out before Load reads them.
    std::ofstream out(folder / PreferenceStore::kFileName, std::ios::binary);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
  }

  PreferenceStore first(folder);
  first.Load();
  std::vector<std::string> keys;
  for (std::size_t at = 0; at < changes.size();) {
    std::size_t end = changes.find('\n', at);
    if (end == std::string_view::npos) end = changes.size();
    const std::string_view line = changes.substr(at, end - at);
    at = end + 1;
    // substr(2) would throw on a line shorter than two characters.
    if (line.size() < 2) continue;
    const std::string_view body = line.substr(2);
    // For "i a=5" the body is "a=5", the key "a" and the value "5"; without an equals sign the
    // whole body is the key.
    const std::size_t eq = body.find('=');
    const std::string key(body.substr(0, eq));
    const std::string value(eq == std::string_view::npos ? "" : body.substr(eq + 1));
    // Deleted keys are kept too, so that both stores must agree they are gone.
    keys.push_back(key);
    if (line[0] == 'i') {
      first.SetInt(key, std::atoi(value.c_str()));
    } else if (line[0] == 's') {
      first.SetString(key, value);
    } else if (line[0] == 'd') {
      first.DeleteKey(key);
    }
  }
  // Something must be written, or the second load would only reread the input.
  first.SetInt("fuzz: flushed", 1);
  if (!first.Flush()) std::abort();

  int error = 0;
  const auto written = io_detail::ReadWholeFile(folder / PreferenceStore::kFileName, error);
  if (!written) std::abort();
  const nlohmann::json doc = nlohmann::json::parse(*written);  // throws, and so aborts, if bad
  // Picks up the keys that came from the input file and no change line named.
  for (const char* kind : {"ints", "strings"}) {
    for (const auto& [key, value] : doc.at(kind).items())
      keys.push_back(key);
  }

  PreferenceStore second(folder);
  // The main file was just flushed, so loading from any other source counts as a failure.
  if (second.Load() != PreferenceStore::Source::kMain) std::abort();
  CheckSame(first, second, keys);
  return 0;
}

}  // namespace engine
