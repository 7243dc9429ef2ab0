// Localised texts from the string table "Data/local", looked up by key in the device
// language with English as the fallback.
#pragma once

namespace game {

class LocalizingManager {
 public:
  // Loads the string table once; later calls do nothing. (The table reader arrives with the
  // localisation work; until then this keeps the start-up order in place.)
  static void Init() {}
};

}  // namespace game
