/*
 * Builds small canvas trees with the fixture's helpers, runs a frame and compares the resulting
 * draw items: their order, rect, colour, clip, uv, rotation and text style. Most checks go through
 * Items(), which runs the frame and hands back the current list, so a tree is edited first and
 * read afterwards. Expected rects are in canvas units with y growing upwards, worked out from the
 * parents' position and scale. Some cases also raycast, because clipping and strips must limit
 * touches as well as pictures.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string_view>

#include "engine/ui/fade_group.h"
#include "engine/ui/label.h"
#include "engine/ui/mask.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::test {
namespace {

class DrawListTest : public UiFixture {
 protected:
  // Returns a reference to the UI's own list, not a copy; call it again after changing the tree
  // rather than relying on an earlier result.
  const std::vector<DrawItem>& Items() {
    Frame();
    return ui->drawList().items;
  }

  GameObject* canvas = MakeCanvas("canvas");
};

TEST_F(DrawListTest, FadeGroupsMultiplyDownTheSubtree) {
  GameObject* outer = MakeRect("outer", canvas, {0, 0, 640, 1136});
  outer->AddComponent<FadeGroup>()->alpha = 0.5f;
  GameObject* inner = MakeRect("inner", outer, {0, 0, 640, 1136});
  inner->AddComponent<FadeGroup>()->alpha = 0.5f;
  MakeImage("deep", inner, {0, 0, 10, 10}, {1, 1, 1, 0.8f});
  MakeImage("shallow", outer, {0, 0, 10, 10});
  auto* off = MakeRect("off", canvas, {0, 0, 10, 10})->AddComponent<FadeGroup>();
  off->alpha = 0;
  off->SetEnabled(false);  // a disabled group fades nothing
  MakeImage("unfaded", &off->gameObject(), {0, 0, 10, 10});

  const auto& items = Items();
  ASSERT_EQ(items.size(), 3u);
  // Both groups and the image's own alpha multiply: 0.5 * 0.5 * 0.8 = 0.2. The shallow image is
  // under the outer group only and gets 0.5.
  EXPECT_FLOAT_EQ(items[0].color.a, 0.2f);
  EXPECT_FLOAT_EQ(items[1].color.a, 0.5f);
  EXPECT_FLOAT_EQ(items[2].color.a, 1);
  // Counts the groups from this object upwards, 0.5 * 0.5, without any image's alpha.
  EXPECT_FLOAT_EQ(GroupAlpha(*inner), 0.25f);
}

TEST_F(DrawListTest, CanvasesDrawBySortOrderThenTreeOrderAndSkipWhatIsOff) {
  MakeImage("scene", canvas, {0, 0, 10, 10}, {1, 0, 0, 1});
  MakeImage("ads", MakeCanvas("ads", 100), {0, 0, 10, 10}, {0, 1, 0, 1});
  MakeImage("back", MakeCanvas("back", -5), {0, 0, 10, 10}, {0, 0, 1, 1});
  MakeImage("scene2", MakeCanvas("scene2"), {0, 0, 10, 10}, {1, 1, 0, 1});
  MakeImage("hidden", canvas, {0, 0, 10, 10})->gameObject().SetActive(false);
  MakeImage("disabled", canvas, {0, 0, 10, 10})->SetEnabled(false);
  MakeImage("clear", canvas, {0, 0, 10, 10}, {1, 1, 1, 0});

  const auto& items = Items();
  // Seven images give four items: an inactive object, a disabled component and a fully transparent
  // colour each produce none.
  ASSERT_EQ(items.size(), 4u);
  // Sort order -5 comes first and 100 last, although the 100 canvas was made earlier. The two
  // canvases of default order keep their tree order.
  EXPECT_EQ(items[0].color, (Color{0, 0, 1, 1}));
  EXPECT_EQ(items[1].color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(items[2].color, (Color{1, 1, 0, 1}));
  EXPECT_EQ(items[3].color, (Color{0, 1, 0, 1}));
}

TEST_F(DrawListTest, NegativeScaleMirrorsThePictureInsteadOfTurningItOver) {
  struct Case {
    Vec3 scale;
    float rotation;
    bool mirrored;
    Rect rect;  // the part 10..40 right of the arm, 0..20 up
  };
  // One negative axis mirrors, two cancel out into a plain half turn. With x flipped, the part's
  // 10..40 becomes -40..-10 from the arm at 100, so its rect starts at 60.
  const Case cases[] = {
      {{1, 1, 1}, 0, false, {110, 200, 30, 20}},
      {{-1, 1, 1}, 0, true, {60, 200, 30, 20}},    // faces left, still upright
      {{1, -1, 1}, 180, true, {60, 200, 30, 20}},  // upside down is a turned mirror
      {{-1, -1, 1}, 180, false, {110, 200, 30, 20}},
  };
  GameObject* arm = MakeRect("arm", canvas, {100, 200, 0, 0});
  MakeImage("part", arm, {10, 0, 30, 20});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scale.x << "," << c.scale.y);
    arm->localScale = c.scale;
    const auto& items = Items();
    ASSERT_EQ(items.size(), 1u);
    // Adding 360 before fmod folds -180 onto 180, since both name the same turn.
    EXPECT_NEAR(std::fmod(items[0].rotation + 360, 360), c.rotation, 1e-3);
    EXPECT_EQ(items[0].mirrored, c.mirrored);
    if (c.rotation == 0) {
      EXPECT_EQ(items[0].rect, c.rect);
    }
  }
}

TEST_F(DrawListTest, ItemKindsCarryTheirSourceAndScaledTextStyle) {
  GameObject* holder = MakeRect("holder", canvas, {0, 0, 0, 0});
  holder->localScale = {2, 2, 1};
  MakeImage("plain", holder, {0, 0, 10, 10});
  Image* art = MakeImage("art", holder, {0, 0, 10, 10});
  art->SetSprite("game/btn_food");
  auto* label = MakeRect("label", holder, {0, 0, 100, 40})->AddComponent<Label>();
  label->SetText("Hello\nthere");
  label->fontSize = 20;
  label->align = TextAlign::Left;
  // A label without text adds no item, hence three items from four children.
  MakeRect("empty", holder, {0, 0, 100, 40})->AddComponent<Label>();

  const auto& items = Items();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].kind, DrawItem::Kind::Solid);
  EXPECT_EQ(items[1].kind, DrawItem::Kind::Sprite);
  EXPECT_EQ(items[1].source, "game/btn_food");
  EXPECT_EQ(items[2].kind, DrawItem::Kind::Text);
  EXPECT_EQ(items[2].source, "Hello\nthere");
  // The holder's scale of 2 is already applied: 100 by 40 becomes 200 by 80, and the font size of
  // 20 becomes 40 in the style.
  EXPECT_EQ(items[2].rect, (Rect{0, 0, 200, 80}));
  EXPECT_EQ(items[2].textStyle, (TextStyle{40, TextAlign::Left, TextVAlign::Middle, true}));
}

// Origin 0 fills from the left or bottom, 1 from the right or top. Rect and uv must shrink
// together or the art would be squeezed: from the right at 0.25, the width is 200 * 0.25 = 50, x
// is 300 - 50 = 250 and u starts at 0.75.
struct FillCase {
  const char* name;
  FillMethod method;
  int origin;
  float amount;
  Rect rect;  // for an image at {100, 100, 200, 100}
  Rect uv;
};

void PrintTo(const FillCase& c, std::ostream* out) {
  *out << c.name;
}

class ImageFill : public DrawListTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(ImageFill, DrawsTheFilledPartWithItsUv) {
  const FillCase& c = GetParam();
  Image* image = MakeImage("gauge", canvas, {100, 100, 200, 100});
  image->SetSprite("game/gauge");
  image->fillMethod = c.method;
  image->fillOrigin = c.origin;
  image->fillAmount = c.amount;
  // A centred pivot: the rotation centre must stay where it was though the rect shrank.
  image->GetComponent<RectTransform>()->pivot = {0.5f, 0.5f};
  // A centred pivot is placed by its centre, so 200, 150 keeps the image on the same 100, 100,
  // 200, 100 rect.
  image->GetComponent<RectTransform>()->anchoredPosition = {200, 150};

  const auto& items = Items();
  ASSERT_EQ(items.size(), 1u);
  const DrawItem& item = items[0];
  EXPECT_EQ(item.rect, c.rect);
  EXPECT_EQ(item.uv, c.uv);
  // The item's pivot is a fraction of the shrunken rect and may leave 0..1. For FromLeft it has to
  // be (200 - 100) / 50 = 2, for FromRight (200 - 250) / 50 = -1.
  EXPECT_FLOAT_EQ(item.rect.x + item.pivot.x * item.rect.w, 200);
  EXPECT_FLOAT_EQ(item.rect.y + item.pivot.y * item.rect.h, 150);
}

// NoFill shows that the amount is ignored without a method, and OverfullIsFull that an amount of 3
// is held to 1 instead of stretching rect and uv.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageFill,
    ::testing::Values(
        FillCase{"NoFill", FillMethod::None, 0, 0.25f, {100, 100, 200, 100}, {0, 0, 1, 1}},
        FillCase{
            "FromLeft", FillMethod::Horizontal, 0, 0.25f, {100, 100, 50, 100}, {0, 0, 0.25f, 1}},
        FillCase{"FromRight",
                 FillMethod::Horizontal,
                 1,
                 0.25f,
                 {250, 100, 50, 100},
                 {0.75f, 0, 0.25f, 1}},
        FillCase{"FromBottom", FillMethod::Vertical, 0, 0.5f, {100, 100, 200, 50}, {0, 0, 1, 0.5f}},
        FillCase{"FromTop", FillMethod::Vertical, 1, 0.5f, {100, 150, 200, 50}, {0, 0.5f, 1, 0.5f}},
        FillCase{"OverfullIsFull", FillMethod::Vertical, 0, 3, {100, 100, 200, 100}, {0, 0, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrawListTest, AnEmptyFillDrawsNothing) {
  Image* image = MakeImage("gauge", canvas, {100, 100, 200, 100});
  image->fillMethod = FillMethod::Horizontal;
  image->fillAmount = 0;
  // A zero amount leaves no item at all, not one of zero width.
  EXPECT_TRUE(Items().empty());
}

TEST_F(DrawListTest, PreserveAspectFitsTheArtAboutThePivot) {
  // The aspect is width over height: 0.5 at a height of 100 gives the egg a width of 50. A result
  // of 0 means unknown, and such an image keeps its full rect.
  ui->SetSpriteAspect([](std::string_view path) { return path == "egg" ? 0.5f : 0.0f; });
  Image* egg = MakeImage("egg", canvas, {100, 100, 200, 100});
  egg->SetSprite("egg");
  egg->preserveAspect = true;
  Image* unknown = MakeImage("other", canvas, {100, 100, 200, 100});
  unknown->SetSprite("other");
  unknown->preserveAspect = true;

  const auto& items = Items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].rect, (Rect{100, 100, 50, 100}));  // pivot at the left: the slack goes right
  EXPECT_EQ(items[1].rect, (Rect{100, 100, 200, 100}));
}

TEST_F(DrawListTest, MaskedChildrenAreClippedAndThoseOutsideAreDropped) {
  GameObject* viewport = MakeRect("viewport", canvas, {100, 100, 200, 200});
  viewport->AddComponent<Mask>();
  GameObject* content = MakeRect("content", viewport, {0, 0, 200, 1000});
  MakeImage("inside", content, {0, 0, 50, 50});
  MakeImage("straddling", content, {0, 180, 50, 50});
  MakeImage("outside", content, {0, 500, 50, 50});
  GameObject* inner = MakeRect("inner", content, {0, 150, 200, 100});
  inner->AddComponent<Mask>();
  MakeImage("nested", inner, {0, 0, 50, 50});

  const auto& items = Items();
  ASSERT_EQ(items.size(), 3u);
  const Rect viewportRect{100, 100, 200, 200};
  EXPECT_EQ(items[0].clip, viewportRect);
  // The rect stays whole although it reaches from 280 to 330, past the mask's edge at 300; cutting
  // is left to the clip.
  EXPECT_EQ(items[1].rect, (Rect{100, 280, 50, 50}));
  EXPECT_EQ(items[1].clip, viewportRect);
  // The inner mask spans 250..350 and the viewport ends at 300, which leaves a height of 50.
  EXPECT_EQ(items[2].clip, (Rect{100, 250, 200, 50}));  // both masks intersected
  EXPECT_EQ(ui->RaycastAt({125, 525}), nullptr);        // where "outside" would be
}

TEST_F(DrawListTest, MaskWithAShapeClipsToThatChildAsItScales) {
  // A progress bar: the fill picture is a sibling of the scaled shape, not its child.
  GameObject* group = MakeRect("maskgroup", canvas, {100, 100, 400, 40});
  // Names the child whose rect does the clipping, in place of the group's own rect.
  group->AddComponent<Mask>()->shape = "mask";
  GameObject* shape = MakeRect("mask", group, {0, 0, 400, 40});
  MakeImage("img_bar", group, {0, 0, 400, 40});
  shape->localScale = {0.25f, 1, 1};

  const auto& items = Items();
  ASSERT_EQ(items.size(), 1u);
  // The shape's width is 400 * 0.25 = 100 and its left edge stays put. The bar itself is not
  // scaled, only uncovered.
  EXPECT_EQ(items[0].clip, (Rect{100, 100, 100, 40}));
}

TEST_F(DrawListTest, ReportsWhetherTheListChangedSinceTheLastFrame) {
  Image* image = MakeImage("a", canvas, {0, 0, 10, 10});
  Frame();
  // The first list counts as a change. The second frame, with nothing touched, must not.
  EXPECT_TRUE(ui->drawListChanged());
  Frame();
  EXPECT_FALSE(ui->drawListChanged());
  image->color.a = 0.5f;
  Frame();
  EXPECT_TRUE(ui->drawListChanged());
  image->gameObject().SetActive(false);
  Frame();
  EXPECT_TRUE(ui->drawListChanged());
  EXPECT_TRUE(ui->drawList().items.empty());
}

TEST_F(DrawListTest, AStripBelowTheCanvasHoldsOnlyItsOwnCanvas) {
  // The game's button reaches below the canvas's edge; the banner's canvas hangs below it.
  MakeImage("button", canvas, {0, -40, 100, 100});
  GameObject* banner = MakeCanvas("banner", 900);
  banner->GetComponent<Canvas>()->inStrip = true;
  MakeImage("strip", banner, {0, -100, 640, 100});
  const auto& plain = Items();
  EXPECT_EQ(ui->drawList().shown, (Rect{0, 0, 640, 1136}));
  EXPECT_FALSE(plain[0].clip);  // the letterbox cuts it: no clip needed

  ui->SetStripBelow(100);
  const auto& items = Items();
  EXPECT_TRUE(ui->drawListChanged());
  // The strip extends the shown area downwards: y starts at -100 and the height is 1136 + 100 =
  // 1236.
  EXPECT_EQ(ui->drawList().shown, (Rect{0, -100, 640, 1236}));
  ASSERT_EQ(items.size(), 2u);
  // The button spans -40..60, so it now needs a clip at 0 to keep it out of the strip. Touches
  // split at the same edge: -20 reaches the strip and 20 the button.
  EXPECT_EQ(items[0].clip, (Rect{0, 0, 640, 1136}));
  EXPECT_FALSE(items[1].clip);
  EXPECT_EQ(ui->RaycastAt({50, -20})->name(), "strip");
  EXPECT_EQ(ui->RaycastAt({50, 20})->name(), "button");

  banner->GetComponent<Canvas>()->inStrip = false;
  // Takes effect without a frame in between. The banner is now held to the canvas area too, so
  // nothing answers below 0.
  EXPECT_EQ(ui->RaycastAt({50, -20}), nullptr);
  // A height that is not a number counts as no strip, so the shown area returns to the plain
  // canvas.
  ui->SetStripBelow(std::nanf(""));
  Items();
  EXPECT_EQ(ui->drawList().shown, (Rect{0, 0, 640, 1136}));
}

}  // namespace
}  // namespace engine::test
