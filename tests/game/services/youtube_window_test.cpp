#include "game/services/popup_youtube_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/vertical_layout_group.h"
#include "game/services/youtube_slot.h"
#include "tests/game/web_fixture.h"

namespace game {
namespace {

class YoutubeWindowTest : public testing::WebTest {
 protected:
  explicit YoutubeWindowTest(long timeoutMs = 10000) : WebTest(timeoutMs) {}

  PopupYoutubeWindow& Open() {
    PopupYoutubeWindow* window = PopupYoutubeWindow::OpenWindow();
    EXPECT_NE(window, nullptr);
    return *window;
  }
  YoutubeSlot& Slot(PopupYoutubeWindow& window, std::size_t i) {
    return *window.list_slot[i].get();
  }
  int Requests(PopupYoutubeWindow& window, std::size_t i) {
    return server.Count("/vi/" + window.list_data[i].id + "/");
  }
  static float Top(const engine::RectTransform& rect) { return rect.GetWorldCorners()[1].y; }
  static float Bottom(const engine::RectTransform& rect) { return rect.GetWorldCorners()[0].y; }
  static const engine::RectTransform& RectOf(YoutubeSlot& slot) {
    return *slot.GetComponent<engine::RectTransform>();
  }
  // Moves the list by `dy` canvas units (up is positive), as a drag would.
  void Scroll(PopupYoutubeWindow& window, float dy) {
    window.content->anchoredPosition.y += dy;
    Frames(2);
  }
  // Indexes of the slots whose rectangle meets the viewport's vertically.
  std::vector<std::size_t> SlotsInView(PopupYoutubeWindow& window) {
    const float top = Top(*window.viewport.get());
    const float bottom = Bottom(*window.viewport.get());
    std::vector<std::size_t> in;
    for (std::size_t i = 0; i < window.list_slot.size(); ++i) {
      const auto& rect = RectOf(Slot(window, i));
      if (Bottom(rect) <= top && Top(rect) >= bottom) in.push_back(i);
    }
    return in;
  }
  std::vector<std::size_t> SlotsRequested(PopupYoutubeWindow& window) {
    std::vector<std::size_t> requested;
    for (std::size_t i = 0; i < window.list_slot.size(); ++i) {
      if (Requests(window, i) > 0) requested.push_back(i);
    }
    return requested;
  }
  bool AllLoaded(PopupYoutubeWindow& window, const std::vector<std::size_t>& slots) {
    for (std::size_t i : slots) {
      if (!Slot(window, i).isLoaded) return false;
    }
    return true;
  }
};

TEST_F(YoutubeWindowTest, ListsTheBuiltInVideosMostWatchedFirst) {
  PopupYoutubeWindow& window = Open();
  ASSERT_EQ(window.list_slot.size(), 42u);
  EXPECT_EQ(window.list_data.front().id, BuildSettings::Current().bestVideos.front().id);
  EXPECT_FALSE(window.slot_template->activeSelf());
  // Copies of the window's own hidden slot, one below the other as the content's layout places
  // them when the frame draws: the gaps are the layout's.
  auto* layout = window.content->GetComponent<engine::VerticalLayoutGroup>();
  ASSERT_NE(layout, nullptr);
  layout->spacing = 40;
  Frame();
  for (std::size_t i = 1; i < window.list_slot.size(); ++i) {
    EXPECT_EQ(Slot(window, i).gameObject().parent(), &window.content->gameObject());
    EXPECT_FLOAT_EQ(Bottom(RectOf(Slot(window, i - 1))) - Top(RectOf(Slot(window, i))), 40);
  }
}

// Opening loads only the slots that overlap the viewport; one far below keeps its indicator and
// asks for nothing until it is scrolled into view.
TEST_F(YoutubeWindowTest, OnlySlotsInViewLoad) {
  PopupYoutubeWindow& window = Open();
  Frames(2);
  const std::vector<std::size_t> inView = SlotsInView(window);
  ASSERT_FALSE(inView.empty());
  ASSERT_LT(inView.size(), 10u);
  ASSERT_TRUE(RunUntil([&] { return AllLoaded(window, inView); }));
  EXPECT_EQ(SlotsRequested(window), inView);
  YoutubeSlot& far = Slot(window, 30);
  EXPECT_TRUE(far.loading_mc->activeSelf());
  EXPECT_FALSE(far.img_thumbnail->gameObject().activeSelf());
  YoutubeSlot& first = Slot(window, 0);
  EXPECT_FALSE(first.loading_mc->activeSelf());
  EXPECT_TRUE(first.img_thumbnail->gameObject().activeSelf());
  EXPECT_EQ(first.img_thumbnail->GetComponent<engine::RectTransform>()->size(),
            first.img_bg->GetComponent<engine::RectTransform>()->size());
  EXPECT_EQ(pictures->Count(), inView.size());
}

// A slot whose top edge lies exactly on the viewport's bottom edge is in view; the one below
// it is not.
TEST_F(YoutubeWindowTest, TouchingEdgesCount) {
  PopupYoutubeWindow& window = Open();
  Frames(2);
  const std::size_t k = 10;
  ASSERT_FALSE(Slot(window, k).isVisible);
  Scroll(window, Bottom(*window.viewport.get()) - Top(RectOf(Slot(window, k))));
  ASSERT_EQ(Top(RectOf(Slot(window, k))), Bottom(*window.viewport.get()));
  EXPECT_TRUE(Slot(window, k).isVisible);
  EXPECT_FALSE(Slot(window, k + 1).isVisible);
}

// Scrolling away and back keeps what was loaded; opening the window again loads it again, and
// the pictures of the last opening are let go.
TEST_F(YoutubeWindowTest, ScrollingBackKeepsThumbnailsReopeningReloads) {
  PopupYoutubeWindow& window = Open();
  Frames(2);
  const std::vector<std::size_t> inView = SlotsInView(window);
  ASSERT_TRUE(RunUntil([&] { return AllLoaded(window, inView); }));
  const float height = Top(*window.viewport.get()) - Bottom(*window.viewport.get());
  Scroll(window, 3 * height);
  Scroll(window, -3 * height);
  ASSERT_TRUE(RunUntil([&] { return http->ActiveCount() == 0; }));
  EXPECT_EQ(Requests(window, 0), 1);
  EXPECT_TRUE(Slot(window, 0).isLoaded);

  window.Close();
  Frames(2);
  EXPECT_EQ(pictures->Count(), 0u);  // a closed window keeps no pictures
  Open();
  Frames(2);
  ASSERT_TRUE(RunUntil([&] { return AllLoaded(window, SlotsInView(window)); }));
  EXPECT_EQ(Requests(window, 0), 2);
  EXPECT_EQ(pictures->Count(), SlotsInView(window).size());
}

// Seen again while its thumbnail is on the way (scrolled past and back before it arrived), a
// slot does not ask for it again.
TEST_F(YoutubeWindowTest, ASlotSeenAgainWhileLoadingAsksOnce) {
  PopupYoutubeWindow& window = Open();
  YoutubeSlot& first = Slot(window, 0);
  first.Show();
  Frames(1);
  first.Show();
  ASSERT_TRUE(RunUntil([&] { return first.isLoaded && http->ActiveCount() == 0; }));
  EXPECT_EQ(Requests(window, 0), 1);
}

// Thumbnails of the largest size allowed are kept no larger than their slot shows them.
TEST_F(YoutubeWindowTest, LargeThumbnailsAreKeptAtTheSlotsSize) {
  auto settings = BuildSettings::Current();
  settings.videoThumbnailLink =
      BuildSettings::WithHost(settings.videoThumbnailLink, server.base + "/big");
  BuildSettings::SetCurrent(settings);
  PopupYoutubeWindow& window = Open();
  Frames(2);
  const std::vector<std::size_t> inView = SlotsInView(window);
  ASSERT_TRUE(RunUntil([&] { return AllLoaded(window, inView); }));
  for (std::size_t i : inView) {
    YoutubeSlot& slot = Slot(window, i);
    const engine::Vec2 box = slot.img_bg->GetComponent<engine::RectTransform>()->size();
    const engine::WebImage* picture = pictures->Find(slot.img_thumbnail->sprite);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->height, static_cast<int>(box.y));  // 2048x2048 into 480x270
    EXPECT_EQ(picture->width, static_cast<int>(box.y));
  }
}

TEST_F(YoutubeWindowTest, PanelSlidesUpFromBelowInOneSecond) {
  PopupYoutubeWindow& window = Open();
  auto& panel = *window.root->GetComponent<engine::RectTransform>();
  EXPECT_EQ(panel.anchoredPosition.y, PopupYoutubeWindow::kHiddenY);
  Frame();
  EXPECT_EQ(panel.anchoredPosition.y, -1136);
  Seconds(0.5);
  EXPECT_GT(panel.anchoredPosition.y, -1136);
  EXPECT_LT(panel.anchoredPosition.y, 0);
  Seconds(0.5);
  EXPECT_FLOAT_EQ(panel.anchoredPosition.y, 0);
}

// Pressing a slot logs "youtube-link" with the video's id before its watch page opens.
class YoutubeWindowLinkTest : public YoutubeWindowTest {
 protected:
  void OnLink(const std::string& url) override {
    WebTest::OnLink(url);
    eventsWhenLinked = EventsStartingWith("youtube");
  }
  std::vector<std::string> eventsWhenLinked;
};

TEST_F(YoutubeWindowLinkTest, PressingASlotLogsThenOpens) {
  PopupYoutubeWindow& window = Open();
  Seconds(1);
  YoutubeSlot& slot = Slot(window, 2);
  slot.btn->OnClick.Raise();
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0], BuildSettings::Current().videoWatchLink + window.list_data[2].id);
  EXPECT_EQ(eventsWhenLinked, std::vector<std::string>{"youtube-link"});
  EXPECT_EQ(events.back().params.value("id", ""), window.list_data[2].id);

  window.btn_link->OnClick.Raise();
  EXPECT_EQ(links.back(), BuildSettings::Current().videoSearchLink + "Bramblekin");
  EXPECT_EQ(events.back().name, "youtube-list");

  window.btn_close2->OnClick.Raise();
  EXPECT_FALSE(window.gameObject().activeSelf());
}

