#include "engine/io/preference_store.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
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
  std::filesystem::path main, backup;
};

Files FilesIn(const std::filesystem::path& folder) {
  const std::string name = PreferenceStore::kFileName;
  return {folder / name, folder / (name + ".bak")};
}

// Every temporary name starts so, the fixed name of earlier versions included.
std::string TemporaryPrefix() {
  return std::string(PreferenceStore::kFileName) + ".tmp";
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
    result.note = Printable(file.string()) + " unreadable (" + ErrorText(error) + ")";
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
  result.note = Printable(file.string()) + " damaged (" + io_detail::OneLineMessage(why) + ")";
  if (const auto moved = SetAside(file, error)) {
    result.note += ", set aside as " + Printable(moved->filename().string());
  } else {
    result.stuck = true;
    result.note += ", could not be set aside (" + ErrorText(error) + ") and will be replaced";
  }
  return result;
}

// Lists the temporary files in `folder` into `found`; `newest` is the most recently written one
// that holds a whole state, with its values.
void FindTemporaries(const std::filesystem::path& folder, std::vector<std::filesystem::path>& found,
                     std::optional<std::filesystem::path>& newest, ValueMap& newest_values) {
  std::error_code ec;
  std::filesystem::file_time_type newest_time{};
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (!it->path().filename().string().starts_with(TemporaryPrefix())) continue;
    found.push_back(it->path());
    int error = 0;
    const std::optional<std::string> bytes = io_detail::ReadWholeFile(it->path(), error);
    std::string why;
    std::optional<ValueMap> values = bytes ? ParseState(*bytes, why) : std::nullopt;
    if (!values) continue;
    std::error_code time_error;
    const auto time = std::filesystem::last_write_time(it->path(), time_error);
    if (newest && (time_error || time < newest_time)) continue;
    newest = it->path();
    newest_time = time;
    newest_values = std::move(*values);
  }
}

}  // namespace

PreferenceStore::PreferenceStore(std::filesystem::path folder)
    : folder_(std::move(folder)),
      // Only needs to differ between stores of one process; O_EXCL catches the rest.
      name_tag_(
          static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count() ^
                                static_cast<long long>(reinterpret_cast<std::uintptr_t>(this)))) {}

PreferenceStore::Source PreferenceStore::Load() {
  values_.clear();
  dirty_ = false;
  bad_main_in_place_ = false;
  stale_temps_.clear();
  if (folder_.empty()) return Source::kDefaults;  // kept in memory only
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (ec) {
    std::fprintf(stderr, "prefs: cannot create folder %s (%s); starting from defaults\n",
                 Printable(folder_.string()).c_str(), ec.message().c_str());
    return Source::kDefaults;
  }
  const Files files = FilesIn(folder_);
  std::optional<std::filesystem::path> newest_temp;
  ValueMap temp_values;
  FindTemporaries(folder_, stale_temps_, newest_temp, temp_values);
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
    note = Printable(files.main.string()) + " missing";
  }
  if (!backup.note.empty()) note += (note.empty() ? "" : "; ") + backup.note;
  if (backup.status == Read::kOk) {
    values_ = std::move(backup.values);
    std::fprintf(stderr, "prefs: %s; loaded the backup\n", note.c_str());
    return Source::kBackup;
  }
  if (newest_temp) {
    // Better the state of a flush that was cut short than none at all.
    if (note.empty()) note = "no " + Printable(files.main.string()) + " and no backup";
    values_ = std::move(temp_values);
    std::fprintf(stderr, "prefs: %s; loaded %s, left by a flush that was cut short\n", note.c_str(),
                 Printable(newest_temp->filename().string()).c_str());
    return Source::kTemporary;
  }
  if (!note.empty()) std::fprintf(stderr, "prefs: %s; starting from defaults\n", note.c_str());
  return Source::kDefaults;
}

bool PreferenceStore::WriteTemporary(const std::string& bytes, std::filesystem::path& temp,
                                     int& error) {
  // The process id and the store's tag keep two writers apart; the counter keeps one store's
  // flushes apart. A name already taken (a leftover from a dead process) is skipped.
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = folder_ / (TemporaryPrefix() + "-" + std::to_string(::getpid()) + "-" +
                      std::to_string(name_tag_) + "-" + std::to_string(flushes_++));
    if (io_detail::WriteNewFileDurably(temp, bytes, error, hook_)) return true;
    if (error == EEXIST) continue;
    Step("unlink");
    ::unlink(temp.c_str());
    return false;
  }
  return false;
}

bool PreferenceStore::RefreshBackup(const std::filesystem::path& temp, int& error) {
  const Files files = FilesIn(folder_);
  const std::filesystem::path next_backup = temp.string() + ".bak";
  Step("link");
  if (::link(files.main.c_str(), next_backup.c_str()) != 0) {
    if (errno == ENOENT) return true;  // no main file: the backup stays as it is
    // Folders without hard links get a copy.
    std::optional<std::string> bytes = io_detail::ReadWholeFile(files.main, error);
    if (!bytes) return error == ENOENT;
    if (!io_detail::WriteNewFileDurably(next_backup, *bytes, error, hook_)) {
      Step("unlink");
      ::unlink(next_backup.c_str());
      return false;
    }
  }
  // Only now is the old backup replaced, in one step, by a complete file.
  Step("rename");
  if (::rename(next_backup.c_str(), files.backup.c_str()) != 0) {
    error = errno;
    ::unlink(next_backup.c_str());
    return false;
  }
  return true;
}

bool PreferenceStore::Flush() {
  if (!dirty_) return true;
  if (folder_.empty()) {
    dirty_ = false;  // nowhere to write: the state lives as long as the run
    return true;
  }
  const Files files = FilesIn(folder_);
  int error = 0;
  std::filesystem::path temp;
  if (!WriteTemporary(SerializeState(values_), temp, error)) {
    std::fprintf(stderr, "prefs: flush failed, cannot write %s (%s); changes kept in memory\n",
                 Printable(temp.string()).c_str(), ErrorText(error).c_str());
    return false;
  }
  // A bad main file that could not be set aside must not push out a good backup.
  if (!bad_main_in_place_ && !RefreshBackup(temp, error)) {
    // The old backup is still whole, only older: worth a line, not worth losing the save.
    std::fprintf(stderr, "prefs: backup not refreshed (%s)\n", ErrorText(error).c_str());
  }
  Step("rename");
  if (::rename(temp.c_str(), files.main.c_str()) != 0) {
    error = errno;
    ::unlink(temp.c_str());
    std::fprintf(stderr,
                 "prefs: flush failed, cannot rename into %s (%s); changes kept in memory\n",
                 Printable(files.main.string()).c_str(), ErrorText(error).c_str());
    return false;
  }
  if (!io_detail::SyncFolder(folder_, error, hook_)) {
    std::fprintf(stderr, "prefs: flush may not be durable, cannot sync %s (%s)\n",
                 Printable(folder_.string()).c_str(), ErrorText(error).c_str());
    return false;
  }
  dirty_ = false;
  bad_main_in_place_ = false;
  // With the new main file in place, leftovers of flushes cut short are no longer needed.
  for (const std::filesystem::path& stale : stale_temps_) {
    Step("unlink");
    ::unlink(stale.c_str());
  }
  stale_temps_.clear();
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
