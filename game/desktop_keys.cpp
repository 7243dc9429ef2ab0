#include "game/desktop_keys.h"

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/ui/input_field.h"
#include "game/ui/localizing_manager.h"
#include "game/ui/notice.h"
#include "game/ui/sound_manager.h"

namespace game {

namespace {

// Letters typed into a name field are text, not shortcuts.
bool TextFieldFocused(engine::Engine& engine) {
  for (const auto& root : engine.roots()) {
    for (engine::InputField* field : root->GetComponentsInChildren<engine::InputField>()) {
      if (field->focused()) return true;
    }
  }
  return false;
}

}  // namespace

void DesktopKeys::Install(engine::Engine& engine) {
  engine::GameObject* object = engine.CreateObject("[DesktopKeys]");
  object->AddComponent<DesktopKeys>();
  engine.KeepAcrossLoads(object);
}

void DesktopKeys::ToggleSound() {
  SoundManager& sound = SoundManager::GetInstance();
  const bool on = !SoundOn();
  sound.SetEnableBGM(on);
  sound.SetEnableSFX(on);
}

bool DesktopKeys::SoundOn() {
  const SoundManager& sound = SoundManager::GetInstance();
  return sound.isEnableBGM() || sound.isEnableSFX();
}

void DesktopKeys::OnFirstFrame() {
  // A player who muted last time would otherwise start in silence with no sign of why.
  if (!SoundOn())
    Notice::Show(engine(), LocalizingManager::GetStr("sound_left_off"), LEFT_OFF_SECONDS);
}

void DesktopKeys::OnFrame() {
  const engine::Input* input = engine().Service<engine::Input>();
  if (!input || !input->KeyPressed("m") || TextFieldFocused(engine())) return;
  ToggleSound();
  Notice::Show(engine(), LocalizingManager::GetStr(SoundOn() ? "sound_on" : "sound_off"));
}

}  // namespace game
