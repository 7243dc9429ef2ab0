/*
 * Keeps stamped entries in memory in the order they are recorded and, while a file is open, also
 * writes each one there as a JSON line.
 */
#include "engine/script/event_log.h"

#include <cerrno>
#include <cstring>

namespace engine {

EventLog::~EventLog() {
  if (file_) std::fclose(file_);
}

bool EventLog::OpenFile(const std::string& path) {
  // Entries recorded before this call are not written to the new file.
  if (file_) std::fclose(file_);
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) {
    std::fprintf(stderr, "events: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  return true;
}

void EventLog::Record(std::string kind, nlohmann::json data) {
  Entry entry{time_.frameCount, time_.time, std::move(kind), std::move(data)};
  if (file_) {
    nlohmann::json line = {{"frame", entry.frame}, {"time", entry.time}, {"kind", entry.kind}};
    line["data"] = entry.data;
    // The replace handler substitutes invalid UTF-8, on which dump would otherwise throw.
    const std::string text =
        line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fflush(file_);  // a run that ends abruptly still leaves what it logged
  }
  entries_.push_back(std::move(entry));
}

}  // namespace engine
