/*
 * Picks one of two title layouts from a saved flag and turns button presses into scene loads,
 * popups, links and logged events. OnCreated looks up the parts once. OnActivated then creates the
 * cancellation source, lets Refresh set up the layout, and connects the handlers; OnDeactivated
 * undoes this. Refresh also stores the scene name that LogEvent later attaches to button events.
 * Answers from popups and the delayed hint can arrive after the title is gone, so they go through
 * weak references.
 */
#include "game/scenes/scene_title.h"

#include "engine/core/engine.h"
#include "engine/core/part_lookup.h"
#include "engine/core/service_lookup.h"
#include "engine/io/preference_store.h"
#include "engine/net/link_opener.h"
#include "engine/ui/button.h"
#include "game/app/build_settings.h"
#include "game/app/game_data_manager.h"
#include "game/app/game_scene_manager.h"
#include "game/services/ad_mob_manager.h"
#include "game/services/cross_promotion_manager.h"
#include "game/services/firebase_analytics_manager.h"
#include "game/services/popup_youtube_window.h"
#include "game/ui/localizing_manager.h"
#include "game/ui/popup_ask.h"
#include "game/ui/popup_manager.h"
#include "game/ui/sound_manager.h"

namespace game {

bool SceneTitle::isFirst = true;

namespace {

// An empty reference is skipped, so a part missing from the scene costs only its own show or hide
// step.
void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
  if (engine::GameObject* o = object.get()) o->SetActive(active);
}

// The question popup, shown; nullptr (nothing to set up) when its template is missing.
PopupAsk* OpenAsk(const char* messageKey) {
  engine::GameObject* popup = PopupManager::GetInstance().Open("PopupAsk");
  PopupAsk* ask = popup ? popup->GetComponent<PopupAsk>() : nullptr;
  if (ask) ask->SetMessage(LocalizingManager::GetStr(messageKey));
  return ask;
}

}  // namespace

// --- Lifecycle ---

void SceneTitle::OnCreated() {
  engine::Time& time = engine().time();
  time.vSyncCount = 0;
  time.targetFrameRate = 60;
  engine::PartLookup parts(gameObject(), "SceneTitle");
  mode_1 = parts.RequiredObject("mode_1");
  mode_2 = parts.RequiredObject("mode_2");
  btn_start1 = parts.Required<engine::Button>("mode_1/btn_start");
  btn_start2 = parts.Required<engine::Button>("mode_2/btn_start");
  btn_share = parts.Required<engine::Button>("mode_2/btn_share");
  btn_rate = parts.Required<engine::Button>("mode_2/btn_rate");
  btn_youtube = parts.Required<engine::Button>("mode_2/btn_youtube");
  btn_more = parts.Required<engine::Button>("mode_2/btn_more");
  btn_reset = parts.Required<engine::Button>("mode_2/btn_reset");
  btn_video = parts.Required<engine::Button>("mode_2/btn_video");
  mc_tutori_ball = parts.RequiredObject("mode_1/mc_tutori_ball");
  // The hint starts hidden whichever mode comes up; ShowTutoriFingerAsnyc is what reveals it.
  SetActive(mc_tutori_ball, false);
}

// The cancellation source must exist before Refresh runs, because Refresh starts the hint only
// when it can take a token from it.
void SceneTitle::OnActivated() {
  cts.emplace();
  Refresh();
  InitEvent();
  if (isFirst) {
    // The flag is static and is cleared before the call, so coming back to the title skips the ad
    // even if none could be shown the first time.
    isFirst = false;
    ShowOpeningAd();
  }
}

void SceneTitle::OnDeactivated() {
  RemoveEvent();
  CleanupCancellationToken();
  // However the title is left, a late answer must not open the promotion over the next scene.
  DisposeCrossPromotion();
}

