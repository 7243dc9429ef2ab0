#include "engine/net/link_opener.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace engine {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool IsWebLink(std::string_view url) {
  std::size_t rest = 0;
  if (StartsWithNoCase(url, "https://")) {
    rest = 8;
  } else if (StartsWithNoCase(url, "http://")) {
    rest = 7;
  } else {
    return false;
  }
  if (rest >= url.size() || url[rest] == '/') return false;
  for (const char c : url) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f) return false;
  }
  return true;
}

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

}  // namespace engine
