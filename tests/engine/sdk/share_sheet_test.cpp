/*
 * Shares a link through ShareSheet with a fake clipboard and recorder, then steps the engine to
 * watch the toast come and go. The clipboard's answer decides the result passed to the callback
 * and whether a toast appears, while the recorder hears of the link separately. Results arrive
 * during Share itself, so they are checked before a frame runs.
 */
#include "engine/sdk/share_sheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/label.h"

namespace engine {
namespace {

class ShareSheetTest : public ::testing::Test {
 protected:
  void Seconds(double s) {
    // Adding 0.5 rounds to the nearest frame, so a product just under a whole number loses none:
    // 0.6 s is 36 frames.
    for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i)
      engine.RunFrame(1.0 / 60);
  }
  bool ToastShown() const {
    GameObject* toast = engine.FindRoot("[ShareToast]");
    return toast && toast->activeSelf();
  }

  // Declared before the sheet, which is built on it and must be destroyed first.
  Engine engine;
  std::vector<std::string> copied;
  std::vector<std::string> recorded;
  std::vector<ShareResult> results;
  ShareSheet sheet{engine,
                   [this](const std::string& text) {
                     copied.push_back(text);
                     return true;
                   },
                   [this](const std::string& url) { recorded.push_back(url); }};
  std::function<void(ShareResult)> onResult = [this](ShareResult r) { results.push_back(r); };
};

TEST_F(ShareSheetTest, CopiesTheLinkReportsSharedAndToastsForItsTime) {
  sheet.Share("https://www.dusktoy.example/bramblekin", onResult);
  EXPECT_EQ(copied, std::vector<std::string>{"https://www.dusktoy.example/bramblekin"});
  EXPECT_EQ(recorded, copied);
  EXPECT_EQ(results, std::vector<ShareResult>{ShareResult::Shared});
  ASSERT_TRUE(ToastShown());
  EXPECT_EQ(engine.Find("[ShareToast]/box/txt")->GetComponent<Label>()->text(), "Link copied");

  // A second share while the toast is up keeps it for its own full time.
  Seconds(1.0);
  sheet.Share("https://www.dusktoy.example/bramblekin", onResult);
  Seconds(1.0);
  EXPECT_TRUE(ToastShown());
  // The toast is up 1.0 s after the second share and gone by 1.6 s. Had that share not restarted
  // the time, it would have ended by 1.6 s from the first, before the check at 2.0 s.
  Seconds(0.6);
  EXPECT_FALSE(ToastShown());
  EXPECT_EQ(results.size(), 2u);
}

TEST_F(ShareSheetTest, RefusedClipboardReportsFailedWithoutAToast) {
  ShareSheet refusing(
      engine, [](const std::string&) { return false; }, nullptr);
  ::testing::internal::CaptureStderr();
  refusing.Share("https://www.dusktoy.example/bramblekin", onResult);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "share: the clipboard refused the link\n");
  EXPECT_EQ(results, std::vector<ShareResult>{ShareResult::Failed});
  EXPECT_FALSE(ToastShown());
}

TEST_F(ShareSheetTest, WithoutAClipboardTheShareIsOnlyRecorded) {
  ShareSheet headless(engine, nullptr, [this](const std::string& url) { recorded.push_back(url); });
  headless.Share("https://www.dusktoy.example/bramblekin", onResult);
  EXPECT_TRUE(copied.empty());
  EXPECT_EQ(recorded.size(), 1u);
  // Having no clipboard counts as success, unlike a clipboard that returns false.
  EXPECT_EQ(results, std::vector<ShareResult>{ShareResult::Shared});
}

}  // namespace
}  // namespace engine
