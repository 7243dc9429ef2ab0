// The analytics SDK as the game sees it, and a local stand-in that a real SDK can replace.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/time.h"
#include "engine/flow/task.h"

namespace engine {

class AnalyticsSdk {
 public:
  enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableMissing,
    UnavailableOther
  };
  using Params = std::vector<std::pair<std::string, std::string>>;

  virtual ~AnalyticsSdk() = default;

  // Checks (and where it can, fixes) what the SDK needs. Completes in a later frame; the task
  // faults when the check itself errs.
  virtual Task<DependencyStatus> CheckAndFixDependenciesAsync() = 0;
  // Names and values go out as they are.
  virtual void LogEvent(std::string_view name, const Params& params = {}) = 0;
};

// Writes events as JSON lines (time, name, parameters) to a file in the data folder and hands
// each to a sink (the event log). The file is bounded: once a line would take it past
// `maxFileBytes` it becomes "<file>.1" (replacing an older one) and a new file starts, so at
// most about twice that stays on disk. The dependency check completes after `checkFrames` frames
// with `status`, or fails when `failCheck` is set (tests and --offline-like runs).
class LocalAnalytics : public AnalyticsSdk {
 public:
  using Sink = std::function<void(const std::string& name, const nlohmann::json& params)>;

  struct Options {
    int checkFrames = 2;
    DependencyStatus status = DependencyStatus::Available;
    bool failCheck = false;
    std::uintmax_t maxFileBytes = 1 << 20;
  };

  // `file` may be empty: nothing is written to disk. `time` must outlive this object.
  LocalAnalytics(std::filesystem::path file, const Time& time, Sink sink, Options options);

  Task<DependencyStatus> CheckAndFixDependenciesAsync() override;
  void LogEvent(std::string_view name, const Params& params = {}) override;

  Options& options() { return options_; }
  // "<file>.1": the events before the last rotation.
  std::filesystem::path PreviousFile() const;
  int checksStarted() const { return checksStarted_; }

 private:
  std::filesystem::path file_;
  const Time& time_;
  Sink sink_;
  Options options_;
  // Moves a full file aside before `lineBytes` more are appended.
  void RotateIfFull(std::uintmax_t lineBytes);

  int checksStarted_ = 0;
  bool fileFailed_ = false;
  std::optional<std::uintmax_t> fileBytes_;  // read from disk at the first write
};

}  // namespace engine
