#include "engine/gfx/picture_store.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "engine/core/engine.h"

namespace engine {
namespace {

WebImage Pixels(int width, int height) {
  return WebImage{width, height, std::vector<std::uint8_t>(width * height * 4, 255)};
}

class PictureStoreTest : public ::testing::Test {
 protected:
  PictureStoreTest() { engine.Provide(store); }

  Engine engine;
  std::shared_ptr<PictureStore> store = std::make_shared<PictureStore>();
};

TEST_F(PictureStoreTest, APictureHoldsItsPixelsUnderANameNeverUsedBefore) {
  Picture first = Picture::Make(engine, Pixels(3, 2));
  ASSERT_TRUE(first);
  EXPECT_TRUE(PictureStore::IsPictureSource(first.source()));
  EXPECT_EQ(first.width(), 3);
  EXPECT_EQ(first.height(), 2);
  ASSERT_NE(store->Find(first.source()), nullptr);
  EXPECT_EQ(store->Find(first.source())->rgba.size(), 24u);

  const std::string gone = first.source();
  first.Release();
  EXPECT_FALSE(first);
  EXPECT_EQ(store->Find(gone), nullptr);
  // A later picture never takes the name of one let go: an Image still naming it draws nothing.
  Picture second = Picture::Make(engine, Pixels(1, 1));
  EXPECT_NE(second.source(), gone);
}

TEST_F(PictureStoreTest, NoPixelsOrNoStoreMakeAnEmptyPicture) {
  EXPECT_FALSE(Picture::Make(engine, WebImage{}));
  EXPECT_FALSE(Picture::Make(engine, Pixels(0, 4)));
  Engine bare;
  EXPECT_FALSE(Picture::Make(bare, Pixels(2, 2)));
  EXPECT_EQ(store->Count(), 0u);
}

// Ownership moves with the picture; the pixels go when the last owner does.
TEST_F(PictureStoreTest, MovingHandsThePixelsOverAndDestroyingLetsThemGo) {
  std::string source;
  {
    Picture made = Picture::Make(engine, Pixels(2, 2));
    source = made.source();
    Picture kept = std::move(made);
    EXPECT_FALSE(made);  // NOLINT: reading a moved-from picture is its contract
    EXPECT_EQ(kept.source(), source);
    Picture other = Picture::Make(engine, Pixels(1, 1));
    other = std::move(kept);  // `other`'s own pixels go now
    EXPECT_EQ(store->Count(), 1u);
    EXPECT_NE(store->Find(source), nullptr);
  }
  EXPECT_EQ(store->Count(), 0u);
  EXPECT_FALSE(PictureStore::IsPictureSource("ui/btn_food"));
}

TEST(PictureStore, APictureMayOutliveItsStore) {
  Picture survivor;
  {
    Engine engine;
    engine.Provide(std::make_shared<PictureStore>());
    survivor = Picture::Make(engine, Pixels(2, 2));
    ASSERT_TRUE(survivor);
  }
  survivor.Release();  // the store went with its engine: nothing to give back
  EXPECT_FALSE(survivor);
}

}  // namespace
}  // namespace engine
