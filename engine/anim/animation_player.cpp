/*
 * Plays layered clips on an object and its children, and can put the animated properties back.
 * Binding resolves every track to a shared record of target, property and original value, which
 * playing, switching and resetting states all write through. Each advance moves the layers'
 * clocks, fires the events passed on the way, then writes one pose. Event handlers and activation
 * hooks may call back into the player meanwhile, so each layer carries a generation number that
 * tells running loops to stop once their state was replaced.
 */
#include "engine/anim/animation_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <utility>

#include "engine/anim/animation_system.h"
#include "engine/anim/clip_events.h"
#include "engine/core/engine.h"
#include "engine/io/component_registry.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

// A very short looping clip at a high speed could wrap thousands of times in one frame.
constexpr int kMaxPassesPerAdvance = 64;

// Values one track sets: `count` numbers (or the sprite).
struct Sample {
  std::array<float, 4> value{};
  int count = 0;
  const std::string* sprite = nullptr;
};

// With keys 0 at 0 s, 12 at 0.5 s and 0 at 1 s, time 0.25 lies between the first two, f is 0.5 and
// the result is 6. The track needs at least one key.
Sample SampleTrack(const ClipTrack& track, double time) {
  const auto& keys = track.keys;
  const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                     [](double t, const ClipKey& k) { return t < k.time; });
  const ClipKey& before = next == keys.begin() ? keys.front() : *(next - 1);
  Sample s{before.value, track.components, &before.sprite};
  // Stepped tracks and times outside the keys take one key as it is; past the end `before` is the
  // last key and `next` must not be read.
  if (track.stepped || next == keys.begin() || next == keys.end()) return s;
  // upper_bound guarantees next->time > time >= before.time, so the span is not zero.
  const float f = static_cast<float>((time - before.time) / (next->time - before.time));
  for (int i = 0; i < track.components; ++i)
    s.value[i] = Lerp(before.value[i], next->value[i], f);
  return s;
}

}  // namespace

AnimationPlayer::AnimationPlayer(std::vector<AnimationLayerSpec> layers, bool playOnStart)
    : playOnStart_(playOnStart) {
  for (auto& spec : layers)
    layers_.emplace_back().spec = std::move(spec);
}

AnimationPlayer::~AnimationPlayer() {
  if (system_) system_->Remove(this);
}

void AnimationPlayer::ReadFields(FieldReader& reader) {
  reader.Read("playOnStart", playOnStart_);
  reader.Read("speed", speed);
  const nlohmann::json* layers = reader.Raw("layers");
  if (!layers) return;
  if (!layers->is_array()) {
    reader.Error("field 'layers': expected an array");
    return;
  }
  for (std::size_t i = 0; i < layers->size(); ++i) {
    const nlohmann::json& json = (*layers)[i];
    const std::string where = "layers[" + std::to_string(i) + "]";
    if (!json.is_object()) {
      reader.Error(where + ": expected an object");
      return;
    }
    AnimationLayerSpec spec;
    for (const auto& [key, value] : json.items()) {
      if ((key == "name" || key == "default") && value.is_string()) {
        (key == "name" ? spec.name : spec.defaultState) = value.get<std::string>();
      } else if (key == "states" && value.is_object()) {
        for (const auto& [state, clip] : value.items()) {
          if (!clip.is_string()) {
            reader.Error(where + ": state '" + state + "': expected a clip path");
            return;
          }
          spec.states.emplace(state, clip.get<std::string>());
        }
      } else if (key == "name" || key == "default" || key == "states") {
        reader.Error(where + ": field '" + key + "' has the wrong type");
        return;
      } else {
        reader.Error(where + ": unknown field '" + key + "'");
        return;
      }
    }
    // Checked after the field loop because `default` may be visited before `states`.
    if (!spec.defaultState.empty() && !spec.states.contains(spec.defaultState)) {
      reader.Error(where + ": default state '" + spec.defaultState + "' is not one of its states");
      return;
    }
    layers_.emplace_back().spec = std::move(spec);
  }
}

void AnimationPlayer::OnCreated() {
  Bind();
}

