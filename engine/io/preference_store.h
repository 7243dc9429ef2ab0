// The preference store: integers and texts by key, kept in memory and written to one JSON file
// on Flush. A flush never leaves a half-written file behind: at every instant either the main
// file or its backup holds a complete earlier flushed state, so a crash or a kill mid-flush
// loses at most the flush in progress. A damaged file is set aside, never overwritten.
//
// Files in the folder: prefs.json (the state), prefs.json.bak (the state before the last
// flush), prefs.json.tmp (a flush in progress), prefs.json.damaged-* (files set aside).
//
// Not thread-safe: use it from the main thread only.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "engine/core/event.h"

namespace engine {

class PreferenceStore {
 public:
  // Where Load found the state it holds.
  enum class Source { kDefaults, kMain, kBackup };

  static constexpr const char* kFileName = "prefs.json";

  // Does no I/O; the store is empty until Load. `folder` need not exist yet; an empty one keeps
  // the state in memory only (Load starts empty, Flush writes nothing).
  explicit PreferenceStore(std::filesystem::path folder);

  // Replaces the in-memory state with the file's (or the backup's, or empty), creating the
  // folder if missing and setting damaged files aside with one line on stderr. Never throws.
  Source Load();

  // Writes the state if it changed since the last Load or Flush; false (one line on stderr,
  // state kept and still pending) when the folder is gone or the disk refuses the write.
  bool Flush();
  // Raised after a Flush that wrote the state durably, whoever asked for it (the game's own
  // saves as well as the host's on quit and focus loss); not for a flush with nothing to write.
  Event<> OnFlushed;

  // Keys and values are UTF-8; invalid bytes are replaced with U+FFFD (in keys too, for
  // lookups as well as writes). All writes stay in memory until Flush.
  // `fallback` when the key is missing or holds a text.
  int GetInt(std::string_view key, int fallback = 0) const;
  // `fallback` when the key is missing or holds an int.
  std::string GetString(std::string_view key, std::string_view fallback = {}) const;
  // A key holds one kind: this replaces a text held by `key`, and the other way round.
  void SetInt(std::string_view key, int value);
  void SetString(std::string_view key, std::string_view value);
  // True for a key of either kind.
  bool HasKey(std::string_view key) const;
  // A missing key is not an error and leaves nothing to flush.
  void DeleteKey(std::string_view key);
  // Empties the store; the file is emptied at the next Flush, its backup keeps the old state.
  void DeleteAll();

  // True when there are writes that the next Flush will save.
  bool HasUnsavedChanges() const { return dirty_; }
  // The folder given at construction; the store's files live directly inside it.
  const std::filesystem::path& Folder() const { return folder_; }

 private:
  using Value = std::variant<int, std::string>;

  void Set(std::string_view key, Value value);

  std::filesystem::path folder_;
  std::map<std::string, Value, std::less<>> values_;
  bool dirty_ = false;
  bool bad_main_in_place_ = false;  // Load found a main file it could neither read nor move
};

}  // namespace engine
