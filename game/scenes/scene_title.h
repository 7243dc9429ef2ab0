// The title scene's controller, on the scene's root "SceneTitle". Two modes, chosen on every
// activation (and again after a reset) by the preference "showEnding": the first offers only a
// start button, with a pointing hint after 3 s; the second, once the ending has been seen,
// adds share, rate, channel, web site, reset and video buttons. Either start button goes to
// the naming scene.
//
// Scene data (registry type "SceneTitle"): no fields. The root needs "mode_1" with "btn_start"
// and "mc_tutori_ball", and "mode_2" with "btn_start", "btn_share", "btn_rate", "btn_youtube",
// "btn_more", "btn_reset" and "btn_video".
// Main thread only.
#pragma once

#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/connection.h"
#include "engine/core/handle.h"
#include "engine/flow/cancellation.h"
#include "engine/flow/task.h"

namespace engine {
class Button;
class FieldReader;
}  // namespace engine

namespace game {

class SceneTitle : public engine::Component {
 public:
  static constexpr float HINT_DELAY_MS = 3000;  // scaled time

  // True until the app-open ad has been offered once in this process.
  static bool isFirst;

  engine::Ref<engine::GameObject> mode_1;
  engine::Ref<engine::GameObject> mode_2;
  engine::Ref<engine::Button> btn_start1;
  engine::Ref<engine::Button> btn_start2;
  engine::Ref<engine::Button> btn_share;
  engine::Ref<engine::Button> btn_rate;
  engine::Ref<engine::Button> btn_youtube;
  engine::Ref<engine::Button> btn_more;
  engine::Ref<engine::Button> btn_reset;
  engine::Ref<engine::Button> btn_video;
  engine::Ref<engine::GameObject> mc_tutori_ball;
  std::optional<engine::CancellationSource> cts;  // cancels the hint's delay

  void ReadFields(engine::FieldReader&) {}

  // Sets up the mode from "showEnding" (see the class comment).
  void Refresh();

  // The string-table keys of the rating and help-desk questions.
  static constexpr const char* RATE_MESSAGE = "popup_ask_rate";
  static constexpr const char* HELP_MESSAGE = "popup_ask_helpdesk";

 protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;

 private:
  void InitEvent();
  void RemoveEvent();
  void CleanupCancellationToken();
  engine::Task<> ShowTutoriFingerAsnyc(engine::CancellationToken token);
  void LogEvent(const std::string& eventName);
  void OnReset();

  void OnClickStart1();
  void OnClickStart2();
  void OnClickShare();
  void OnClickRate();
  void OnClickYoutube();
  void OnClickMore();
  void OnClickReset();
  void OnClickVideo();

  void AskHelpDesk();
  void RatingsNow();
  void HelpDesk();
  static void OpenLink(const std::string& url);

  // The title's calls into the web content and the ads, one place each.
  void ShowCrossPromotion();     // CrossPromotionManager::Start with the package name
  void DisposeCrossPromotion();  // CrossPromotionManager::Dispose
  void ShowVideoWindow();        // PopupYoutubeWindow::OpenWindow
  void ShowOpeningAd();          // AdMobManager::ShowOpeningAd
  void DestroyBanner();          // AdMobManager::DestroyBanner

  engine::Connections _connections;  // the handlers InitEvent adds
};

}  // namespace game
