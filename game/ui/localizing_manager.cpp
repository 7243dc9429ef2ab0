/*
 * Keeps the string table as a map from key to language code to text, and answers lookups from it.
 * Find runs Init first, so the first lookup loads the table if nothing else has; GetStr is Find
 * with the key as the last resort. Init fills the cache, then picks the language, and only then
 * marks the table as loaded. All of this is static state shared by every caller, and Unload puts
 * it back to its starting values.
 */
#include "game/ui/localizing_manager.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/io/device_locale.h"
#include "engine/ui/text_lookup.h"
#include "game/ui/csv_parser.h"

namespace game {

namespace {

constexpr const char* kTablePath = "Data/local";

// Device languages by their ISO 639 code (older codes too, as some systems still report
// them), with the code the table uses. Serbian, Croatian and Bosnian are the one
// Serbo-Croatian entry.
constexpr std::pair<std::string_view, std::string_view> kLanguageCodes[] = {
    {"af", "af"}, {"ar", "ar"}, {"eu", "eu"}, {"be", "be"}, {"bg", "bg"}, {"ca", "ca"},
    {"cs", "cs"}, {"da", "da"}, {"nl", "nl"}, {"en", "en"}, {"et", "et"}, {"fo", "fo"},
    {"fi", "fi"}, {"fr", "fr"}, {"de", "de"}, {"el", "el"}, {"he", "he"}, {"iw", "he"},
    {"hu", "hu"}, {"is", "is"}, {"id", "id"}, {"in", "id"}, {"it", "it"}, {"ja", "ja"},
    {"ko", "ko"}, {"lv", "lv"}, {"lt", "lt"}, {"no", "no"}, {"nb", "no"}, {"nn", "no"},
    {"pl", "pl"}, {"pt", "pt"}, {"ro", "ro"}, {"ru", "ru"}, {"sr", "sr"}, {"hr", "sr"},
    {"bs", "sr"}, {"sh", "sr"}, {"sk", "sk"}, {"sl", "sl"}, {"es", "es"}, {"sv", "sv"},
    {"th", "th"}, {"tr", "tr"}, {"uk", "uk"}, {"vi", "vi"},
};

// The first subtag that matches decides: Hant followed by CN gives zh-Hant. With no script or
// region listed here the result is plain zh.
std::string ChineseCode(const std::vector<std::string>& subtags) {
  for (const std::string& s : subtags) {
    if (s == "Hans" || s == "hans" || s == "CN" || s == "cn" || s == "SG" || s == "sg")
      return "zh-Hans";
    if (s == "Hant" || s == "hant" || s == "TW" || s == "tw" || s == "HK" || s == "hk" ||
        s == "MO" || s == "mo")
      return "zh-Hant";
  }
  return "zh";
}

}  // namespace

std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>>
    LocalizingManager::cache;
std::string LocalizingManager::currentLanguageCode{defaultLanguageCode};
bool LocalizingManager::isInit = false;
engine::Event<> LocalizingManager::OnLanguageChanged;

void LocalizingManager::Init() {
  if (isInit) return;
  cache.clear();
  const std::optional<std::vector<CSVParser::Row>> rows = CSVParser::parseCSV(kTablePath);
  if (!rows || rows->empty()) {
    // Every lookup retries, so say it once, not once a lookup.
    static bool reported = false;
    if (!reported) {
      std::fprintf(stderr, "localization: Failed to parse CSV file %s; texts show their keys\n",
                   kTablePath);
      reported = true;
    }
    return;
  }
  const CSVParser::Row& header = rows->front();
  for (std::size_t r = 1; r < rows->size(); ++r) {
    const CSVParser::Row& row = (*rows)[r];
    if (row.empty()) continue;
    // A key that occurs twice keeps only its last row; the texts of the earlier row are cleared,
    // not merged.
    auto& texts = cache[row[0]];
    texts.clear();
    // Column j of a row belongs to the language in header cell j. A row shorter than the header
    // simply has no entry for the languages it lacks, and cells beyond the header are ignored
    // because no language names them.
    for (std::size_t j = 1; j < row.size() && j < header.size(); ++j)
      texts[header[j]] = ProcessString(row[j]);
  }
  // Must follow the loop above, since the check for a language without texts searches the cache.
  SetSystemLanguage();
  // Set only on success: the early return above leaves it false, which is what makes the next
  // lookup try again.
  isInit = true;
}

std::string LocalizingManager::GetStr(const std::string& key) {
  return Find(key).value_or(key);
}

std::optional<std::string> LocalizingManager::Find(const std::string& key) {
  Init();
  if (key.empty()) return std::nullopt;
  const auto row = cache.find(key);
  if (row == cache.end()) return std::nullopt;
  // An entry that exists but is empty is returned as it is. Only a row with no entry for the
  // language goes on to English.
  if (auto text = row->second.find(currentLanguageCode); text != row->second.end())
    return text->second;
  if (auto text = row->second.find(defaultLanguageCode); text != row->second.end())
    return text->second;
  return std::nullopt;
}

void LocalizingManager::ProvideTextLookup(engine::Engine& engine) {
  // Hands over Find rather than GetStr, so a missing key reaches the engine as nullopt and not as
  // the key's own text.
  engine.Provide(std::make_shared<engine::TextLookup>(&LocalizingManager::Find));
}

const std::string& LocalizingManager::GetCurrentLanguage() {
  return currentLanguageCode;
}

// Chinese is settled first because its code depends on the subtags, not on the language alone.
// Other languages go through the list in order, so nb comes out as no and iw as he.
std::string LocalizingManager::GetLanguageCode(const std::string& localeTag) {
  const engine::LocaleParts parts = engine::SplitLocaleTag(localeTag);
  if (parts.language == "zh") return ChineseCode(parts.subtags);
  for (const auto& [device, code] : kLanguageCodes) {
    if (parts.language == device) return std::string(code);
  }
  return std::string(defaultLanguageCode);
}

// Does not raise OnLanguageChanged or drop its subscribers, so texts already on screen stay as
// they are until something refreshes them.
void LocalizingManager::Unload() {
  cache.clear();
  currentLanguageCode = std::string(defaultLanguageCode);
  isInit = false;
}

void LocalizingManager::SetSystemLanguage() {
  const engine::Engine* engine = engine::Engine::TryCurrent();
  const engine::DeviceLocale* locale = engine ? engine->Service<engine::DeviceLocale>() : nullptr;
  currentLanguageCode = GetLanguageCode(locale ? locale->Primary() : std::string());
  // With an empty cache every language would lack texts, so the message is held back.
  if (locale && locale->chosenOnCommandLine && !cache.empty()) {
    // A language without texts shows English, as it would on such a device; say so, since
    // whoever typed --lang expected something else.
    bool hasColumn = false;
    // One key with a text in the language is enough, so the search stops at the first.
    for (const auto& [key, texts] : cache) {
      if (texts.contains(currentLanguageCode)) {
        hasColumn = true;
        break;
      }
    }
    if (!hasColumn)
      std::fprintf(stderr, "localization: no texts in '%s'; English is shown\n",
                   locale->Primary().c_str());
  }
}

// Replaces a backslash followed by n with one line feed, so the four characters a\nb become three.
// Any other backslash is copied unchanged, including one at the very end, where the bound on i + 1
// stops the look ahead.
std::string LocalizingManager::ProcessString(const std::string& text) {
  if (text.empty()) return text;
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out.push_back('\n');
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace game
