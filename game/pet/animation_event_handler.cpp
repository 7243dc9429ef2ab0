/*
 * Receives clip events by name and passes them on as typed events. The start and finish events
 * carry the name of the clip playing at that moment, while the sound events carry the clip's own
 * argument.
 */
#include "game/pet/animation_event_handler.h"

#include <vector>

#include "engine/anim/animation_player.h"
#include "engine/core/part_lookup.h"

namespace game {

void AnimationEventHandler::OnCreated() {
  anim = engine::PartLookup(gameObject(), "AnimationEventHandler")
             .Required<engine::AnimationPlayer>("");
}

// Names other than these four are ignored, so clips may carry events meant for other receivers.
void AnimationEventHandler::OnClipEvent(std::string_view function, std::string_view arg) {
  if (function == "_OnStart") {
    _OnStart();
  } else if (function == "_OnFinish") {
    _OnFinish();
  } else if (function == "_OnSoundStart") {
    _OnSoundStart(std::string(arg));
  } else if (function == "_OnSoundStop") {
    _OnSoundStop(std::string(arg));
  }
}

void AnimationEventHandler::_OnStart() {
  // Checking for handlers first spares the clip lookup when nobody listens.
  if (OnStart.HasHandlers()) OnStart.Raise(GetCurrentAnimationName());
}

void AnimationEventHandler::_OnFinish() {
  if (OnFinish.HasHandlers()) OnFinish.Raise(GetCurrentAnimationName());
}

void AnimationEventHandler::_OnSoundStart(const std::string& soundName) {
  if (OnSoundStart.HasHandlers()) OnSoundStart.Raise(soundName);
}

void AnimationEventHandler::_OnSoundStop(const std::string& soundName) {
  if (OnSoundStop.HasHandlers()) OnSoundStop.Raise(soundName);
}

std::string AnimationEventHandler::GetCurrentAnimationName() const {
  const engine::AnimationPlayer* player = anim.get();
  if (!player) return {};
  const std::vector<std::string> clips = player->PlayingClipNames(0);
  if (clips.empty()) return {};
  const std::string& name = clips.front();
  // Only the first '@' splits: "a@b@c" gives "b@c", "idle" stays "idle", and "a@" gives an empty
  // name.
  const auto at = name.find('@');
  return at == std::string::npos ? name : name.substr(at + 1);
}

}  // namespace game
