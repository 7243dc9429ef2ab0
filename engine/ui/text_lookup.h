// The player's words for the texts the engine's own screens show: the stand-in SDKs' ad card,
// banner, consent form and share toast, and any Label with a "key". The game provides the
// lookup into its string table, so these follow the player's language as a real SDK's screens
// follow the device's. Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

class Engine;

class TextLookup {
 public:
  // `find` gives the text of a key, or nullopt for a key it does not know.
  using Finder = std::function<std::optional<std::string>(const std::string& key)>;

  explicit TextLookup(Finder find) : find_(std::move(find)) {}

  std::optional<std::string> Find(const std::string& key) const {
    return find_ ? find_(key) : std::nullopt;
  }

 private:
  Finder find_;
};

// The text of `key` from the engine's TextLookup; `fallback` (English) without one, or when it
// does not know the key. Every "{0}" in the text is replaced by `arg` when one is given.
std::string LocalText(const Engine& engine, const std::string& key, std::string_view fallback,
                      std::optional<std::string_view> arg = std::nullopt);

}  // namespace engine
