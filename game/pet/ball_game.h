// The ball game's rules: the pet throws the ball, a tap on it brings it back in an arc for a
// point and a faster throw, a drop below the floor line ends the game. A component on the game
// scene's root, beside the scene controller; it finds its pieces under "scrollview/area".
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/connection.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/flow/routine.h"

namespace engine {
class FieldReader;
class Image;
}  // namespace engine

namespace game {

class Pet;
class BallObject;
class DoorObject;

class BallGame : public engine::Component {
 public:
  static constexpr const char* BEST_SCORE_KEY = "ballBestScore";
  static constexpr float START_SPEED = 5;
  static constexpr float SPEED_STEP = 0.3f;
  static constexpr float MAX_SPEED = 9.5f;
  // From this score on, every throw is tinted red.
  static constexpr int FEVER_SCORE = 30;

  // Score or best score changed, or a game was set up. Shared, like the scores, so the panel
  // needs no reference to the game.
  static engine::Event<> OnChange;
  // The ball dropped out; the game is over.
  static engine::Event<> OnFinish;
  static int score;
  static int bestScore;  // mirrored in the preference "ballBestScore"

  engine::Ref<Pet> pet;             // "scrollview/area/pet"
  engine::Ref<engine::Image> rect;  // "scrollview/area/rect": bounds the flight
  engine::Ref<BallObject> ball;     // "scrollview/area/ball"
  engine::Ref<DoorObject> door;     // "scrollview/area/door"
  float ballSpeed = START_SPEED;    // horizontal throw speed base
  bool isClickEnable = false;       // a tap on the ball is accepted
  bool isBallReturning = false;     // the ball is flying back after a catch

  void ReadFields(engine::FieldReader&) {}

  // Sets up a game and starts it: the ball hovers over the pet for one real second, then the
  // first throw.
  void StartGame();

 protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;

 private:
  void InitEvent();
  void RemoveEvent();
  void OnBallBound(const std::string& type);
  void OnClickBall();
  void InitData();
  engine::Routine InitGame();
  void BallTose();
  void BallTween();
  void ScoreUp();
  void RemoveGame();
  engine::Connections _connections;  // the handlers InitEvent adds
};

}  // namespace game
