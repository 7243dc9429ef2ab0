// An engine with the services the game's logic needs, in a fresh data folder, stepped by hand.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/io/preference_store.h"
#include "engine/sdk/analytics_sdk.h"
#include "game/app/game_data_manager.h"
#include "game/scenes/scene_title.h"
#include "game/services/firebase_manager.h"
#include "game/ui/localizing_manager.h"

namespace game::testing {

struct LoggedEvent {
  std::string name;
  nlohmann::json params;
};

class GameTest : public ::testing::Test {
 protected:
  GameTest() {
    static int counter = 0;
    dataDir = std::filesystem::temp_directory_path() /
              ("bk-game-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::remove_all(dataDir);
    prefs = engine::PreferenceStore::Install(engine, dataDir);
    engine.Provide(std::make_shared<engine::Random>(1234));
    analytics = std::make_shared<engine::LocalAnalytics>(
        "", engine.time(),
        [this](const std::string& name, const nlohmann::json& params) {
          events.push_back({name, params});
        },
        engine::LocalAnalytics::Options{});
    engine.Provide<engine::AnalyticsSdk>(analytics);
  }
  ~GameTest() override {
    // What lasts for a whole run goes back to how a run starts, for the tests after this one.
    SceneTitle::isFirst = true;
    FirebaseManager::DestroyInstance();
    GameDataManager::DestroyInstance();
    LocalizingManager::Unload();
    std::filesystem::remove_all(dataDir);
  }

  void Frame() { engine.RunFrame(1.0 / 60); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i)
      Frame();
  }
  void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }
  // Makes analytics ready, as the start-up sequence does.
  void InitAnalytics() {
    engine.tasks().Forget(FirebaseManager::GetInstance().InitializeFirebase());
    Frames(analytics->options().checkFrames + 1);
    ASSERT_TRUE(FirebaseManager::GetInstance().IsInitialized());
  }
  std::vector<std::string> EventNames() const {
    std::vector<std::string> names;
    for (const auto& e : events)
      names.push_back(e.name);
    return names;
  }

  // How many times `eventName` was logged.
  int Count(const std::string& eventName) const {
    int n = 0;
    for (const auto& e : events)
      n += e.name == eventName;
    return n;
  }

  std::filesystem::path dataDir;
  std::vector<LoggedEvent> events;
  engine::Engine engine;
  std::shared_ptr<engine::PreferenceStore> prefs;
  std::shared_ptr<engine::LocalAnalytics> analytics;
};

}  // namespace game::testing
