#include "engine/io/preference_store.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>
#include <utility>

#include "engine/io/file_util.h"
#include "engine/io/utf8.h"

namespace engine {
namespace {

using io_detail::ErrorText;
using Json = nlohmann::json;

// Bumped when the layout changes; a file with another number is not read as ours.
constexpr int kFormat = 1;

struct Files {
  std::filesystem::path main, backup, temp;
};

Files FilesIn(const std::filesystem::path& folder) {
  const std::string name = PreferenceStore::kFileName;
  return {folder / name, folder / (name + ".bak"), folder / (name + ".tmp")};
}

// Calls `f` with `key` made valid UTF-8, copying only when it needs repair.
template <class F>
decltype(auto) WithValidKey(std::string_view key, F&& f) {
  if (IsValidUtf8(key)) return f(key);
  const std::string fixed = ToValidUtf8(key);
  return f(std::string_view(fixed));
}

using ValueMap = std::map<std::string, std::variant<int, std::string>, std::less<>>;

// Parses a file written by Flush; nullopt with `why` set when it is not one.
std::optional<ValueMap> ParseState(const std::string& bytes, std::string& why) {
  if (bytes.empty()) {
    why = "empty file";
    return std::nullopt;
  }
  Json doc;
  try {
    doc = Json::parse(bytes);
  } catch (const Json::exception& e) {
    why = io_detail::OneLineMessage(e.what());
    return std::nullopt;
  }
  if (!doc.is_object()) {
    why = "not a JSON object";
    return std::nullopt;
  }
  const auto format = doc.find("format");
  if (format == doc.end() || !format->is_number_integer() || *format != kFormat) {
    why = "unknown format";
    return std::nullopt;
  }
  const auto ints = doc.find("ints");
  const auto strings = doc.find("strings");
  if (ints == doc.end() || !ints->is_object() || strings == doc.end() || !strings->is_object()) {
    why = "missing \"ints\" or \"strings\" object";
    return std::nullopt;
  }
  ValueMap values;
  for (const auto& [key, value] : ints->items()) {
    if (!value.is_number_integer() || value < std::numeric_limits<int>::min() ||
        value > std::numeric_limits<int>::max()) {
      why = "ints entry \"" + key + "\" is not an int";
      return std::nullopt;
    }
    values.emplace(key, value.get<int>());
  }
  for (const auto& [key, value] : strings->items()) {
    if (!value.is_string()) {
      why = "strings entry \"" + key + "\" is not a text";
      return std::nullopt;
    }
    if (!values.emplace(key, value.get<std::string>()).second) {
      why = "key \"" + key + "\" is both an int and a text";
      return std::nullopt;
    }
  }
  return values;
}

std::string SerializeState(const ValueMap& values) {
  Json ints = Json::object(), strings = Json::object();
  for (const auto& [key, value] : values) {
    if (const int* i = std::get_if<int>(&value)) {
      ints[key] = *i;
    } else {
      strings[key] = std::get<std::string>(value);
    }
  }
  Json doc = Json::object();
  doc["format"] = kFormat;
  doc["ints"] = std::move(ints);
  doc["strings"] = std::move(strings);
  // Keys and values were made valid at Set; replace is a second guard, not the policy.
  return doc.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Moves a damaged file to "<name>.damaged-<local time>[-N]" without replacing anything already
// set aside. Returns the new name, or nullopt (with `error`) when it could not be moved.
std::optional<std::filesystem::path> SetAside(const std::filesystem::path& file, int& error) {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%S", &local);
  const std::string base = file.string() + ".damaged-" + stamp;
  for (int n = 1; n < 1000; ++n) {
    const std::filesystem::path target = n == 1 ? base : base + "-" + std::to_string(n);
    // link() refuses to replace an existing name, which rename() would do silently.
    if (::link(file.c_str(), target.c_str()) == 0) {
      ::unlink(file.c_str());
      return target;
    }
    if (errno == EEXIST) continue;
    // Folders without hard links: check, then rename.
    std::error_code ec;
    if (std::filesystem::exists(target, ec)) continue;
    if (::rename(file.c_str(), target.c_str()) == 0) return target;
    error = errno;
    return std::nullopt;
  }
  error = EEXIST;
  return std::nullopt;
}

enum class Read { kMissing, kOk, kDamaged, kUnreadable };

struct ReadResult {
  Read status = Read::kMissing;
  ValueMap values;
  std::string note;    // what went wrong, for the log line
  bool stuck = false;  // a bad file is still under its name
};

// Reads one state file; sets a damaged one aside.
ReadResult ReadStateFile(const std::filesystem::path& file) {
  ReadResult result;
  int error = 0;
  const std::optional<std::string> bytes = io_detail::ReadWholeFile(file, error);
  if (!bytes) {
    if (error == ENOENT) return result;
    result.status = Read::kUnreadable;
    result.note = file.string() + " unreadable (" + ErrorText(error) + ")";
    result.stuck = true;
    return result;
  }
  std::string why;
  if (std::optional<ValueMap> values = ParseState(*bytes, why)) {
    result.status = Read::kOk;
    result.values = std::move(*values);
    return result;
  }
  result.status = Read::kDamaged;
  result.note = file.string() + " damaged (" + io_detail::OneLineMessage(why) + ")";
  if (const auto moved = SetAside(file, error)) {
    result.note += ", set aside as " + moved->filename().string();
  } else {
    result.stuck = true;
    result.note += ", could not be set aside (" + ErrorText(error) + ") and will be replaced";
  }
  return result;
}

}  // namespace

PreferenceStore::PreferenceStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

PreferenceStore::Source PreferenceStore::Load() {
  values_.clear();
  dirty_ = false;
  bad_main_in_place_ = false;
  if (folder_.empty()) return Source::kDefaults;  // kept in memory only
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (ec) {
    std::fprintf(stderr, "prefs: cannot create folder %s (%s); starting from defaults\n",
                 folder_.c_str(), ec.message().c_str());
    return Source::kDefaults;
  }
  const Files files = FilesIn(folder_);
  ReadResult main = ReadStateFile(files.main);
  if (main.status == Read::kOk) {
    values_ = std::move(main.values);
    return Source::kMain;
  }
  bad_main_in_place_ = main.stuck;
  ReadResult backup = ReadStateFile(files.backup);
  std::string note = main.note;
  if (main.status == Read::kMissing && backup.status != Read::kMissing) {
    // A damaged main file set aside in an earlier run, or a flush cut short on a folder
    // without hard links, leaves only the backup.
    note = files.main.string() + " missing";
  }
  if (!backup.note.empty()) note += (note.empty() ? "" : "; ") + backup.note;
  if (backup.status == Read::kOk) {
    values_ = std::move(backup.values);
    std::fprintf(stderr, "prefs: %s; loaded the backup\n", note.c_str());
    return Source::kBackup;
  }
  if (!note.empty()) std::fprintf(stderr, "prefs: %s; starting from defaults\n", note.c_str());
  return Source::kDefaults;
}

bool PreferenceStore::Flush() {
  if (!dirty_) return true;
  if (folder_.empty()) {
    dirty_ = false;  // nowhere to write: the state lives as long as the run
    return true;
  }
  const Files files = FilesIn(folder_);
  int error = 0;
  if (!io_detail::WriteFileDurably(files.temp, SerializeState(values_), error)) {
    ::unlink(files.temp.c_str());
    std::fprintf(stderr, "prefs: flush failed, cannot write %s (%s); changes kept in memory\n",
                 files.temp.c_str(), ErrorText(error).c_str());
    return false;
  }
  // The backup becomes a second name of the current main file, so the main file is whole
  // throughout. Without hard links it is renamed instead: the main name is then missing
  // until the rename below, and Load falls back to the backup, which is whole.
  // A bad main file that could not be set aside must not push out a good backup.
  if (!bad_main_in_place_) {
    ::unlink(files.backup.c_str());
    if (::link(files.main.c_str(), files.backup.c_str()) != 0 && errno != ENOENT) {
      ::rename(files.main.c_str(), files.backup.c_str());
    }
  }
  if (::rename(files.temp.c_str(), files.main.c_str()) != 0) {
    error = errno;
    ::unlink(files.temp.c_str());
    std::fprintf(stderr,
                 "prefs: flush failed, cannot rename into %s (%s); changes kept in memory\n",
                 files.main.c_str(), ErrorText(error).c_str());
    return false;
  }
  if (!io_detail::SyncFolder(folder_, error)) {
    std::fprintf(stderr, "prefs: flush may not be durable, cannot sync %s (%s)\n", folder_.c_str(),
                 ErrorText(error).c_str());
    return false;
  }
  dirty_ = false;
  bad_main_in_place_ = false;
  OnFlushed.Raise();
  return true;
}

int PreferenceStore::GetInt(std::string_view key, int fallback) const {
  return WithValidKey(key, [&](std::string_view k) {
    const auto it = values_.find(k);
    if (it == values_.end()) return fallback;
    const int* value = std::get_if<int>(&it->second);
    return value ? *value : fallback;
  });
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view fallback) const {
  return WithValidKey(key, [&](std::string_view k) {
    const auto it = values_.find(k);
    const std::string* value =
        it == values_.end() ? nullptr : std::get_if<std::string>(&it->second);
    return value ? *value : std::string(fallback);
  });
}

void PreferenceStore::SetInt(std::string_view key, int value) {
  Set(key, value);
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
  Set(key, ToValidUtf8(value));
}

bool PreferenceStore::HasKey(std::string_view key) const {
  return WithValidKey(key, [&](std::string_view k) { return values_.find(k) != values_.end(); });
}

void PreferenceStore::DeleteKey(std::string_view key) {
  WithValidKey(key, [&](std::string_view k) {
    const auto it = values_.find(k);
    if (it == values_.end()) return;
    values_.erase(it);
    dirty_ = true;
  });
}

void PreferenceStore::DeleteAll() {
  if (values_.empty()) return;
  values_.clear();
  dirty_ = true;
}

void PreferenceStore::Set(std::string_view key, Value value) {
  WithValidKey(key, [&](std::string_view k) {
    const auto it = values_.find(k);
    if (it == values_.end()) {
      values_.emplace(std::string(k), std::move(value));
    } else if (it->second != value) {
      it->second = std::move(value);
    } else {
      return;  // an unchanged value must not cost a flush
    }
    dirty_ = true;
  });
}

}  // namespace engine
