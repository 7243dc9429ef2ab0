/*
 * Turns changes in the enabled flag and the object's activity into hook calls: UpdateLiveState
 * compares the wanted state with live_ and runs hooks only for a difference.
 */
#include "engine/core/component.h"

#include "engine/core/engine.h"

namespace engine {

Engine& Component::engine() const {
  return object_->engine();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (object_) UpdateLiveState();
}

RoutineHandle Component::StartRoutine(Routine routine) {
  if (!object_ || !object_->activeInHierarchy() || destroyed_) return {};
  return engine().routines().Start(this, std::move(routine), engine().time());
}

void Component::StopRoutine(RoutineHandle& handle) {
  handle.Stop();
}

void Component::StopAllRoutines() {
  if (object_) engine().routines().StopAll(this);
}

void Component::RunCreated() {
  // Set before the hook, so a SetEnabled call inside OnCreated cannot run it twice.
  created_ = true;
  OnCreated();
}

void Component::RunDestroyed() {
  if (destroyed_) return;
  destroyed_ = true;
  if (created_) OnDestroyed();
}

void Component::UpdateLiveState() {
  const bool objectActive = object_->activeInHierarchy();
  if (objectActive && !created_ && !destroyed_) {
    RunCreated();
  }
  // OnCreated may have changed the object's or the component's state.
  const bool shouldLive = enabled_ && object_->activeInHierarchy() && !destroyed_ && created_;
  if (shouldLive && !live_) {
    live_ = true;
    OnActivated();
    // OnActivated may have disabled the component, so live_ is read again; the queued flag stops
    // an off-on toggle from queueing twice.
    if (live_ && !firstFrameDone_ && !firstFrameQueued_) engine().QueueFirstFrame(this);
  } else if (!shouldLive && live_) {
    live_ = false;
    OnDeactivated();
  }
  // Tests the object alone: disabling just the component leaves its routines running.
  if (!object_->activeInHierarchy()) engine().routines().StopAll(this);
}

}  // namespace engine
