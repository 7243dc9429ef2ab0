// Components: behaviour attached to a scene object, driven by the engine through hooks.
//
// Hook order: OnCreated once, the first time the object is active in the hierarchy;
// OnActivated each time the component becomes enabled and active (after OnCreated);
// OnFirstFrame once, before its first OnFrame; OnFrame every frame while active and enabled;
// OnDeactivated when it stops being active and enabled; OnDestroyed once when destroyed (only
// if OnCreated ran).
#pragma once

#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/flow/routine.h"

namespace engine {

class Engine;

class Component : public std::enable_shared_from_this<Component> {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  GameObject& gameObject() const { return *object_; }
  Engine& engine() const;

  bool enabled() const { return enabled_; }
  // A disabled component gets no frames and is deactivated; its object stays as it is.
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const { return enabled_ && object_ && object_->activeInHierarchy(); }

  // Starts a routine owned by this component; its first step runs now. Does nothing and
  // returns an empty handle when the object is not active. The routine ends when the object is
  // deactivated or destroyed.
  RoutineHandle StartRoutine(Routine routine);
  // Stops the routine behind `handle` (empty, stopped or finished: nothing happens).
  void StopRoutine(RoutineHandle& handle);
  void StopAllRoutines();

  template <class T>
  T* GetComponent() const {
    return object_->GetComponent<T>();
  }

  template <class T = Component>
  Ref<T> ref() {
    return Ref<T>(std::dynamic_pointer_cast<T>(shared_from_this()));
  }

  bool created() const { return created_; }

 protected:
  virtual void OnCreated() {}
  virtual void OnActivated() {}
  virtual void OnFirstFrame() {}
  virtual void OnFrame() {}
  virtual void OnDeactivated() {}
  virtual void OnDestroyed() {}

 private:
  friend class GameObject;
  friend class Engine;

  // Called by the tree when the object's or component's state changes.
  void UpdateLiveState();
  void RunCreated();
  void RunDestroyed();

  GameObject* object_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool live_ = false;  // OnActivated ran and OnDeactivated has not
  bool firstFrameDone_ = false;
  bool firstFrameQueued_ = false;
  bool destroyed_ = false;
};

}  // namespace engine
