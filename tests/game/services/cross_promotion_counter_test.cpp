// The rotation counter is saved the moment an entry is chosen: the store's own save comes half a
// second later, and a crash in between would offer the same entry again.
#include <gtest/gtest.h>

#include <optional>

#include "engine/io/preference_store.h"
#include "game/services/cross_promotion_manager.h"
#include "tests/game/web_fixture.h"

namespace game {
namespace {

using CrossPromotionCounterTest = testing::WebTest;

TEST_F(CrossPromotionCounterTest, IsOnDiskWhenThePopupOpens) {
  constexpr const char* kKey = CrossPromotionManager::kCounterKey;
  prefs->SetInt(kKey, 5);
  ASSERT_TRUE(prefs->Flush());
  std::optional<int> on_disk;
  auto& manager = CrossPromotionManager::GetInstance();
  manager.OnComplete.Add([&] {
    engine::PreferenceStore disk(dataDir);
    disk.Load();
    on_disk = disk.GetInt(kKey, -1);
  });
  manager.Start("com.dusktoy.bramblekin");
  ASSERT_TRUE(RunUntil([&] { return on_disk.has_value(); }));
  EXPECT_EQ(on_disk, 6);
}

}  // namespace
}  // namespace game
