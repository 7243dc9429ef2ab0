// Text helpers shared by the game's screens.
#pragma once

#include <string>

namespace game {

class StringUtil {
 public:
  StringUtil() = delete;

  // The number with a comma between groups of three digits ("12,345"). Negative numbers come
  // back in plain decimal ("-1234").
  static std::string GetComma(int number);
};

}  // namespace game
