// The string table reader against the splitting rule it implements (written here with
// std::regex, which the game itself must not use), the lookups and their fallbacks, the
// language variants of an object, and the shipped table against every key the game asks for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/io/device_locale.h"
#include "engine/io/resources.h"
#include "game/scenes/scene_create.h"
#include "game/scenes/scene_title.h"
#include "game/ui/csv_parser.h"
#include "game/ui/localizing_manager.h"
#include "game/ui/localizing_object.h"
#include "tests/fuzz/inputs/string_table_input.h"
#include "tests/game/game_fixture.h"

namespace game {
namespace {

using Rows = std::vector<CSVParser::Row>;

// --- The rule, as regular expressions ---

std::vector<std::string> RegexSplit(const std::string& text, const std::regex& separator) {
  // A text with n separators gives n + 1 pieces, empty ones included: "a,,b" gives "a", "" and
  // "b", and a text without a separator comes back whole.
  std::vector<std::string> pieces;
  auto from = text.cbegin();
  std::smatch match;
  // Each search starts after the last separator. An expression that could match nothing would
  // never move on, so separators must consume at least one character.
  while (std::regex_search(from, text.cend(), match, separator)) {
    pieces.emplace_back(from, match[0].first);
    from = match[0].second;
  }
  pieces.emplace_back(from, text.cend());
  return pieces;
}

std::optional<Rows> ParseByTheRule(std::string text) {
  // The lookahead accepts a line break only if an even number of quotes follows it up to the end
  // of the text. An odd number means the break lies inside a quoted cell.
  static const std::regex records(R"(\r?\n(?=(?:[^"]*"[^"]*")*(?![^"]*")))");
  // The same test for commas, counting quotes to the end of the record: in k,"a,b" two quotes
  // follow the first comma, which splits, and one follows the second, which does not.
  static const std::regex cells(R"(,(?=(?:[^"]*"[^"]*")*(?![^"]*")))");
  // Done before splitting and in a single pass, so a marker that only forms through the removal
  // stays in the text.
  text = std::regex_replace(text, std::regex("_x000D_"), "");
  Rows rows;
  for (const std::string& record : RegexSplit(text, records)) {
    CSVParser::Row row = RegexSplit(record, cells);
    // Looks at the raw cell, before its quotes are taken off: a row starting with an empty cell is
    // dropped, but one starting with a pair of quotes is kept and ends up with an empty key.
    if (row.size() < 2 || row[0].empty()) continue;
    for (std::string& cell : row) {
      if (cell.empty() || cell[0] != '"') continue;
      // A cell holding just one quote has no closing partner, and it fails the whole text instead
      // of only its row.
      if (cell.size() < 2) return std::nullopt;
      // Cuts the first and last character, whatever the last one is, and then halves doubled
      // quotes: "a, ""b""" becomes a, "b".
      cell = std::regex_replace(cell.substr(1, cell.size() - 2), std::regex("\"\""), "\"");
    }
    rows.push_back(row);
  }
  if (rows.empty()) return std::nullopt;
  return rows;
}

