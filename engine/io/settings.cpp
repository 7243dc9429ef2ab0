/*
 * Reads a JSON file into a document that the caller keeps, then looks up typed values in it
 * without changing it. The typed getters rest on FindSetting: a null pointer gives the fallback
 * silently, while a node of another JSON type goes through LogWrongKind first. For a list the
 * fallback is an empty vector. Nothing is remembered between calls, so a bad value is logged again
 * each time it is read.
 */
#include "engine/io/settings.h"

#include <cstdint>
#include <cstdio>
#include <limits>
#include <utility>

#include "engine/io/file_util.h"
#include "engine/io/utf8.h"

namespace engine {
namespace {

void LogWrongKind(std::string_view path, const nlohmann::json& value, const char* expected) {
  // A string_view need not end in a zero byte, so the path becomes a std::string before %s prints
  // it.
  const std::string shown = io_detail::OneLineMessage(path);
  std::fprintf(stderr, "settings: \"%s\" is %s, expected %s; using the default\n", shown.c_str(),
               value.type_name(), expected);
}

}  // namespace

std::optional<nlohmann::json> LoadSettings(const std::filesystem::path& file) {
  int error = 0;
  const std::optional<std::string> bytes = io_detail::ReadWholeFile(file, error);
  if (!bytes) {
    std::fprintf(stderr, "settings: cannot read %s (%s)\n", Printable(file.string()).c_str(),
                 io_detail::ErrorText(error).c_str());
    return std::nullopt;
  }
  // Declared outside the try block so that the parsed value outlives it.
  nlohmann::json doc;
  try {
    // The parser throws on invalid UTF-8, so the bytes are repaired first; an empty file still
    // throws and ends in the catch below.
    doc = nlohmann::json::parse(ToValidUtf8(*bytes));
  } catch (const nlohmann::json::exception& e) {
    std::fprintf(stderr, "settings: %s is not valid JSON (%s)\n", Printable(file.string()).c_str(),
                 io_detail::OneLineMessage(e.what()).c_str());
    return std::nullopt;
  }
  if (!doc.is_object()) {
    std::fprintf(stderr, "settings: %s holds %s, expected an object\n",
                 Printable(file.string()).c_str(), doc.type_name());
    return std::nullopt;
  }
  return doc;
}

// Takes one key per turn: "ads/banner" looks up "ads", then "banner", where no slash is left and
// the node is returned. The pointer leads into `settings`, so it is good only while that document
// lives unchanged. A key that holds JSON null is found, not missing, so the typed getters report
// it as the wrong kind.
const nlohmann::json* FindSetting(const nlohmann::json& settings, std::string_view path) {
  const nlohmann::json* node = &settings;
  while (true) {
    const std::size_t slash = path.find('/');
    const std::string_view key = path.substr(0, slash);
    // Steps go through objects only; an array element cannot be reached by its index.
    if (!node->is_object()) return nullptr;
    const auto it = node->find(key);
    if (it == node->end()) return nullptr;
    node = &*it;
    if (slash == std::string_view::npos) return node;
    path.remove_prefix(slash + 1);
  }
}

int GetSettingInt(const nlohmann::json& settings, std::string_view path, int fallback) {
  const nlohmann::json* value = FindSetting(settings, path);
  if (!value) return fallback;
  if (value->is_number_integer()) {
    // Unsigned values are tested as unsigned: 18446744073709551615 read as int64_t would turn into
    // -1 and seem to fit. A number written as 3.0 is stored as a float and never gets here.
    const bool fits = value->is_number_unsigned() ? std::in_range<int>(value->get<std::uint64_t>())
                                                  : std::in_range<int>(value->get<std::int64_t>());
    if (fits) return value->get<int>();
  }
  LogWrongKind(path, *value, "an integer in int range");
  return fallback;
}

double GetSettingFloat(const nlohmann::json& settings, std::string_view path, double fallback) {
  const nlohmann::json* value = FindSetting(settings, path);
  if (!value) return fallback;
  if (value->is_number()) return value->get<double>();
  LogWrongKind(path, *value, "a number");
  return fallback;
}

double GetSettingBounded(const nlohmann::json& settings, std::string_view path, double low,
                         double high, double fallback, std::string_view module) {
  // The fallback passes through the range test too, so it should lie within [low, high]; otherwise
  // a missing key would log a range error.
  const double value = GetSettingFloat(settings, path, fallback);
  if (value >= low && value <= high) return value;
  // The views are printed with explicit lengths because they may lack a terminating zero.
  std::fprintf(stderr, "%.*s: %.*s must be between %g and %g; using %g\n",
               static_cast<int>(module.size()), module.data(), static_cast<int>(path.size()),
               path.data(), low, high, fallback);
  return fallback;
}

bool GetSettingBool(const nlohmann::json& settings, std::string_view path, bool fallback) {
  const nlohmann::json* value = FindSetting(settings, path);
  if (!value) return fallback;
  if (value->is_boolean()) return value->get<bool>();
  LogWrongKind(path, *value, "a boolean");
  return fallback;
}

std::string GetSettingString(const nlohmann::json& settings, std::string_view path,
                             std::string_view fallback) {
  const nlohmann::json* value = FindSetting(settings, path);
  if (!value) return std::string(fallback);
  if (value->is_string()) return value->get<std::string>();
  LogWrongKind(path, *value, "a string");
  return std::string(fallback);
}

std::vector<std::string> GetSettingStrings(const nlohmann::json& settings, std::string_view path) {
  std::vector<std::string> out;
  const nlohmann::json* value = FindSetting(settings, path);
  if (!value) return out;
  if (!value->is_array()) {
    LogWrongKind(path, *value, "an array of strings");
    return out;
  }
  // Bad elements are counted and reported in one line, however many there are; the strings around
  // them keep their order and duplicates.
  int skipped = 0;
  for (const nlohmann::json& item : *value) {
    if (item.is_string()) {
      out.push_back(item.get<std::string>());
    } else {
      ++skipped;
    }
  }
  if (skipped > 0) {
    const std::string shown = io_detail::OneLineMessage(path);
    std::fprintf(stderr, "settings: \"%s\" has %d element(s) that are not strings; skipped\n",
                 shown.c_str(), skipped);
  }
  return out;
}

}  // namespace engine
