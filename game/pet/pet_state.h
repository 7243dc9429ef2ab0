// What the pet is doing. Each state plays the animation state of the same name in lower case,
// so the pet's animation data must hold states under exactly these names.
#pragma once

#include <cstdint>
#include <string_view>

namespace game {

enum class PetState : std::int32_t {
  NONE = 0,
  STAY = 1,
  WALK = 2,
  HAPPY = 3,
  NEED = 4,
  SAD = 5,
  FOOD = 6,
  WASHING = 7,
  JUMP = 8,
  AGG = 9,
  HIT = 10,
};

// The animation state played for `state` ("none", "stay", ...); "" for a value outside the list.
constexpr std::string_view PetStateName(PetState state) {
  switch (state) {
    case PetState::NONE:
      return "none";
    case PetState::STAY:
      return "stay";
    case PetState::WALK:
      return "walk";
    case PetState::HAPPY:
      return "happy";
    case PetState::NEED:
      return "need";
    case PetState::SAD:
      return "sad";
    case PetState::FOOD:
      return "food";
    case PetState::WASHING:
      return "washing";
    case PetState::JUMP:
      return "jump";
    case PetState::AGG:
      return "agg";
    case PetState::HIT:
      return "hit";
  }
  return "";
}

}  // namespace game
