// The browser build's links and reachability: a link opens in a new tab, and the network is
// reachable when the browser says it is online (a page has no routing table to read). Under
// node, which runs the tests, there is no tab to open and the network counts as there.
#include <emscripten.h>

#include "engine/net/link_opener.h"

namespace engine {

namespace {

// clang-format off
EM_JS(int, BkOpenInNewTab, (const char* url), {
  if (typeof window === "undefined" || !window.open) return 0;
  // noopener: the opened page cannot reach back into the game's page.
  window.open(UTF8ToString(url), "_blank", "noopener");
  return 1;
});

EM_JS(int, BkBrowserOnline, (), {
  return (typeof navigator === "undefined" || navigator.onLine !== false) ? 1 : 0;
});
// clang-format on

}  // namespace

bool LinkOpener::Launch(const std::string& url) {
  return BkOpenInNewTab(url.c_str()) != 0;
}

bool Reachability::IsReachable() {
  if (forcedOffline_) return false;
  return BkBrowserOnline() != 0;
}

}  // namespace engine
