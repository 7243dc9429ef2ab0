/*
 * Runs the ending from clip finishes, tweens and button clicks, with the phase in state deciding
 * which of them still counts. OnCreated finds the parts and moves the pets into the rig; a showing
 * then resets the phase, connects the handlers and plays the "start" clip. Its finish starts the
 * credits, the crawl's end or a tap fades them out, the fade leads to the "skip" clip, and that
 * clip's finish brings up the closing buttons. Hiding the popup disconnects the handlers, cancels
 * the token in cts and kills the credits' tweens.
 */
#include "game/ui/popup_ending.h"

#include <functional>

#include "engine/anim/animation_player.h"
#include "engine/core/engine.h"
#include "engine/core/part_lookup.h"
#include "engine/core/service_lookup.h"
#include "engine/io/preference_store.h"
#include "engine/ui/button.h"
#include "engine/ui/fade_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_tweens.h"
#include "game/app/game_scene_manager.h"
#include "game/pet/animation_event_handler.h"
#include "game/services/ad_mob_manager.h"
#include "game/services/firebase_analytics_manager.h"
#include "game/ui/popup_manager.h"
#include "game/ui/sound_manager.h"

namespace game {

namespace {

constexpr const char* kStayPlaceholder = "pet_state_stay/anchor/pet_state_stay";
constexpr const char* kWashingPlaceholder =
    "pet_deadAction/anchor/pet_deadAction/pet_state_washing/anchor/pet_state_washing";
constexpr int kEndingOnceIndex = 8;
constexpr int kEndingUiOnceIndex = 9;

void SetActive(const engine::Ref<engine::Button>& button, bool active) {
  if (engine::Button* b = button.get()) b->gameObject().SetActive(active);
}

}  // namespace

void PopupEnding::OnCreated() {
  engine::PartLookup parts(gameObject(), "PopupEnding");
  btn_surprise = parts.Required<engine::Button>("btn_surprise");
  btn_nothanks = parts.Required<engine::Button>("btn_nothanks");
  btn = parts.Required<engine::Button>("btn");
  closingCredits = parts.Required<engine::FadeGroup>("closingCredits");
  mc_ending = parts.Required<engine::AnimationPlayer>("ending/ending");
  animHandler = parts.Required<AnimationEventHandler>("ending/ending");
  pet_state_stay = parts.RequiredObject("pet_state_stay");
  pet_state_washing = parts.RequiredObject("pet_state_washing");
  // The placeholders are looked up by path below the player's object, not below the popup, so
  // without the player the pets stay where they are.
  if (engine::AnimationPlayer* player = mc_ending.get()) {
    engine::PartLookup rig(player->gameObject(), "PopupEnding");
    ReplacePet(pet_state_stay.get(), rig.RequiredObject(kStayPlaceholder).get());
    ReplacePet(pet_state_washing.get(), rig.RequiredObject(kWashingPlaceholder).get());
  }
}

// localPosition is relative to the parent, so the placeholder's value fits only because the pet is
// put under the same parent first. A placeholder at y 100 puts the pet at y -57. When an object or
// the placeholder's parent is missing, both objects are left as they were.
void PopupEnding::ReplacePet(engine::GameObject* pet, engine::GameObject* dist) {
  if (!pet || !dist || !dist->parent()) return;
  pet->SetParent(dist->parent());
  pet->localPosition = dist->localPosition;
  pet->localPosition.y -= PET_DROP;
  // Scale and rotation are reset, not copied, so nothing the pet had outside the rig carries over.
  pet->localScale = engine::Vec3{1, 1, 1};
  pet->localRotation = 0;
  pet->SetActive(true);
  dist->SetActive(false);
}

void PopupEnding::OnEnableChild() {
  state = START;
  auto* prefs = engine::CurrentService<engine::PreferenceStore>();
  // Read before StartClosingCredits writes the key, so it stays true for the whole first showing
  // although the stored value becomes 1 midway. Without a preference store it is true as well.
  isFirst = !prefs || prefs->GetInt(SHOW_ENDING_KEY, 0) == 0;
  // Each showing needs a new source, because OnDisableChild cancels and drops the one before.
  cts.emplace();
  // This is the class's own InitEvent; the private one in PopupBase, which registers the back key,
  // has already run from OnActivated.
  InitEvent();
  Display();
  GameSceneManager::GetInstance().SetSceneName("ending");
  FirebaseAnalyticsManager::Once(kEndingOnceIndex, "ending");
}

void PopupEnding::OnDisableChild() {
  RemoveEvent();
  // Reaches DisplayUIAsync when it is still waiting to show btn_nothanks.
  if (cts) cts->Cancel();
  cts.reset();
  // A crawl or fade left running would finish into the next showing's phases.
  if (engine::FadeGroup* group = closingCredits.get()) engine::DoKill(group->gameObject());
}

// Every handler goes into _connections, so the single Clear in RemoveEvent detaches them all.
// Calling this twice without that Clear would add each handler a second time.
void PopupEnding::InitEvent() {
  if (auto* b = btn.get()) _connections.Add(b->OnClick.Add(this, &PopupEnding::OnClickBtn));
  if (auto* b = btn_surprise.get())
    _connections.Add(b->OnClick.Add(this, &PopupEnding::OnClickBtnSurprise));
  if (auto* b = btn_nothanks.get())
    _connections.Add(b->OnClick.Add(this, &PopupEnding::OnClickBtnNothanks));
  if (AnimationEventHandler* relay = animHandler.get()) {
    _connections.Add(relay->OnFinish.Add(this, &PopupEnding::OnFinish));
    _connections.Add(relay->OnSoundStart.Add(this, &PopupEnding::OnSoundStart));
    _connections.Add(relay->OnSoundStop.Add(this, &PopupEnding::OnSoundFinish));
  }
}

void PopupEnding::RemoveEvent() {
  _connections.Clear();
}

// Undoes what an earlier showing may have left: visible closing buttons and a focusable skip
// button.
void PopupEnding::Display() {
  if (engine::AnimationPlayer* player = mc_ending.get()) player->Play("start");
  SetActive(btn_surprise, false);
  SetActive(btn_nothanks, false);
  SetSkipFocusable(false);
}

void PopupEnding::SetSkipFocusable(bool focusable) {
  // The screen-wide skip button only does something while the credits roll; the keyboard
  // passes it over the rest of the time.
  if (engine::Button* b = btn.get()) b->focusable = focusable;
}

// The phase moves to CLOSING before the task starts, so a repeated "skip" finish returns early and
// cannot start DisplayUIAsync again.
void PopupEnding::OnFinish(const std::string& stateName) {
  if (stateName == "start") {
    if (state == START) StartClosingCredits();
  } else if (stateName == "skip") {
    if (state != CREDITS_OUT) return;
    state = CLOSING;
    if (cts) engine().tasks().Forget(DisplayUIAsync(ref<PopupEnding>(), cts->Token()));
  }
}

void PopupEnding::StartClosingCredits() {
  state = CREDITS;
  SetSkipFocusable(true);
  // Written when the credits start, not when they end, so a showing broken off midway still makes
  // the next one count as a later one.
  if (auto* prefs = engine::CurrentService<engine::PreferenceStore>())
    prefs->SetInt(SHOW_ENDING_KEY, 1);
  engine::FadeGroup* group = closingCredits.get();
  // Without the group or its rect no crawl runs to end this phase; a tap on btn still does, since
  // state is already CREDITS.
  if (!group) return;
  engine::GameObject& panel = group->gameObject();
  panel.SetActive(true);
  auto* rect = panel.GetComponent<engine::RectTransform>();
  if (!rect) return;
  rect->anchoredPosition.y = CREDITS_FROM_Y;
  engine::RectTransform::SyncLocalPosition(panel);
  // The crawl covers 2300 units in 15 seconds at an even pace, about 153 a second. The handle is
  // kept so that playSkip can stop it after an early tap.
  crawl_ =
      engine::DoAnchorPos(*rect, engine::Vec2{rect->anchoredPosition.x, CREDITS_TO_Y}, CREDITS_TIME)
          .SetEase(engine::Ease::Linear)
          .OnComplete([self = ref<PopupEnding>()] {
            PopupEnding* popup = self.get();
            if (popup && popup->state == CREDITS) popup->StopClosingCredits();
          });
  engine::DoFade(*group, 1, CREDITS_FADE_TIME);
}

void PopupEnding::OnClickBtn() {
  if (state == CREDITS) StopClosingCredits();
}

// Both callers check for CREDITS first. Changing the phase before the fade begins means a crawl
// that ends, or a second tap, during that second does nothing.
void PopupEnding::StopClosingCredits() {
  state = CREDITS_OUT;
  SetSkipFocusable(false);
  // Runs when the fade ends, or at once when there is no group to fade. The crawl is killed only
  // here, so the text keeps moving while it fades.
  const auto playSkip = [self = ref<PopupEnding>()] {
    PopupEnding* popup = self.get();
    if (!popup || popup->state != CREDITS_OUT) return;
    if (engine::AnimationPlayer* player = popup->mc_ending.get()) player->Play("skip");
    if (engine::FadeGroup* group = popup->closingCredits.get())
      group->gameObject().SetActive(false);
    popup->engine().tweens().Kill(popup->crawl_);
  };
  engine::FadeGroup* group = closingCredits.get();
  if (!group) {
    playSkip();
    return;
  }
  engine::DoFade(*group, 0, CREDITS_FADE_TIME).OnComplete(playSkip);
}

// Static and given a Ref because the popup may be destroyed during the wait; the raw pointer is
// fetched again after it.
engine::Task<> PopupEnding::DisplayUIAsync(engine::Ref<PopupEnding> self,
                                           engine::CancellationToken token) {
  PopupEnding* popup = self.get();
  if (!popup) co_return;
  GameSceneManager::GetInstance().SetSceneName("endingUI");
  FirebaseAnalyticsManager::Once(kEndingUiOnceIndex, "endingUI");
  if (engine::Button* surprise = popup->btn_surprise.get()) {
    engine::GameObject& object = surprise->gameObject();
    object.SetActive(true);
    // Starts flat in x and y so the tween can grow it to full size; OutBack overshoots 1 a little
    // before settling.
    object.localScale = engine::Vec3{0, 0, 1};
    engine::DoScale(object, engine::Vec3{1, 1, 1}, SURPRISE_POP_TIME)
        .SetEase(engine::Ease::OutBack);
  }
  // Three seconds on the first showing, one second on later ones.
  co_await engine::Delay(popup->isFirst ? NOTHANKS_WAIT_FIRST : NOTHANKS_WAIT_LATER, token);
  if ((popup = self.get())) SetActive(popup->btn_nothanks, true);
}

void PopupEnding::OnClickBtnSurprise() {
  // Without its template the share popup opens nothing, and the ending stays as it is.
  PopupManager::GetInstance().Open("PopupGift");
}

void PopupEnding::OnClickBtnNothanks() {
  // The callback may run after the popup is gone: the music is stopped either way, while the way
  // to the title needs the popup alive.
  AdMobManager::GetInstance().ShowInterstitialAd([self = ref<PopupEnding>()] {
    SoundManager::GetInstance().Stop("ending_bgm");
    if (PopupEnding* popup = self.get()) popup->engine().tasks().Forget(ToTitleAsnyc(self));
  });
}

// Close is empty here, so the object is deactivated directly. PopupManager keeps its popups under
// an object that survives scene loads, so loading the title would not take this one away.
engine::Task<> PopupEnding::ToTitleAsnyc(engine::Ref<PopupEnding> self) {
  GameSceneManager::GetInstance().LoadScene("SceneTitle");
  co_await engine::WaitEndOfFrame();
  if (PopupEnding* popup = self.get()) popup->gameObject().SetActive(false);
}

void PopupEnding::OnSoundStart(const std::string& soundName) {
  if (soundName == "saw") {
    SoundManager::GetInstance().PlaySFX("saw", 1, false);
  } else if (soundName == "ending_bgm") {
    SoundManager::GetInstance().PlayBGM("ending_bgm", true);
  }
}

// Only the saw is cut by a clip's stop event; ending_bgm plays on until OnClickBtnNothanks stops
// it.
void PopupEnding::OnSoundFinish(const std::string& soundName) {
  if (soundName == "saw") SoundManager::GetInstance().Stop("saw");
}

}  // namespace game
