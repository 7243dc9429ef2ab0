// The relay between animation clips and game code. Clip events on the animation player's object
// call the four operations below by name; the handler turns them into events carrying the
// current clip's short name (the part after its first '@': "pet@happy" reports "happy") or the
// sound name the clip gave.
//
// Scene data (registry type "AnimationEventHandler"): no fields. It must sit on the object
// that carries the Animator, since clip events only reach that object's components.
// Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "engine/anim/clip_events.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"

namespace engine {
class AnimationPlayer;
class FieldReader;
}  // namespace engine

namespace game {

class AnimationEventHandler : public engine::Component, public engine::ClipEventReceiver {
 public:
  engine::Event<const std::string&> OnStart;
  engine::Event<const std::string&> OnFinish;
  engine::Event<const std::string&> OnSoundStart;
  engine::Event<const std::string&> OnSoundStop;
  // The player on this handler's own object, found when the handler is created.
  engine::Ref<engine::AnimationPlayer> anim;

  void ReadFields(engine::FieldReader&) {}

  // Operations the clips call (these exact names are what the animation data uses). Each
  // raises its event only when it has subscribers.
  void _OnStart();
  void _OnFinish();
  void _OnSoundStart(const std::string& soundName);
  void _OnSoundStop(const std::string& soundName);

  // The first clip playing on layer 0, reduced to the text after its first '@'; "" when no
  // clip plays there (or there is no player).
  std::string GetCurrentAnimationName() const;

  void OnClipEvent(std::string_view function, std::string_view arg) override;

 protected:
  void OnCreated() override;
};

}  // namespace game
