#include "engine/flow/tween.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <utility>

namespace engine {

namespace detail {

// A tween or a sequence. Status goes Active -> Dead, through Completing while Kill(complete)
// jumps it to its end (so that a callback that kills it meanwhile is noticed).
class TweenNode {
 public:
  enum class Status { Active, Completing, Dead };

  virtual ~TweenNode() = default;

  // Reads the start values.
  virtual void Start() {}
  // Applies the state `local` seconds after the start, 0 <= local <= Length().
  virtual void Seek(double local) = 0;
  virtual double Length() const = 0;
  // Marks what the node holds as ended (a sequence's tweens).
  virtual void EndChildren() {}
  // Calls `fn` on the node's descendants, depth first in timeline order.
  virtual void ForEachChild(const std::function<void(const std::shared_ptr<TweenNode>&)>&) {}

  bool TargetAlive() const { return !hasLifetime || !lifetime.expired(); }

  Ease ease = kDefaultEase;
  double delay = 0;
  bool realTime = false;
  bool hasLifetime = false;
  std::weak_ptr<void> lifetime;
  const void* key = nullptr;
  std::function<void()> onComplete;

  Status status = Status::Active;
  bool seen = false;     // advanced at least once on its own: its delay is anchored
  double anchor = 0;     // clock reading at that first advance
  bool started = false;  // start values taken
  SequenceNode* parent = nullptr;
};

namespace {

constexpr double kTimeEpsilon = 1e-6;  // float frame steps summed in double land a hair short

Vec2 Mix(Vec2 a, Vec2 b, float t) {
  return a + (b - a) * t;
}
float Mix(float a, float b, float t) {
  return Lerp(a, b, t);
}
Vec3 Mix(Vec3 a, Vec3 b, float t) {
  return Lerp(a, b, t);
}
Color Mix(Color a, Color b, float t) {
  return Lerp(a, b, t);
}

template <class T>
class ValueTween final : public TweenNode {
 public:
  ValueTween(std::function<T()> get, std::function<void(T)> set, T end, double duration)
      : get_(std::move(get)), set_(std::move(set)), to_(end), duration_(duration) {}

  void Start() override { from_ = get_ ? get_() : to_; }
  void Seek(double local) override {
    if (!set_) return;
    // The end is set as given, not as from + (to - from) * 1, which can miss it by a rounding.
    if (local >= duration_) {
      set_(to_);
    } else {
      set_(Mix(from_, to_, Evaluate(ease, static_cast<float>(local / duration_))));
    }
  }
  double Length() const override { return duration_; }

 private:
  std::function<T()> get_;
  std::function<void(T)> set_;
  T from_{};
  T to_;
  double duration_;
};

void End(TweenNode& n) {
  n.status = TweenNode::Status::Dead;
  n.EndChildren();
}

void Finish(TweenNode& n) {
  End(n);
  auto done = std::move(n.onComplete);
  if (done) done();
}

// Moves `n` to `elapsed` seconds after it was first reached, its delay included.
void Step(TweenNode& n, double elapsed) {
  if (n.status != TweenNode::Status::Active) return;
  if (!n.TargetAlive()) {
    End(n);
    return;
  }
  const double local = elapsed - n.delay;
  if (local < 0) return;
  if (!n.started) {
    n.started = true;
    n.Start();
    if (n.status != TweenNode::Status::Active) return;
  }
  const double length = n.Length();
  const bool done = local >= length - kTimeEpsilon;
  n.Seek(done ? length : local);
  if (done && n.status == TweenNode::Status::Active) Finish(n);
}

void CompleteNow(TweenNode& n) {
  if (n.status != TweenNode::Status::Active) return;
  if (!n.TargetAlive()) {
    End(n);
    return;
  }
  n.status = TweenNode::Status::Completing;
  if (!n.started) {
    n.started = true;
    n.Start();
  }
  if (n.status == TweenNode::Status::Completing) n.Seek(n.Length());
  if (n.status != TweenNode::Status::Completing) return;  // killed by its own callbacks
  Finish(n);
}

// Game code (setters, callbacks) must not throw through the frame loop or Kill.
template <class F>
void Guarded(TweenNode& n, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tween: ended by an error: %s\n", e.what());
    End(n);
  } catch (...) {
    std::fprintf(stderr, "tween: ended by an unknown error\n");
    End(n);
  }
}

bool IsEmpty(const std::weak_ptr<void>& w) {
  const std::weak_ptr<void> empty;
  return !w.owner_before(empty) && !empty.owner_before(w);
}

double ValidSeconds(float seconds, const char* what) {
  if (seconds >= 0) return seconds;
  std::fprintf(stderr, "tween: %s of %g s counted as 0\n", what, static_cast<double>(seconds));
  return 0;
}

// What AppendCallback places: a zero-length node whose completion is the callback.
class CallbackNode final : public TweenNode {
 public:
  void Seek(double) override {}
  double Length() const override { return 0; }
};

}  // namespace

class SequenceNode final : public TweenNode {
 public:
  struct Entry {
    std::shared_ptr<TweenNode> node;
    double at;  // seconds from the sequence's start
  };

