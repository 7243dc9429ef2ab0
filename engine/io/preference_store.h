// The preference store: integers and texts by key, kept in memory and written to one JSON file
// on Flush, and by itself within a second of any change. A flush never leaves a moment without a
// complete, loadable copy on disk, so a crash or a kill mid-flush loses at most the flush in
// progress. A damaged file is set aside, never overwritten; a file that cannot be read is never
// replaced or removed.
//
// Files in the folder:
//   prefs.json              the state
//   prefs.json.bak          the state before the last flush
//   prefs.json.tmp-*        a flush in progress; each flush writes under a name of its own, so
//                           two writers never write into one file
//   prefs.json.held-*       the state saved while a state file could not be read
//   prefs.json.damaged-*    files set aside
//
// A flush, step by step, and what a kill between two steps leaves:
//   1. write the new state to a new prefs.json.tmp-P-N, fsync it
//        a partial or complete temporary file beside the untouched main and backup
//   2. link the main file to prefs.json.tmp-P-N.bak (a copy where there are no hard links),
//      rename that over prefs.json.bak; skipped when there is no main file, so that the backup
//      stays the only complete copy rather than being removed
//        the backup is the old one or a second name of the main file: both complete
//   3. rename prefs.json.tmp-P-N over prefs.json, fsync the folder
//        the main file is the old state or the new one, never a mix
// Load reads the first of these that parses: prefs.json, prefs.json.bak, and as a last resort
// the newest complete prefs.json.tmp-* (a kill after step 1 of the first flush into an empty
// folder, or when the main file was lost); otherwise it starts from defaults. So a kill at any
// step, from any starting state, loads either the state before the flush or the new one.
// Temporary files found by Load are removed after the next flush has put a main file in place;
// a second name of the main file or the backup (a kill in step 2) is removed by Load itself.
//
// A file that exists but cannot be read (permission denied, an I/O error) may hold the only copy
// of the player's state, so Load leaves it alone and says so in one line, and from then on the
// run's flushes write only a new prefs.json.held-P-N each (fsynced, then the previous one is
// removed) and never rename anything over a state file. Where Load meets such a file, it takes
// the newest complete held file instead, if there is one; once the file can be read again it
// loads as before, and the next flush removes the held files.
//
// Two copies of the game must not share a folder (the host holds a FolderLock); if they do,
// each file on disk is still one writer's whole state.
//
// Not thread-safe: use it from the main thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/event.h"
#include "engine/io/file_util.h"

namespace engine {

class PreferenceStore : public FrameSystem {
 public:
  // Where Load found the state it holds.
  enum class Source { kDefaults, kMain, kBackup, kTemporary, kHeld };

  static constexpr const char* kFileName = "prefs.json";
  // How old the oldest unsaved change gets before FlushWhenDue writes it: well inside a second,
  // and long enough that a burst of changes is one flush.
  static constexpr double kSaveDelay = 0.5;

  // Makes the store for `folder`, loads it, provides it to `engine` and flushes it from the
  // Input stage of each frame with FlushWhenDue on the engine's real time.
  static std::shared_ptr<PreferenceStore> Install(Engine& engine, std::filesystem::path folder);

  // Does no I/O; the store is empty until Load. `folder` need not exist yet; an empty one keeps
  // the state in memory only (Load starts empty, Flush writes nothing).
  explicit PreferenceStore(std::filesystem::path folder);

  // Replaces the in-memory state with the file's (or the backup's, or a complete temporary or
  // held file's, or empty), creating the folder if missing, setting damaged main and backup files
  // aside and leaving unreadable ones as they are, with one line on stderr. Never throws.
  Source Load();

  // Writes the state if it changed since the last Load or Flush; false (state kept and still
  // pending) when the folder is gone or the disk refuses the write. A failure is said in one
  // line on stderr, and again only when it changes or flushes work again.
  bool Flush();
  // Flushes once the oldest change not yet on disk is kSaveDelay old at `now` (seconds on any
  // steady clock); after a failed flush, tries again kSaveDelay later. Call it once a frame.
  void FlushWhenDue(double now);
  void RunFrameStage(Engine& engine) override { FlushWhenDue(engine.time().realTime); }
  // Raised after a Flush that wrote the state durably, whoever asked for it (the game's own
  // saves as well as the host's on quit and focus loss); not for a flush with nothing to write.
  Event<> OnFlushed;

  // Keys and values are UTF-8; invalid bytes are replaced with U+FFFD (in keys too, for
  // lookups as well as writes). All writes stay in memory until a flush.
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

  // Tests only: called at each system call a flush makes (see StepHook), to stop the process
  // there.
  void SetStepHookForTesting(io_detail::StepHook hook) { hook_ = std::move(hook); }
  // Tests only: called before each read of a state file; a non-zero errno (EACCES, EIO) makes
  // that read fail with it, as a file the process may not read or a bad disk would.
  using ReadHook = std::function<int(const std::filesystem::path& file)>;
  void SetReadHookForTesting(ReadHook hook) { read_hook_ = std::move(hook); }

 private:
  using Value = std::variant<int, std::string>;

  void Set(std::string_view key, Value value);
  // Writes the state under a new name starting with `prefix`; false with `error` (nothing left
  // behind).
  bool WriteNew(const std::string& prefix, const std::string& bytes, std::filesystem::path& file,
                int& error);
  // Makes the backup a copy of the main file when there is one; false with `error`.
  bool RefreshBackup(const std::filesystem::path& temp, int& error);
  // The three steps above.
  bool FlushInPlace(const std::string& bytes);
  // A new held file in place of the previous ones.
  bool FlushHeld(const std::string& bytes);
  // Says `line` when `step` failing with `error` (`step` empty: a flush that worked) is not the
  // problem said last.
  void Report(std::string_view step, int error, const std::string& line);
  void ReportWriteFailure(const std::filesystem::path& file, int error);
  void ReportSyncFailure(int error);
  void Step(std::string_view name) const {
    if (hook_) hook_(name);
  }

  std::filesystem::path folder_;
  std::map<std::string, Value, std::less<>> values_;
  bool dirty_ = false;
  bool bad_main_in_place_ = false;  // Load found a damaged main file it could not move
  bool held_ = false;               // Load found a state file it could not read
  // Readable temporary and held files found by Load, removed after a flush put a main in place.
  std::vector<std::filesystem::path> stale_temps_;
  // The held files that the next held flush replaces.
  std::vector<std::filesystem::path> held_files_;
  unsigned name_tag_;  // makes temporary names unique
  unsigned flushes_ = 0;
  std::optional<double> pending_since_;  // when FlushWhenDue first saw the unsaved changes
  std::string problem_;                  // the kind of the last flush problem said, "" for none
  io_detail::StepHook hook_;
  ReadHook read_hook_;
};

}  // namespace engine
