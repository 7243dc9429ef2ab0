// The event log: one JSON object a line for each thing that happened (analytics events,
// screen names, scene loads, popups, sounds, links, preference flushes, ads, quit), stamped
// with the frame and the game time. Scripts read it back for their expectations; --events
// writes it to a file.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/time.h"

namespace engine {

class EventLog {
 public:
  struct Entry {
    std::uint64_t frame = 0;
    double time = 0;
    std::string kind;  // "analytics", "scene", "popup_open", "sound_start", "url", ...
    nlohmann::json data;
  };

  explicit EventLog(const Time& time) : time_(time) {}
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;
  ~EventLog();

  // Also writes every entry to `path` as JSON lines (truncating it). False, with one line on
  // stderr, when the file cannot be opened; the log then keeps working in memory.
  bool OpenFile(const std::string& path);

  void Record(std::string kind, nlohmann::json data = nlohmann::json::object());

  const std::vector<Entry>& entries() const { return entries_; }

 private:
  const Time& time_;
  std::vector<Entry> entries_;
  std::FILE* file_ = nullptr;
};

}  // namespace engine
