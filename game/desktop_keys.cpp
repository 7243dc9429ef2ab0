#include "game/desktop_keys.h"

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/ui/input_field.h"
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
  const bool on = !(sound.isEnableBGM() || sound.isEnableSFX());
  sound.SetEnableBGM(on);
  sound.SetEnableSFX(on);
}

void DesktopKeys::OnFrame() {
  const engine::Input* input = engine().Service<engine::Input>();
  if (!input || !input->KeyPressed("m") || TextFieldFocused(engine())) return;
  ToggleSound();
}

}  // namespace game
