// Cancellation for async tasks: a source that cancels and the tokens that tasks wait with.
//
//   engine::CancellationSource cancel_;  // a member: its tasks end when the owner goes away
//   tasks.Forget(BlinkAsync(cancel_.Token()));
//   cancel_.Cancel();                    // BlinkAsync ends at the next resume phase
//
// Destroying a source cancels its tokens, so a source held by an object ends that object's
// tasks with it; a task that must outlive its owner takes a token from a longer-lived source.
#pragma once

#include <atomic>
#include <memory>

namespace engine {

namespace detail {
struct CancellationState {
  std::atomic<bool> cancelled{false};
};
}  // namespace detail

// A copyable view of a source. The default token never cancels.
class CancellationToken {
 public:
  CancellationToken() = default;

  // True once the source was cancelled or destroyed; always false for a default token.
  bool IsCancellationRequested() const {
    return state_ && state_->cancelled.load(std::memory_order_acquire);
  }
  // False for a default token, which no source can cancel.
  bool CanBeCancelled() const { return state_ != nullptr; }

 private:
  friend class CancellationSource;
  explicit CancellationToken(std::shared_ptr<const detail::CancellationState> state)
      : state_(std::move(state)) {}

  std::shared_ptr<const detail::CancellationState> state_;
};

// Move-only. Cancel() may be called any number of times; cancelling never resumes anything
// inside the call: waiting tasks end at the next resume phase.
class CancellationSource {
 public:
  CancellationSource() : state_(std::make_shared<detail::CancellationState>()) {}
  CancellationSource(CancellationSource&& other) noexcept = default;
  // The source replaced by the assignment is cancelled, as if it had been destroyed.
  CancellationSource& operator=(CancellationSource&& other) noexcept {
    if (this != &other) {
      Cancel();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  CancellationSource(const CancellationSource&) = delete;
  CancellationSource& operator=(const CancellationSource&) = delete;
  ~CancellationSource() { Cancel(); }

  // Safe from any thread; a moved-from source does nothing.
  void Cancel() {
    if (state_) state_->cancelled.store(true, std::memory_order_release);
  }
  // A moved-from source reads as cancelled.
  bool IsCancellationRequested() const {
    return !state_ || state_->cancelled.load(std::memory_order_acquire);
  }
  // Tokens of a moved-from source read as cancelled.
  CancellationToken Token() const {
    if (state_) return CancellationToken(state_);
    auto cancelled = std::make_shared<detail::CancellationState>();
    cancelled->cancelled = true;
    return CancellationToken(std::move(cancelled));
  }

 private:
  std::shared_ptr<detail::CancellationState> state_;
};

}  // namespace engine
