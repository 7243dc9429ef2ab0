// Opening links in the user's browser.
//
// Only http and https links are opened; anything else (file:, javascript:, a bare word, text
// with spaces or control bytes) is refused with one line on stderr. A link is handed to the
// system by starting `xdg-open URL` directly (fork and exec with an argument vector, no shell),
// so nothing in the link is ever read as a command. Headless runs record links and never hand
// them to the system.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/net/web_address.h"

namespace engine {

class LinkOpener {
 public:
  // `onOpened` hears every link that was accepted (for the event log), before it is handed
  // to the system; `handToSystem` false records only.
  LinkOpener(bool handToSystem, std::function<void(const std::string&)> onOpened)
      : handToSystem_(handToSystem), onOpened_(std::move(onOpened)) {}
  virtual ~LinkOpener() = default;

  // Opens `url` if it is a web link. Returns whether it was accepted; main thread only.
  bool Open(std::string_view url);

 protected:
  // Starts the system's opener; false when it could not be started. Does not wait for it.
  virtual bool Launch(const std::string& url);

 private:
  bool handToSystem_;
  std::function<void(const std::string&)> onOpened_;
};

// Whether the network can be reached: a default route exists, unless forced offline.
class Reachability {
 public:
  explicit Reachability(bool forcedOffline) : forcedOffline_(forcedOffline) {}
  virtual ~Reachability() = default;

  // Cheap enough to ask every frame (reads /proc/net/route at most once a second).
  virtual bool IsReachable();

 private:
  bool forcedOffline_;
  double checkedAt_ = -1;
  bool reachable_ = false;
};

// True unless `engine`'s Reachability service reports the network as not reachable: with no
// such service nothing says it is not. Main thread.
bool IsNetworkAvailable(const Engine& engine);

// Whether the routing table `routes` (the text of /proc/net/route) has a default route.
bool HasDefaultRoute(std::string_view routes);

}  // namespace engine
