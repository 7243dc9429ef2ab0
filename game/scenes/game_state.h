// The activity running in the game room. The room accepts a button only in NONE; CYCLE leads
// into the ending and is never left.
#pragma once

#include <cstdint>

namespace game {

enum class GameState : std::int32_t {
  NONE = 0,
  CUSTOM = 1,
  FOOD = 2,
  WASHING = 3,
  BALL = 4,
  CYCLE = 5,
};

}  // namespace game
