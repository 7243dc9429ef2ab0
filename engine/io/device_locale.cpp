/*
 * Collects locale names from environment variables and cuts a locale tag into its language and
 * remaining subtags.
 */
#include "engine/io/device_locale.h"

#include <cctype>
#include <string_view>

namespace engine {

std::vector<std::string> LocalesFromEnvironment(
    const std::function<const char*(const char*)>& get) {
  std::vector<std::string> tags;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = get(name);
    if (!value || !*value) continue;
    const std::string_view v(value);
    // "C.UTF-8" is the plain C locale with an encoding, so it names no language either.
    if (v == "C" || v == "POSIX" || v.starts_with("C.")) continue;
    tags.emplace_back(v);
  }
  return tags;
}

LocaleParts SplitLocaleTag(const std::string& tag) {
  LocaleParts parts;
  // Encoding and modifier ("es_ES.UTF-8", "sr_RS@latin") say nothing about the language.
  const std::string_view core = std::string_view(tag).substr(0, tag.find_first_of(".@"));
  std::size_t start = 0;
  bool first = true;
  // "zh-Hant-TW" yields pieces at 0, 3 and 8, then start is 11, past the size of 10. A start equal
  // to the size gives an empty piece: an empty tag has an empty language, and the end of "es_" is
  // dropped.
  while (start <= core.size()) {
    std::size_t end = core.find_first_of("-_", start);
    if (end == std::string_view::npos) end = core.size();
    const std::string_view piece = core.substr(start, end - start);
    if (first) {
      for (const char c : piece)
        parts.language.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
      first = false;
    } else if (!piece.empty()) {
      parts.subtags.emplace_back(piece);
    }
    start = end + 1;
  }
  return parts;
}

}  // namespace engine
