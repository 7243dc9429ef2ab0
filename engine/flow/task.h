// Async tasks: C++20 coroutines that are not bound to an object and wait on time, frames,
// predicates, other tasks or operations that finish later.
//
//   engine::Task<int> CountdownAsync(engine::CancellationToken token) {
//     co_await engine::Delay(1.5f, token);       // scaled game seconds
//     co_await engine::WaitEndOfFrame(token);
//     co_return 3;
//   }
//   engine::Task<> ShowAsync(engine::CancellationToken token) {
//     int n = co_await CountdownAsync(token);    // runs the child now, continues when it ends
//     ...
//   }
//   tasks.Forget(ShowAsync(cancel_.Token()));
//
// Rules:
// - A Task does nothing until it is started (Forget, Start) or awaited by another task; one that
//   is never started is destroyed without running. Its first step runs inside the call.
// - An awaited child runs at once on its parent's scheduler; its value or error comes back
//   out of the co_await.
// - Every wait started in a frame resumes in a later frame's resume phase (Resume), except
//   WaitEndOfFrame, which resumes at the next ResumeEndOfFrame. A wait never resumes inside
//   the call that awaits it, and waits begun while a phase runs wait for the next phase.
// - Until's predicate is first checked at the resume phase of the next frame, then once a frame;
//   it is the hook for work that completes later (web requests, SDK callbacks handed over to
//   the main thread): poll the operation's "done" flag.
// - A cancelled token ends the wait at the next resume phase (either phase) by throwing
//   TaskCanceled in the task; a token already cancelled when awaited throws at once. The
//   cancellation unwinds the awaiting parents too, unless one catches it.
// - Forget swallows TaskCanceled; any other error that nobody awaited is reported as one line
//   on stderr ("task: ...") and never reaches the caller of Resume, Start or Forget.
// - Destroying the scheduler destroys every suspended task (their locals are destroyed, no
//   code after the co_await runs).
// Main thread only.
#pragma once

#include <concepts>
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/time.h"
#include "engine/flow/cancellation.h"

namespace engine {

// Thrown inside a task when a token it waits with is cancelled.
class TaskCanceled : public std::exception {
 public:
  const char* what() const noexcept override { return "task canceled"; }
};

enum class TaskStatus { Pending, Succeeded, Canceled, Faulted };

class TaskScheduler;
template <class T = void>
class Task;
template <class T = void>
class TaskHandle;

namespace detail {

// Shared by a started task and its handles.
struct TaskStateBase {
  TaskStatus status = TaskStatus::Pending;
  std::exception_ptr error;
  bool observed = false;  // an awaiter received the error

  TaskStateBase() = default;
  TaskStateBase(const TaskStateBase&) = delete;
  TaskStateBase& operator=(const TaskStateBase&) = delete;
  // Reports an error that no awaiter received.
  ~TaskStateBase();

  // Records how the task ended: TaskCanceled as Canceled, anything else as Faulted.
  void Fail(std::exception_ptr e) noexcept;
};

template <class T>
struct TaskState : TaskStateBase {
  std::optional<T> value;
};
template <>
struct TaskState<void> : TaskStateBase {};

struct TaskPromiseBase {
  TaskScheduler* scheduler = nullptr;
  std::coroutine_handle<> continuation;  // the awaiting parent; empty for a started task
  std::exception_ptr error;

  std::suspend_always initial_suspend() noexcept { return {}; }
  void unhandled_exception() noexcept { error = std::current_exception(); }
};

template <class P>
concept TaskPromiseType = std::derived_from<P, TaskPromiseBase>;

// At the end of a task: publish the outcome, then continue the parent (symmetric transfer,
// so deep chains of awaited children do not grow the stack).
struct FinalAwaiter {
  bool await_ready() noexcept { return false; }
  template <class P>
  std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
    auto& p = h.promise();
    p.Publish();
    if (p.continuation) return p.continuation;
    return std::noop_coroutine();
  }
  void await_resume() noexcept {}
};

template <class T>
struct TaskPromise : TaskPromiseBase {
  std::optional<T> value;
  std::shared_ptr<TaskState<T>> state;  // set when started by a scheduler

  TaskPromise() = default;
  TaskPromise(const TaskPromise&) = delete;
  TaskPromise& operator=(const TaskPromise&) = delete;
  // A task destroyed before it ended (its scheduler went away) reads as cancelled.
  ~TaskPromise() {
    if (state && state->status == TaskStatus::Pending) state->status = TaskStatus::Canceled;
  }

  Task<T> get_return_object() noexcept;
  FinalAwaiter final_suspend() noexcept { return {}; }
  template <class U>
  requires std::convertible_to<U&&, T>
  void return_value(U&& v) { value.emplace(std::forward<U>(v)); }
  void Publish() noexcept {
    if (!state) return;
    if (error) {
      state->Fail(error);
    } else {
      state->value = std::move(value);
      state->status = TaskStatus::Succeeded;
    }
  }
};

template <>
struct TaskPromise<void> : TaskPromiseBase {
  std::shared_ptr<TaskState<void>> state;

