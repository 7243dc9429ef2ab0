// The address rules every web client shares, whatever carries the bytes.
#include <algorithm>
#include <cctype>

#include "engine/net/http_client.h"

namespace engine {

constexpr std::string_view kHttps = "https://";

std::string ShownAddress(const std::string& url) {
  const auto end = url.find_first_of("?#");
  std::string shown = url.substr(0, std::min<std::size_t>(end, 120));
  for (char& c : shown) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7f) c = '?';  // server-chosen addresses never move the cursor
  }
  return shown;
}

bool IsHttpsUrl(std::string_view url) {
  if (url.size() <= kHttps.size()) return false;
  for (std::size_t i = 0; i < kHttps.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(url[i])) != kHttps[i]) return false;
  }
  if (url[kHttps.size()] == '/') return false;  // no host
  return std::none_of(url.begin(), url.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7f;
  });
}

}  // namespace engine
