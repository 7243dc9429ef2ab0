// A developer panel with one button per game sound ("btn_<sound>"): music plays as the current
// music, effects as effects, and a second press of a looping sound while it plays stops it.
// Template "Prefabs/Dev/SoundBoard"; every sound goes through SoundManager.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/connection.h"

namespace engine {
class Button;
class FieldReader;
}  // namespace engine

namespace game {

class SoundBoard : public engine::Component {
 public:
  struct Sound {
    std::string name;
    bool music;
    bool loop;
  };
  // The sounds of the game, in the order of the board's buttons.
  static const std::vector<Sound>& Sounds();

  // No fields; present so templates can name the component.
  void ReadFields(engine::FieldReader& reader);

  // What a tap on the sound's button does; unknown names do nothing.
  void OnClickSound(const std::string& name);

 protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;

 private:
  std::vector<std::pair<std::string, engine::Ref<engine::Button>>> buttons_;
  engine::Connections _connections;  // the handlers OnActivated adds
};

}  // namespace game
