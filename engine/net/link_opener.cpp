/*
 * Filters links before they reach the callback and the system's opener, and judges connectivity
 * from the text of the kernel's routing table.
 */
#include "engine/net/link_opener.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace engine {

bool LinkOpener::Open(std::string_view url) {
  if (!IsWebLink(url)) {
    std::fprintf(stderr, "links: not a web link, not opened (%zu bytes)\n", url.size());
    return false;
  }
  const std::string link(url);
  if (onOpened_) onOpened_(link);
  // A failed start is only logged: the result says whether the link was accepted, and the callback
  // has already heard it by now.
  if (handToSystem_ && !Launch(link)) {
    std::fprintf(stderr, "links: could not start xdg-open\n");
  }
  return true;
}

bool HasDefaultRoute(std::string_view routes) {
  std::istringstream lines{std::string(routes)};
  std::string line;
  std::getline(lines, line);  // header
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string iface, destination, gateway, flags;
    // Blank or short rows have fewer than four fields and are skipped.
    if (!(fields >> iface >> destination >> gateway >> flags)) continue;
    // RTF_UP is bit 0; a default route has destination 0.0.0.0.
    const unsigned long f = std::strtoul(flags.c_str(), nullptr, 16);
    // Flags are hexadecimal: "0003" parses to 3, whose bit 0 is set, so with destination
    // "00000000" the row counts.
    if (destination == "00000000" && (f & 1u)) return true;
  }
  return false;
}

bool IsNetworkAvailable(const Engine& engine) {
  auto* reachability = engine.Service<Reachability>();
  return !reachability || reachability->IsReachable();
}

}  // namespace engine
