// The ending popup "PopupEnding": the ending animation with the player's own pet in its rig,
// then the closing credits, then a surprise button (the share popup) and, a little later, a
// no-thanks button that goes back to the title. Starting the credits records "showEnding" = 1.
// Nothing closes it but the no-thanks button: the back key does nothing while it is on top.
//
// Phases: 0 the "start" clip plays; 1 the credits roll; 2 they fade out; 3 the closing screen.
// Each step runs only from the phase it belongs to, so a late crawl end, a tap or a stray
// clip finish cannot start a fade or set up the closing screen a second time.
//
// Scene data (registry type "PopupEnding", on the root of "Prefabs/Popups/PopupEnding"): no
// fields. Children: "btn_surprise", "btn_nothanks", "btn" (Button), "closingCredits"
// (FadeGroup, RectTransform), "ending/ending" (AnimationPlayer with the states "start" and
// "skip", AnimationEventHandler; the rig placeholders "pet_state_stay/anchor/pet_state_stay"
// and "pet_deadAction/anchor/pet_deadAction/pet_state_washing/anchor/pet_state_washing"), and
// the pet objects "pet_state_stay" and "pet_state_washing", moved into the rig when the popup
// is first shown. Main thread only.
#pragma once

#include <optional>
#include <string>

#include "engine/core/connection.h"
#include "engine/core/handle.h"
#include "engine/flow/cancellation.h"
#include "engine/flow/task.h"
#include "engine/flow/tween.h"
#include "game/ui/popup_base.h"

namespace engine {
class AnimationPlayer;
class Button;
class FadeGroup;
class GameObject;
}  // namespace engine

namespace game {

class AnimationEventHandler;

class PopupEnding : public PopupBase {
 public:
  static constexpr const char* SHOW_ENDING_KEY = "showEnding";
  static constexpr float PET_DROP = 157;  // the pet hangs this far below its placeholder
  static constexpr float CREDITS_FROM_Y = -1150;
  static constexpr float CREDITS_TO_Y = 1150;
  static constexpr float CREDITS_TIME = 15;
  static constexpr float CREDITS_FADE_TIME = 1;
  static constexpr float SURPRISE_POP_TIME = 0.5f;
  static constexpr float NOTHANKS_WAIT_FIRST = 3;
  static constexpr float NOTHANKS_WAIT_LATER = 1;

  enum Phase { START = 0, CREDITS = 1, CREDITS_OUT = 2, CLOSING = 3 };

  engine::Ref<engine::Button> btn_surprise;
  engine::Ref<engine::Button> btn_nothanks;
  engine::Ref<engine::Button> btn;
  engine::Ref<engine::FadeGroup> closingCredits;
  engine::Ref<engine::AnimationPlayer> mc_ending;
  engine::Ref<AnimationEventHandler> animHandler;
  engine::Ref<engine::GameObject> pet_state_stay;
  engine::Ref<engine::GameObject> pet_state_washing;
  int state = START;
  bool isFirst = true;  // the credits had never started on this device when it was shown
  std::optional<engine::CancellationSource> cts;

  // Does nothing: the popup hides itself only on its way back to the title.
  void Close() override {}

 protected:
  void OnCreated() override;
  void OnEnableChild() override;
  void OnDisableChild() override;

 private:
  void InitEvent();
  void RemoveEvent();
  void OnClickBtn();
  void OnClickBtnSurprise();
  void OnClickBtnNothanks();
  void OnFinish(const std::string& stateName);
  void OnSoundStart(const std::string& soundName);
  void OnSoundFinish(const std::string& soundName);

  // Puts `pet` into the rig in place of the placeholder `dist`, PET_DROP below it.
  static void ReplacePet(engine::GameObject* pet, engine::GameObject* dist);
  void Display();
  void StartClosingCredits();
  void StopClosingCredits();
  // Whether the keyboard can reach the screen-wide skip button.
  void SetSkipFocusable(bool focusable);
  static engine::Task<> DisplayUIAsync(engine::Ref<PopupEnding> self,
                                       engine::CancellationToken token);
  static engine::Task<> ToTitleAsnyc(engine::Ref<PopupEnding> self);

  engine::TweenHandle crawl_;
  engine::Connections _connections;  // the handlers InitEvent adds
};

}  // namespace game
