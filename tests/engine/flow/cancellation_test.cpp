#include "engine/flow/cancellation.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace engine {
namespace {

TEST(Cancellation, CancellingReachesEveryToken) {
  CancellationSource source;
  const CancellationToken first = source.Token();
  const CancellationToken copy = first;
  EXPECT_TRUE(first.CanBeCancelled());
  EXPECT_FALSE(first.IsCancellationRequested());
  source.Cancel();
  source.Cancel();  // again: nothing more happens
  EXPECT_TRUE(first.IsCancellationRequested());
  EXPECT_TRUE(copy.IsCancellationRequested());
}

// An owner's tasks end with it: destroying or replacing a source cancels its tokens, while a
// source moved elsewhere keeps them going.
TEST(Cancellation, DestroyingOrReplacingASourceCancelsMovingDoesNot) {
  std::optional<CancellationSource> owner(std::in_place);
  const CancellationToken destroyed = owner->Token();
  owner.reset();
  EXPECT_TRUE(destroyed.IsCancellationRequested());

  CancellationSource replaced;
  const CancellationToken old = replaced.Token();
  replaced = CancellationSource();
  EXPECT_TRUE(old.IsCancellationRequested());
  EXPECT_FALSE(replaced.Token().IsCancellationRequested());

  CancellationSource from;
  const CancellationToken carried = from.Token();
  CancellationSource to = std::move(from);
  from.Cancel();  // a moved-from source does nothing
  EXPECT_FALSE(carried.IsCancellationRequested());
  to.Cancel();
  EXPECT_TRUE(carried.IsCancellationRequested());
}

TEST(Cancellation, TheDefaultTokenNeverCancels) {
  const CancellationToken none;
  EXPECT_FALSE(none.CanBeCancelled());
  EXPECT_FALSE(none.IsCancellationRequested());
}

}  // namespace
}  // namespace engine
