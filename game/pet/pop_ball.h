// The ball game's score panel: current and best score and the record badge. A plain component
// on "popup/pop_ball" of the game scene, shown and hidden by activating its object; it closes
// itself one second after a game ends.
#pragma once

#include "engine/core/component.h"
#include "engine/core/connection.h"
#include "engine/core/handle.h"
#include "engine/flow/routine.h"

namespace engine {
class FieldReader;
class GameObject;
class Label;
}  // namespace engine

namespace game {

class PopBall : public engine::Component {
 public:
  engine::Ref<engine::Label> tf_score;     // "group/tf_score"
  engine::Ref<engine::Label> tf_best;      // "group/tf_best"
  engine::Ref<engine::GameObject> go_new;  // "go_new", the record badge
  engine::RoutineHandle closeRoutine;      // the pending close; may be empty

  void ReadFields(engine::FieldReader&) {}

  // Shows the panel and cancels a close still pending from the last game.
  void Open();

 protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;

 private:
  void OnChange();
  // Keeps showing the final score for one scaled second, then hides the panel.
  void OnFinish();
  void Display();
  engine::Connections _connections;  // the handlers OnActivated adds
};

}  // namespace game
