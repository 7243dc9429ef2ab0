// The language the user's system is set to, as the host found it: SDL's preferred locales,
// else the environment, unless --lang named one. A service the host provides; the game maps
// it to the languages it has texts for.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

struct DeviceLocale {
  // Locale tags, most preferred first, as the system spells them ("es_ES.UTF-8",
  // "zh-Hant-TW", "ko"). Empty when nothing says.
  std::vector<std::string> tags;
  // True when --lang chose the first tag.
  bool chosenOnCommandLine = false;

  // The first tag, or "" when there is none.
  std::string Primary() const { return tags.empty() ? std::string() : tags.front(); }
};

// The locales the environment names: LC_ALL, then LC_MESSAGES, then LANG (the order in which
// they override each other), each as given; unset, empty, "C" and "POSIX" values count as
// none. `get` reads a variable (nullptr when unset); tests pass their own.
std::vector<std::string> LocalesFromEnvironment(const std::function<const char*(const char*)>& get);

// The language subtag of a locale tag, in lower case ("es_ES.UTF-8" -> "es", "zh-Hant-TW" ->
// "zh"), and the rest of its subtags before any '.' or '@' ("Hant", "TW"), as written.
struct LocaleParts {
  std::string language;
  std::vector<std::string> subtags;
};
LocaleParts SplitLocaleTag(const std::string& tag);

}  // namespace engine
