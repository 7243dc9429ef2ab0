// The window under SDL's dummy video driver: no display needed, and no GPU renderer, so "auto"
// must end up on the software one.
#include "engine/backend/sdl/window.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

namespace engine {
namespace {

// These tests check the window layer from its pure helpers up to a live window. Renderer names,
// window fitting and DPI scaling are checked by plain calls with tables of cases, and the probe
// test compares the process before and after. The fixture then opens a window on the dummy driver,
// and its tests push SDL events, let PumpEvents turn them into window state and input events, and
// look at what Present returns. That order matters: a pushed event has no effect until PumpEvents
// has run.
TEST(RendererChoice, ParsesTheCommandLineValues) {
  EXPECT_EQ(ParseRendererChoice("auto"), RendererChoice::Auto);
  EXPECT_EQ(ParseRendererChoice("gpu"), RendererChoice::Gpu);
  EXPECT_EQ(ParseRendererChoice("software"), RendererChoice::Software);
  EXPECT_EQ(ParseRendererChoice("GPU"), std::nullopt);
  EXPECT_EQ(ParseRendererChoice(""), std::nullopt);
}

// The match has to be on the rasteriser's name, not on the LLVM part: the AMD string mentions LLVM
// 15.0.6 just as llvmpipe does, yet it is hardware.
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

// Sizes grow in whole units of 40x71, which is 640x1136 divided by 16. On 1366x768 ten units give
// 400x710 and an eleventh would need 781 rows, so the height decides. On 1920x1080 a twelfth unit
// (480x852) would fit the screen, so there the design size decides.
TEST(FitWindow, LargestExactAspectThatFitsCentred) {
  struct Case {
    const char* display;
    PixelRect usable;
    WindowFrame frame;
    float scale;
  };
  const Case cases[] = {
      {"1366x768 laptop", {0, 0, 1366, 768}, {}, 1},
      {"1366x768 with a panel and a title bar", {0, 27, 1366, 741}, {30, 1, 1, 1}, 1},
      {"1920x1080: capped at the design size", {0, 0, 1920, 1080}, {}, 1},
      {"3840x2160 at scale 2", {0, 0, 3840, 2160}, {}, 2},
      {"800x600", {0, 0, 800, 600}, {}, 1},
      {"second monitor to the right", {1920, 0, 1280, 1024}, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display);
    // The result is the client area without the frame, so the checks below add the frame's sides
    // back before comparing with the usable area.
    const PixelRect r = FitWindow(c.usable, c.frame, c.scale);
    // Exactly the canvas's aspect, so it scales to whole pixels.
    EXPECT_EQ(static_cast<long>(r.w) * 1136, static_cast<long>(r.h) * 640);
    // Inside the usable area, frame included, and no larger than the design size.
    EXPECT_GE(r.x - c.frame.left, c.usable.x);
    EXPECT_GE(r.y - c.frame.top, c.usable.y);
    EXPECT_LE(r.x + r.w + c.frame.right, c.usable.x + c.usable.w);
    EXPECT_LE(r.y + r.h + c.frame.bottom, c.usable.y + c.usable.h);
    EXPECT_LE(r.w, kDesignWindowWidth * c.scale);
    EXPECT_LE(r.h, kDesignWindowHeight * c.scale);
    // The largest such size: one more unit breaks a limit.
    const int roomW = c.usable.w - c.frame.left - c.frame.right;
    const int roomH = c.usable.h - c.frame.top - c.frame.bottom;
    // Both sides grow together because the aspect is fixed, so breaking one of the four limits is
    // enough to show that no larger size was possible.
    const int w = r.w + kAspectUnitWidth;
    const int h = r.h + kAspectUnitHeight;
    EXPECT_TRUE(w > roomW || h > roomH || w > kDesignWindowWidth * c.scale ||
                h > kDesignWindowHeight * c.scale);
    // Centred: the spare room splits evenly, to a pixel.
    EXPECT_LE(std::abs((r.x - c.frame.left - c.usable.x) -
                       (c.usable.x + c.usable.w - r.x - r.w - c.frame.right)),
              1);
    EXPECT_LE(std::abs((r.y - c.frame.top - c.usable.y) -
                       (c.usable.y + c.usable.h - r.y - r.h - c.frame.bottom)),
              1);
  }
  // The figures for the common cases, so a change of rule shows.
  EXPECT_EQ(FitWindow({0, 0, 1366, 768}, {}, 1), (PixelRect{483, 29, 400, 710}));
  // The spare height is 1080 - 781 = 299, an odd number, so 149 rows go above and 150 below. This
  // is why the centring checks allow a difference of one.
  EXPECT_EQ(FitWindow({0, 0, 1920, 1080}, {}, 1), (PixelRect{740, 149, 440, 781}));
  EXPECT_EQ(FitWindow({0, 0, 3840, 2160}, {}, 2), (PixelRect{1480, 299, 880, 1562}));
  EXPECT_EQ(FitWindow({0, 0, 800, 600}, {}, 1), (PixelRect{240, 16, 320, 568}));
}

// When not even one unit fits, the size stays at one unit instead of dropping to zero. The spare
// room is then negative (30 - 40 = -10), and the window starts at the corner of the usable area,
// not at a negative position.
TEST(FitWindow, ATinyDisplayStillGetsOneUnit) {
  const PixelRect r = FitWindow({0, 0, 30, 50}, {}, 1);
  EXPECT_EQ(r, (PixelRect{0, 0, kAspectUnitWidth, kAspectUnitHeight}));
}

// 96 dpi counts as scale 1, so 120 gives 120 / 96 = 1.25. 72 would give 0.75 and is raised to 1,
// while 600 would give 6.25 and is cut to 4. Values that cannot be real, such as 0, -5 or 1e9,
// give 1, not the nearest end of the range.
TEST(ScaleFromDpi, QuarterStepsFromOneToFour) {
  const std::pair<float, float> cases[] = {{96, 1},  {72, 1}, {120, 1.25f}, {144, 1.5f}, {192, 2},
                                           {600, 4}, {0, 1},  {-5, 1},      {1e9f, 1}};
  for (const auto& [dpi, scale] : cases)
    EXPECT_EQ(ScaleFromDpi(dpi), scale) << dpi;
}

// Linux lists one directory entry per thread of the process here. With the error_code overload a
// failed open gives an empty loop and a count of 0 instead of an exception.
int ThreadCount() {
  int count = 0;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    (void)task;
    ++count;
  }
  return count;
}

// The probe must not start video or leave threads in the calling process, so the state taken
// before the call is compared with the state after it.
TEST(ProbeAcceleratedRenderer, AnswersFromAChildAndLeavesNothingBehind) {
  // The override priority makes the hint win over an SDL_VIDEODRIVER set in the environment, so
  // the result does not depend on the machine.
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
  ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  const int threads = ThreadCount();
  const GlProbe probe = ProbeAcceleratedRenderer();
  // The dummy driver has no OpenGL: nothing to report, and no error either.
  EXPECT_EQ(probe.glRenderer, "");
  EXPECT_EQ(ThreadCount(), threads);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  int status = 0;
  // waitpid returns -1 when the process has no children at all. A child still running would give
  // 0, and one that ended without being waited for would give its process id.
  EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);  // the child is reaped, not left a zombie
}

