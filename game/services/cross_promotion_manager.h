// Offers one of the maker's other apps on the second-mode title: fetches the list from the
// maker's server, drops the apps already installed, picks one in rotation with a counter in the
// preference store and opens PopupCrossPromotion with it. A plain object for the whole run.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/flow/cancellation.h"
#include "engine/flow/task.h"
#include "game/services/cross_promotion_data.h"
#include "game/services/cross_promotion_package_query.h"

namespace game {

class PopupCrossPromotion;

class CrossPromotionManager {
 public:
  // The rotation counter's preference key.
  static constexpr const char* kCounterKey = "Dusktoy.Mobile.CrossPromotionManager";
  // Where the list lives on the maker's server.
  static constexpr const char* kListPath = "/server/getpackagelist.php";

  static CrossPromotionManager& GetInstance();
  static void DestroyInstance();  // tests only

  // Raised after the popup has been opened.
  engine::Event<> OnComplete;
  // The entries of the last answer whose app is not installed, in server order.
  static std::vector<CrossPromotionData> list_filterd;
  static CrossPromotionData select;  // chosen last
  static std::string namePackage;    // given to the last Start
  engine::Ref<PopupCrossPromotion> popup;
  std::optional<engine::CancellationSource> cts;
  bool isEnable = true;
  std::map<std::string, bool> cache;  // package -> installed, for the whole run

  // Starts fetching the list (fire and forget); `packageName` is this app's own package.
  // Does nothing while isEnable is false. Failures of any kind show nothing.
  void Start(const std::string& packageName);
  // Stops everything under way: the list request and the popup's picture download. A popup
  // that is open but has no picture yet is closed, so nothing empty stays on the back key.
  void Dispose();

  // Replaces how installed apps are found (the desktop's by default); for tests and ports.
  void SetPackageQuery(std::unique_ptr<PackageQuery> query) { packageQuery_ = std::move(query); }

  // The list address for `serverAddress` with a "dummy" query that differs at every call.
  static std::string ListAddress(const std::string& serverAddress);

 private:
  CrossPromotionManager();

  engine::Task<> LoadDataAsync(std::string url, engine::CancellationToken token);
  bool IsAppInstalled(const std::string& packageName);
  int MemoryAdd();

  std::unique_ptr<PackageQuery> packageQuery_;

  static std::unique_ptr<CrossPromotionManager> _instance;
};

}  // namespace game