TEST(CSVParser, GivesTheRulesCellsOnTrickyInputs) {
  struct Case {
    const char* what;
    std::string text;
    std::optional<Rows> expected;  // nullopt: nothing parses
  };
  const std::vector<Case> cases = {
      {"plain rows", "key,en\nk,v\n", Rows{{"key", "en"}, {"k", "v"}}},
      {"quoted comma and doubled quotes", "key,en\nk,\"a, \"\"b\"\"\"\n",
       Rows{{"key", "en"}, {"k", "a, \"b\""}}},
      {"quoted line break stays in the cell", "key,en\nk,\"one\ntwo\"\nz,w",
       Rows{{"key", "en"}, {"k", "one\ntwo"}, {"z", "w"}}},
      {"CRLF line ends", "key,en\r\nk,v\r\n", Rows{{"key", "en"}, {"k", "v"}}},
      {"escaped carriage return removed", "key,en\nk,a_x000D_b_x000D_\n",
       Rows{{"key", "en"}, {"k", "ab"}}},
      {"removed in one pass", "key,en\nk,_x000_x000D_D_\n", Rows{{"key", "en"}, {"k", "_x000D_"}}},
      {"blank lines and an empty first cell dropped", "\n\nkey,en\n,orphan\nk,v\n\n",
       Rows{{"key", "en"}, {"k", "v"}}},
      {"trailing comma keeps an empty cell", "key,en,es\nk,v,\n",
       Rows{{"key", "en", "es"}, {"k", "v", ""}}},
      {"no trimming", "key, en\n k ,v \n", Rows{{"key", " en"}, {" k ", "v "}}},
      {"a quote not at the start is plain text", "key,en\nk,say \"hi\"\n",
       Rows{{"key", "en"}, {"k", "say \"hi\""}}},
      // Everything before the stray quote reads as inside quotes: one cell, dropped.
      {"an odd quote turns the split around before it", "key,en\nk,\"\nz,w\n", Rows{{"z", "w"}}},
      {"a lone quote cell fails the whole parse", "\",x\nkey,en\n", std::nullopt},
      {"empty text", "", std::nullopt},
      {"only a header-less line", "justoneword\n", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The scanner is held against both the expressions and the cells written out by hand, so a
    // mistake in the expressions shows up too.
    const auto rule = ParseByTheRule(c.text);
    const auto scan = CSVParser::Parser(c.text);
    EXPECT_EQ(scan, rule);
    EXPECT_EQ(scan, c.expected);
  }
}

TEST(CSVParser, MatchesTheRuleOnRandomShortTexts) {
  // Every mix of the characters that matter; short enough for the regular expressions.
  const char alphabet[] = {'a', ',', '"', '\n', '\r', '_', 'x', '0', 'D'};
  // The fixed seed draws the same texts on every run with the same standard library, so a failure
  // can be repeated.
  std::mt19937 gen(7);
  // Both bounds are inclusive, hence the last index and not the size.
  std::uniform_int_distribution<int> pick(0, sizeof(alphabet) - 1);
  std::uniform_int_distribution<int> length(0, 24);
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    for (int n = length(gen); n > 0; --n)
      text.push_back(alphabet[pick(gen)]);
    // Wrapping the text in JSON prints line breaks and quotes escaped, so the failing input can be
    // read from the message.
    ASSERT_EQ(CSVParser::Parser(text), ParseByTheRule(text)) << "text: " << nlohmann::json(text);
  }
}

TEST(CSVParser, FuzzEntryHoldsOnAwkwardInputs) {
  // The last text is built with an explicit length, since its inner null byte would otherwise end
  // it after "a,".
  for (const std::string& text : {std::string(""), std::string("a,b\r"),
                                  std::string("a,b\r\r\nc,d"), std::string("_x000_x000D_D_,a\n"),
                                  std::string("\"\n\"\"\n,\""), std::string("a,\0,b\n", 7)}) {
    EXPECT_EQ(FuzzCsvInput(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), 0);
  }
}

TEST(CSVParser, ParsesAMegabyteTable) {
  std::string text = "key,en,es,ko\n";
  int rows = 0;
  // Grows the table to at least 1,048,576 bytes. Such a text is too long for the expressions, so
  // the expected cells are written out below.
  while (text.size() < (1u << 20)) {
    text += "key" + std::to_string(++rows) +
            ",\"Hello, \"\"friend\"\"\nsecond line\",Hola,\xEC\x95\x88\xEB\x85\x95\r\n";
  }
  const auto parsed = CSVParser::Parser(text);
  ASSERT_TRUE(parsed);
  // Each entry spans two lines of text, but its line break is quoted and it counts as one row; the
  // extra row is the header.
  ASSERT_EQ(parsed->size(), static_cast<std::size_t>(rows) + 1);
  EXPECT_EQ(parsed->back()[1], "Hello, \"friend\"\nsecond line");
  EXPECT_EQ(parsed->back()[3], "\xEC\x95\x88\xEB\x85\x95");
}

// --- Lookups ---

class LocalizationTest : public testing::GameTest {
 protected:
  // Lookups read a small fixture table here; the shipped one is checked separately at the end.
  LocalizationTest() { UseTable(BK_FIXTURES "/local"); }

