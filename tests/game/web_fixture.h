// SceneTest plus the web: the local HTTPS test server, an HTTP client that trusts its
// authority, the picture store, a link opener that only records, and build settings whose
// maker's server and thumbnail host are the test server. The scene is the development screen
// "TestYoutubeWindow".
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../engine/net/web_test_server.h"
#include "engine/backend/sdl/picture_decoder.h"
#include "engine/gfx/picture_store.h"
#include "engine/net/http_client.h"
#include "engine/net/link_opener.h"
#include "game/app/build_settings.h"
#include "game/services/cross_promotion_manager.h"
#include "game/services/youtube_manager.h"
#include "game/ui/popup_manager.h"
#include "scene_fixture.h"

namespace game::testing {

class WebTest : public SceneTest {
 protected:
  explicit WebTest(long timeoutMs = 10000) {
    InstallServices();
    engine.Provide(pictures);
    engine.Provide(std::make_shared<engine::LinkOpener>(
        false, [this](const std::string& url) { OnLink(url); }));
    engine::HttpOptions options;
    options.caBundle = server.ca;
    options.timeoutMs = timeoutMs;
    // The network keeps the wall clock here, not the frames (no settling): an answer may come
    // some frames after it was asked for, as in a window.
    options.pollWaitMs = 5;
    http =
        &engine::HttpClient::Install(engine, options, std::make_shared<engine::PictureDecoder>());
    auto settings = BuildSettings::Load(BK_SOURCE_ASSETS "/Settings/build.json");
    if (settings) {
      settings->serverAddress = server.base;
      settings->videoThumbnailLink =
          BuildSettings::WithHost(settings->videoThumbnailLink, server.base);
      BuildSettings::SetCurrent(*settings);
    }
    engine.SetBuildList({"TestYoutubeWindow"});
  }
  ~WebTest() override {
    CrossPromotionManager::DestroyInstance();
    YoutubeManager::DestroyInstance();
  }

  void SetUp() override {
    ASSERT_TRUE(server.ok()) << "python3 and openssl are needed";
    ASSERT_TRUE(engine.LoadSceneNow("TestYoutubeWindow"));
    InitAnalytics();
  }

  // Steps frames until `done` holds (or 15 s of wall-clock time pass); true if it held.
  bool RunUntil(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      Frame();
    }
    return true;
  }
  // Steps frames until no transfer is under way, then a few more for the tasks to finish.
  void Settle() {
    RunUntil([this] { return http->ActiveCount() == 0; });
    Frames(3);
  }
  std::vector<std::string> EventsStartingWith(const std::string& prefix) const {
    std::vector<std::string> names;
    for (const auto& e : events) {
      if (e.name.rfind(prefix, 0) == 0) names.push_back(e.name);
    }
    return names;
  }
  virtual void OnLink(const std::string& url) { links.push_back(url); }

  engine::testing::WebTestServer server;
  std::shared_ptr<engine::PictureStore> pictures = std::make_shared<engine::PictureStore>();
  engine::HttpClient* http = nullptr;
  std::vector<std::string> links;
};

}  // namespace game::testing
