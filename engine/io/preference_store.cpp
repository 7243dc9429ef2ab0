#include "engine/io/preference_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

std::string HeldPrefix() {
  return std::string(PreferenceStore::kFileName) + ".held";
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

enum class Read { kMissing, kOk, kDamaged, kUnreadable };

using ReadHook = PreferenceStore::ReadHook;

// The whole file, through the tests' read hook.
std::optional<std::string> ReadBytes(const std::filesystem::path& file, int& error,
                                     const ReadHook& hook) {
  if (hook) {
    if (const int refused = hook(file)) {
      error = refused;
      return std::nullopt;
    }
  }
  return io_detail::ReadWholeFile(file, error);
}

std::string UnreadableNote(const std::filesystem::path& file, int error) {
  return Printable(file.string()) + " unreadable (" + ErrorText(error) + "), left as it is";
}

struct ReadResult {
  Read status = Read::kMissing;
  ValueMap values;
  std::string note;    // what went wrong, for the log line
  bool stuck = false;  // a damaged file is still under its name
};

// Reads one state file; sets a damaged one aside.
ReadResult ReadStateFile(const std::filesystem::path& file, const ReadHook& hook) {
  ReadResult result;
  int error = 0;
  const std::optional<std::string> bytes = ReadBytes(file, error, hook);
  if (!bytes) {
    if (error == ENOENT) return result;
    result.status = Read::kUnreadable;
    result.note = UnreadableNote(file, error);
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
  if (const auto moved = io_detail::SetAside(file, error)) {
    result.note += ", set aside as " + Printable(moved->filename().string());
  } else {
    result.stuck = true;
    result.note += ", could not be set aside (" + ErrorText(error) + ") and will be replaced";
  }
  return result;
}

// A temporary or held file found by Load.
struct Leftover {
  std::filesystem::path path;
  std::filesystem::file_time_type time{};
  Read status = Read::kDamaged;  // kDamaged also for a partly written one
  ValueMap values;
  int error = 0;
};

// The files in `folder` whose names start with `prefix`, read, newest first.
std::vector<Leftover> FindLeftovers(const std::filesystem::path& folder, const std::string& prefix,
                                    const ReadHook& hook) {
  std::vector<Leftover> found;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (!it->path().filename().string().starts_with(prefix)) continue;
    Leftover leftover;
    leftover.path = it->path();
    const std::optional<std::string> bytes = ReadBytes(it->path(), leftover.error, hook);
    if (!bytes && leftover.error == ENOENT) continue;
    std::string why;
    std::optional<ValueMap> values = bytes ? ParseState(*bytes, why) : std::nullopt;
    if (!bytes) {
      leftover.status = Read::kUnreadable;
    } else if (values) {
      leftover.status = Read::kOk;
      leftover.values = std::move(*values);
    }
    std::error_code time_error;
    leftover.time = std::filesystem::last_write_time(it->path(), time_error);
    found.push_back(std::move(leftover));
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const Leftover& a, const Leftover& b) { return a.time > b.time; });
  return found;
}

// Removes the "prefs.json.tmp-*.bak" names that are a second name of the main file or the
// backup: a flush killed in its step 2 leaves one, and renaming one name of a file over another
// name of the same file does nothing, so no later flush would take it away.
void RemoveSecondNames(const std::filesystem::path& folder, const Files& files) {
  struct stat main_info {
  }, backup_info{};
  const bool has_main = ::stat(files.main.c_str(), &main_info) == 0;
  const bool has_backup = ::stat(files.backup.c_str(), &backup_info) == 0;
  if (!has_main && !has_backup) return;
  const auto same = [](const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  };
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(TemporaryPrefix()) || !name.ends_with(".bak")) continue;
    struct stat info {};
    if (::lstat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if ((has_main && same(info, main_info)) || (has_backup && same(info, backup_info)))
      ::unlink(it->path().c_str());
  }
}

}  // namespace

