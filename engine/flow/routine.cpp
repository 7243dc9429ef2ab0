/*
 * Runs each routine as a stack of coroutine frames held in a shared state. Starting one steps it
 * at once; later, each frame phase steps those whose wait is over. A step leaves the new wait in
 * the innermost promise, where the next due check reads it. Stopping only sets a flag, and a sweep
 * outside any step drops the state.
 */
#include "engine/flow/routine.h"

#include <cstdio>
#include <exception>

namespace engine {

namespace detail {

Routine RoutinePromise::get_return_object() noexcept {
  return Routine(RoutineCoro::from_promise(*this));
}

// Takes the frame from its Routine, which would otherwise destroy it too; Step moves the raw
// handle onto the stack, which then owns it.
std::suspend_always RoutinePromise::await_transform(Routine&& nested) {
  wait = nested.Release();
  return {};
}

}  // namespace detail

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (coro_) coro_.destroy();
    coro_ = std::exchange(other.coro_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (coro_) coro_.destroy();
}

bool RoutineHandle::IsRunning() const {
  auto s = state_.lock();
  return s && !s->stopped && !s->finished;
}

void RoutineHandle::Stop() {
  if (auto s = state_.lock()) s->stopped = true;
}

RoutineState::~RoutineState() {
  // Innermost first, since a nested routine may refer to its parent's locals.
  for (auto it = stack.rbegin(); it != stack.rend(); ++it)
    it->destroy();
}

RoutineRunner::~RoutineRunner() = default;

RoutineHandle RoutineRunner::Start(const void* owner, Routine routine, const Time& time) {
  if (!routine.valid()) return {};
  auto state = std::make_shared<RoutineState>();
  state->owner = owner;
  state->stack.push_back(routine.Release());
  // Listed before the first step, so that a StopAll from inside that step finds it.
  routines_.push_back(state);
  Step(*state, time);
  if (state->finished || state->stopped) return {};
  return RoutineHandle(state);
}

void RoutineRunner::StopAll(const void* owner) {
  for (auto& r : routines_) {
    if (r->owner == owner) r->stopped = true;
  }
  // Inside a step the frame being run may belong to this owner, so freeing waits for a later
  // sweep.
  if (depth_ == 0) Sweep();
}

bool RoutineRunner::IsDue(const RoutineState& r, Phase phase, const Time& time) const {
  if (r.stopped || r.finished || r.stack.empty()) return false;
  const auto& wait = r.stack.back().promise().wait;
  // No frame check: a wait begun earlier in this frame may end in it.
  if (phase == Phase::EndOfFrame) return std::holds_alternative<EndOfFrame>(wait);
  if (std::holds_alternative<EndOfFrame>(wait)) return false;
  // Every other wait resumes no earlier than the frame after the one it began in.
  if (time.frameCount <= r.waitFrame) return false;
  if (auto* s = std::get_if<WaitSeconds>(&wait)) {
    return time.time - r.waitStart + Time::kWaitTolerance >= s->seconds;
  }
  if (auto* s = std::get_if<WaitRealSeconds>(&wait)) {
    return time.realTime - r.waitStart + Time::kWaitTolerance >= s->seconds;
  }
  // An empty function counts as over; calling it would throw.
  if (auto* u = std::get_if<WaitUntil>(&wait)) return !u->done || u->done();
  if (auto* w = std::get_if<WaitWhile>(&wait)) return !w->busy || !w->busy();
  return true;  // NextFrame, or a plain co_await of nothing
}

void RoutineRunner::Step(RoutineState& r, const Time& time) {
  ++depth_;
  while (!r.stack.empty() && !r.finished) {
    auto coro = r.stack.back();
    coro.promise().wait = std::monostate{};
    coro.resume();
    if (coro.done()) {
      if (auto error = coro.promise().error) {
        try {
          std::rethrow_exception(error);
        } catch (const std::exception& e) {
          std::fprintf(stderr, "routine: ended by an error: %s\n", e.what());
        } catch (...) {
          std::fprintf(stderr, "routine: ended by an unknown error\n");
        }
        // The error is not passed to a parent: the whole stack ends, and its frames stay until the
        // state is freed.
        r.finished = true;
        break;
      }
      coro.destroy();
      r.stack.pop_back();
      if (r.stack.empty()) r.finished = true;
      // The parent continues in the same step, unless the routine was stopped meanwhile.
      if (r.stopped) break;
      continue;
    }
    auto& wait = coro.promise().wait;
    // When A awaits B, the stack grows from [A] to [A, B] and the loop runs B at once; when B ends
    // it is popped and A resumes.
    if (auto* nested = std::get_if<detail::RoutineCoro>(&wait)) {
      auto child = *nested;
      wait = NextFrame{};  // the parent itself waits on the child, never on a timer
      r.stack.push_back(child);
      if (r.stopped) break;
      continue;
    }
    r.waitFrame = time.frameCount;
    // Must be the clock IsDue compares with: 2 real seconds begun at realTime 10 end at 12,
    // whatever the time scale.
    r.waitStart = std::holds_alternative<WaitRealSeconds>(wait) ? time.realTime : time.time;
    break;
  }
  --depth_;
}

void RoutineRunner::Resume(const Time& time) {
  // Routines started during this phase already ran their first step; they are not revisited.
  const std::size_t count = routines_.size();
  // By index, because a step may start routines and reallocate the vector.
  for (std::size_t i = 0; i < count; ++i) {
    auto r = routines_[i];  // keeps the state alive if the step stops its own owner
    if (IsDue(*r, Phase::Main, time)) Step(*r, time);
  }
  Sweep();
}

void RoutineRunner::ResumeEndOfFrame(const Time& time) {
  const std::size_t count = routines_.size();
  for (std::size_t i = 0; i < count; ++i) {
    auto r = routines_[i];
    if (IsDue(*r, Phase::EndOfFrame, time)) Step(*r, time);
  }
  Sweep();
}

std::size_t RoutineRunner::RunningCount() const {
  std::size_t n = 0;
  for (const auto& r : routines_)
    n += (!r->stopped && !r->finished) ? 1 : 0;
  return n;
}

void RoutineRunner::Sweep() {
  if (depth_ > 0) return;
  std::erase_if(routines_, [](const auto& r) { return r->stopped || r->finished; });
}

}  // namespace engine
