// Frame routines: resumable steps started on a component and resumed by the frame loop.
//
//   engine::Routine Blink(Image* img) {
//     while (true) { img->SetVisible(!img->visible()); co_await engine::WaitSeconds{0.5f}; }
//   }
//   handle_ = StartRoutine(Blink(img));
//
// Rules: the first step runs inside the call that starts it; a wait set in one frame resumes in
// a later frame (end-of-frame waits may resume in the same frame); stopping by handle, or all
// routines of an owner, never resumes them again; a routine stopped from inside its own step
// finishes that step; `co_await OtherRoutine()` runs the nested routine's first step at once and
// continues when it ends. An exception thrown by a routine ends it with one line on stderr.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/time.h"

namespace engine {

struct NextFrame {};
struct EndOfFrame {};
struct WaitSeconds {  // scaled game seconds
  float seconds = 0;
};
struct WaitRealSeconds {  // real seconds, unaffected by the time scale
  float seconds = 0;
};
struct WaitUntil {
  std::function<bool()> done;
};
struct WaitWhile {
  std::function<bool()> busy;
};

class Routine;

namespace detail {

struct RoutinePromise;
using RoutineCoro = std::coroutine_handle<RoutinePromise>;

// What a suspended step waits for. The nested routine is held as a coroutine handle.
using RoutineWait = std::variant<std::monostate, NextFrame, EndOfFrame, WaitSeconds,
                                 WaitRealSeconds, WaitUntil, WaitWhile, RoutineCoro>;

struct RoutinePromise {
  RoutineWait wait;
  std::exception_ptr error;

  Routine get_return_object() noexcept;
  std::suspend_always initial_suspend() noexcept { return {}; }
  std::suspend_always final_suspend() noexcept { return {}; }
  void return_void() noexcept {}
  void unhandled_exception() noexcept { error = std::current_exception(); }

  template <class W>
  std::suspend_always await_transform(W w) {
    wait = std::move(w);
    return {};
  }
  std::suspend_always await_transform(Routine&& nested);
};

}  // namespace detail

// Owns a not-yet-started routine coroutine. Move-only; a Routine that is never started is
// destroyed without running.
class Routine {
 public:
  using promise_type = detail::RoutinePromise;

  Routine() = default;
  explicit Routine(detail::RoutineCoro coro) : coro_(coro) {}
  Routine(Routine&& other) noexcept : coro_(std::exchange(other.coro_, {})) {}
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  bool valid() const { return static_cast<bool>(coro_); }
  detail::RoutineCoro Release() { return std::exchange(coro_, {}); }

 private:
  detail::RoutineCoro coro_;
};

struct RoutineState;

// A weak reference to a started routine. Empty, finished and stopped handles all read as not
// running; stopping them does nothing.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<RoutineState> state) : state_(std::move(state)) {}

  bool IsRunning() const;
  void Stop();
  void Reset() { state_.reset(); }
  explicit operator bool() const { return IsRunning(); }

 private:
  std::weak_ptr<RoutineState> state_;
};

struct RoutineState {
  const void* owner = nullptr;
  std::vector<detail::RoutineCoro> stack;  // outermost first; the last one is running
  std::uint64_t waitFrame = 0;             // frame in which the current wait began
  double waitStart = 0;                    // game or real time at which it began
  bool stopped = false;
  bool finished = false;

  ~RoutineState();
};

// Runs the routines of one engine. Not thread-safe: main thread only.
class RoutineRunner {
 public:
  RoutineRunner() = default;
  RoutineRunner(const RoutineRunner&) = delete;
  RoutineRunner& operator=(const RoutineRunner&) = delete;
  ~RoutineRunner();

  // Runs the first step now, with `time` as the current frame's clock. Returns an empty handle
  // when the routine is empty or ends within its first step.
  RoutineHandle Start(const void* owner, Routine routine, const Time& time);

  // Ends every routine started with `owner` (its object was deactivated or destroyed).
  void StopAll(const void* owner);

  // Frame phase: resume routines whose frame, seconds or predicate wait is over.
  void Resume(const Time& time);
  // Frame phase: resume routines waiting for the end of the frame.
  void ResumeEndOfFrame(const Time& time);

  std::size_t RunningCount() const;

 private:
  enum class Phase { Main, EndOfFrame };

  bool IsDue(const RoutineState& r, Phase phase, const Time& time) const;
  // Resumes the innermost coroutine and follows nested starts and ends within the same step.
  void Step(RoutineState& r, const Time& time);
  void Sweep();

  std::vector<std::shared_ptr<RoutineState>> routines_;
  int depth_ = 0;  // > 0 while a step runs: routines are only freed outside steps
};

}  // namespace engine
