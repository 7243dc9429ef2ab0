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
    std::ofstream out(file_, std::ios::app | std::ios::binary);
    if (out) {
      const nlohmann::json line = {{"time", time_.realTime}, {"name", name}, {"params", p}};
      out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    } else {
      fileFailed_ = true;  // one line, not one per event
      std::fprintf(stderr, "analytics: cannot write %s; events stay in memory\n",
                   file_.string().c_str());
    }
  }
  if (sink_) sink_(std::string(name), p);
}

}  // namespace engine
