// Clip events reach the components of the animation player's object through this interface.
//
//   class AnimationEventHandler : public Component, public ClipEventReceiver {
//     void OnClipEvent(std::string_view function, std::string_view arg) override;
//   };
//
// Every component on the player's object that implements it gets every event, enabled or not,
// in component order. The views are valid only during the call. A handler may play, rebind or
// disable the player, or deactivate objects: the player stops raising the rest of that clip's
// events for this frame when its state changed under it.
#pragma once

#include <string_view>

namespace engine {

class ClipEventReceiver {
 public:
  virtual ~ClipEventReceiver() = default;
  // `function` is the event's operation name ("_OnFinish"); `arg` its text, empty when none.
  virtual void OnClipEvent(std::string_view function, std::string_view arg) = 0;
};

}  // namespace engine
