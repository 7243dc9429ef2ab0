// The window under SDL's dummy video driver: no display needed, and no GPU renderer, so "auto"
// must end up on the software one.
#include "engine/backend/sdl/window.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace engine {
namespace {

// These tests check how renderer names are read and how a window of 450x800 behaves on the dummy
// video driver. The fixture opens the window and keeps a draw list with one item. Its tests push
// SDL events into the queue, call PumpEvents to apply them and collect input events, then use the
// result of Present to tell whether a frame was drawn. Pushed events do nothing before PumpEvents,
// and a screenshot needs a Present first.
TEST(RendererChoice, ParsesTheCommandLineValues) {
  EXPECT_EQ(ParseRendererChoice("auto"), RendererChoice::Auto);
  EXPECT_EQ(ParseRendererChoice("gpu"), RendererChoice::Gpu);
  EXPECT_EQ(ParseRendererChoice("software"), RendererChoice::Software);
  EXPECT_EQ(ParseRendererChoice("GPU"), std::nullopt);
  EXPECT_EQ(ParseRendererChoice(""), std::nullopt);
}

// Hardware drivers may name LLVM too, as the AMD case does, so that word alone must not mark a
// renderer as software.
TEST(RendererChoice, SoftwareGlRenderers) {
  struct Case {
    const char* glRenderer;
    bool software;
  };
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer", true},  // what swrast reports
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49)", false},  // LLVM, not pipe
      {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsSoftwareGlRenderer(c.glRenderer), c.software) << c.glRenderer;
  }
}

class SdlWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    // The hint has to be set before the window is created, since SDL picks its video driver when
    // video starts. Override priority beats the environment variable.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
    WindowOptions options;
    options.artRoot = BK_FIXTURES "/render";
    window_ = SdlWindow::Create(options);
    // Skipping returns from SetUp at once and keeps the test body from running with a null window.
    if (window_ == nullptr) GTEST_SKIP() << "SDL has no dummy video driver here";
    list_.items.push_back({});
    list_.items[0].rect = {0, 0, 100, 100};
  }

  void Push(SDL_Event e) {
    e.common.timestamp = SDL_GetTicks();
    // A failed ASSERT leaves only this helper, not the test that called it; the test is still
    // marked as failed.
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  void PushWindow(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    Push(e);
  }

  std::unique_ptr<SdlWindow> window_;
  DrawList list_;
};

TEST_F(SdlWindowTest, AutoFallsBackToSoftwareWithoutAGpu) {
  EXPECT_TRUE(window_->Software());
  // The whole description is compared, so any detail added after the word would fail here.
  EXPECT_EQ(window_->RendererDescription(), "software");
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window_->RawWindow(), &w, &h);
  EXPECT_EQ(w, 450);
  EXPECT_EQ(h, 800);
  // SetUp gives no title, so this is the one used when the options leave it out.
  EXPECT_STREQ(SDL_GetWindowTitle(window_->RawWindow()), "Bramblekin");
}

TEST_F(SdlWindowTest, PresentsOnlyWhatChanged) {
  EXPECT_TRUE(window_->Present(list_, false));  // the first frame is always drawn
  EXPECT_FALSE(window_->Present(list_, false));
  EXPECT_TRUE(window_->Present(list_, true));

  // With no flag the list itself is compared, so an unchanged list is skipped and a changed alpha
  // draws one frame.
  EXPECT_FALSE(window_->Present(list_));  // compared with the last list drawn
  list_.items[0].color.a = 0.5f;
  EXPECT_TRUE(window_->Present(list_));
  EXPECT_FALSE(window_->Present(list_));

  // A resize or an exposure needs a redraw even though the game drew nothing new.
  PushWindow(SDL_WINDOWEVENT_EXPOSED);
  window_->PumpEvents();
  EXPECT_TRUE(window_->Present(list_, false));
  // One exposure pays for one redraw; the request is cleared once the frame is drawn.
  EXPECT_FALSE(window_->Present(list_, false));
}

TEST_F(SdlWindowTest, MinimisedDrawsNothingUntilRestored) {
  window_->Present(list_, true);
  PushWindow(SDL_WINDOWEVENT_MINIMIZED);
  EXPECT_EQ(window_->PumpEvents().at(0).type, InputEvent::Type::FocusLost);
  EXPECT_TRUE(window_->Minimised());
  // Being minimised wins even over a caller that says the list changed.
  EXPECT_FALSE(window_->Present(list_, true));

  PushWindow(SDL_WINDOWEVENT_RESTORED);
  EXPECT_EQ(window_->PumpEvents().at(0).type, InputEvent::Type::FocusGained);
  // Nothing was drawn while minimised, so the first frame after restoring must not depend on the
  // flag.
  EXPECT_TRUE(window_->Present(list_, false));
}

TEST_F(SdlWindowTest, F11TogglesFullscreenAndRedraws) {
  window_->Present(list_, true);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_F11;
  Push(key);
  const auto events = window_->PumpEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].text, "f11");  // still reported to the game
  EXPECT_TRUE(window_->Fullscreen());
  EXPECT_TRUE(window_->Present(list_, false));

  key.key.repeat = 1;  // holding the key does not flicker between modes
  Push(key);
  window_->PumpEvents();
  // Had the repeat been taken as a new press, the window would have left full screen and this
  // would be false.
  EXPECT_TRUE(window_->Fullscreen());
}

TEST_F(SdlWindowTest, PointerEventsArriveInCanvasUnits) {
  window_->Present(list_, true);
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_LEFT;
  down.button.x = 225;  // the middle of the 450x800 window
  down.button.y = 400;
  Push(down);
  const auto events = window_->PumpEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, InputEvent::Type::PointerDown);
  // Half of 450 pixels is half of the canvas width, 320 of 640 units. The bars left by the
  // slightly different aspect are equal above and below, so the vertical middle stays the middle
  // too.
  EXPECT_NEAR(events[0].position.x, kCanvasWidth / 2, 1);
  EXPECT_NEAR(events[0].position.y, kCanvasHeight / 2, 1);
}

TEST_F(SdlWindowTest, ScreenshotNeedsAFrame) {
  const std::string path = testing::TempDir() + "window_shot.png";
  // The message goes to stderr, so it is captured around the failing call and the capture is ended
  // by reading it.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(window_->SaveScreenshot(path));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("render: no frame drawn yet"),
            std::string::npos);
  window_->Present(list_, true);
  EXPECT_TRUE(window_->SaveScreenshot(path));
  SDL_Surface* shot = IMG_Load(path.c_str());
  ASSERT_NE(shot, nullptr);
  // The saved picture has the size of the window's output, not that of the canvas.
  EXPECT_EQ(shot->w, 450);
  EXPECT_EQ(shot->h, 800);
  SDL_FreeSurface(shot);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace engine
