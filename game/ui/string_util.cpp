/*
 * Splits three-digit groups off the right until less than 1000 is left, so a negative number never
 * enters the loop.
 */
#include "game/ui/string_util.h"

namespace game {

std::string StringUtil::GetComma(int number) {
  std::string tail;
  while (number >= 1000) {
    std::string group = std::to_string(number % 1000);
    // Pads inner groups: 1005 leaves 5, which becomes "005", giving "1,005".
    group.insert(0, 3 - group.size(), '0');
    number /= 1000;
    tail = tail.empty() ? group : group + "," + tail;
  }
  return tail.empty() ? std::to_string(number) : std::to_string(number) + "," + tail;
}

}  // namespace game
