/*
 * Pins down how Event keeps and calls its handlers: in the order they were added, duplicates
 * included, with removal by owner and method, by owner alone, by the id from Add, or all at once.
 * The harder half changes the list while Raise is walking it. A removal counts at once, so a
 * handler not yet reached is skipped, while an added handler waits for the next raise. Listeners
 * write to a shared log, so both the order and the number of calls are checked.
 */
#include "engine/core/event.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace engine {
namespace {

// A handler that can also remove other listeners, or itself, from inside the raise. It owns none
// of what it points to.
struct Listener {
  std::vector<std::string>* log = nullptr;
  std::string name;
  Event<int>* event = nullptr;
  std::vector<Listener*> toRemove;

  void OnValue(int v) {
    // Logged before the removals, so a listener that removes itself still shows up for this raise.
    log->push_back(name + std::to_string(v));
    for (Listener* l : toRemove)
      event->Remove(l, &Listener::OnValue);
  }
  void OnOther(int) { log->push_back(name + "-other"); }
};

TEST(Event, AddRemoveByOwnerAndMethod) {
  std::vector<std::string> log;
  Event<int> event;
  Listener a{&log, "a", &event, {}};
  event.Add(&a, &Listener::OnValue);
  event.Add(&a, &Listener::OnOther);
  // Add does not look for an equal entry, so this one gets its own place at the end.
  event.Add(&a, &Listener::OnValue);  // twice is twice
  event.Raise(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "a-other", "a1"}));

  log.clear();
  event.Remove(&a, &Listener::OnValue);  // removes one of the two
  event.Raise(2);
  // The order shows that the earliest of the two went: removing the later one would have left a2
  // before a-other.
  EXPECT_EQ(log, (std::vector<std::string>{"a-other", "a2"}));

  event.Remove(&a, &Listener::OnValue);
  event.Remove(&a, &Listener::OnOther);
  event.Remove(&a, &Listener::OnOther);  // nothing left to remove: no effect
  EXPECT_FALSE(event.HasHandlers());
}

// Handlers registered in order a, b, c; the one at `remover` removes the listed ones mid-raise.
struct MidRaiseCase {
  const char* name;
  // Index into the three listeners, as are the entries of removed: 0 is a, 1 is b, 2 is c.
  int remover;
  std::vector<int> removed;
  std::vector<std::string> firstRaise;
  std::vector<std::string> secondRaise;
};

void PrintTo(const MidRaiseCase& c, std::ostream* out) {
  *out << c.name;
}

class EventMidRaise : public ::testing::TestWithParam<MidRaiseCase> {};

TEST_P(EventMidRaise, RemovedHandlersAreSkippedAndNothingRunsTwice) {
  const auto& param = GetParam();
  std::vector<std::string> log;
  Event<int> event;
  // The address of each element is its owner key in the event, so the array must stay in place
  // while they are registered.
  Listener l[3] = {{&log, "a", &event, {}}, {&log, "b", &event, {}}, {&log, "c", &event, {}}};
  for (int i : param.removed)
    l[param.remover].toRemove.push_back(&l[i]);
  for (auto& x : l)
    event.Add(&x, &Listener::OnValue);

  event.Raise(1);
  EXPECT_EQ(log, param.firstRaise);
  log.clear();
  // Stops further removals, so the second raise shows just what the first one left registered.
  for (auto& x : l)
    x.toRemove.clear();
  event.Raise(2);
  EXPECT_EQ(log, param.secondRaise);
}

// BRemovesA and ARemovesItself guard against shifting: if the list closed up during the raise, the
// next handler would slide into the current index and be passed over. The expected c1 and b1 show
// that it still runs.
INSTANTIATE_TEST_SUITE_P(
    Cases, EventMidRaise,
    ::testing::Values(MidRaiseCase{"BRemovesA", 1, {0}, {"a1", "b1", "c1"}, {"b2", "c2"}},
                      MidRaiseCase{"BRemovesC", 1, {2}, {"a1", "b1"}, {"a2", "b2"}},
                      MidRaiseCase{"CRemovesAAndB", 2, {0, 1}, {"a1", "b1", "c1"}, {"c2"}},
                      MidRaiseCase{"ARemovesBAndC", 0, {1, 2}, {"a1"}, {"a2"}},
                      MidRaiseCase{"ARemovesItself", 0, {0}, {"a1", "b1", "c1"}, {"b2", "c2"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Event, HandlerAddedDuringRaiseRunsFromTheNextRaise) {
  Event<> event;
  int late = 0;
  bool added = false;
  event.Add([&] {
    // Without the flag every raise would add another handler, though each would still start one
    // raise later.
    if (!added) {
      added = true;
      event.Add([&] { ++late; });
    }
  });
  event.Raise();
  EXPECT_EQ(late, 0);
  event.Raise();
  EXPECT_EQ(late, 1);
}

TEST(Event, ClearDuringRaiseStopsTheRest) {
  Event<> event;
  int calls = 0;
  event.Add([&] {
    ++calls;
    // Empties the list from inside its first handler; the second was still waiting and must not
    // run, so calls stays at 1.
    event.Clear();
  });
  event.Add([&] { ++calls; });
  event.Raise();
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(event.HasHandlers());
}

TEST(Event, RemoveAllByOwnerAndById) {
  Event<int> event;
  int a = 0, b = 0;
  // Only its address is used, as the owner key.
  const int ownerA = 0;
  event.Add([&](int) { ++a; }, &ownerA);
  const auto id = event.Add([&](int) { ++b; });
  // Matches on the owner given to Add, so the handler added without one stays and b still reaches
  // 1.
  event.RemoveAll(&ownerA);
  event.Raise(0);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  // The id picks out a lambda, which has no owner and method pair to name it by.
  event.Remove(id);
  EXPECT_FALSE(event.HasHandlers());
}

}  // namespace
}  // namespace engine