// Thumbnails that cannot be had leave their slots as plain tiles, with no indicator that would
// promise a picture, quietly as far as the player is concerned.
class YoutubeWindowFaultTest : public YoutubeWindowTest {
 protected:
  YoutubeWindowFaultTest() : YoutubeWindowTest(1500) {}
};

TEST_F(YoutubeWindowFaultTest, ThumbnailFaultsEndTheIndicatorThatTurnedWhileLoading) {
  const std::string hosts[] = {server.base + "/fail/404", server.base + "/fail/stall",
                               server.base + "/fail/truncate", server.base + "/fail/huge",
                               server.untrustedBase};
  PopupYoutubeWindow* window = nullptr;
  const BuildSettings served = BuildSettings::Current();
  for (const std::string& host : hosts) {
    SCOPED_TRACE(host);
    // Each pass from the served link, not from the last pass's: the paths must not pile up.
    BuildSettings settings = served;
    settings.videoThumbnailLink = BuildSettings::WithHost(served.videoThumbnailLink, host);
    BuildSettings::SetCurrent(settings);
    window = &Open();
    Frames(2);
    ASSERT_GT(http->ActiveCount(), 0u);
    if (host.ends_with("/stall")) {  // surely still loading: the other faults may be over
      const engine::GameObject* spinner = Slot(*window, 0).loading_mc->Find("img");
      const float turned = spinner->localRotation;
      Frames(10);
      EXPECT_NE(spinner->localRotation, turned) << "the indicator turns while the picture loads";
    }
    Settle();
    ASSERT_FALSE(SlotsInView(*window).empty());
    for (std::size_t i : SlotsInView(*window)) {
      EXPECT_TRUE(Slot(*window, i).isVisible);  // asked for its thumbnail
      EXPECT_FALSE(Slot(*window, i).loading_mc->activeSelf());
      EXPECT_FALSE(Slot(*window, i).img_thumbnail->gameObject().activeSelf());
      EXPECT_FALSE(Slot(*window, i).isLoaded);
    }
    EXPECT_EQ(pictures->Count(), 0u);
    // The fault asked for is the one served (the untrusted host logs nothing).
    if (host.rfind(server.base, 0) == 0) {
      EXPECT_GT(server.Count(host.substr(server.base.size()) + "/vi/"), 0);
    }
    window->Close();
    Frames(1);
  }
  EXPECT_TRUE(EventsStartingWith("youtube").empty());
}

// Closing the window while thumbnails are on their way stops the downloads.
TEST_F(YoutubeWindowTest, ClosingStopsTheDownloads) {
  auto settings = BuildSettings::Current();
  settings.videoThumbnailLink = server.base + "/fail/stall/vi/{0}/mqdefault.jpg";
  BuildSettings::SetCurrent(settings);
  PopupYoutubeWindow& window = Open();
  Frames(3);
  ASSERT_GT(http->ActiveCount(), 0u);
  window.Close();
  Frames(3);
  EXPECT_EQ(http->ActiveCount(), 0u);
}

}  // namespace
}  // namespace game
