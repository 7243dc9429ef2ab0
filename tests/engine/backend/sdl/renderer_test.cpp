// Draws into an offscreen target the size of the canvas, so canvas units are pixels (y flipped),
// and checks the pixels.
#include "engine/backend/sdl/renderer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <ostream>
#include <string>

#include "bench/bare_replay.h"
#include "engine/backend/sdl/offscreen_target.h"

namespace engine {
namespace {

constexpr Color kBlack{0, 0, 0, 1};
constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1};
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};
constexpr Color kWhite{1, 1, 1, 1};

// quadrants.svg: red top left, green top right, blue bottom left, white bottom right.
constexpr Rect kSpriteRect{100, 100, 64, 64};
constexpr Vec2 kUpperLeft{116, 148};
constexpr Vec2 kUpperRight{148, 148};
constexpr Vec2 kLowerLeft{116, 116};
constexpr Vec2 kLowerRight{148, 116};

DrawItem Solid(Rect rect, Color color) {
  DrawItem item;
  item.kind = DrawItem::Kind::Solid;
  item.rect = rect;
  item.color = color;
  return item;
}

DrawItem Sprite(std::string source, Rect rect) {
  DrawItem item;
  item.kind = DrawItem::Kind::Sprite;
  item.source = std::move(source);
  item.rect = rect;
  return item;
}

DrawItem Text(std::string text, Rect rect, float size = 32) {
  DrawItem item;
  item.kind = DrawItem::Kind::Text;
  item.source = std::move(text);
  item.rect = rect;
  item.textStyle.fontSize = size;
  return item;
}