  // Entries start in append order (Append places at the end, Join at the last start), so one
  // pass in that order also takes start values in time order, even when a long frame crosses
  // several tweens of the same value.
  void Seek(double local) override {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (status == Status::Dead) return;
      auto node = entries[i].node;
      Step(*node, local - entries[i].at);
    }
  }
  double Length() const override { return length; }
  void EndChildren() override {
    for (auto& e : entries)
      End(*e.node);
  }
  void ForEachChild(const std::function<void(const std::shared_ptr<TweenNode>&)>& fn) override {
    for (auto& e : entries) {
      fn(e.node);
      e.node->ForEachChild(fn);
    }
  }

  std::vector<Entry> entries;
  double length = 0;
  double lastAt = 0;
};

}  // namespace detail

using detail::TweenNode;

bool TweenHandle::IsActive() const {
  auto n = node_.lock();
  return n && n->status != TweenNode::Status::Dead;
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
  if (auto n = node_.lock()) n->ease = ease;
  return *this;
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
  auto n = node_.lock();
  if (!n) return *this;
  if (n->seen || n->parent) {
    std::fprintf(stderr, "tween: delay set after the tween started or was sequenced; ignored\n");
    return *this;
  }
  n->delay = detail::ValidSeconds(seconds, "delay");
  return *this;
}

TweenHandle& TweenHandle::SetUpdate(bool realTime) {
  auto n = node_.lock();
  if (!n) return *this;
  if (n->seen) {
    std::fprintf(stderr, "tween: clock changed after the tween started; ignored\n");
    return *this;
  }
  n->realTime = realTime;
  return *this;
}

TweenHandle& TweenHandle::SetTarget(std::weak_ptr<void> lifetime, const void* key) {
  if (auto n = node_.lock()) {
    n->hasLifetime = !detail::IsEmpty(lifetime);
    n->lifetime = std::move(lifetime);
    n->key = key;
  }
  return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> done) {
  if (auto n = node_.lock()) n->onComplete = std::move(done);
  return *this;
}

Sequence& Sequence::Append(const TweenHandle& tween) {
  return Place(tween, false);
}

Sequence& Sequence::Join(const TweenHandle& tween) {
  return Place(tween, true);
}

Sequence& Sequence::Place(const TweenHandle& tween, bool join) {
  auto self = std::static_pointer_cast<detail::SequenceNode>(node_.lock());
  auto child = tween.node_.lock();
  if (!self || !child) return *this;
  // A nested sequence is placed by its length at append time, so it must be complete by then;
  // and a tween that ran on its own has start values and a clock already.
  if (self->seen || self->parent || self->status != TweenNode::Status::Active) {
    std::fprintf(stderr, "tween: sequence already started or sequenced; append ignored\n");
    return *this;
  }
  if (child == self || child->seen || child->parent || child->status != TweenNode::Status::Active) {
    std::fprintf(stderr, "tween: tween already started or sequenced; append ignored\n");
    return *this;
  }
  const double at = join ? self->lastAt : self->length;
  child->parent = self.get();
  self->entries.push_back({child, at});
  self->lastAt = at;
  self->length = std::max(self->length, at + child->delay + child->Length());
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  auto self = std::static_pointer_cast<detail::SequenceNode>(node_.lock());
  if (!self) return *this;
  if (self->seen || self->parent) {
    std::fprintf(stderr, "tween: sequence already started or sequenced; interval ignored\n");
    return *this;
  }
  self->length += detail::ValidSeconds(seconds, "interval");
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
  auto self = node_.lock();
  if (!self) return *this;
  auto node = std::make_shared<detail::CallbackNode>();
  node->onComplete = std::move(callback);
  return Place(TweenHandle(node), false);
}

