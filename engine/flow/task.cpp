#include "engine/flow/task.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine {

namespace detail {

TaskStateBase::~TaskStateBase() {
  if (status != TaskStatus::Faulted || observed || !error) return;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "task: ended by an error: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "task: ended by an unknown error\n");
  }
}

void TaskStateBase::Fail(std::exception_ptr e) noexcept {
  error = e;
  try {
    std::rethrow_exception(e);
  } catch (const TaskCanceled&) {
    status = TaskStatus::Canceled;
  } catch (...) {
    status = TaskStatus::Faulted;
  }
}

void WaitAwaiter::Suspend(TaskScheduler& scheduler, std::coroutine_handle<> h) {
  const Time& now = scheduler.clock();
  handle_ = h;
  frame_ = now.frameCount;
  if (kind_ == WaitKind::Seconds) deadline_ = now.time + seconds_;
  if (kind_ == WaitKind::RealSeconds) deadline_ = now.realTime + seconds_;
  scheduler.waiters_.push_back(this);
}

void WaitAwaiter::await_resume() {
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
  if (token_.IsCancellationRequested()) throw TaskCanceled();
}

}  // namespace detail

namespace {

float ValidSeconds(float seconds) {
  if (seconds >= 0) return seconds;  // also lets +infinity through: a wait for a cancel only
  std::fprintf(stderr, "task: delay of %g s counted as 0\n", static_cast<double>(seconds));
  return 0;
}

}  // namespace

detail::WaitAwaiter Delay(float seconds, CancellationToken token) {
  return {detail::WaitKind::Seconds, ValidSeconds(seconds), {}, std::move(token)};
}

detail::WaitAwaiter DelayReal(float seconds, CancellationToken token) {
  return {detail::WaitKind::RealSeconds, ValidSeconds(seconds), {}, std::move(token)};
}

detail::WaitAwaiter WaitNextFrame(CancellationToken token) {
  return {detail::WaitKind::NextFrame, 0, {}, std::move(token)};
}

detail::WaitAwaiter WaitEndOfFrame(CancellationToken token) {
  return {detail::WaitKind::EndOfFrame, 0, {}, std::move(token)};
}

detail::WaitAwaiter Until(std::function<bool()> done, CancellationToken token) {
  return {detail::WaitKind::Until, 0, std::move(done), std::move(token)};
}

TaskScheduler::~TaskScheduler() {
  destroying_ = true;
  // The waiters live in the frames about to go; nothing may resume them.
  waiters_.clear();
  // Destroying a frame runs its locals' destructors, which may start tasks: Launch destroys
  // those at once while destroying_ is set.
  auto roots = std::move(roots_);
  for (auto root : roots)
    root.destroy();
}

const Time& TaskScheduler::clock() const {
  static const Time kStart{};
  return clock_ ? *clock_ : kStart;
}

void TaskScheduler::Launch(std::coroutine_handle<> root) {
  if (destroying_) {
    root.destroy();
    return;
  }
  roots_.push_back(root);
  ++depth_;
  root.resume();
  --depth_;
  Sweep();
}

void TaskScheduler::Resume(const Time& time) {
  RunPhase(Phase::Main, time);
}

void TaskScheduler::ResumeEndOfFrame(const Time& time) {
  RunPhase(Phase::EndOfFrame, time);
}

void TaskScheduler::ResumeEndOfFrame() {
  RunPhase(Phase::EndOfFrame, clock());
}

bool TaskScheduler::IsDue(detail::WaitAwaiter& w, Phase phase, const Time& time) const {
  if (w.token_.IsCancellationRequested()) return true;
  if (w.kind_ == detail::WaitKind::EndOfFrame) return phase == Phase::EndOfFrame;
  // Every other wait resumes no earlier than the frame after the one it began in, so Delay(0)
  // and NextFrame from a per-frame hook wait for the next frame, as they do from a task step.
  if (phase != Phase::Main || time.frameCount <= w.frame_) return false;
  switch (w.kind_) {
    case detail::WaitKind::Seconds:
      return time.time + Time::kWaitTolerance >= w.deadline_;
    case detail::WaitKind::RealSeconds:
      return time.realTime + Time::kWaitTolerance >= w.deadline_;
    case detail::WaitKind::Until:
      try {
        return !w.done_ || w.done_();
      } catch (...) {
        w.error_ = std::current_exception();  // rethrown inside the task, not here
        return true;
      }
    default:
      return true;
  }
}

void TaskScheduler::RunPhase(Phase phase, const Time& time) {
  if (inPhase_ || depth_ > 0) {
    std::fprintf(stderr, "task: a resume phase was started from inside a task; ignored\n");
    return;
  }
  clock_ = &time;
  inPhase_ = true;
  // Waits begun during this phase land in the fresh waiters_ and are not visited until the
  // next phase; the ones not due are put back in front of them to keep the order waits began.
  std::vector<detail::WaitAwaiter*> current;
  current.swap(waiters_);
  std::vector<detail::WaitAwaiter*> kept;
  kept.reserve(current.size());
  for (auto* w : current) {
    if (!IsDue(*w, phase, time)) {
      kept.push_back(w);
      continue;
    }
    ++depth_;
    w->handle_.resume();  // w is gone after this when the task moved on
    --depth_;
  }
  kept.insert(kept.end(), waiters_.begin(), waiters_.end());
  waiters_ = std::move(kept);
  inPhase_ = false;
  Sweep();
}

void TaskScheduler::Sweep() {
  if (depth_ > 0 || sweeping_ || destroying_) return;
  sweeping_ = true;
  // A destroyed frame's destructors may start tasks that end at once: go until none is left.
  while (true) {
    auto firstDone = std::stable_partition(roots_.begin(), roots_.end(),
                                           [](std::coroutine_handle<> h) { return !h.done(); });
    if (firstDone == roots_.end()) break;
    std::vector<std::coroutine_handle<>> done(firstDone, roots_.end());
    roots_.erase(firstDone, roots_.end());
    for (auto h : done)
      h.destroy();
  }
  sweeping_ = false;
}

std::size_t TaskScheduler::RunningCount() const {
  return static_cast<std::size_t>(
      std::count_if(roots_.begin(), roots_.end(), [](auto h) { return !h.done(); }));
}

}  // namespace engine
