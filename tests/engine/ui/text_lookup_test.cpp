/*
 * Checks text lookup by key, through LocalText and through a Label. The engine starts without a
 * TextLookup service, so both tests first see the fallback words, then call ProvideWords and see
 * the Korean ones. The provided function answers nullopt for a key it lacks, which sends LocalText
 * back to its fallback.
 */
#include "engine/ui/text_lookup.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/ui/label.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::test {
namespace {

class TextLookupTest : public UiFixture {
 protected:
  void ProvideWords() {
    engine.Provide(std::make_shared<TextLookup>([](const std::string& key) {
      static const std::map<std::string, std::string> words = {{"ad_close_in", "{0}초 후 닫기"},
                                                               {"ad_badge", "광고"}};
      const auto it = words.find(key);
      return it == words.end() ? std::nullopt : std::optional<std::string>(it->second);
    }));
  }
};

TEST_F(TextLookupTest, LooksUpTheKeyFillsTheSlotAndFallsBackToTheGivenText) {
  EXPECT_EQ(LocalText(engine, "ad_close_in", "Close in {0}", "3"), "Close in 3");
  ProvideWords();
  EXPECT_EQ(LocalText(engine, "ad_close_in", "Close in {0}", "3"), "3초 후 닫기");
  EXPECT_EQ(LocalText(engine, "ad_kind", "A word from our sponsors"), "A word from our sponsors");
  // The argument is itself a slot, so filled text must not be scanned again; refilling until no
  // slot was left would never end.
  EXPECT_EQ(LocalText(engine, "x", "{0} and {0}", "{0}"), "{0} and {0}");
}

TEST_F(TextLookupTest, ALabelWithAKeyShowsItsTextEachTimeItIsShown) {
  GameObject* canvas = MakeCanvas("canvas");
  GameObject* badge = MakeRect("badge", canvas, {0, 0, 100, 40});
  // Inactive while the key is set, so that activation finds it.
  badge->SetActive(false);
  auto* label = badge->AddComponent<Label>();
  label->SetText("Ad");
  label->key = "ad_badge";
  badge->SetActive(true);
  EXPECT_EQ(label->text(), "Ad");  // no lookup: the template's words stay
  ProvideWords();
  badge->SetActive(false);
  badge->SetActive(true);
  EXPECT_EQ(label->text(), "광고");
}

}  // namespace
}  // namespace engine::test
