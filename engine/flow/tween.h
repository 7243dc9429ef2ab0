// Tweens: a value driven from its current value to an end value over time, through a
// getter/setter pair, and sequences of them.
//
//   tweens.To([t] { return t->scale(); }, [t](Vec3 s) { t->SetScale(s); }, Vec3{1, 1, 1}, 0.3f)
//       .SetEase(Ease::OutBack)
//       .SetTarget(object->weak_from_this(), object)
//       .OnComplete([this] { ShowButtons(); });
//
// Rules:
// - A tween reads its start value when it first advances past its delay, not when it is
//   created; tweens advance in the order they were created, so a tween created after another on
//   the same value starts from where the first one left it that frame.
// - The first advance only takes the start value (and anchors the delay); time counts from
//   there. A zero-duration tween lands on its end value at its first advance and completes then.
// - Scaled game time by default; SetUpdate(true) uses real time.
// - A tween whose target's lifetime has expired ends silently when it next advances: no setter
//   call, no completion.
// - Kill without complete: no completion ever runs. Kill with complete: the value jumps to its
//   end and the completion runs once, inside the call. Killing an ended tween does nothing.
// - Completions, setters and getters may create or kill tweens (themselves included) while
//   Advance runs; tweens created then first advance at the next Advance.
// - An exception from a getter, setter or completion ends that tween with one line on stderr.
// Main thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/time.h"
#include "engine/flow/easing.h"

namespace engine {

namespace detail {
class TweenNode;
class SequenceNode;
}  // namespace detail

// A weak reference to a tween or a sequence. Setters on an empty or ended handle do nothing and
// return the handle, so they chain after To().
class TweenHandle {
 public:
  TweenHandle() = default;

  // True until the tween completes, is killed, or ends because its target expired.
  bool IsActive() const;

  // Any time; a sequence ignores its own ease (its tweens keep theirs).
  TweenHandle& SetEase(Ease ease);
  // Seconds to wait before the start value is taken. Only before the first advance, and before
  // the tween is appended to a sequence; later calls are ignored with one line on stderr.
  TweenHandle& SetDelay(float seconds);
  // Real time instead of scaled game time. Same timing rule as SetDelay; a tween inside a
  // sequence runs on the sequence's clock.
  TweenHandle& SetUpdate(bool realTime);
  // `lifetime` (may be empty: no expiry) ends the tween silently once expired; `key` is what
  // KillTarget matches (usually the object's address; never dereferenced).
  TweenHandle& SetTarget(std::weak_ptr<void> lifetime, const void* key);
  // Runs once when the tween completes (not when killed without complete). Replaces any earlier
  // callback.
  TweenHandle& OnComplete(std::function<void()> done);

  void Reset() { node_.reset(); }

 protected:
  friend class TweenManager;
  friend class Sequence;
  explicit TweenHandle(std::weak_ptr<detail::TweenNode> node) : node_(std::move(node)) {}

  std::weak_ptr<detail::TweenNode> node_;
};

// A timeline of tweens, intervals and callbacks, itself a tween: it has a delay, a clock, a
// target and a completion of its own. Build it before its first advance (the frame it was
// created in); appends after that, or of a tween that has advanced on its own or sits in
// another sequence, are ignored with one line on stderr. Tweens in a sequence take their start
// values when the sequence reaches them, run on the sequence's clock, and end silently on their
// own when their target expires while the sequence goes on; when the sequence's own target
// expires, all of it ends silently.
class Sequence : public TweenHandle {
 public:
  Sequence() = default;

  // After everything appended so far.
  Sequence& Append(const TweenHandle& tween);
  // At the same time as the last thing appended (or joined).
  Sequence& Join(const TweenHandle& tween);
  // Waits `seconds` before whatever is appended next.
  Sequence& AppendInterval(float seconds);
  // Runs `callback` when the sequence reaches this point.
  Sequence& AppendCallback(std::function<void()> callback);

 private:
  friend class TweenManager;
  explicit Sequence(std::weak_ptr<detail::TweenNode> node) : TweenHandle(std::move(node)) {}
  Sequence& Place(const TweenHandle& tween, bool join);
};

// Runs the tweens of one engine; Advance is the frame's tween phase.
class TweenManager {
 public:
  TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;
  // Drops every tween without calling setters or completions.
  ~TweenManager();

  // Tweens the value behind get/set to `end` over `duration` seconds (negative or NaN counts as
  // 0, with one line on stderr), easing OutQuad. The getter and setter must stay callable for as
  // long as the tween runs: give it a target lifetime when they reach into an object.
  TweenHandle To(std::function<float()> get, std::function<void(float)> set, float end,
                 float duration);
  TweenHandle To(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end,
                 float duration);
  TweenHandle To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end,
                 float duration);
  TweenHandle To(std::function<Color()> get, std::function<void(Color)> set, Color end,
                 float duration);
  // An empty sequence; one with nothing appended completes at its first advance.
  Sequence CreateSequence();

  // Frame phase: advances every tween created before the call, in creation order. Calling it
  // from inside a tween callback does nothing (one line on stderr).
  void Advance(const Time& time);

  // Ends the tween or sequence (see the rules above); an empty or ended handle does nothing.
  void Kill(const TweenHandle& tween, bool complete = false);
  // Kills every tween and sequence whose target key is `key` (nullptr matches nothing), in
  // creation order.
  void KillTarget(const void* key, bool complete = false);

  // Tweens and sequences not yet ended, tweens inside sequences not counted.
  std::size_t ActiveCount() const;

 private:
  TweenHandle Add(std::shared_ptr<detail::TweenNode> node);

  std::vector<std::shared_ptr<detail::TweenNode>> nodes_;  // creation order
  bool advancing_ = false;
};

}  // namespace engine
