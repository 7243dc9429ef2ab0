#include "engine/net/link_opener.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

extern char** environ;

namespace engine {

namespace {

double MonotonicSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

bool LinkOpener::Open(std::string_view url) {
  if (!IsWebLink(url)) {
    std::fprintf(stderr, "links: not a web link, not opened (%zu bytes)\n", url.size());
    return false;
  }
  const std::string link(url);
  if (onOpened_) onOpened_(link);
  if (handToSystem_ && !Launch(link)) {
    std::fprintf(stderr, "links: could not start xdg-open\n");
  }
  return true;
}

bool LinkOpener::Launch(const std::string& url) {
  // The opener's exit is collected by nobody; ignoring SIGCHLD would change the whole
  // process, so a short-lived intermediate child is reaped here and the opener is orphaned.
  const pid_t middle = fork();
  if (middle < 0) return false;
  if (middle == 0) {
    setsid();
    char arg0[] = "xdg-open";
    char* argv[] = {arg0, const_cast<char*>(url.c_str()), nullptr};
    pid_t opener = 0;
    const int rc = posix_spawnp(&opener, "xdg-open", nullptr, nullptr, argv, environ);
    _exit(rc == 0 ? 0 : 1);
  }
  int status = 0;
  while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool HasDefaultRoute(std::string_view routes) {
  std::istringstream lines{std::string(routes)};
  std::string line;
  std::getline(lines, line);  // header
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string iface, destination, gateway, flags;
    if (!(fields >> iface >> destination >> gateway >> flags)) continue;
    // RTF_UP is bit 0; a default route has destination 0.0.0.0.
    const unsigned long f = std::strtoul(flags.c_str(), nullptr, 16);
    if (destination == "00000000" && (f & 1u)) return true;
  }
  return false;
}

bool Reachability::IsReachable() {
  if (forcedOffline_) return false;
  const double now = MonotonicSeconds();
  if (checkedAt_ < 0 || now - checkedAt_ >= 1.0) {
    checkedAt_ = now;
    std::ifstream file("/proc/net/route");
    std::stringstream text;
    text << file.rdbuf();
    reachable_ = HasDefaultRoute(text.str());
  }
  return reachable_;
}

bool IsNetworkAvailable(const Engine& engine) {
  auto* reachability = engine.Service<Reachability>();
  return !reachability || reachability->IsReachable();
}

}  // namespace engine