// Each button found adds its connection to one collection, so RemoveEvent can drop them together.
// The reset signal comes from GameDataManager rather than from a part of this scene, so it too
// must be disconnected when the title is deactivated.
void SceneTitle::InitEvent() {
  if (auto* b = btn_start1.get())
    _connections.Add(b->OnClick.Add(this, &SceneTitle::OnClickStart1));
  if (auto* b = btn_start2.get())
    _connections.Add(b->OnClick.Add(this, &SceneTitle::OnClickStart2));
  if (auto* b = btn_share.get()) _connections.Add(b->OnClick.Add(this, &SceneTitle::OnClickShare));
  if (auto* b = btn_rate.get()) _connections.Add(b->OnClick.Add(this, &SceneTitle::OnClickRate));
  if (auto* b = btn_youtube.get())
    _connections.Add(b->OnClick.Add(this, &SceneTitle::OnClickYoutube));
  if (auto* b = btn_more.get()) _connections.Add(b->OnClick.Add(this, &SceneTitle::OnClickMore));
  if (auto* b = btn_reset.get()) _connections.Add(b->OnClick.Add(this, &SceneTitle::OnClickReset));
  if (auto* b = btn_video.get()) _connections.Add(b->OnClick.Add(this, &SceneTitle::OnClickVideo));
  _connections.Add(GameDataManager::GetInstance().OnReset.Add(this, &SceneTitle::OnReset));
}

void SceneTitle::RemoveEvent() {
  _connections.Clear();
}

void SceneTitle::CleanupCancellationToken() {
  // Cancelling comes before the source is destroyed, so a waiting hint hears of it. A second call
  // finds cts empty and does nothing, which happens when OnClickStart1 is followed by
  // OnDeactivated.
  if (cts) cts->Cancel();
  cts.reset();
}

// --- Modes ---

void SceneTitle::Refresh() {
  auto* prefs = engine::CurrentService<engine::PreferenceStore>();
  // Without a preference store, or with no saved value, the first mode is chosen; any value other
  // than 0 selects the second.
  const bool ending = prefs && prefs->GetInt("showEnding", 0) != 0;
  GameSceneManager& scenes = GameSceneManager::GetInstance();
  if (ending) {
    SetActive(mode_1, false);
    SetActive(mode_2, true);
    ShowCrossPromotion();
    scenes.SetSceneName("title2");
    FirebaseAnalyticsManager::Once(10, "title2");
  } else {
    SetActive(mode_1, true);
    SetActive(mode_2, false);
    scenes.SetSceneName("title");
    FirebaseAnalyticsManager::Once(0, "title1");
    // A reset brings the first mode in place: the second mode's promotion ends with it.
    DisposeCrossPromotion();
    // Nothing waits for this task, so the token is the only way to stop it. Once OnClickStart1 has
    // emptied cts, no new hint is started.
    if (cts) engine().tasks().Forget(ShowTutoriFingerAsnyc(cts->Token()));
    DestroyBanner();
  }
  SoundManager::GetInstance().PlayBGM("Bramblekin_ost", true);
}

engine::Task<> SceneTitle::ShowTutoriFingerAsnyc(engine::CancellationToken token) {
  // Weak: the scene may be gone by the time the wait ends.
  const engine::Ref<engine::GameObject> hint = mc_tutori_ball;
  // The constant is a float, so the division keeps fractions: 3000 gives 3 seconds and 2500 would
  // give 2.5. After this wait only the local reference is used, never a member.
  co_await engine::Delay(HINT_DELAY_MS / 1000, token);
  if (engine::GameObject* o = hint.get()) o->SetActive(true);
}

// Only the layout is set up again. The handlers stay connected, since calling InitEvent here would
// add each of them a second time.
void SceneTitle::OnReset() {
  Refresh();
}

void SceneTitle::LogEvent(const std::string& eventName) {
  FirebaseAnalyticsManager::Log(eventName, "scene", GameSceneManager::GetInstance().GetSceneName());
}

// --- Buttons ---

void SceneTitle::OnClickStart1() {
  // Disabled first, so that a second press cannot request the scene again while it loads. Nothing
  // in this class enables it again.
  if (auto* b = btn_start1.get()) b->interactable = false;
  GameSceneManager::GetInstance().LoadScene("SceneCreate");
  FirebaseAnalyticsManager::Once(1, "title1-start");
  SetActive(mc_tutori_ball, false);
  // Hiding the hint is not enough: a delay still running would show it again during the load.
  CleanupCancellationToken();
}

