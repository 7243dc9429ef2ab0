/*
 * Exercises the ownership rules around Connection: a handler or frame system stays registered
 * until the Connection that holds it is reset, assigned over or destroyed. Event::Add and
 * Engine::AddSystem return something a Connection can be made from; when that result is dropped,
 * the registration simply stays. The tests register a small counter or logger, end the connection
 * in some way, then raise the event or run a frame and look at who was called. Ending a connection
 * while a raise or a stage is running, and keeping one longer than its event or engine, are
 * covered as well.
 */
#include "engine/core/connection.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/event.h"

namespace engine {
namespace {

struct Counter {
  int calls = 0;
  void OnRaise() { ++calls; }
};

// What is done with the connection to one handler, and whether the handler still runs after.
struct LifetimeCase {
  const char* name;
  // Runs after the handler is registered and before the single raise. The optional lets a case end
  // the Connection's life early with reset().
  std::function<void(Event<>& event, std::optional<Connection>& held, Counter& counter)> act;
  // Sets both expectations: one call and a stored handler, or no call and an empty event.
  bool stillCalled;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LifetimeCase. Failures then show the case name instead of raw bytes.
void PrintTo(const LifetimeCase& c, std::ostream* out) {
  *out << c.name;
}

class ConnectionLifetime : public ::testing::TestWithParam<LifetimeCase> {};

TEST_P(ConnectionLifetime, HandlerStaysExactlyAsLongAsItsConnection) {
  Event<> event;
  Counter counter;
  std::optional<Connection> held;
  held.emplace(event.Add(&counter, &Counter::OnRaise));
  GetParam().act(event, held, counter);
  event.Raise();
  // Exact counts matter: a case that left two registrations behind would give 2 here.
  EXPECT_EQ(counter.calls, GetParam().stillCalled ? 1 : 0);
  // Catches a handler that is skipped but still stored in the event.
  EXPECT_EQ(event.HasHandlers(), GetParam().stillCalled);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectionLifetime,
    ::testing::Values(LifetimeCase{"Kept", [](auto&, auto&, auto&) {}, true},
                      LifetimeCase{"Destroyed", [](auto&, auto& held, auto&) { held.reset(); },
                                   false},
                      LifetimeCase{"ResetTwice",
                                   [](auto&, auto& held, auto&) {
                                     held->Reset();
                                     // The first call already removed the handler, so this one
                                     // must find nothing to do.
                                     held->Reset();
                                   },
                                   false},
                      LifetimeCase{"MovedAndTheSourceDestroyed",
                                   [](auto& event, auto& held, auto&) {
                                     // Ownership passes to a local of this lambda, so the handler
                                     // goes when the lambda returns, which is before the test
                                     // raises the event.
                                     Connection moved = std::move(*held);
                                     held.reset();  // the moved-from one no longer owns it
                                     EXPECT_TRUE(moved.connected());
                                     EXPECT_EQ(event.HandlerCount(), 1u);
                                   },  // `moved` goes here
                                   false},
                      LifetimeCase{"AssignedOver",
                                   [](auto& event, auto& held, auto& counter) {
                                     *held = event.Add(&counter,
                                                       &Counter::OnRaise);  // the first one goes
                                     // Add runs before the assignment, so two handlers exist for a
                                     // moment; the assignment then drops the older one and leaves
                                     // 1.
                                     EXPECT_EQ(event.HandlerCount(), 1u);
                                     held->Reset();
                                   },
                                   false},
                      LifetimeCase{"Released",
                                   [](auto&, auto& held, auto&) {
                                     // Gives up the handler without removing it, so the
                                     // destruction on the next line leaves it registered.
                                     held->Release();
                                     held.reset();
                                   },
                                   true},
                      LifetimeCase{"RemovedByOwnerFirst",
                                   [](auto& event, auto& held, auto& counter) {
                                     event.Remove(&counter, &Counter::OnRaise);
                                     // The handler was removed behind the connection's back, so
                                     // connected() has to reflect the event's state and not just
                                     // whether the connection was ever set.
                                     EXPECT_FALSE(held->connected());
                                     // A second handler of the same owner is not the connection's
                                     // to remove.
                                     event.Add(&counter, &Counter::OnRaise);
                                     // The new handler has the same owner and method as the old
                                     // one. A connection that removed by that pair would take it
                                     // out, and the count would be 0 instead of 1.
                                     held.reset();
                                   },
                                   true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Connection, OutlivingItsEventOrEngineDoesNothing) {
  // Both start out connected to nothing and are declared outside the inner block so that they
  // outlive what they connect to.
  Connection toEvent;
  Connection toEngine;
  {
    Event<int> event;
    toEvent = event.Add([](int) {});
    Engine engine;
    // Only needs to be something that can be registered; no frame is run here.
    struct Idle : FrameSystem {
      void RunFrameStage(Engine&) override {}
    } idle;
    toEngine = engine.AddSystem(FrameStage::Draw, &idle);
    EXPECT_TRUE(toEvent.connected());
    EXPECT_TRUE(toEngine.connected());
  }
  // The event and the engine are gone by now, so these calls, the resets below and the destructors
  // at the end of the test must not reach into them.
  EXPECT_FALSE(toEvent.connected());
  EXPECT_FALSE(toEngine.connected());
  toEvent.Reset();
  toEngine.Reset();
}

TEST(Connection, ResetMidRaiseSkipsTheHandlerInThatRaise) {
  Event<> event;
  std::vector<std::string> log;
  // Declared before the first handler, which captures it by reference, and filled only once the
  // second handler exists.
  Connection second;
  event.Add([&] {
    log.push_back("first");
    // Takes out a handler the running raise has not reached yet. In the second raise the
    // connection is already empty and this does nothing.
    second.Reset();
  });
  second = event.Add([&] { log.push_back("second"); });
  event.Raise();
  event.Raise();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "first"}));
}

// One holder takes connections from events with different argument types, since a Connection does
// not depend on the event's signature.
TEST(Connections, ClearUndoesEveryRegistrationAndTheHolderCanBeRefilled) {
  Event<> click;
  Event<int> value;
  Counter counter;
  Connections held;
  held.Add(click.Add(&counter, &Counter::OnRaise));
  held.Add(value.Add([&](int) { ++counter.calls; }));
  click.Raise();
  value.Raise(1);
  EXPECT_EQ(counter.calls, 2);
  held.Clear();
  EXPECT_TRUE(held.empty());
  EXPECT_FALSE(click.HasHandlers());
  EXPECT_FALSE(value.HasHandlers());
  held.Add(click.Add(&counter, &Counter::OnRaise));  // as a component does when activated again
  click.Raise();
  // Only click was registered again, so the count goes from 2 to 3.
  EXPECT_EQ(counter.calls, 3);
}

class LoggingSystem : public FrameSystem {
 public:
  LoggingSystem(std::vector<std::string>& log, std::string name)
      : log_(log), name_(std::move(name)) {}
  // Set by a test after construction; runs after the name is logged, so the log shows the system's
  // own turn even when this removes another one.
  std::function<void()> also;
  void RunFrameStage(Engine&) override {
    log_.push_back(name_);
    // Calling an empty std::function throws, and most runs leave it empty.
    if (also) also();
  }

 private:
  std::vector<std::string>& log_;
  std::string name_;
};

TEST(EngineSystems, ConnectionTakesTheSystemOutAndOneRemovedMidStageIsSkipped) {
  Engine engine;
  std::vector<std::string> log;
  LoggingSystem a(log, "a");
  // On the heap so that the test can destroy it while the engine is still alive.
  auto b = std::make_unique<LoggingSystem>(log, "b");
  Connection toB = engine.AddSystem(FrameStage::Input, b.get());
  Connection toA = engine.AddSystem(FrameStage::Input, &a);
  engine.RunFrame(1.0 / 60);
  // Systems of one stage run in the order they were added, here b before a, not by name.
  EXPECT_EQ(log, (std::vector<std::string>{"b", "a"}));

  // b takes a out during the stage, before a's turn: a does not run.
  log.clear();
  b->also = [&] { toA.Reset(); };
  engine.RunFrame(1.0 / 60);
  EXPECT_EQ(log, (std::vector<std::string>{"b"}));

  log.clear();
  // The engine was given a plain pointer, so b has to be unregistered before it is deleted. With a
  // already taken out, the last frame logs nothing.
  toB.Reset();
  b.reset();
  engine.RunFrame(1.0 / 60);
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace engine