std::shared_ptr<PreferenceStore> PreferenceStore::Install(Engine& engine,
                                                          std::filesystem::path folder) {
  auto store = std::make_shared<PreferenceStore>(std::move(folder));
  store->Load();
  engine.Provide(store);
  engine.AddSystem(FrameStage::Input, store.get());
  return store;
}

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
  held_ = false;
  stale_temps_.clear();
  held_files_.clear();
  pending_since_.reset();
  if (folder_.empty()) return Source::kDefaults;  // kept in memory only
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (ec) {
    std::fprintf(stderr, "prefs: cannot create folder %s (%s); starting from defaults\n",
                 Printable(folder_.string()).c_str(), ec.message().c_str());
    return Source::kDefaults;
  }
  const Files files = FilesIn(folder_);
  RemoveSecondNames(folder_, files);
  std::vector<Leftover> temps = FindLeftovers(folder_, TemporaryPrefix(), read_hook_);
  std::vector<Leftover> held = FindLeftovers(folder_, HeldPrefix(), read_hook_);
  // Unreadable leftovers are never removed.
  for (const std::vector<Leftover>* list : {&temps, &held}) {
    for (const Leftover& leftover : *list) {
      if (leftover.status != Read::kUnreadable) stale_temps_.push_back(leftover.path);
    }
  }
  for (const Leftover& leftover : held) {
    if (leftover.status != Read::kUnreadable) held_files_.push_back(leftover.path);
  }
  Leftover* newest_held = nullptr;
  for (Leftover& leftover : held) {
    if (leftover.status == Read::kOk) {
      newest_held = &leftover;
      break;
    }
  }

  ReadResult main = ReadStateFile(files.main, read_hook_);
  if (main.status == Read::kOk) {
    values_ = std::move(main.values);
    return Source::kMain;
  }
  bad_main_in_place_ = main.stuck;
  held_ = main.status == Read::kUnreadable;
  std::string note = main.note;
  const auto add_note = [&](const std::string& more) {
    if (!more.empty()) note += (note.empty() ? "" : "; ") + more;
  };
  const auto finish = [&](Source source, const std::string& what) {
    if (note.empty()) note = "no " + Printable(files.main.string()) + " and no backup";
    std::fprintf(stderr, "prefs: %s; %s%s\n", note.c_str(), what.c_str(),
                 held_ ? "; saving to new files until it can be read" : "");
    return source;
  };
  // In place of a file that cannot be read: what was saved while it could not be.
  const auto take_held = [&] {
    values_ = std::move(newest_held->values);
    return finish(Source::kHeld, "loaded " + Printable(newest_held->path.filename().string()) +
                                     ", saved while a file could not be read");
  };
  if (held_ && newest_held) return take_held();

  ReadResult backup = ReadStateFile(files.backup, read_hook_);
  if (main.status == Read::kMissing && backup.status != Read::kMissing) {
    // A damaged main file set aside in an earlier run, or a flush cut short on a folder
    // without hard links, leaves only the backup.
    note = Printable(files.main.string()) + " missing";
  }
  add_note(backup.note);
  if (backup.status == Read::kOk) {
    values_ = std::move(backup.values);
    return finish(Source::kBackup, "loaded the backup");
  }
  held_ = held_ || backup.status == Read::kUnreadable;
  if (held_ && newest_held) return take_held();

  for (Leftover& temp : temps) {
    if (temp.status == Read::kUnreadable) {
      // It may be newer than any other: nothing may take its place.
      add_note(UnreadableNote(temp.path, temp.error));
      held_ = true;
      if (newest_held) return take_held();
      continue;
    }
    if (temp.status != Read::kOk) continue;
    // Better the state of a flush that was cut short than none at all.
    values_ = std::move(temp.values);
    return finish(Source::kTemporary, "loaded " + Printable(temp.path.filename().string()) +
                                          ", left by a flush that was cut short");
  }
  // The file the held ones stood in for is gone: they are all that is left.
  if (newest_held) return take_held();
  if (!note.empty()) finish(Source::kDefaults, "starting from defaults");
  return Source::kDefaults;
}

