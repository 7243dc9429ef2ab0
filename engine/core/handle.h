// Weak references to objects and components: they read as empty once the target is destroyed,
// so a routine, task or tween that outlives its target never dangles.
#pragma once

#include <memory>

namespace engine {

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  explicit Ref(std::weak_ptr<T> target) : target_(std::move(target)) {}
  template <class U>
  Ref(const Ref<U>& other) : target_(other.weak()) {}

  // The target, or nullptr once it was destroyed. Valid until the end of the current frame.
  T* get() const { return target_.lock().get(); }
  T* operator->() const { return get(); }
  explicit operator bool() const { return !target_.expired(); }
  bool expired() const { return target_.expired(); }
  void reset() { target_.reset(); }
  const std::weak_ptr<T>& weak() const { return target_; }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  std::weak_ptr<T> target_;
};

}  // namespace engine
