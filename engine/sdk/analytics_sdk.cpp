/*
 * Appends analytics events as JSON lines to a size-bounded file and hands each to the sink, even
 * when the file cannot be written. LogEvent calls RotateIfFull before it appends, and after a
 * failed write it leaves the file alone from then on. The dependency check is a coroutine that
 * waits out its frames before giving a result.
 */
#include "engine/sdk/analytics_sdk.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace engine {

LocalAnalytics::LocalAnalytics(std::filesystem::path file, const Time& time, Sink sink,
                               Options options)
    : file_(std::move(file)), time_(time), sink_(std::move(sink)), options_(options) {}

Task<AnalyticsSdk::DependencyStatus> LocalAnalytics::CheckAndFixDependenciesAsync() {
  ++checksStarted_;
  const Options options = options_;  // the outcome is decided when the check starts
  for (int i = 0; i < options.checkFrames; ++i)
    co_await WaitNextFrame();
  if (options.failCheck) throw std::runtime_error("analytics dependency check failed");
  co_return options.status;
}

void LocalAnalytics::LogEvent(std::string_view name, const Params& params) {
  nlohmann::json p = nlohmann::json::object();
  for (const auto& [key, value] : params)
    p[key] = value;
  if (!file_.empty() && !fileFailed_) {
    const nlohmann::json record = {{"time", time_.realTime}, {"name", name}, {"params", p}};
    const std::string line =
        record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';
    // Must come before the write: it also fills fileBytes_, which is dereferenced below.
    RotateIfFull(line.size());
    std::ofstream out(file_, std::ios::app | std::ios::binary);
    if (out && out.write(line.data(), static_cast<std::streamsize>(line.size()))) {
      *fileBytes_ += line.size();
    } else {
      fileFailed_ = true;  // one line, not one per event
      std::fprintf(stderr, "analytics: cannot write %s; events stay in memory\n",
                   file_.string().c_str());
    }
  }
  if (sink_) sink_(std::string(name), p);
}

std::filesystem::path LocalAnalytics::PreviousFile() const {
  std::filesystem::path previous = file_;
  previous += ".1";
  return previous;
}

void LocalAnalytics::RotateIfFull(std::uintmax_t lineBytes) {
  std::error_code ec;
  if (!fileBytes_) {
    // A file that does not exist yet gives an error here and counts as 0 bytes.
    const std::uintmax_t size = std::filesystem::file_size(file_, ec);
    fileBytes_ = ec ? 0 : size;
  }
  // An empty file is not moved, so a line longer than the limit is still written. With a limit of
  // 100 and 90 bytes present, 10 more fit and 11 rotate.
  if (*fileBytes_ == 0 || *fileBytes_ + lineBytes <= options_.maxFileBytes) return;
  std::filesystem::rename(file_, PreviousFile(), ec);
  if (ec) {
    // Better one over-long file than losing events: keep appending.
    std::fprintf(stderr, "analytics: cannot rotate %s (%s)\n", file_.string().c_str(),
                 ec.message().c_str());
    // Restarting the count puts off the next attempt until about another maxFileBytes is written,
    // instead of retrying at each event.
    fileBytes_ = 0;
    return;
  }
  fileBytes_ = 0;
}

}  // namespace engine
