// Localised texts from the string table "Data/local", looked up by key in the device
// language with English as the fallback.
//
// The table's first row names the language of each column after the first (its first cell is
// ignored, so an export that leaves it empty loses its header: the shipped table names it
// "key"). Every further row is a key and its texts; "\n" written in a text is a line break.
// The current language is read from the device once, when the table loads.
//
// Static state, main thread only. A failed load (no table, or one that cannot be parsed)
// leaves every lookup returning its key, and the next lookup tries again.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/event.h"

namespace engine {
class Engine;
}

namespace game {

class LocalizingManager {
 public:
  static constexpr std::string_view defaultLanguageCode = "en";

  // Loads the table unless it is loaded already. The start-up scene calls it; so does every
  // GetStr.
  static void Init();
  // The text of `key` in the current language, even an empty one; else its English text; else
  // `key` itself (also for an empty key and while the table cannot be loaded).
  static std::string GetStr(const std::string& key);
  // As GetStr, but nullopt where GetStr falls back to the key itself.
  static std::optional<std::string> Find(const std::string& key);
  // Makes the table the engine's TextLookup, so the engine's own screens (the ad card, the
  // consent form, the share toast) speak the player's language too.
  static void ProvideTextLookup(engine::Engine& engine);
  // "en" until the table has loaded, then the device's language code.
  static const std::string& GetCurrentLanguage();

  // The code of a device language given as a locale tag ("es_ES.UTF-8" -> "es", "zh_TW" ->
  // "zh-Hant", "pt-BR" -> "pt"); "en" for any language the game does not know.
  static std::string GetLanguageCode(const std::string& localeTag);

  // Told when the current language changes. Loading the table sets the language without
  // raising it, and nothing else changes the language today.
  static engine::Event<> OnLanguageChanged;

  // Forgets the table and the language, as at process start (tests; a fresh load after it).
  static void Unload();

 private:
  static void SetSystemLanguage();
  static std::string ProcessString(const std::string& text);

  static std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> cache;
  static std::string currentLanguageCode;
  static bool isInit;
};

}  // namespace game