void AnimationPlayer::OnActivated() {
  if (auto* system = engine().Service<AnimationSystem>()) system->Add(this);
}

void AnimationPlayer::OnDeactivated() {
  if (system_) system_->Remove(this);
}

// Runs once, from OnCreated or from whichever of Play, Rebind and Advance comes first, so each of
// them can rely on resolved states.
void AnimationPlayer::Bind() {
  if (bound_) return;
  bound_ = true;
  AnimationLibrary& library = AnimationLibrary::For(engine());
  for (Layer& layer : layers_) {
    for (const auto& [name, path] : layer.spec.states) {
      // A state whose clip failed to load is kept with no tracks: playing its name is accepted and
      // animates nothing.
      State state;
      state.clip = library.Get(path);
      if (state.clip) {
        for (const ClipTrack& track : state.clip->tracks)
          state.bindingOfTrack.push_back(BindingFor(track.path, track.property));
      }
      layer.states.emplace(name, std::move(state));
    }
  }
  // Comes after all bindings exist, so the recorded defaults are the values from before this
  // player's clips wrote to them.
  if (playOnStart_) EnterDefaults();
}

// One binding serves each path and property across all layers and states, so the default is
// captured once and Enter can compare states by index. Returns an index, not a pointer, because
// the vector may move as it grows.
int AnimationPlayer::BindingFor(const std::string& path, ClipProperty property) {
  for (std::size_t i = 0; i < bindings_.size(); ++i) {
    if (bindings_[i].path == path && bindings_[i].property == property) return static_cast<int>(i);
  }
  Binding binding;
  binding.path = path;
  binding.property = property;
  GameObject* target = path.empty() ? &gameObject() : gameObject().Find(path);
  if (target) {
    binding.target = target->ref();
    CaptureDefault(binding);
    if (!binding.hasDefault) {
      const char* needs = property == ClipProperty::Sprite ? "Image" : "Image or Label";
      std::fprintf(stderr, "anim: %s: clips animate '%s', which has no %s\n",
                   gameObject().Path().c_str(), path.c_str(), needs);
    }
  } else {
    // Once per path and property: a renamed child should be noticed, not flood the log.
    std::fprintf(stderr, "anim: %s: clips animate '%s', which is not there\n",
                 gameObject().Path().c_str(), path.c_str());
  }
  // Added even without a target, so later tracks find it and the warning is not repeated; Write
  // skips such a binding.
  bindings_.push_back(std::move(binding));
  return static_cast<int>(bindings_.size() - 1);
}

void AnimationPlayer::CaptureDefault(Binding& b) {
  GameObject& o = *b.target.get();
  b.hasDefault = true;
  switch (b.property) {
    case ClipProperty::Position:
      // A rectangle's anchored position decides where it sits; its localPosition is derived.
      if (const auto* rect = o.GetComponent<RectTransform>()) {
        b.onRect = true;
        b.defaults = {rect->anchoredPosition.x, rect->anchoredPosition.y, 0, 0};
      } else {
        b.defaults = {o.localPosition.x, o.localPosition.y, o.localPosition.z, 0};
      }
      break;
    case ClipProperty::Scale:
      b.defaults = {o.localScale.x, o.localScale.y, o.localScale.z, 0};
      break;
    case ClipProperty::Rotation:
      b.defaults[0] = o.localRotation;
      break;
    case ClipProperty::Active:
      b.defaults[0] = o.activeSelf() ? 1.0f : 0.0f;
      break;
    case ClipProperty::Color:
    case ClipProperty::Alpha:
      if (const auto* graphic = o.GetComponent<Graphic>()) {
        const Color c = graphic->color;
        b.defaults = {c.r, c.g, c.b, c.a};
      } else {
        b.hasDefault = false;
      }
      break;
    case ClipProperty::Sprite:
      if (const auto* image = o.GetComponent<Image>()) {
        b.defaultSprite = image->sprite;
      } else {
        b.hasDefault = false;
      }
      break;
  }
}