TweenManager::TweenManager() = default;

TweenManager::~TweenManager() = default;

TweenHandle TweenManager::Add(std::shared_ptr<TweenNode> node) {
  TweenHandle handle(node);
  nodes_.push_back(std::move(node));
  return handle;
}

TweenHandle TweenManager::To(std::function<float()> get, std::function<void(float)> set, float end,
                             float duration) {
  return Add(std::make_shared<detail::ValueTween<float>>(
      std::move(get), std::move(set), end, detail::ValidSeconds(duration, "duration")));
}

TweenHandle TweenManager::To(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end,
                             float duration) {
  return Add(std::make_shared<detail::ValueTween<Vec2>>(
      std::move(get), std::move(set), end, detail::ValidSeconds(duration, "duration")));
}

TweenHandle TweenManager::To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end,
                             float duration) {
  return Add(std::make_shared<detail::ValueTween<Vec3>>(
      std::move(get), std::move(set), end, detail::ValidSeconds(duration, "duration")));
}

TweenHandle TweenManager::To(std::function<Color()> get, std::function<void(Color)> set, Color end,
                             float duration) {
  return Add(std::make_shared<detail::ValueTween<Color>>(
      std::move(get), std::move(set), end, detail::ValidSeconds(duration, "duration")));
}

Sequence TweenManager::CreateSequence() {
  auto node = std::make_shared<detail::SequenceNode>();
  Sequence sequence(node);
  nodes_.push_back(std::move(node));
  return sequence;
}

void TweenManager::Advance(const Time& time) {
  if (advancing_) {
    std::fprintf(stderr, "tween: Advance called from inside a tween; ignored\n");
    return;
  }
  advancing_ = true;
  // Tweens created by callbacks during this pass wait for the next one; indexes, not
  // iterators, since they are appended to nodes_ meanwhile.
  const std::size_t count = nodes_.size();
  for (std::size_t i = 0; i < count; ++i) {
    auto node = nodes_[i];  // keeps it alive through its own callbacks
    if (node->status != TweenNode::Status::Active || node->parent) continue;
    const double now = node->realTime ? time.realTime : time.time;
    if (!node->seen) {
      node->seen = true;
      node->anchor = now;
    }
    detail::Guarded(*node, [&] { detail::Step(*node, now - node->anchor); });
  }
  advancing_ = false;
  std::erase_if(nodes_, [](const auto& n) {
    return n->status == TweenNode::Status::Dead || n->parent != nullptr;
  });
}

void TweenManager::Kill(const TweenHandle& tween, bool complete) {
  auto node = tween.node_.lock();
  if (!node || node->status != TweenNode::Status::Active) return;
  if (!complete) {
    detail::End(*node);
    return;
  }
  detail::Guarded(*node, [&] { detail::CompleteNow(*node); });
}

void TweenManager::KillTarget(const void* key, bool complete) {
  if (!key) return;
  // Collected first: completions may create or kill tweens while these are ended.
  std::vector<std::shared_ptr<TweenNode>> matches;
  auto collect = [&](const std::shared_ptr<TweenNode>& n) {
    if (n->key == key && n->status == TweenNode::Status::Active) matches.push_back(n);
  };
  for (const auto& n : nodes_) {
    if (n->parent) continue;
    collect(n);
    n->ForEachChild(collect);
  }
  for (const auto& n : matches)
    Kill(TweenHandle(n), complete);
}

std::size_t TweenManager::ActiveCount() const {
  return static_cast<std::size_t>(std::count_if(nodes_.begin(), nodes_.end(), [](const auto& n) {
    return n->status != TweenNode::Status::Dead && !n->parent;
  }));
}

}  // namespace engine
