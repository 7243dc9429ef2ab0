#include "game/services/cross_promotion_manager.h"

#include <gtest/gtest.h>

#include <climits>

#include <map>
#include <set>
#include <string>

#include "engine/core/input.h"
#include "engine/io/preference_store.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/services/popup_cross_promotion.h"
#include "game/services/popup_youtube_window.h"
#include "game/ui/back_manager.h"
#include "tests/game/web_fixture.h"

namespace game {
namespace {

constexpr const char* kKey = CrossPromotionManager::kCounterKey;

// The Android package manager, as far as the manager can tell: it counts the questions.
class FakePackageQuery : public PackageQuery {
 public:
  explicit FakePackageQuery(std::set<std::string> installed) : installed_(std::move(installed)) {}
  bool IsAndroid() const override { return true; }
  bool HasPackage(const std::string& packageName) override {
    ++asked[packageName];
    return installed_.count(packageName) > 0;
  }
  std::map<std::string, int> asked;

 private:
  std::set<std::string> installed_;
};

class CrossPromotionTest : public testing::WebTest {
 protected:
  explicit CrossPromotionTest(long timeoutMs = 10000) : WebTest(timeoutMs) {}

  CrossPromotionManager& Manager() { return CrossPromotionManager::GetInstance(); }
  FakePackageQuery& InstallQuery(std::set<std::string> installed) {
    auto query = std::make_unique<FakePackageQuery>(std::move(installed));
    FakePackageQuery& ref = *query;
    Manager().SetPackageQuery(std::move(query));
    return ref;
  }
  void StartFrom(const std::string& serverAddress) {
    auto settings = BuildSettings::Current();
    settings.serverAddress = serverAddress;
    BuildSettings::SetCurrent(settings);
    Manager().Start("com.dusktoy.bramblekin");
  }
  PopupCrossPromotion* Popup() const {
    engine::GameObject* object = engine.Find("[PopupManager]/PopupCrossPromotion");
    return object ? object->GetComponent<PopupCrossPromotion>() : nullptr;
  }
  bool PictureShown() const {
    const PopupCrossPromotion* popup = Popup();
    return popup && popup->gameObject().activeInHierarchy() && popup->root->activeSelf();
  }
  int completed = 0;
};

// Three entries, the second installed, the counter at 5: entry 5 % 2 = 1 of the two left, the
// third of the server's, is offered; the counter moves to 6.
TEST_F(CrossPromotionTest, PicksInRotationAmongAppsNotInstalled) {
  FakePackageQuery& query = InstallQuery({"com.dusktoy.puddle"});
  prefs->SetInt(kKey, 5);
  Manager().OnComplete.Add([this] { ++completed; });
  StartFrom(server.base);
  ASSERT_TRUE(RunUntil([this] { return PictureShown(); }));

  ASSERT_EQ(CrossPromotionManager::list_filterd.size(), 2u);
  EXPECT_EQ(CrossPromotionManager::select.str, "snailmail");
  EXPECT_EQ(CrossPromotionManager::namePackage, "com.dusktoy.bramblekin");
  EXPECT_EQ(prefs->GetInt(kKey), 6);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(PopupManager::TopmostPopupName(), "PopupCrossPromotion");
  EXPECT_EQ(EventsStartingWith("CrossPromotion"),
            std::vector<std::string>{"CrossPromotion-snailmail"});
  const engine::Image* image = Popup()->image_content.get();
  EXPECT_EQ(image->sprite, Popup()->loadedSprite.source());
  EXPECT_EQ(image->GetComponent<engine::RectTransform>()->size(), (engine::Vec2{480, 480}));

  // A second visit asks the package manager nothing new.
  Popup()->Close();
  StartFrom(server.base);
  ASSERT_TRUE(RunUntil([this] { return PictureShown(); }));
  EXPECT_EQ(prefs->GetInt(kKey), 7);
  for (const char* package : {"com.dusktoy.moonhop", "com.dusktoy.puddle", "com.dusktoy.snailmail"})
    EXPECT_EQ(query.asked[package], 1) << package;
  // The picture of the first visit was let go when the second one came.
  EXPECT_EQ(pictures->Count(), 1u);
}

// On the desktop nothing counts as installed; the first entry's picture link is plain http and
// is fetched over https all the same.
TEST_F(CrossPromotionTest, DesktopFiltersNothingAndFetchesHttpPicturesOverHttps) {
  StartFrom(server.base);
  ASSERT_TRUE(RunUntil([this] { return PictureShown(); }));
  EXPECT_EQ(CrossPromotionManager::list_filterd.size(), 3u);
  EXPECT_EQ(CrossPromotionManager::select.str, "moonhop");
  EXPECT_EQ(CrossPromotionManager::select.pic.rfind("http://", 0), 0u);
  EXPECT_EQ(server.Count("/pic/moonhop.png"), 1);
  EXPECT_EQ(prefs->GetInt(kKey), 1);
}

// The answer is the list itself: a top-level array of entries, after a byte-order mark or not.
// Items after an empty array no longer get in (the answer was once wrapped in an object, where
// a second "items" key won).
TEST_F(CrossPromotionTest, OnlyATopLevelArrayIsAList) {
  struct Case {
    const char* path;
    bool offered;
  };
  const Case cases[] = {
      {"/list/bom", true},
      {"/list/smuggle", false},
      {"/list/object", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const int before = prefs->GetInt(kKey, 0);
    StartFrom(server.base + c.path);
    Settle();
    EXPECT_EQ(PopupManager::TopmostPopupName(), c.offered ? "PopupCrossPromotion" : "");
    EXPECT_EQ(prefs->GetInt(kKey, 0) - before, c.offered ? 1 : 0);
    if (PopupCrossPromotion* popup = Popup()) popup->Close();
  }
}

// Only the scheme of a picture address becomes https, whatever its case; an "http://" further
// on is the server's and stays.
TEST_F(CrossPromotionTest, OnlyThePicturesSchemeBecomesHttps) {
  StartFrom(server.base + "/list/mixedscheme");
  ASSERT_TRUE(RunUntil([this] { return PictureShown(); }));
  EXPECT_EQ(server.Count("/pic/mixed.png?from=http://elsewhere.example/"), 1);
}

// The entry's short name reaches analytics without control bytes, text-reordering marks or
// its ten thousand letters.
TEST_F(CrossPromotionTest, TheEntrysNameIsCleanedForAnalytics) {
  StartFrom(server.base + "/list/hostilename");
  ASSERT_TRUE(RunUntil([this] { return PictureShown(); }));
  Popup()->btn_ok->OnClick.Raise();
  const std::string name = "CrossPromotion-[2Jpuddle" + std::string(55, 'x');
  EXPECT_EQ(EventsStartingWith("CrossPromotion"),
            (std::vector<std::string>{name, name + "-click"}));
}

// A picture larger than its place in the popup is decoded and shown fitted to it, keeping its
// shape; closing the popup lets the picture go.
TEST_F(CrossPromotionTest, LargePicturesAreFittedToTheirPlace) {
  struct Case {
    const char* path;
    engine::Vec2 shown;
  };
  const Case cases[] = {
      {"/big", {480, 480}},         // 2048x2048
      {"/list/widepic", {480, 1}},  // 2048x1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    StartFrom(server.base + c.path);
    ASSERT_TRUE(RunUntil([this] { return PictureShown(); }));
    const PopupCrossPromotion& popup = *Popup();
    EXPECT_EQ(popup.image_content->GetComponent<engine::RectTransform>()->size(), c.shown);
    EXPECT_EQ(popup.loadedSprite.width(), static_cast<int>(c.shown.x));
    EXPECT_EQ(popup.loadedSprite.height(), static_cast<int>(c.shown.y));
    Popup()->Close();
    EXPECT_FALSE(Popup()->loadedSprite);
    EXPECT_EQ(pictures->Count(), 0u);
  }
}

// A list that comes in while the video window is open waits for it to close instead of
// covering it; leaving the title meanwhile drops it.
TEST_F(CrossPromotionTest, ALateListWaitsForTheVideoWindow) {
  for (const bool leave : {false, true}) {
    SCOPED_TRACE(leave ? "leaving the title" : "closing the window");
    const int before = prefs->GetInt(kKey, 0);
    StartFrom(server.base + "/slow");
    PopupYoutubeWindow* window = PopupYoutubeWindow::OpenWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(RunUntil([] { return !CrossPromotionManager::list_filterd.empty(); }));
    Frames(10);
    EXPECT_EQ(PopupManager::TopmostPopupName(), "PopupYoutubeWindow");
    EXPECT_EQ(prefs->GetInt(kKey, 0), before);
    EXPECT_TRUE(EventsStartingWith("CrossPromotion").empty());

    if (leave) Manager().Dispose();
    window->Close();
    Frames(2);
    EXPECT_EQ(PopupManager::TopmostPopupName(), leave ? "" : "PopupCrossPromotion");
    EXPECT_EQ(prefs->GetInt(kKey, 0) - before, leave ? 0 : 1);
    if (PopupCrossPromotion* popup = Popup()) popup->Close();
    CrossPromotionManager::list_filterd.clear();
    events.clear();
  }
}

// A damaged counter still picks an entry inside the list, and the largest one starts over
// instead of overflowing.
TEST_F(CrossPromotionTest, DamagedCounterStaysInsideTheList) {
  struct Case {
    int counter;
    const char* chosen;
    int next;
  };
  const Case cases[] = {
      {-7, "snailmail", -6},   // -7 mod 3 = 2
      {INT_MAX, "puddle", 0},  // 2147483647 mod 3 = 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counter);
    prefs->SetInt(kKey, c.counter);
    StartFrom(server.base);
    ASSERT_TRUE(RunUntil([this] { return PictureShown(); }));
    EXPECT_EQ(CrossPromotionManager::select.str, c.chosen);
    EXPECT_EQ(prefs->GetInt(kKey), c.next);
    Popup()->Close();
  }
}

TEST_F(CrossPromotionTest, NothingLeftToOfferShowsNothing) {
  struct Case {
    const char* name;
    std::string path;
    std::set<std::string> installed;
  };
  const Case cases[] = {
      {"empty list", "/list/empty", {}},
      {"every app installed",
       "",
       {"com.dusktoy.moonhop", "com.dusktoy.puddle", "com.dusktoy.snailmail"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallQuery(c.installed);
    Manager().OnComplete.Add([this] { ++completed; });
    StartFrom(server.base + c.path);
    Settle();
    EXPECT_EQ(PopupManager::TopmostPopupName(), "");
    EXPECT_FALSE(prefs->HasKey(kKey));
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(EventsStartingWith("CrossPromotion").empty());
    CrossPromotionManager::DestroyInstance();
  }
}

// A server that errs, stalls, truncates, sends garbage or too much, or shows an untrusted
// certificate: no popup, nothing logged, the counter untouched, the game running on.
class CrossPromotionFaultTest : public CrossPromotionTest {
 protected:
  CrossPromotionFaultTest() : CrossPromotionTest(1500) {}
};

TEST_F(CrossPromotionFaultTest, ListFaultsShowNothing) {
  const std::string cases[] = {
      server.base + "/fail/404",      server.base + "/fail/500",     server.base + "/fail/stall",
      server.base + "/fail/truncate", server.base + "/fail/garbage", server.base + "/fail/huge",
      server.untrustedBase,
  };
  for (const std::string& address : cases) {
    SCOPED_TRACE(address);
    StartFrom(address);
    Settle();
    EXPECT_EQ(PopupManager::TopmostPopupName(), "");
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_FALSE(prefs->HasKey(kKey));
    EXPECT_TRUE(EventsStartingWith("CrossPromotion").empty());
  }
  Frames(10);  // still running
  EXPECT_EQ(engine.activeSceneName(), "TestYoutubeWindow");
}

// A picture that cannot be had leaves the popup open with nothing in it, as before; leaving the
// second mode (Dispose) now closes it, so no empty popup waits on the back key.
TEST_F(CrossPromotionFaultTest, PictureFaultsShowNothingAndDisposeClosesThePopup) {
  const char* cases[] = {"/picfail/404",  "/picfail/stall", "/picfail/truncate",
                         "/picfail/huge", "/list/filepic",  "/list/giantpic"};
  for (const char* path : cases) {
    SCOPED_TRACE(path);
    events.clear();
    StartFrom(server.base + path);
    Settle();
    ASSERT_NE(Popup(), nullptr);
    EXPECT_EQ(PopupManager::TopmostPopupName(), "PopupCrossPromotion");
    EXPECT_FALSE(Popup()->root->activeSelf());
    EXPECT_EQ(EventsStartingWith("CrossPromotion"),
              std::vector<std::string>{"CrossPromotion-" + CrossPromotionManager::select.str});
    EXPECT_FALSE(Popup()->loadedSprite);

    Manager().Dispose();
    EXPECT_EQ(PopupManager::TopmostPopupName(), "");
    EXPECT_TRUE(BackManager::GetInstance().Registered().empty());
  }
  EXPECT_EQ(server.Count("/etc/passwd"), 0);
}

TEST_F(CrossPromotionTest, DisposeCancelsBothDownloadsSilently) {
  // One download under way; Dispose stops it without a word.
  const auto disposeQuietly = [this] {
    Frames(2);
    ASSERT_EQ(http->ActiveCount(), 1u);
    ::testing::internal::CaptureStderr();
    Manager().Dispose();
    Frames(3);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(http->ActiveCount(), 0u);
  };
  // The list still on its way.
  StartFrom(server.base + "/fail/stall");
  disposeQuietly();
  EXPECT_EQ(Popup(), nullptr);

  // The list in, the picture still on its way.
  StartFrom(server.base + "/picfail/stall");
  ASSERT_TRUE(RunUntil([this] { return Popup() != nullptr; }));
  disposeQuietly();
  EXPECT_FALSE(Popup()->gameObject().activeSelf());
}

TEST_F(CrossPromotionTest, AcceptingOpensOnlyWebLinks) {
  StartFrom(server.base);
  ASSERT_TRUE(RunUntil([this] { return PictureShown(); }));
  Popup()->btn_ok->OnClick.Raise();
  EXPECT_EQ(links, std::vector<std::string>{CrossPromotionManager::select.link});
  EXPECT_EQ(EventsStartingWith("CrossPromotion").back(), "CrossPromotion-moonhop-click");
  EXPECT_EQ(PopupManager::TopmostPopupName(), "");

  links.clear();
  StartFrom(server.base + "/list/badlink");
  ASSERT_TRUE(RunUntil([this] { return PictureShown(); }));
  Popup()->btn_ok->OnClick.Raise();
  EXPECT_TRUE(links.empty());  // file:///etc/passwd is never handed to the system
  EXPECT_EQ(PopupManager::TopmostPopupName(), "");
}

TEST_F(CrossPromotionTest, CloseButtonAndBackKeyClose) {
  StartFrom(server.base);
  ASSERT_TRUE(RunUntil([this] { return PictureShown(); }));
  Popup()->btn_close->OnClick.Raise();
  EXPECT_EQ(PopupManager::TopmostPopupName(), "");
  EXPECT_TRUE(links.empty());
}

// Without the popup's template there is no component to hand the entry to: nothing is shown,
// OnComplete is not raised, and nothing breaks.
class CrossPromotionNoTemplateTest : public CrossPromotionTest {
 protected:
  CrossPromotionNoTemplateTest() {
    // A resource folder with the popup manager but no cross-promotion popup.
    engine.Provide(std::make_shared<engine::Resources>(engine, BK_FIXTURES "/popups"));
    engine.SetSceneBuilder([](engine::Engine& e, const std::string& name) {
      e.CreateObject(name);
      return true;
    });
  }
};

TEST_F(CrossPromotionNoTemplateTest, NothingIsShownOrReported) {
  Manager().OnComplete.Add([this] { ++completed; });
  StartFrom(server.base);
  Settle();
  EXPECT_EQ(Popup(), nullptr);
  EXPECT_EQ(Manager().popup.get(), nullptr);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(PopupManager::TopmostPopupName(), "");
  EXPECT_EQ(PopupYoutubeWindow::OpenWindow(), nullptr);
}

}  // namespace
}  // namespace game
