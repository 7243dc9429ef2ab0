/*
 * Proposes a name, waits for it to be accepted and then hands over to the room. isEnable works as
 * a latch: accepting a name clears it, and the next activation sets it again. From there two
 * routines run side by side, one for the sound and one that ends in the scene change.
 */
#include "game/scenes/scene_create.h"

#include "engine/anim/animation_player.h"
#include "engine/core/part_lookup.h"
#include "engine/core/random.h"
#include "engine/core/service_lookup.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "game/app/game_data_manager.h"
#include "game/app/game_scene_manager.h"
#include "game/pet/animation_event_handler.h"
#include "game/services/firebase_analytics_manager.h"
#include "game/ui/localizing_manager.h"
#include "game/ui/sound_manager.h"

namespace game {

std::string SceneCreate::PetNameKey(int n) {
  return "gamelogic_pet_name" + std::to_string(n);
}

void SceneCreate::OnCreated() {
  engine::PartLookup parts(gameObject(), "SceneCreate");
  btn_next = parts.Required<engine::Button>("btn_next");
  btn_random = parts.Required<engine::Button>("btn_random");
  tf_input = parts.Required<engine::InputField>("tf_intro_bg/tf_input");
  anim = parts.Required<engine::AnimationPlayer>("mc_egg");
  animHandler = parts.Required<AnimationEventHandler>("mc_egg");
}

void SceneCreate::OnActivated() {
  isEnable = true;
  SetUIInteractable(true);
  Play("start");
  InitEvent();
  RandomName();
  GameSceneManager::GetInstance().SetSceneName("create");
}

void SceneCreate::OnDeactivated() {
  RemoveEvent();
}

void SceneCreate::InitEvent() {
  if (auto* b = btn_next.get()) _connections.Add(b->OnClick.Add(this, &SceneCreate::OnClickNext));
  if (auto* b = btn_random.get())
    _connections.Add(b->OnClick.Add(this, &SceneCreate::OnClickRandom));
  if (auto* h = animHandler.get()) _connections.Add(h->OnFinish.Add(this, &SceneCreate::OnFinish));
}

void SceneCreate::RemoveEvent() {
  _connections.Clear();
}

void SceneCreate::SetUIInteractable(bool value) {
  // Next needs no lock here, because OnClickNext checks isEnable itself.
  if (auto* b = btn_random.get()) b->interactable = value;
  if (auto* field = tf_input.get()) {
    field->interactable = value;
    // A locked field must not keep taking keys typed into it before the lock.
    if (!value) field->Unfocus();
  }
}

void SceneCreate::RandomName() {
  auto* random = engine::CurrentService<engine::Random>();
  // The upper bound is passed as 34 so that suggestion 33 can be drawn too. Without a random
  // service the first suggestion is used.
  const int n = random ? random->Range(1, PET_NAME_COUNT + 1) : 1;
  if (auto* field = tf_input.get()) field->SetText(LocalizingManager::GetStr(PetNameKey(n)));
}

void SceneCreate::Play(const char* state) {
  if (auto* player = anim.get()) player->Play(state);
}

void SceneCreate::OnClickRandom() {
  RandomName();
}

void SceneCreate::OnFinish(const std::string& stateName) {
  // Other states are ignored, so the end of "open" does not send the egg back to "idle".
  if (stateName == "start") Play("idle");
}

void SceneCreate::OnClickNext() {
  // Drops further presses during the second before the scene changes, which would save the name
  // and start the routines again.
  if (!isEnable) return;
  engine::InputField* field = tf_input.get();
  const std::string text = field ? field->text() : std::string();
  // An empty name changes nothing: the field stays open and the player can press again.
  if (text.empty()) return;
  // From here on the name is final, so the field and the random button are locked before it is
  // saved.
  isEnable = false;
  SetUIInteractable(false);
  GameDataManager::GetInstance().SetPetName(text);
  FirebaseAnalyticsManager::Once(2, "intro-next");
  StartRoutine(ProcessNext());
}

engine::Routine SceneCreate::ProcessNext() {
  Play("open");
  // Started without being awaited, so both delays count from the same moment: the sound comes at
  // 0.3 s and the load at 1 s, not at 1.3 s.
  StartRoutine(ProcessSound());
  co_await engine::WaitSeconds{NEXT_DELAY};
  GameSceneManager::GetInstance().LoadScene("SceneGame");
}

engine::Routine SceneCreate::ProcessSound() {
  co_await engine::WaitSeconds{SOUND_DELAY};
  SoundManager::GetInstance().PlaySFX("chick", 1, false);
}

}  // namespace game