// Writes no pose itself: after Bind or Rebind the default states become visible with the next
// ApplyPose.
void AnimationPlayer::EnterDefaults() {
  for (Layer& layer : layers_) {
    if (layer.spec.defaultState.empty()) continue;
    const auto it = layer.states.find(layer.spec.defaultState);
    if (it == layer.states.end()) {
      std::fprintf(stderr, "anim: %s: default state '%s' is not one of the layer's states\n",
                   gameObject().Path().c_str(), layer.spec.defaultState.c_str());
      continue;
    }
    Enter(layer, &it->second, it->first, 0);
  }
}

void AnimationPlayer::Enter(Layer& layer, const State* state, std::string name,
                            float normalizedTime) {
  // Properties that only the old state drove would otherwise stay where its clip left them. Going
  // from bindings {0, 1} to {1, 2} restores binding 0. Re-entering the same state restores
  // nothing.
  if (layer.state && layer.state != state) {
    for (int b : layer.state->bindingOfTrack) {
      const auto& next = state->bindingOfTrack;
      if (b >= 0 && std::find(next.begin(), next.end(), b) == next.end()) Restore(bindings_[b]);
    }
  }
  layer.Restart(state, std::move(name));
  settled_ = false;
  if (!state->clip) return;

  const double length = state->clip->length;
  // Far past any real use, and keeps the pass count inside an int.
  double n = std::isfinite(normalizedTime) ? std::clamp(normalizedTime, 0.0f, 1e6f) : 0.0;
  // For a looping 2-second clip, 2.25 becomes two finished passes and 0.5 s into the third.
  // Without looping it is capped at 1, the last frame.
  if (state->clip->loop && length > 0) {
    layer.passes = static_cast<int>(std::floor(n));
    n -= layer.passes;
  } else {
    n = std::min(n, 1.0);
  }
  layer.time = n * length;
}

void AnimationPlayer::Play(std::string_view state, int layer, float normalizedTime) {
  Bind();
  if (layer < 0 || layer >= layerCount()) {
    std::fprintf(stderr, "anim: %s: no layer %d to play '%.*s' on\n", gameObject().Path().c_str(),
                 layer, static_cast<int>(state.size()), state.data());
    return;
  }
  Layer& l = layers_[static_cast<std::size_t>(layer)];
  const auto it = l.states.find(state);
  if (it == l.states.end()) {
    std::fprintf(stderr, "anim: %s: layer %d has no state '%.*s'\n", gameObject().Path().c_str(),
                 layer, static_cast<int>(state.size()), state.data());
    return;
  }
  Enter(l, &it->second, it->first, normalizedTime);
  // Shows the new state at once instead of at the next advance; during a pose write it only asks
  // for another round.
  ApplyPose();
}

void AnimationPlayer::Rebind() {
  Bind();
  for (Binding& b : bindings_)
    Restore(b);
  for (Layer& layer : layers_)
    layer.Restart(nullptr, "");
  if (playOnStart_) EnterDefaults();
  // When an activation hook calls this, the running ApplyPose drops the replaced state's remaining
  // tracks; the flag makes it do another round for the defaults.
  if (applying_) poseDirty_ = true;
}

void AnimationPlayer::Advance(float seconds) {
  Bind();
  if (settled_) return;
  // A bad step counts as zero instead of returning, so start events that are still due can fire.
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  // A handler may drop every other owner of this player (a replaced scene object).
  const auto self = shared_from_this();
  // Generations are noted for all layers first, because an event on layer 0 can restart layer 1
  // before its turn.
  std::vector<unsigned> start(layers_.size());
  for (std::size_t i = 0; i < layers_.size(); ++i)
    start[i] = layers_[i].generation;
  for (std::size_t i = 0; i < layers_.size(); ++i) {
    // A layer that a handler restarted during this advance starts moving next frame.
    if (layers_[i].generation == start[i]) AdvanceLayer(i, seconds);
    // A handler that deactivated or disabled the player (perhaps rebinding it on the way)
    // must not see the pose written back afterwards.
    if (!isActiveAndEnabled()) return;
  }
  ApplyPose();
}