  void UseTable(const std::filesystem::path& root) {
    engine.Provide(std::make_shared<engine::Resources>(engine, root));
  }
  void SetDevice(const std::string& tag) {
    // Forgets the loaded table and language, so the next lookup loads again and sees the new
    // device language.
    LocalizingManager::Unload();
    auto locale = std::make_shared<engine::DeviceLocale>();
    // An empty tag leaves the locale as constructed, for a device that reports no language.
    if (!tag.empty()) locale->tags = {tag};
    engine.Provide(locale);
  }
};

TEST_F(LocalizationTest, LookupsFallBackToEnglishThenToTheKey) {
  struct Case {
    const char* device;
    const char* key;
    std::string expected;
  };
  const Case cases[] = {
      {"es_ES.UTF-8", "hello", "Hola"},
      {"ko_KR", "hello", "\xEC\x95\x88\xEB\x85\x95"},
      {"fr_FR", "hello", "Hello"},        // no French column
      {"", "hello", "Hello"},             // the device says nothing
      {"ko", "empty_ko", ""},             // an empty cell is a text, not a gap
      {"ko", "en_only", "Only English"},  // the row stops before Korean
      {"es", "two_lines", "primera\nsegunda"},
      {"en", "quoted", "one, \"two\""},
      {"en", "spanning", "top\nbottom"},
      {"es", "missing_key", "missing_key"},
      {"es", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.device) + " " + c.key);
    SetDevice(c.device);
    EXPECT_EQ(LocalizingManager::GetStr(c.key), c.expected);
  }
  SetDevice("fr_FR");
  // No lookup has run since the unload, so the language has to be settled explicitly. It stays
  // "fr" although the table has no such column: falling back to English is a matter of each
  // lookup.
  LocalizingManager::Init();
  EXPECT_EQ(LocalizingManager::GetCurrentLanguage(), "fr");
}

TEST_F(LocalizationTest, MissingTableReturnsKeysAndEveryLookupRetries) {
  SetDevice("es");
  UseTable(dataDir / "no-assets");
  ::testing::internal::CaptureStderr();
  // Asked twice, because a failed load must not be remembered as a finished one, and both calls
  // have to give back the key.
  EXPECT_EQ(LocalizingManager::GetStr("hello"), "hello");
  EXPECT_EQ(LocalizingManager::GetStr("hello"), "hello");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("localization: Failed to parse CSV file"), std::string::npos) << err;
  // The device says Spanish, but without a table the language stays at English.
  EXPECT_EQ(LocalizingManager::GetCurrentLanguage(), "en");

  UseTable(BK_FIXTURES "/local");
  // The table is there now and no unload came in between, so this lookup itself must load it and
  // take up the device's Spanish.
  EXPECT_EQ(LocalizingManager::GetStr("hello"), "Hola");
}

TEST(LocalizingManager, DeviceLanguageToCode) {
  // Covers case, both separators and trailing encodings or modifiers, then the special mappings:
  // older codes such as iw and in, Norwegian nb, Croatian to sr, and Chinese by script or region,
  // with plain zh kept. Tags without a supported language, among them "C" and the empty one, give
  // English.
  const std::pair<const char*, const char*> cases[] = {
      {"en_US.UTF-8", "en"}, {"es_MX", "es"},      {"ko-KR", "ko"},
      {"KO", "ko"},          {"pt_BR", "pt"},      {"nb_NO", "no"},
      {"iw_IL", "he"},       {"in_ID", "id"},      {"hr_HR", "sr"},
      {"sr_RS@latin", "sr"}, {"zh_CN", "zh-Hans"}, {"zh-Hant-TW", "zh-Hant"},
      {"zh_HK", "zh-Hant"},  {"zh", "zh"},         {"hi_IN", "en"},
      {"C", "en"},           {"", "en"},           {"xx", "en"},
  };
  for (const auto& [tag, code] : cases) {
    SCOPED_TRACE(tag);
    EXPECT_EQ(LocalizingManager::GetLanguageCode(tag), code);
  }
}

