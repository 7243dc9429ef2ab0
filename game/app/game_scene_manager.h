// Loads scenes by name and remembers the screen the player is on, reporting it to analytics.
// A component on the kept object "[GameSceneManager]".
#pragma once

#include <string>

#include "engine/core/component.h"

namespace game {

class GameSceneManager : public engine::Component {
 public:
  // The live instance, creating "[GameSceneManager]" when there is none.
  static GameSceneManager& GetInstance();

  // Replaces the current scene at the start of the next frame; the screen name is unchanged.
  void LoadScene(const std::string& sceneName);
  // Stores the name and reports it as a screen view (dropped while analytics is not ready).
  void SetSceneName(const std::string& sceneName);
  const std::string& GetSceneName() const { return sceneName; }

 protected:
  void OnCreated() override;

 private:
  static engine::Ref<GameSceneManager> instance;
  std::string sceneName;
};

}  // namespace game