// Splits the step at clip ends. A looping 1-second clip at 0.8 s advanced by 0.5 s fires events
// after 0.8 up to 1.0, then starts a new pass with 0.3 s left and fires those from 0 to 0.3.
void AnimationPlayer::AdvanceLayer(std::size_t index, double seconds) {
  Layer& layer = layers_[index];
  if (!layer.state || !layer.state->clip || layer.finished) return;
  // Held here so the event texts outlive anything a handler does.
  const std::shared_ptr<const AnimationClip> clip = layer.state->clip;
  const unsigned generation = layer.generation;
  const double length = clip->length;
  double remaining = seconds;
  for (int pass = 0; pass < kMaxPassesPerAdvance; ++pass) {
    const double from = layer.time;
    const double end = from + remaining;
    const bool passEnds = end >= length;
    const double to = passEnds ? length : end;
    // At the start of a pass an event exactly at `from` is still due; later on it already fired at
    // the end of the previous step and is skipped.
    const bool inclusive = layer.fresh;
    layer.fresh = false;
    for (const ClipEvent& event : clip->events) {
      if (event.time > to) break;
      if (event.time < from || (event.time == from && !inclusive)) continue;
      // Handlers that ask for the time see the event's moment, not the end of the step.
      layer.time = event.time;
      // Leaves at once because the layer may already belong to a new state, whose time must not be
      // overwritten.
      if (!Fire(index, generation, event)) return;
    }
    layer.time = to;
    if (!passEnds) return;
    // A looping clip of zero length finishes as well, since its passes would never use up the
    // time.
    if (!clip->loop || length <= 0) {
      layer.finished = true;
      return;
    }
    remaining = end - length;
    ++layer.passes;
    layer.time = 0;
    layer.fresh = true;
    if (remaining <= 0) return;  // the next pass's start events fire on the next advance
  }
}

// Offers the event to every receiver on the object, even if an earlier one restarted the layer.
// The result tells AdvanceLayer whether its state is still current and the player still active.
bool AnimationPlayer::Fire(std::size_t layerIndex, unsigned generation, const ClipEvent& event) {
  // A copy: a handler may add or remove components.
  const auto components = gameObject().components();
  for (const auto& component : components) {
    auto* receiver = dynamic_cast<ClipEventReceiver*>(component.get());
    if (!receiver) continue;
    try {
      receiver->OnClipEvent(event.function, event.arg);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "anim: %s: clip event '%s' failed: %s\n", gameObject().Path().c_str(),
                   event.function.c_str(), e.what());
    } catch (...) {
      std::fprintf(stderr, "anim: %s: clip event '%s' failed\n", gameObject().Path().c_str(),
                   event.function.c_str());
    }
  }
  return layers_[layerIndex].generation == generation && isActiveAndEnabled();
}

void AnimationPlayer::ApplyPose() {
  // Writing "active" runs activation hooks, which may play or rebind this player: finish the
  // pass under way, then apply again from the new state.
  if (applying_) {
    poseDirty_ = true;
    return;
  }
  applying_ = true;
  // The limit stops hooks that keep changing the state from looping forever; the last round's pose
  // then stands.
  for (int round = 0; round < 4; ++round) {
    poseDirty_ = false;
    // Layers are written in order, so a later one wins where both animate the same property.
    for (const Layer& layer : layers_)
      ApplyLayer(layer);
    if (!poseDirty_) break;
  }
  applying_ = false;
  // Once every layer is finished or has no clip, Advance returns early and no longer overwrites
  // changes made by other code. Enter clears the flag.
  settled_ = std::all_of(layers_.begin(), layers_.end(),
                         [](const Layer& l) { return !l.state || !l.state->clip || l.finished; });
}

void AnimationPlayer::ApplyLayer(const Layer& layer) {
  const State* state = layer.state;
  if (!state || !state->clip) return;
  // Copied because a write to `active` can restart this very layer midway; the remaining tracks
  // then belong to a replaced state and are left out.
  const unsigned generation = layer.generation;
  const double time = layer.time;
  const auto& tracks = state->clip->tracks;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const int b = state->bindingOfTrack[i];
    if (b >= 0) Write(bindings_[static_cast<std::size_t>(b)], tracks[i], time);
    if (layer.generation != generation) return;
  }
}