bool PreferenceStore::WriteNew(const std::string& prefix, const std::string& bytes,
                               std::filesystem::path& file, int& error) {
  // The process id and the store's tag keep two writers apart; the counter keeps one store's
  // flushes apart. A name already taken (a leftover from a dead process) is skipped.
  for (int attempt = 0; attempt < 100; ++attempt) {
    file = folder_ / (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(name_tag_) +
                      "-" + std::to_string(flushes_++));
    if (io_detail::WriteNewFileDurably(file, bytes, error, hook_)) return true;
    if (error == EEXIST) continue;
    Step("unlink");
    ::unlink(file.c_str());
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
  // When the backup already was the main file (a flush cut short after this step), the rename
  // did nothing and left the new name behind.
  if (::access(next_backup.c_str(), F_OK) == 0) {
    Step("unlink");
    ::unlink(next_backup.c_str());
  }
  return true;
}

void PreferenceStore::Report(std::string_view step, int error, const std::string& line) {
  const std::string kind = step.empty() ? "" : std::string(step) + " " + std::to_string(error);
  if (kind == problem_) return;
  std::fprintf(stderr, "prefs: %s\n", kind.empty() ? "flushes work again" : line.c_str());
  problem_ = kind;
}

void PreferenceStore::ReportWriteFailure(const std::filesystem::path& file, int error) {
  Report("write", error,
         "flush failed, cannot write " + Printable(file.string()) + " (" + ErrorText(error) +
             "); changes kept in memory");
}

void PreferenceStore::ReportSyncFailure(int error) {
  Report("sync", error,
         "flush may not be durable, cannot sync " + Printable(folder_.string()) + " (" +
             ErrorText(error) + ")");
}

bool PreferenceStore::FlushInPlace(const std::string& bytes) {
  const Files files = FilesIn(folder_);
  int error = 0;
  std::filesystem::path temp;
  if (!WriteNew(TemporaryPrefix(), bytes, temp, error)) {
    ReportWriteFailure(temp, error);
    return false;
  }
  // A bad main file that could not be set aside must not push out a good backup.
  const bool backup_refreshed = bad_main_in_place_ || RefreshBackup(temp, error);
  const int backup_error = error;
  Step("rename");
  if (::rename(temp.c_str(), files.main.c_str()) != 0) {
    error = errno;
    ::unlink(temp.c_str());
    Report("rename", error,
           "flush failed, cannot rename into " + Printable(files.main.string()) + " (" +
               ErrorText(error) + "); changes kept in memory");
    return false;
  }
  if (!io_detail::SyncFolder(folder_, error, hook_)) {
    ReportSyncFailure(error);
    return false;
  }
  bad_main_in_place_ = false;
  // With the new main file in place, leftovers of flushes cut short are no longer needed.
  for (const std::filesystem::path& stale : stale_temps_) {
    Step("unlink");
    ::unlink(stale.c_str());
  }
  stale_temps_.clear();
  held_files_.clear();
  if (backup_refreshed) {
    Report("", 0, "");
  } else {
    // The old backup is still whole, only older: worth a line, not worth losing the save.
    Report("backup", backup_error, "backup not refreshed (" + ErrorText(backup_error) + ")");
  }
  return true;
}

bool PreferenceStore::FlushHeld(const std::string& bytes) {
  int error = 0;
  std::filesystem::path file;
  if (!WriteNew(HeldPrefix(), bytes, file, error)) {
    ReportWriteFailure(file, error);
    return false;
  }
  // The earlier held files go only once the new one's name is durable too.
  if (!io_detail::SyncFolder(folder_, error, hook_)) {
    held_files_.push_back(file);
    ReportSyncFailure(error);
    return false;
  }
  for (const std::filesystem::path& earlier : held_files_) {
    Step("unlink");
    ::unlink(earlier.c_str());
  }
  held_files_ = {file};
  Report("", 0, "");
  return true;
}

bool PreferenceStore::Flush() {
  if (!dirty_) return true;
  if (folder_.empty()) {
    dirty_ = false;  // nowhere to write: the state lives as long as the run
    return true;
  }
  const std::string bytes = SerializeState(values_);
  if (!(held_ ? FlushHeld(bytes) : FlushInPlace(bytes))) return false;
  dirty_ = false;
  pending_since_.reset();
  OnFlushed.Raise();
  return true;
}

void PreferenceStore::FlushWhenDue(double now) {
  if (!dirty_) {
    pending_since_.reset();
    return;
  }
  if (!pending_since_) pending_since_ = now;
  // The tolerance keeps thirty frames of 1/60 s from falling short of half a second.
  if (now - *pending_since_ + 1e-9 < kSaveDelay) return;
  if (!Flush()) pending_since_ = now;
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