void SceneTitle::OnClickStart2() {
  if (auto* b = btn_start2.get()) b->interactable = false;
  GameSceneManager::GetInstance().LoadScene("SceneCreate");
  // Ends the promotion at the press instead of waiting for deactivation, which disposes of it once
  // more.
  DisposeCrossPromotion();
  FirebaseAnalyticsManager::Once(11, "title2-start");
}

void SceneTitle::OnClickShare() {
  PopupManager::GetInstance().Open("PopupGift");
  LogEvent("button-share");
}

// The press is logged before the popup opens, so it counts even if the popup is unavailable. Yes
// leads to the store page, and no leads to a second question offering the help desk.
void SceneTitle::OnClickRate() {
  LogEvent("button-rate");
  PopupAsk* ask = OpenAsk(RATE_MESSAGE);
  if (!ask) return;
  // The popup may outlast the title, so its callbacks hold this reference instead of a bare
  // pointer and do nothing once the title is gone.
  const engine::Ref<SceneTitle> self = ref<SceneTitle>();
  ask->OnClickYes = [self] {
    if (SceneTitle* title = self.get()) {
      title->RatingsNow();
      title->LogEvent("button-rate-yes");
    }
  };
  ask->OnClickNo = [self] {
    if (SceneTitle* title = self.get()) {
      title->AskHelpDesk();
      title->LogEvent("button-rate-no");
    }
  };
}

void SceneTitle::AskHelpDesk() {
  PopupAsk* ask = OpenAsk(HELP_MESSAGE);
  if (!ask) return;
  const engine::Ref<SceneTitle> self = ref<SceneTitle>();
  ask->OnClickYes = [self] {
    if (SceneTitle* title = self.get()) title->HelpDesk();
  };
}

void SceneTitle::OnClickYoutube() {
  OpenLink(BuildSettings::Current().channelLink);
  LogEvent("button-youtube");
}

void SceneTitle::OnClickMore() {
  OpenLink(BuildSettings::Current().websiteLink);
  LogEvent("button-more");
}

void SceneTitle::OnClickReset() {
  PopupManager::GetInstance().Open("PopupReset");
  LogEvent("button-reset");
}

void SceneTitle::OnClickVideo() {
  ShowVideoWindow();
  LogEvent("button-video");
}

void SceneTitle::RatingsNow() {
  const BuildSettings& settings = BuildSettings::Current();
  // The id must join an existing query if there is one. With id "abc", "page" becomes
  // "page?id=abc", while "page?hl=en" becomes "page?hl=en&id=abc".
  const char* joint = settings.storeLink.find('?') == std::string::npos ? "?" : "&";
  OpenLink(settings.storeLink + joint + "id=" + settings.storeId);
}

void SceneTitle::HelpDesk() {
  OpenLink(BuildSettings::Current().helpDeskLink);
}

void SceneTitle::OpenLink(const std::string& url) {
  // Without a link service the press opens nothing, though the button handlers still log it.
  if (auto* links = engine::CurrentService<engine::LinkOpener>()) links->Open(url);
}

// --- Cross-promotion, videos and ads ---

void SceneTitle::ShowCrossPromotion() {
  CrossPromotionManager::GetInstance().Start(BuildSettings::Current().packageName);
}

// Also reached when no promotion was started, as each Refresh into the first mode calls it.
void SceneTitle::DisposeCrossPromotion() {
  CrossPromotionManager::GetInstance().Dispose();
}

void SceneTitle::ShowVideoWindow() {
  PopupYoutubeWindow::OpenWindow();
}

// Shown only when one is loaded and may be shown; the answer does not matter here.
void SceneTitle::ShowOpeningAd() {
  AdMobManager::GetInstance().ShowOpeningAd();
}

// Called when Refresh picks the first mode; the second mode leaves any banner as it is.
void SceneTitle::DestroyBanner() {
  AdMobManager::GetInstance().DestroyBanner();
}

}  // namespace game