// GoogleTest builds a new fixture for each test, so every test starts with its own window that has
// drawn nothing and a list holding one item.
class SdlWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
    WindowOptions options;
    options.title = "Bramblekin";
    options.artRoot = BK_FIXTURES "/render";
    window_ = SdlWindow::Create(options);
    // A skip in SetUp also skips the test body, so the tests can use window_ without checking it
    // for null.
    if (window_ == nullptr) GTEST_SKIP() << "SDL has no dummy video driver here";
    list_.items.push_back({});
    list_.items[0].rect = {0, 0, 100, 100};
  }

  // The event is taken by value, so a test can change its own copy and push it again. SDL returns
  // 1 when the event is queued, 0 when a filter drops it and a negative number on an error.
  void Push(SDL_Event e) {
    e.common.timestamp = SDL_GetTicks();
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  // The window id stays zero, so these tests rely on the window acting on events that do not carry
  // its own id.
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
  // rfind with position 0 can match only at the start, so this asks for a prefix and lets more
  // detail follow the word.
  EXPECT_EQ(window_->RendererDescription().rfind("software", 0), 0u)
      << window_->RendererDescription();
  EXPECT_STREQ(SDL_GetWindowTitle(window_->RawWindow()), "Bramblekin");
}

TEST_F(SdlWindowTest, OpensFittedToTheDisplayWithTheCanvasAspect) {
  SDL_Rect usable{};
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window_->RawWindow(), &w, &h);
  // The expected size is worked out from the display SDL reports, with no frame and scale 1, so no
  // screen size is fixed here.
  const PixelRect fit = FitWindow({usable.x, usable.y, usable.w, usable.h}, {}, 1);
  EXPECT_EQ(w, fit.w);
  EXPECT_EQ(h, fit.h);
  // The canvas fills the window exactly: no bar, not even a part-filled row.
  const PixelRect area = window_->Space().mapping.CanvasArea();
  EXPECT_EQ(area, (PixelRect{0, 0, w, h}));
}

