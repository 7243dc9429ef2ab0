// Settings files (assets/Settings/*.json): one JSON object per file, read once at start-up.
// Getters take a slash-separated path of object keys ("ads/banner/fill") and return the
// fallback when a step is missing; a value of the wrong kind also logs one line.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The file's top-level object, or nullopt with one stderr line naming the file when it is
// missing, unreadable, not JSON or not an object. Invalid UTF-8 is replaced, not refused.
std::optional<nlohmann::json> LoadSettings(const std::filesystem::path& file);

// The value at `path` under `settings`, or nullptr. Never throws.
const nlohmann::json* FindSetting(const nlohmann::json& settings, std::string_view path);

// Integers must be JSON integers in int range; floats accept any number.
int GetSettingInt(const nlohmann::json& settings, std::string_view path, int fallback);
double GetSettingFloat(const nlohmann::json& settings, std::string_view path, double fallback);
// A number in [low, high], or `fallback`; one outside the range logs one line that starts with
// `module`, the reader's name ("ads: network/fill/banner must be between 0 and 1; using 1").
double GetSettingBounded(const nlohmann::json& settings, std::string_view path, double low,
                         double high, double fallback, std::string_view module);
bool GetSettingBool(const nlohmann::json& settings, std::string_view path, bool fallback);
std::string GetSettingString(const nlohmann::json& settings, std::string_view path,
                             std::string_view fallback);
// An array of strings; elements that are not strings are skipped (and logged).
std::vector<std::string> GetSettingStrings(const nlohmann::json& settings, std::string_view path);

}  // namespace engine
