// How links and reachability reach the system on the desktop: xdg-open and the routing table.
// The browser build has its own (browser/link_launch.cpp).
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>

#include "engine/net/link_opener.h"

extern char** environ;

namespace engine {

namespace {

double MonotonicSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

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

}  // namespace engine