  TaskPromise() = default;
  TaskPromise(const TaskPromise&) = delete;
  TaskPromise& operator=(const TaskPromise&) = delete;
  ~TaskPromise() {
    if (state && state->status == TaskStatus::Pending) state->status = TaskStatus::Canceled;
  }

  Task<void> get_return_object() noexcept;
  FinalAwaiter final_suspend() noexcept { return {}; }
  void return_void() noexcept {}
  void Publish() noexcept {
    if (!state) return;
    if (error) {
      state->Fail(error);
    } else {
      state->status = TaskStatus::Succeeded;
    }
  }
};

// co_await of a child Task: the child runs now on the parent's scheduler.
template <class T>
struct ChildAwaiter {
  std::coroutine_handle<TaskPromise<T>> child;

  bool await_ready() const noexcept { return !child || child.done(); }
  template <TaskPromiseType P>
  std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
    child.promise().scheduler = parent.promise().scheduler;
    child.promise().continuation = parent;
    return child;
  }
  T await_resume() {
    if (!child) throw std::logic_error("awaited an empty task");
    auto& p = child.promise();
    if (p.error) std::rethrow_exception(p.error);
    if constexpr (!std::is_void_v<T>) {
      if (!p.value) throw std::logic_error("awaited a task twice");
      return std::move(*p.value);
    }
  }
};

enum class WaitKind { NextFrame, EndOfFrame, Seconds, RealSeconds, Until };

// The one awaitable the scheduler knows: it registers itself and is resumed by a phase.
// Lives in the awaiting task's frame while suspended.
class WaitAwaiter {
 public:
  WaitAwaiter(WaitKind kind, double seconds, std::function<bool()> done, CancellationToken token)
      : kind_(kind), seconds_(seconds), done_(std::move(done)), token_(std::move(token)) {}

  bool await_ready() const noexcept { return token_.IsCancellationRequested(); }
  template <TaskPromiseType P>
  void await_suspend(std::coroutine_handle<P> h) {
    Suspend(*h.promise().scheduler, h);
  }
  // Throws TaskCanceled when the token was cancelled, or the predicate's own error.
  void await_resume();

 private:
  friend class engine::TaskScheduler;
  void Suspend(TaskScheduler& scheduler, std::coroutine_handle<> h);

  WaitKind kind_;
  double seconds_;
  std::function<bool()> done_;
  CancellationToken token_;
  std::coroutine_handle<> handle_;
  std::uint64_t frame_ = 0;  // frame in which the wait began
  double deadline_ = 0;      // game or real seconds
  std::exception_ptr error_;
};

// co_await of a TaskHandle: polls the started task once a frame, like Until.
template <class T>
struct HandleAwaiter {
  std::shared_ptr<TaskState<T>> state;
  WaitAwaiter poll;

  explicit HandleAwaiter(std::shared_ptr<TaskState<T>> s)
      : state(std::move(s)),
        poll(WaitKind::Until, 0,
             [raw = state.get()] { return !raw || raw->status != TaskStatus::Pending; }, {}) {}

  bool await_ready() const noexcept { return !state || state->status != TaskStatus::Pending; }
  template <TaskPromiseType P>
  void await_suspend(std::coroutine_handle<P> h) {
    poll.await_suspend(h);
  }
  T await_resume() {
    if (!state) throw TaskCanceled();
    switch (state->status) {
      case TaskStatus::Succeeded:
        break;
      case TaskStatus::Faulted:
        state->observed = true;
        std::rethrow_exception(state->error);
      default:
        throw TaskCanceled();
    }
    if constexpr (!std::is_void_v<T>) return *state->value;
  }
};

}  // namespace detail

