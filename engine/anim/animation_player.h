// The animation player: layers of named states, each playing one clip on the player's object
// and its children.
//
// Scene data (registry type "AnimationPlayer"):
//   { "type": "AnimationPlayer",
//     "layers": [ { "name": "Base", "default": "idle",
//                   "states": { "idle": "Animations/pet@idle", "food": "Animations/pet@food" } } ],
//     "playOnStart": true, "speed": 1 }
//
// Behaviour:
// - When first created the player reads its clips (AnimationLibrary::For) and binds their
//   tracks to the objects at their paths, recording each animated property's value then: that
//   is the default pose Rebind returns to. With "playOnStart" each layer enters its default
//   state at time 0.
// - The AnimationSystem advances active, enabled players once a frame by scaled frame time
//   times `speed`; a disabled player (SetEnabled(false)) stays where it is.
// - Events at a clip's starting time fire on the first advance after Play (not inside Play), so
//   a caller can finish its own bookkeeping first. Events crossed in one advance fire in time
//   order; an event at the end fires once per pass: once for a clip that does not loop (which
//   then holds its last frame and is still reported as playing), once per loop otherwise.
// - Layers apply in order, so higher layers override what lower ones set.
// - Switching a layer to another state puts the properties only the outgoing clip animated back
//   to their default values, so a state never inherits a stray pose from the one before.
// - Once every layer is held on the end of a clip that does not loop, the pose is no longer
//   written (code may then move those properties) until the next Play or Rebind.
// - Event handlers (clip_events.h) may call Play, Rebind or SetEnabled on this player: a layer
//   restarted from a handler raises no more events of its old clip and starts moving on the
//   next frame, so its new clip's start events fire then.
// - Deactivating the object keeps the layers' states and times; nothing resets on its own.
// - A state whose clip is missing or malformed plays nothing (its file got one stderr line).
// Main thread only.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {

class AnimationSystem;
class FieldReader;

struct AnimationLayerSpec {
  std::string name;
  std::map<std::string, std::string, std::less<>> states;  // state name -> clip path
  std::string defaultState;                                // "" = none
};

class AnimationPlayer : public Component {
 public:
  AnimationPlayer() = default;
  explicit AnimationPlayer(std::vector<AnimationLayerSpec> layers, bool playOnStart = true);
  ~AnimationPlayer() override;

  // For the scene loader: "layers", "playOnStart", "speed".
  void ReadFields(FieldReader& reader);

  // Plays `state` on `layer` from `normalizedTime` (fractions of the clip's length; a looping
  // clip wraps, one that does not loop is held to 0..1), restarting it when it already plays.
  // The pose is applied at once; events at that time fire on the next advance. An unknown
  // state or layer: one stderr line, nothing changes.
  void Play(std::string_view state, int layer = 0, float normalizedTime = 0);
  bool HasState(std::string_view state, int layer = 0) const;
  // The first layer that has `state`, or -1.
  int LayerOf(std::string_view state) const;
  int layerCount() const { return static_cast<int>(layers_.size()); }
  // The "name" of the clip playing on `layer`: one entry, or none when the layer plays no state
  // or its clip failed to load.
  std::vector<std::string> PlayingClipNames(int layer = 0) const;
  // The state `layer` is in, or "" (also for a layer that does not exist).
  std::string_view currentState(int layer = 0) const;
  // Passes completed plus the fraction of the current one: 0.5 halfway through the first pass,
  // 1 for a finished clip that does not loop, 2.25 a quarter into a loop's third pass.
  float normalizedTime(int layer = 0) const;
  // Puts every animated property back to its value when the player was first created, and the
  // layers back to how creation left them (default states at time 0 with "playOnStart").
  void Rebind();

  // Moves every layer on by `seconds` (already scaled by `speed`), raising the events crossed,
  // then applies the pose. The AnimationSystem calls it; negative or non-finite values count
  // as 0.
  void Advance(float seconds);

  float speed = 1;  // negative values count as 0
  bool playOnStart() const { return playOnStart_; }

 protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;

 private:
  friend class AnimationSystem;

  // One animated property of one object, shared by every track that animates it.
  struct Binding {
    std::string path;
    ClipProperty property = ClipProperty::Position;
    Ref<GameObject> target;
    bool onRect = false;  // position goes to the rectangle's anchored position
    std::array<float, 4> defaults{};
    std::string defaultSprite;
    bool hasDefault = false;  // the target had the component the property lives in
  };
  struct State {
    std::shared_ptr<const AnimationClip> clip;
    std::vector<int> bindingOfTrack;  // index into bindings_, or -1
  };
  struct Layer {
    AnimationLayerSpec spec;
    std::map<std::string, State, std::less<>> states;
    std::string current;  // state name, "" = none
    const State* state = nullptr;
    double time = 0;  // seconds into the current pass
    int passes = 0;
    bool fresh = false;  // events at `time` itself are still to fire
    bool finished = false;
    unsigned generation = 0;  // changes whenever the layer restarts, to stop a stale event loop

    // Starts `next` (nullptr: no state) at time 0 of its first pass.
    void Restart(const State* next, std::string name) {
      current = std::move(name);
      state = next;
      time = 0;
      passes = 0;
      fresh = next != nullptr;
      finished = false;
      ++generation;
    }
  };

  void Bind();
  int BindingFor(const std::string& path, ClipProperty property);
  void CaptureDefault(Binding& binding);
  void Enter(Layer& layer, const State* state, std::string name, float normalizedTime);
  void EnterDefaults();
  void AdvanceLayer(std::size_t index, double seconds);
  // Fires `event` on the receivers of this object; false when the layer or player changed
  // under it and the caller must stop.
  bool Fire(std::size_t layerIndex, unsigned generation, const ClipEvent& event);
  void ApplyPose();
  void ApplyLayer(const Layer& layer);
  void Write(Binding& binding, const ClipTrack& track, double time);
  void Restore(Binding& binding);
  const Layer* LayerAt(int layer) const;

  std::vector<Layer> layers_;
  std::vector<Binding> bindings_;
  bool playOnStart_ = true;
  bool bound_ = false;
  bool applying_ = false;
  bool poseDirty_ = false;
  bool settled_ = false;  // every layer finished or empty and its last pose applied
  AnimationSystem* system_ = nullptr;
};

}  // namespace engine