TEST_F(SdlWindowTest, F11FullScreenAndBackKeepsTheLetterbox) {
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window_->RawWindow(), &w, &h);
  window_->ToggleFullscreen();
  ASSERT_TRUE(window_->Fullscreen());
  // Size events queued by the switch are handled here, before the mapping is read.
  window_->PumpEvents();
  SDL_DisplayMode mode{};
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &mode), 0);
  const CanvasMapping full = window_->Space().mapping;
  EXPECT_EQ(full.outputWidth, mode.w);
  EXPECT_EQ(full.outputHeight, mode.h);
  // A landscape screen: the canvas in the middle with bars at the sides, top to bottom.
  const PixelRect area = full.CanvasArea();
  EXPECT_EQ(area.y, 0);
  EXPECT_EQ(area.h, mode.h);
  // The canvas is limited by height on such a screen. At 1024x768 it would be about 433 wide,
  // leaving some 295 pixels on each side; the tolerance covers rounding.
  EXPECT_NEAR(area.x, (mode.w - area.w) / 2, 1);

  window_->ToggleFullscreen();
  EXPECT_FALSE(window_->Fullscreen());
  window_->PumpEvents();
  int w2 = 0;
  int h2 = 0;
  SDL_GetWindowSize(window_->RawWindow(), &w2, &h2);
  EXPECT_EQ(w2, w);
  EXPECT_EQ(h2, h);
  EXPECT_EQ(window_->Space().mapping.outputWidth, w);
}

TEST_F(SdlWindowTest, PresentsOnlyWhatChanged) {
  EXPECT_TRUE(window_->Present(list_, false));  // the first frame is always drawn
  EXPECT_FALSE(window_->Present(list_, false));
  EXPECT_TRUE(window_->Present(list_, true));

  // Without the flag, Present decides for itself by comparing the lists, so an alpha change in one
  // item is enough to draw again, once.
  EXPECT_FALSE(window_->Present(list_));  // compared with the last list drawn
  list_.items[0].color.a = 0.5f;
  EXPECT_TRUE(window_->Present(list_));
  EXPECT_FALSE(window_->Present(list_));

  // A resize or an exposure needs a redraw even though the game drew nothing new.
  PushWindow(SDL_WINDOWEVENT_EXPOSED);
  window_->PumpEvents();
  // The exposure overrides the false flag for one frame. The next call returns false again, so the
  // request is used up by drawing.
  EXPECT_TRUE(window_->Present(list_, false));
  EXPECT_FALSE(window_->Present(list_, false));
}

TEST_F(SdlWindowTest, MinimisedDrawsNothingUntilRestored) {
  window_->Present(list_, true);
  PushWindow(SDL_WINDOWEVENT_MINIMIZED);
  // at() throws if no event came out, so a missing event fails the test instead of reading past
  // the end.
  EXPECT_EQ(window_->PumpEvents().at(0).type, InputEvent::Type::FocusLost);
  EXPECT_TRUE(window_->Minimised());
  EXPECT_FALSE(window_->Present(list_, true));

  PushWindow(SDL_WINDOWEVENT_RESTORED);
  EXPECT_EQ(window_->PumpEvents().at(0).type, InputEvent::Type::FocusGained);
  // The list offered while minimised was never drawn, so restoring has to force a frame even when
  // the caller reports no change.
  EXPECT_TRUE(window_->Present(list_, false));
}

TEST_F(SdlWindowTest, F11TogglesFullscreenAndRedraws) {
  window_->Present(list_, true);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_F11;
  Push(key);
  const auto events = window_->PumpEvents();
  // One key press must give one input event, whatever window events the mode switch adds to the
  // queue.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].text, "f11");  // still reported to the game
  EXPECT_TRUE(window_->Fullscreen());
  EXPECT_TRUE(window_->Present(list_, false));

  key.key.repeat = 1;  // holding the key does not flicker between modes
  Push(key);
  window_->PumpEvents();
  EXPECT_TRUE(window_->Fullscreen());
}

TEST_F(SdlWindowTest, PointerEventsArriveInCanvasUnits) {
  window_->Present(list_, true);
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window_->RawWindow(), &w, &h);
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_LEFT;
  down.button.x = w / 2;  // the middle of the window
  down.button.y = h / 2;
  Push(down);
  const auto events = window_->PumpEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, InputEvent::Type::PointerDown);
  // Halving an odd size drops half a pixel. In a 440x781 window y is 390, which maps to about
  // 567.3 of 1136 units instead of 568, within the tolerance.
  EXPECT_NEAR(events[0].position.x, kCanvasWidth / 2, 1);
  EXPECT_NEAR(events[0].position.y, kCanvasHeight / 2, 1);
}

TEST_F(SdlWindowTest, ScreenshotNeedsAFrame) {
  const std::string path = testing::TempDir() + "window_shot.png";
  // Capturing keeps the expected error out of the test output. It lasts until GetCapturedStderr,
  // which must be called before another capture starts.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(window_->SaveScreenshot(path));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("render: no frame drawn yet"),
            std::string::npos);
  window_->Present(list_, true);
  EXPECT_TRUE(window_->SaveScreenshot(path));
  // Reading the file back shows that it is a picture SDL_image can decode, with one pixel for each
  // window pixel.
  SDL_Surface* shot = IMG_Load(path.c_str());
  ASSERT_NE(shot, nullptr);
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window_->RawWindow(), &w, &h);
  EXPECT_EQ(shot->w, w);
  EXPECT_EQ(shot->h, h);
  SDL_FreeSurface(shot);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace engine
