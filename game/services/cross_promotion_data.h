// One promoted app of the maker's list, and the list as the server sends it.
#pragma once

#include <string>
#include <vector>

#include "engine/io/json_record.h"

namespace game {

struct CrossPromotionData {
  std::string str;      // short name, only used in analytics event names
  std::string package;  // the app's package on the device, to skip installed apps
  std::string pic;      // picture address
  std::string link;     // opened in the browser when the player accepts
};
BK_RECORD(CrossPromotionData, str, package, pic, link);

struct CrossPromotionList {
  std::vector<CrossPromotionData> items;
};
BK_RECORD(CrossPromotionList, items);

}  // namespace game