// A coroutine that returns T (or nothing). Move-only; owns its frame until it ends.
template <class T>
class [[nodiscard]] Task {
 public:
  using promise_type = detail::TaskPromise<T>;
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  Task(Task&& other) noexcept : coro_(std::exchange(other.coro_, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      if (coro_) coro_.destroy();
      coro_ = std::exchange(other.coro_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() {
    if (coro_) coro_.destroy();
  }

  // False for a default-constructed or moved-from task.
  bool valid() const { return static_cast<bool>(coro_); }

  // Only inside another task: runs this one now and yields its value (or rethrows its error).
  detail::ChildAwaiter<T> operator co_await() && noexcept { return {coro_}; }

 private:
  friend class TaskScheduler;
  friend struct detail::TaskPromise<T>;
  explicit Task(Handle coro) : coro_(coro) {}
  Handle Release() { return std::exchange(coro_, {}); }

  Handle coro_;
};

namespace detail {
template <class T>
Task<T> TaskPromise<T>::get_return_object() noexcept {
  return Task<T>(Task<T>::Handle::from_promise(*this));
}
inline Task<void> TaskPromise<void>::get_return_object() noexcept {
  return Task<void>(Task<void>::Handle::from_promise(*this));
}
}  // namespace detail

// A shared view of a started task. Copyable; an empty handle reads as cancelled.
template <class T>
class TaskHandle {
 public:
  TaskHandle() = default;

  TaskStatus status() const { return state_ ? state_->status : TaskStatus::Canceled; }
  bool IsDone() const { return status() != TaskStatus::Pending; }
  // The value of a task that succeeded; nullptr while pending or when it did not.
  const T* Result() const requires(!std::is_void_v<T>) {
    return state_ && state_->status == TaskStatus::Succeeded ? &*state_->value : nullptr;
  }

  // Only inside a task: waits (polled each frame) for the started task and yields a copy of its
  // value; rethrows its error, or TaskCanceled if it was cancelled.
  detail::HandleAwaiter<T> operator co_await() const { return detail::HandleAwaiter<T>(state_); }

 private:
  friend class TaskScheduler;
  explicit TaskHandle(std::shared_ptr<detail::TaskState<T>> state) : state_(std::move(state)) {}

  std::shared_ptr<detail::TaskState<T>> state_;
};

// Waits `seconds` of scaled game time (never ends while the time scale is 0). Negative or NaN
// waits count as 0 (with one line on stderr); a 0 wait still resumes in the next frame.
detail::WaitAwaiter Delay(float seconds, CancellationToken token = {});
// Waits `seconds` of real time (Time::realTime), unaffected by the time scale.
detail::WaitAwaiter DelayReal(float seconds, CancellationToken token = {});
// Resumes at the resume phase of the next frame.
detail::WaitAwaiter WaitNextFrame(CancellationToken token = {});
// Resumes at the next end-of-frame phase (the same frame's, unless awaited during it).
detail::WaitAwaiter WaitEndOfFrame(CancellationToken token = {});
// Resumes once `done` returns true, checked once a frame from the next frame on. An empty
// function counts as done; an exception from it ends the task with that error.
detail::WaitAwaiter Until(std::function<bool()> done, CancellationToken token = {});

// Runs the tasks of one engine, driven by the frame loop (or by a test with its own Time).
class TaskScheduler {
 public:
  TaskScheduler() = default;
  // `clock` must outlive the scheduler; it is where waits read the current time.
  explicit TaskScheduler(const Time& clock) : clock_(&clock) {}
  TaskScheduler(const TaskScheduler&) = delete;
  TaskScheduler& operator=(const TaskScheduler&) = delete;
  ~TaskScheduler();

  // Sets the clock that waits begun outside a phase read; Resume also sets it. Until set, the
  // clock reads frame 0 at time 0.
  void SetClock(const Time& clock) { clock_ = &clock; }

  // Runs the task's first step now and returns a handle to its outcome. An empty task gives
  // an empty handle.
  template <class T>
  TaskHandle<T> Start(Task<T> task);
  // Start without a handle: cancellation ends it silently, other errors are reported.
  template <class T>
  void Forget(Task<T> task) {
    (void)Start(std::move(task));
  }

  // Frame phase (after the per-frame hooks): resumes tasks whose frame, delay or predicate wait
  // is over, and those whose token was cancelled. `time` becomes the clock and must outlive
  // the next phase. Calling it from inside a task does nothing (one line on stderr).
  void Resume(const Time& time);
  // Frame phase (after drawing): resumes tasks waiting for the end of the frame.
  void ResumeEndOfFrame(const Time& time);
  void ResumeEndOfFrame();

  // Tasks started and not yet ended, children not counted.
  std::size_t RunningCount() const;

 private:
  friend class detail::WaitAwaiter;
  enum class Phase { Main, EndOfFrame };

  const Time& clock() const;
  void Launch(std::coroutine_handle<> root);
  void RunPhase(Phase phase, const Time& time);
  bool IsDue(detail::WaitAwaiter& w, Phase phase, const Time& time) const;
  // Frees ended tasks; only outside steps, since freeing runs the tasks' destructors.
  void Sweep();

  const Time* clock_ = nullptr;
  std::vector<std::coroutine_handle<>> roots_;  // owned: one per Start
  std::vector<detail::WaitAwaiter*> waiters_;   // in the order the waits began
  int depth_ = 0;                               // > 0 while a task step runs
  bool inPhase_ = false;
  bool sweeping_ = false;
  bool destroying_ = false;
};

template <class T>
TaskHandle<T> TaskScheduler::Start(Task<T> task) {
  auto coro = task.Release();
  if (!coro) return {};
  auto state = std::make_shared<detail::TaskState<T>>();
  coro.promise().state = state;
  coro.promise().scheduler = this;
  Launch(coro);
  return TaskHandle<T>(std::move(state));
}

}  // namespace engine