TEST_F(LocalizationTest, ObjectShowsTheVariantOfTheLanguageAndEnglishForOthers) {
  struct Case {
    const char* device;
    const char* shown;
  };
  for (const Case c : {Case{"en", "logo_EN"}, Case{"es_ES", "logo_es"}, Case{"ko", "logo_ko"},
                       Case{"fr_FR", "logo_EN"}, Case{"ja_JP", "logo_EN"}}) {
    SCOPED_TRACE(c.device);
    SetDevice(c.device);  // no lookup before: showing the logo loads the table
    engine::GameObject* logo = engine.CreateObject("logo");
    // Kept inactive until the variants and the component are in place, so the choice happens when
    // the finished object is shown.
    logo->SetActive(false);
    for (const char* name : {"logo_EN", "logo_es", "logo_ko", "frame"})
      engine.CreateObject(name, logo);
    logo->AddComponent<LocalizingObject>();
    logo->SetActive(true);
    for (const char* name : {"logo_EN", "logo_es", "logo_ko"})
      EXPECT_EQ(logo->Find(name)->activeSelf(), std::string(name) == c.shown) << name;
    // A child that is not a language variant has to stay as it was.
    EXPECT_TRUE(logo->Find("frame")->activeSelf());
    // Removed, with a frame stepped after it, before the next round creates another object of the
    // same name.
    engine.Destroy(logo);
    Frame();
  }
}

// --- The shipped table ---

void CollectLabelKeys(const nlohmann::json& node, std::set<std::string>& keys) {
  // Walks the whole tree, labels' own contents included, since labels may sit at any depth. A
  // label without a key adds an empty string, which then has to be found in the table like any
  // other key.
  if (node.is_object()) {
    if (node.value("type", "") == "LocalizingLabel") keys.insert(node.value("key", ""));
    for (const auto& [name, value] : node.items())
      CollectLabelKeys(value, keys);
  } else if (node.is_array()) {
    for (const auto& value : node)
      CollectLabelKeys(value, keys);
  }
}

TEST(ShippedStringTable, HasEveryKeyTheGameAsksForInEachLanguage) {
  namespace fs = std::filesystem;
  const fs::path assets = BK_SOURCE_ASSETS;
  std::ifstream file(assets / "Resources/Data/local.csv", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const auto rows = CSVParser::Parser(text);
  ASSERT_TRUE(rows);
  // The reader ignores the first header cell; an empty one would make the header drop out.
  const CSVParser::Row& header = rows->front();
  ASSERT_FALSE(header[0].empty());
  // Comparing the first cell with itself leaves its text free, while the languages and their order
  // are fixed.
  ASSERT_EQ(header, (CSVParser::Row{header[0], "en", "es", "ko"}));

  // These keys are named in code and not in a label, so the walk over the JSON files below cannot
  // find them.
  std::set<std::string> keys = {SceneTitle::RATE_MESSAGE, SceneTitle::HELP_MESSAGE};
  // Pet names are numbered from 1, so the count itself is the last valid number.
  for (int n = 1; n <= SceneCreate::PET_NAME_COUNT; ++n)
    keys.insert(SceneCreate::PetNameKey(n));
  for (const fs::path& dir : {assets / "Scenes", assets / "Resources/Prefabs"}) {
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      if (entry.path().extension() != ".json") continue;
      std::ifstream in(entry.path());
      CollectLabelKeys(nlohmann::json::parse(in), keys);
    }
  }
  // Guards against a walk that finds next to nothing: with an empty set the loop below would pass
  // without checking a single label.
  EXPECT_GT(keys.size(), 40u);
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    // Starts after the header, whose first cell is no key.
    const auto row = std::find_if(rows->begin() + 1, rows->end(),
                                  [&](const CSVParser::Row& r) { return r[0] == key; });
    ASSERT_NE(row, rows->end());
    // Has to hold before the loop indexes by the header's size, or a short row would be read past
    // its end.
    ASSERT_EQ(row->size(), header.size());
    // Cell 0 is the key; each language after it needs a text. An empty cell would be shown as it
    // is, without falling back to English.
    for (std::size_t j = 1; j < header.size(); ++j)
      EXPECT_FALSE((*row)[j].empty()) << header[j];
  }
}

}  // namespace
}  // namespace game
