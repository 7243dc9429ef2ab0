/*
 * Checks addresses by text alone: a scheme prefix in any case, something after it that is not a
 * slash, and no blanks or control bytes.
 */
#include "engine/net/web_address.h"

#include <algorithm>
#include <cctype>

namespace engine {

namespace {

// `scheme` is lower case, "://" included.
bool HasSchemeAndHost(std::string_view url, std::string_view scheme) {
  if (url.size() <= scheme.size()) return false;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
  }
  if (url[scheme.size()] == '/') return false;  // no host
  return std::none_of(url.begin(), url.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    // Unsigned, so UTF-8 bytes from 0x80 up pass instead of comparing as negative.
    return u <= 0x20 || u == 0x7f;
  });
}

}  // namespace

bool IsHttpsUrl(std::string_view url) {
  return HasSchemeAndHost(url, "https://");
}

bool IsWebLink(std::string_view url) {
  return HasSchemeAndHost(url, "https://") || HasSchemeAndHost(url, "http://");
}

}  // namespace engine