void AnimationPlayer::Write(Binding& b, const ClipTrack& track, double time) {
  GameObject* o = b.target.get();
  if (!o || !b.hasDefault) return;
  const Sample s = SampleTrack(track, time);
  const auto& v = s.value;
  switch (b.property) {
    case ClipProperty::Position:
      if (!b.onRect) {
        o->localPosition = {v[0], v[1], s.count > 2 ? v[2] : o->localPosition.z};
      } else if (auto* rect = o->GetComponent<RectTransform>()) {
        rect->anchoredPosition = {v[0], v[1]};
      }
      break;
    case ClipProperty::Scale:
      o->localScale = {v[0], v[1], s.count > 2 ? v[2] : o->localScale.z};
      break;
    case ClipProperty::Rotation:
      o->localRotation = v[0];
      break;
    case ClipProperty::Active:
      o->SetActive(v[0] > 0.5f);
      break;
    case ClipProperty::Color:
    case ClipProperty::Alpha:
      if (auto* graphic = o->GetComponent<Graphic>()) {
        Color& c = graphic->color;
        if (b.property == ClipProperty::Alpha) {
          c.a = v[0];
        } else {
          c = {v[0], v[1], v[2], s.count > 3 ? v[3] : c.a};
        }
      }
      break;
    case ClipProperty::Sprite:
      // Compared first so that a held sprite is not set again on every frame.
      if (auto* image = o->GetComponent<Image>(); image && image->sprite != *s.sprite)
        image->SetSprite(*s.sprite);
      break;
  }
}

void AnimationPlayer::Restore(Binding& b) {
  if (!b.target || !b.hasDefault) return;
  // The defaults as a one-key track: the same writes as playback, every component set.
  ClipTrack track;
  track.property = b.property;
  track.stepped = true;
  // Three covers the z of position and scale; single-value properties read only index 0. Colour
  // needs four, or Write would keep the current alpha.
  track.components = b.property == ClipProperty::Color ? 4 : 3;
  ClipKey key{0, b.defaults, b.defaultSprite};
  // Write reads alpha from index 0, but it was captured at index 3: defaults of {1, 0.5, 0, 0.8}
  // must restore 0.8, not 1.
  if (b.property == ClipProperty::Alpha) key.value[0] = b.defaults[3];
  track.keys.push_back(std::move(key));
  Write(b, track, 0);
}

const AnimationPlayer::Layer* AnimationPlayer::LayerAt(int layer) const {
  if (layer < 0 || layer >= layerCount()) return nullptr;
  return &layers_[static_cast<std::size_t>(layer)];
}

// Reads the layer's spec, so it works before binding and is true even if the state's clip failed
// to load.
bool AnimationPlayer::HasState(std::string_view state, int layer) const {
  const Layer* l = LayerAt(layer);
  return l && l->spec.states.contains(state);
}

int AnimationPlayer::LayerOf(std::string_view state) const {
  for (int i = 0; i < layerCount(); ++i) {
    if (HasState(state, i)) return i;
  }
  return -1;
}

std::vector<std::string> AnimationPlayer::PlayingClipNames(int layer) const {
  const Layer* l = LayerAt(layer);
  if (!l || !l->state || !l->state->clip) return {};
  return {l->state->clip->name};
}

// The view refers to the layer's own string and should not be kept across a state change.
std::string_view AnimationPlayer::currentState(int layer) const {
  const Layer* l = LayerAt(layer);
  return l ? std::string_view(l->current) : std::string_view();
}

float AnimationPlayer::normalizedTime(int layer) const {
  const Layer* l = LayerAt(layer);
  if (!l || !l->state || !l->state->clip) return 0;
  const double length = l->state->clip->length;
  // Two full passes and 0.5 s into a 2-second clip give 2.25. A zero-length clip has no fraction
  // to compute, so it counts as 0 until finished, then 1.
  const double fraction = length > 0 ? l->time / length : (l->finished ? 1.0 : 0.0);
  return static_cast<float>(l->passes + fraction);
}

}  // namespace engine