::testing::AssertionResult Near(Pixel got, Color want) {
  const auto close = [](std::uint8_t v, float w) { return std::abs(v - w * 255) <= 3; };
  if (close(got.r, want.r) && close(got.g, want.g) && close(got.b, want.b)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "pixel is (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b) << "), wanted ("
         << want.r * 255 << ", " << want.g * 255 << ", " << want.b * 255 << ")";
}

class RendererTest : public testing::Test {
 protected:
  void SetUp() override { target_ = OffscreenTarget::Create(BK_FIXTURES "/render"); }

  // The pixel whose area holds canvas point `p`.
  Pixel At(Vec2 p, OffscreenTarget* target = nullptr) {
    target = target != nullptr ? target : target_.get();
    const Vec2 px = target->Renderer().Mapping().CanvasToPixel(p);
    return target->ReadPixel(static_cast<int>(px.x), static_cast<int>(px.y)).value_or(Pixel{});
  }

  void Draw(std::initializer_list<DrawItem> items, Color clear = kBlack) {
    list_.clearColor = clear;
    list_.items = items;
    target_->Draw(list_);
  }

  // The box around pixels brighter than the background inside `area` (canvas units).
  struct Box {
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    int count = 0;
  };
  Box BrightBox(Rect area) {
    Box box;
    for (float y = area.y + 0.5f; y < area.y + area.h; y += 1) {
      for (float x = area.x + 0.5f; x < area.x + area.w; x += 1) {
        const Pixel p = At({x, y});
        if (p.r + p.g + p.b < 200) continue;
        ++box.count;
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.bottom = std::min(box.bottom, y);
        box.top = std::max(box.top, y);
      }
    }
    return box;
  }

  std::unique_ptr<OffscreenTarget> target_;
  DrawList list_;
};

TEST_F(RendererTest, SolidsFillTheirRectAndBlendByAlpha) {
  Draw({Solid({10, 10, 100, 50}, kRed), Solid({200, 10, 100, 50}, {1, 1, 1, 0.5f})}, kBlue);
  EXPECT_TRUE(Near(At({60, 35}), kRed));
  EXPECT_TRUE(Near(At({60, 65}), kBlue));  // just above: the clear colour
  EXPECT_TRUE(Near(At({250, 35}), {0.5f, 0.5f, 1, 1}));
}

TEST_F(RendererTest, SpriteKeepsItsOrientation) {
  Draw({Sprite("quadrants", kSpriteRect)});
  EXPECT_TRUE(Near(At(kUpperLeft), kRed));
  EXPECT_TRUE(Near(At(kUpperRight), kGreen));
  EXPECT_TRUE(Near(At(kLowerLeft), kBlue));
  EXPECT_TRUE(Near(At(kLowerRight), kWhite));
}

// Unrotated quads and rotated ones take different SDL calls. The rotated case turns every quad
// half way round its centre, and each check follows its point of the picture there.
struct PathCase {
  const char* name;
  float rotation;
};

void PrintTo(const PathCase& c, std::ostream* out) {
  *out << c.name;
}
class RendererPaths : public RendererTest, public testing::WithParamInterface<PathCase> {
 protected:
  DrawItem Turned(DrawItem item) {
    item.rotation = GetParam().rotation;
    return item;
  }
  // Where point `p` of an unturned quad on `r` is seen once turned.
  Pixel Seen(Vec2 p, Rect r) {
    const float a = GetParam().rotation * std::numbers::pi_v<float> / 180;
    const Vec2 c = r.Center();
    const Vec2 d = p - c;
    return At(
        {c.x + d.x * std::cos(a) - d.y * std::sin(a), c.y + d.x * std::sin(a) + d.y * std::cos(a)});
  }
};

TEST_P(RendererPaths, TintMultipliesAndAlphaBlends) {
  DrawItem tinted = Sprite("quadrants", kSpriteRect);
  tinted.color = {1, 0.5f, 0, 1};
  const Rect fadedRect{300, 100, 64, 64};
  DrawItem faded = Sprite("quadrants", fadedRect);
  faded.color = {1, 1, 1, 0.5f};
  // One texture serves every copy of a picture at one size: a tint must not leak to the next.
  DrawItem earlier = Sprite("quadrants", {450, 300, 64, 64});
  earlier.color = {0, 0, 1, 0.3f};
  const Rect plainRect{450, 100, 64, 64};
  Draw({Turned(tinted), Turned(faded), earlier, Turned(Sprite("quadrants", plainRect))}, kBlack);
  EXPECT_TRUE(Near(Seen(kLowerRight, kSpriteRect), {1, 0.5f, 0, 1}));  // white takes the tint
  EXPECT_TRUE(Near(Seen(kUpperRight, kSpriteRect), {0, 0.5f, 0, 1}));  // green keeps its green
  EXPECT_TRUE(Near(Seen({348, 116}, fadedRect), {0.5f, 0.5f, 0.5f, 1}));
  EXPECT_TRUE(Near(Seen({498, 116}, plainRect), kWhite));
}

TEST_P(RendererPaths, UvShowsOnlyThatPartOfThePicture) {
  DrawItem lowerLeft = Sprite("quadrants", kSpriteRect);
  lowerLeft.uv = {0, 0, 0.5f, 0.5f};  // fractions with y up: the blue quarter
  const Rect upperRect{300, 100, 64, 64};
  DrawItem upperRight = Sprite("quadrants", upperRect);
  upperRight.uv = {0.5f, 0.5f, 0.5f, 0.5f};
  Draw({Turned(lowerLeft), Turned(upperRight)});
  EXPECT_TRUE(Near(Seen(kUpperLeft, kSpriteRect), kBlue));
  EXPECT_TRUE(Near(Seen(kLowerRight, kSpriteRect), kBlue));
  EXPECT_TRUE(Near(Seen({316, 116}, upperRect), kGreen));
  EXPECT_TRUE(Near(Seen({348, 148}, upperRect), kGreen));
}

TEST_P(RendererPaths, ClipKeepsTheQuadInside) {
  DrawItem big = Solid({0, 0, 640, 1136}, kRed);
  big.clip = Rect{100, 100, 200, 200};
  Draw({Turned(big)}, kBlack);
  EXPECT_TRUE(Near(At({150, 150}), kRed));
  EXPECT_TRUE(Near(At({299.5f, 299.5f}), kRed));
  EXPECT_TRUE(Near(At({300.5f, 150}), kBlack));
  EXPECT_TRUE(Near(At({150, 99.5f}), kBlack));
  EXPECT_TRUE(Near(At({50, 50}), kBlack));
}

INSTANTIATE_TEST_SUITE_P(Calls, RendererPaths,
                         testing::Values(PathCase{"Copy", 0}, PathCase{"Triangles", 180}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RendererTest, RotationIsCounterClockwiseAboutThePivot) {
  DrawItem band = Solid({300, 500, 200, 20}, kRed);  // wide and flat, centred on (400, 510)
  band.rotation = 90;
  DrawItem corner = Solid({300, 800, 200, 20}, kGreen);
  corner.pivot = {0, 0};  // swings up about its bottom-left corner
  corner.rotation = 90;
  DrawItem sprite = Sprite("quadrants", kSpriteRect);
  sprite.rotation = 90;
  Draw({band, corner, sprite});

  EXPECT_TRUE(Near(At({400, 600}), kRed));    // now tall
  EXPECT_TRUE(Near(At({480, 510}), kBlack));  // and no longer wide
  EXPECT_TRUE(Near(At({290, 980}), kGreen));
  EXPECT_TRUE(Near(At({400, 810}), kBlack));
  // A quarter turn to the left brings the right-hand quarters to the top.
  EXPECT_TRUE(Near(At(kUpperLeft), kGreen));
  EXPECT_TRUE(Near(At(kUpperRight), kWhite));
  EXPECT_TRUE(Near(At(kLowerLeft), kRed));
}

TEST_F(RendererTest, LetterboxBarsStayBlack) {
  auto wide = OffscreenTarget::Create(BK_FIXTURES "/render", {}, 1280, 1136);
  ASSERT_NE(wide, nullptr);
  DrawList list;
  list.clearColor = kGrey;
  list.items = {Solid({-200, 0, 400, 1136}, kRed)};  // hangs off the canvas's left edge
  wide->Draw(list);
  EXPECT_EQ(wide->Renderer().Mapping().offsetX, 320);
  const auto pixel = [&](int x) { return wide->ReadPixel(x, 500).value(); };
  EXPECT_TRUE(Near(pixel(100), kBlack));
  EXPECT_TRUE(Near(pixel(319), kBlack));
  EXPECT_TRUE(Near(pixel(330), kRed));
  EXPECT_TRUE(Near(pixel(640), kGrey));
  EXPECT_TRUE(Near(pixel(1100), kBlack));
}

TEST_F(RendererTest, SkipsItemsThatCannotBeDrawn) {
  DrawItem nan = Solid({10, 10, 100, 100}, kRed);
  nan.rect.w = std::nanf("");
  DrawItem invisible = Solid({10, 10, 100, 100}, {1, 0, 0, 0});
  DrawItem flat = Solid({10, 10, 0, 100}, kRed);
  DrawItem clippedAway = Solid({10, 10, 100, 100}, kRed);
  clippedAway.clip = Rect{500, 500, 10, 10};
  Draw({nan, invisible, flat, clippedAway});
  EXPECT_TRUE(Near(At({50, 50}), kBlack));
}

struct BadArt {
  const char* name;
  const char* source;
  const char* message;
  int loads;  // reads from disk: a damaged file is read once, a missing one never
};

void PrintTo(const BadArt& c, std::ostream* out) {
  *out << c.name;
}
class RendererBadArt : public RendererTest, public testing::WithParamInterface<BadArt> {};

TEST_P(RendererBadArt, WarnsOnceAndDrawsNothing) {
  testing::internal::CaptureStderr();
  for (int frame = 0; frame < 3; ++frame) {
    Draw({Sprite(GetParam().source, kSpriteRect), Sprite(GetParam().source, {300, 100, 80, 80})},
         kGrey);
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind(GetParam().message, 0), 0u) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(target_->Renderer().Textures().LoadCount(), GetParam().loads);
  EXPECT_TRUE(Near(At(kUpperLeft), kGrey));
  EXPECT_EQ(target_->Renderer().LastTextures()[0], nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Files, RendererBadArt,
    testing::Values(BadArt{"Missing", "ui/none", "render: missing art ui/none", 0},
                    BadArt{"Damaged", "damaged", "render: unreadable art", 1},
                    BadArt{"CutInHalf", "cut_in_half", "render: unreadable art", 1},
                    BadArt{"OutsideTheArtFolder", "../render/quadrants", "render: art path refused",
                           0},
                    BadArt{"Absolute", "/etc/passwd", "render: art path refused", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RendererTest, TextureCacheRasterisesOncePerPathAndSize) {
  TextureCache& cache = target_->Renderer().Textures();
  for (int frame = 0; frame < 3; ++frame) {
    Draw({Sprite("quadrants", kSpriteRect), Sprite("quadrants", {300, 300, 64, 64})});
  }
  EXPECT_EQ(cache.LoadCount(), 1);
  Draw({Sprite("quadrants", kSpriteRect), Sprite("quadrants", {300, 300, 128, 64})});
  EXPECT_EQ(cache.LoadCount(), 2);
  EXPECT_EQ(cache.Size(), 2);

  // A gauge whose fill animates shows a growing part of one picture: one raster, sized for the
  // whole picture.
  for (int step = 1; step <= 10; ++step) {
    DrawItem fill = Sprite("panel", {0, 0, 20.0f * step, 120});
    fill.uv = {0, 0, 0.1f * step, 1};
    Draw({fill});
  }
  EXPECT_EQ(cache.LoadCount(), 3);
  int w = 0;
  int h = 0;
  SDL_QueryTexture(target_->Renderer().LastTextures()[0], nullptr, nullptr, &w, &h);
  EXPECT_EQ(w, 200);
  EXPECT_EQ(h, 120);

  // Textures nobody draws any more are let go.
  for (std::uint64_t i = 0; i < TextureCache::kKeepFrames + 31; ++i)
    Draw({});
  EXPECT_EQ(cache.Size(), 0);
}

class RendererTextTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    if (!target_->Renderer().Texts().HasFont()) GTEST_SKIP() << "NanumGothic is not installed";
  }
};

TEST_F(RendererTextTest, TextIsTintedAndCachedPerStringAndSize) {
  DrawItem label = Text("Hello", {100, 500, 300, 60});
  label.color = kRed;
  Draw({label, label});
  Draw({label});
  const Box box = BrightBox({100, 500, 300, 60});
  ASSERT_GT(box.count, 50);
  const Pixel p = At({(box.left + box.right) / 2, (box.bottom + box.top) / 2});
  EXPECT_LE(p.g + p.b, 40);  // only red, however bright

  EXPECT_EQ(target_->Renderer().Texts().RenderCount(), 1);
  Draw({Text("Hello", {100, 500, 300, 60}, 40)});
  EXPECT_EQ(target_->Renderer().Texts().RenderCount(), 2);
}

struct AlignCase {
  const char* name;
  TextAlign align;
  TextVAlign valign;
};

void PrintTo(const AlignCase& c, std::ostream* out) {
  *out << "align " << static_cast<int>(c.align) << ", valign " << static_cast<int>(c.valign);
}
class RendererTextAlign : public RendererTextTest, public testing::WithParamInterface<AlignCase> {};

TEST_P(RendererTextAlign, SitsInItsBoxByAlignment) {
  const Rect r{100, 400, 400, 200};
  DrawItem label = Text("Align", r);
  label.textStyle.align = GetParam().align;
  label.textStyle.valign = GetParam().valign;
  Draw({label});
  const Box b = BrightBox(r);
  ASSERT_GT(b.count, 50);
  switch (GetParam().align) {
    case TextAlign::Left:
      EXPECT_LT(b.left - r.x, 8);
      break;
    case TextAlign::Center:
      EXPECT_NEAR((b.left + b.right) / 2, r.x + r.w / 2, 4);
      break;
    case TextAlign::Right:
      EXPECT_LT(r.x + r.w - b.right, 8);
      break;
  }
  switch (GetParam().valign) {
    case TextVAlign::Top:
      EXPECT_LT(r.y + r.h - b.top, 12);
      break;
    case TextVAlign::Middle:
      EXPECT_NEAR((b.bottom + b.top) / 2, r.y + r.h / 2, 6);
      break;
    case TextVAlign::Bottom:
      EXPECT_LT(b.bottom - r.y, 14);  // descender room below the baseline
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Corners, RendererTextAlign,
    testing::Values(AlignCase{"LeftTop", TextAlign::Left, TextVAlign::Top},
                    AlignCase{"CenterMiddle", TextAlign::Center, TextVAlign::Middle},
                    AlignCase{"RightBottom", TextAlign::Right, TextVAlign::Bottom}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RendererTextTest, WrapsAtTheBoxWidthAndBreaksAtNewlines) {
  const Rect narrow{200, 400, 200, 300};
  const std::string words = "one two three four five six";
  Draw({Text(words, narrow)});
  const Box wrapped = BrightBox({0, 300, 640, 500});
  EXPECT_GE(wrapped.left, narrow.x);
  EXPECT_LE(wrapped.right, narrow.x + narrow.w);
  EXPECT_GT(wrapped.top - wrapped.bottom, 80);  // three lines or more at 32 units

  DrawItem oneLine = Text(words, narrow);
  oneLine.textStyle.wrap = false;
  Draw({oneLine});
  const Box unwrapped = BrightBox({0, 300, 640, 500});
  EXPECT_LT(unwrapped.left, narrow.x);  // overflows both sides, centred
  EXPECT_GT(unwrapped.right, narrow.x + narrow.w);
  EXPECT_LT(unwrapped.top - unwrapped.bottom, 40);

  DrawItem twoLines = Text("one\ntwo", narrow);
  twoLines.textStyle.wrap = false;
  Draw({twoLines});
  const Box broken = BrightBox({0, 300, 640, 500});
  EXPECT_GT(broken.top - broken.bottom, 50);
}

// "가나 다" fits the box, so a break between characters would leave "라" alone; a space kept at
// the end of the first line would hold it off the right edge.
TEST_F(RendererTextTest, WrapsHangulAtTheSpaceAndAlignsWithoutIt) {
  const Rect box{200, 400, 100, 200};
  DrawItem label = Text("가나 다라", box);
  label.textStyle.align = TextAlign::Right;
  Draw({label});
  const Box both = BrightBox({100, 400, 300, 200});
  ASSERT_GT(both.count, 50);
  const float middle = (both.top + both.bottom) / 2;
  const Box first = BrightBox({100, middle, 300, both.top + 1 - middle});
  const Box second = BrightBox({100, both.bottom, 300, middle - both.bottom});
  EXPECT_NEAR(first.right, second.right, 3);
  EXPECT_NEAR(first.right - first.left, second.right - second.left, 6);
  EXPECT_GT(second.right - second.left, 40);  // two syllables, not one
}

TEST(RendererFont, MissingConfiguredFontFallsBackToTheSystemOne) {
  testing::internal::CaptureStderr();
  const std::string found = FindFontPath("/nonexistent/font.ttf");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("render: font /nonexistent/font.ttf not found"), std::string::npos);
  EXPECT_EQ(found, FindFontPath());
}

// The benchmark compares the renderer with ReplayBare; that is only fair if both draw the same
// picture.
// Start-up rasterises only what the first frame shows; the rest when it comes into view.
TEST_F(RendererTest, ArtOutOfViewIsRasterisedWhenItComesIntoView) {
  DrawItem away = Sprite("ball", {-300, 200, 96, 96});
  DrawItem clipped = Sprite("panel", {300, 300, 200, 120});
  clipped.clip = Rect{0, 0, 100, 100};
  Draw({Sprite("quadrants", kSpriteRect), away, clipped});
  EXPECT_EQ(target_->Renderer().Textures().LoadCount(), 1);
  away.rect.x = 200;
  Draw({Sprite("quadrants", kSpriteRect), away, clipped});
  EXPECT_EQ(target_->Renderer().Textures().LoadCount(), 2);
  EXPECT_FALSE(Near(At({248, 248}), kBlack));
}

// A software renderer copies mirrored sprites from a flipped texture made once; SDL's own flip
// (what the bare replay uses) must give the same pixels, for a part of a picture too.
TEST_F(RendererTest, AFlippedTextureEqualsSdlsOwnFlip) {
  DrawItem whole = Sprite("quadrants", kSpriteRect);
  whole.mirrored = true;
  DrawItem part = Sprite("quadrants", {300, 100, 48, 64});
  part.uv = {0, 0, 0.75f, 1};
  part.mirrored = true;
  Draw({Solid({0, 0, 640, 1136}, kGrey), whole, part});
  auto plain = OffscreenTarget::Create(BK_FIXTURES "/render");
  ASSERT_TRUE(plain);
  plain->Renderer().SetResampleTurned(false);
  plain->Draw(list_);
  EXPECT_FALSE(target_->FirstDifference(*plain));
  EXPECT_TRUE(Near(At(kUpperLeft), kGreen));
}

// The sway of a walk turns the same picture to the same few angles while it moves: one turned
// picture per step of angle serves every position.
TEST_F(RendererTest, ATurnedPictureIsReusedWhereverTheSpriteMoves) {
  DrawItem turned = Sprite("ball", {200, 300, 96, 96});
  turned.rotation = 10;
  Draw({turned});
  SDL_Texture* first = target_->Renderer().LastTextures()[0];
  turned.rect.x += 3.4f;
  turned.rect.y -= 7.2f;
  turned.rotation += SdlRenderer::kTurnStep / 4;
  Draw({turned});
  EXPECT_EQ(target_->Renderer().LastTextures()[0], first);
  turned.rotation += SdlRenderer::kTurnStep;
  Draw({turned});
  EXPECT_NE(target_->Renderer().LastTextures()[0], first);
}

// Layers that turn together are composed first and turned once. That may only change the
// soft edges where both layers are partly transparent, against turning each on its own (an
// item that draws nothing between them keeps them apart).
TEST_F(RendererTest, LayersTurnedTogetherLookLikeEachTurnedAlone) {
  DrawItem lower = Sprite("quadrants", {200, 300, 160, 160});
  lower.rotation = 17;
  DrawItem upper = Sprite("ball", lower.rect);
  upper.rotation = lower.rotation;
  Draw({Solid({0, 0, 640, 1136}, kGrey), lower, upper});
  EXPECT_EQ(target_->Renderer().LastTextures()[2], nullptr);  // drawn with the first layer
  auto apart = OffscreenTarget::Create(BK_FIXTURES "/render");
  ASSERT_TRUE(apart);
  DrawList separate = list_;
  separate.items.insert(separate.items.begin() + 2, Solid({0, 0, 1, 1}, {0, 0, 0, 0.001f}));
  apart->Draw(separate);
  ASSERT_NE(apart->Renderer().LastTextures()[3], nullptr);
  int differ = 0;
  for (int y = 600; y < 900; ++y) {
    for (int x = 150; x < 420; ++x) {
      const Pixel a = *target_->ReadPixel(x, y);
      const Pixel b = *apart->ReadPixel(x, y);
      const int d = std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
      EXPECT_LE(d, 60) << "at " << x << ", " << y;
      if (d > 6) ++differ;
    }
  }
  EXPECT_LT(differ, 300 * 270 / 100);
}

TEST_F(RendererTest, BareReplayDrawsTheSamePicture) {
  DrawItem turned = Sprite("ball", {300, 600, 96, 96});
  turned.rotation = 30;
  turned.color = {1, 1, 1, 0.7f};
  DrawItem clipped = Sprite("panel", {50, 800, 400, 240});
  clipped.clip = Rect{50, 800, 200, 240};
  DrawItem label = Text("Score 42", {100, 300, 300, 60});
  label.color = kGreen;
  DrawItem spun = Solid({400, 200, 120, 30}, kBlue);
  spun.rotation = -20;
  Draw({Solid({0, 0, 640, 1136}, kGrey), Sprite("quadrants", kSpriteRect), turned, clipped, label,
        spun});

  std::vector<Pixel> engineFrame;
  for (int y = 0; y < target_->Height(); y += 2) {
    for (int x = 0; x < target_->Width(); x += 2)
      engineFrame.push_back(*target_->ReadPixel(x, y));
  }
  // The replay turns sprites with triangles, so its textures come from a renderer that does too.
  auto plain = OffscreenTarget::Create(BK_FIXTURES "/render");
  ASSERT_TRUE(plain);
  plain->Renderer().SetResampleTurned(false);
  plain->Draw(list_);
  ReplayBare(plain->Raw(), plain->Renderer().LastTextures(), list_);
  SDL_RenderFlush(plain->Raw());
  int differ = 0;
  std::size_t i = 0;
  for (int y = 0; y < target_->Height(); y += 2) {
    for (int x = 0; x < target_->Width(); x += 2) {
      const Pixel a = engineFrame[i++];
      const Pixel b = *plain->ReadPixel(x, y);
      if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 30) ++differ;
    }
  }
  // A turned sprite is resampled by the renderer and sampled by triangles in the replay: edges
  // may differ.
  EXPECT_LT(differ, static_cast<int>(engineFrame.size()) / 200);
}

}  // namespace
}  // namespace engine
