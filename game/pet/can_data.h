// The records the can shelf keeps in the preference store "CustomCans": one CanData per pet sent
// cycling, oldest first, written as {"list":[{"name":"…","hair":0},…]}.
#pragma once

#include <string>
#include <vector>

#include "engine/io/json_record.h"

namespace game {

struct CanData {
  std::string name;
  int hair = 0;  // the pet's head variant, 0-based
};
BK_RECORD(CanData, name, hair);

struct CanDataArray {
  std::vector<CanData> list;  // oldest first
};
BK_RECORD(CanDataArray, list);

}  // namespace game
