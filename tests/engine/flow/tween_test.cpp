/*
 * Advances a TweenManager by hand and checks when tweens read their start value, set values,
 * complete and end. A tween's first advance reads its start value and starts its clock, so a 1 s
 * tween lands in the fifth 0.25 s frame. Tweens advance in creation order, and callbacks may
 * create or kill others meanwhile. A Sequence takes over the tweens appended to it and runs them
 * on its own clock. Its tests use linear easing, so that values can be worked out by hand.
 */
#include "engine/flow/tween.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {
namespace {

using Log = std::vector<std::string>;

class TweenTest : public ::testing::Test {
 protected:
  // Quarter seconds are exact in binary, so sums reach 0.5 or 1 without rounding and values can be
  // compared exactly. The step must not exceed Time::kMaxDeltaTime, or Advance would shorten it.
  void Frame(double dt = 0.25) {
    time.Advance(dt);
    tweens.Advance(time);
  }
  void Frames(int n, double dt = 0.25) {
    for (int i = 0; i < n; ++i)
      Frame(dt);
  }
  // A tween of `v` that logs its completion as `name`.
  TweenHandle Float(float& v, float end, float duration, std::string name = "") {
    // Both closures refer to `v`, which therefore has to outlive the tween. A later OnComplete
    // call replaces this logging one.
    return tweens.To([&v] { return v; }, [&v](float x) { v = x; }, end, duration)
        .OnComplete([this, name] { log.push_back(name + " done"); });
  }

  Time time;
  TweenManager tweens;
  float value = 0;
  float other = 0;
  Log log;
};

TEST_F(TweenTest, StartValueIsTakenAtTheFirstAdvanceAndTimeCountsFromThere) {
  TweenHandle h = Float(value, 10, 1, "t");  // default easing: OutQuad
  value = 2;                                 // changed after creation, before the first advance
  Frame();
  EXPECT_EQ(value, 2);
  Frame();
  // A quarter of the way through, OutQuad gives 1 - 0.75 * 0.75 = 0.4375 of the distance from 2 to
  // 10, so 5.5.
  EXPECT_FLOAT_EQ(value, 2 + 8 * 0.4375f);
  Frames(3);
  EXPECT_EQ(value, 10);
  EXPECT_EQ(log, (Log{"t done"}));
  EXPECT_FALSE(h.IsActive());
  value = 0;
  Frames(2);
  EXPECT_EQ(value, 0) << "a finished tween sets nothing";
  EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, ZeroDurationTweenThenALongerOneOnTheSameValueChainInCreationOrder) {
  value = 1;
  Float(value, 4, 0, "instant");
  Float(value, 1, 1, "grow");
  Frame(1.0 / 60);
  EXPECT_EQ(value, 4) << "the second tween took its start from where the first landed";
  EXPECT_EQ(log, (Log{"instant done"}));
  // The frame above only started the second tween's clock, so these 30 bring it halfway and the
  // next 30 to its end.
  Frames(30, 1.0 / 60);
  EXPECT_GT(value, 1);
  EXPECT_LT(value, 4);
  Frames(30, 1.0 / 60);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(log, (Log{"instant done", "grow done"}));
}

TEST_F(TweenTest, KillEndsATweenWithOrWithoutCompleting) {
  struct Case {
    const char* name;
    int framesBefore;
    bool complete;
    float expected;
    Log log;
  };
  const Case cases[] = {
      {"without complete", 3, false, 5, {}},
      {"with complete", 2, true, 10, {"t done"}},
      {"with complete before the first advance", 0, true, 10, {"t done"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    value = 0;
    log.clear();
    TweenHandle h = Float(value, 10, 1, "t").SetEase(Ease::Linear);
    // Three frames are one to start and two of 0.25 s, so the linear tween stands at 5. With
    // completion it jumps to 10, even if no start value was read.
    Frames(c.framesBefore);
    tweens.Kill(h, c.complete);
    EXPECT_EQ(value, c.expected);
    EXPECT_FALSE(h.IsActive());
    tweens.Kill(h, true);  // killing an ended tween does nothing
    Frames(5);
    EXPECT_EQ(value, c.expected);
    EXPECT_EQ(log, c.log);
  }
}

TEST_F(TweenTest, KillTargetEndsOnlyThatTargetsTweens) {
  int a = 0;
  int b = 0;
  // The first argument is the owner whose expiry would end the tween, left empty here; the second
  // is the address KillTarget compares.
  TweenHandle ofA = Float(value, 10, 1).SetTarget({}, &a);
  TweenHandle ofB = Float(other, 10, 1).SetTarget({}, &b);
  TweenHandle untargeted = Float(value, 10, 1);
  Sequence seq = tweens.CreateSequence();
  TweenHandle nestedOfA = Float(other, 3, 1).SetTarget({}, &a);
  seq.Append(nestedOfA);
  tweens.KillTarget(nullptr);  // matches nothing, not the untargeted tween
  EXPECT_TRUE(untargeted.IsActive());
  tweens.KillTarget(&a);
  EXPECT_FALSE(ofA.IsActive());
  EXPECT_FALSE(nestedOfA.IsActive());
  EXPECT_TRUE(ofB.IsActive());
  EXPECT_TRUE(untargeted.IsActive());
  // The kill reached the part inside the sequence, yet the sequence stays active without it.
  EXPECT_TRUE(seq.IsActive());
}

TEST_F(TweenTest, ExpiredTargetEndsTheTweenSilently) {
  auto owner = std::make_shared<int>(0);
  int sets = 0;
  TweenHandle h = tweens.To([] { return 0.0f; }, [&](float) { ++sets; }, 10, 1)
                      .SetTarget(owner, owner.get())
                      .OnComplete([&] { log.push_back("done"); });
  Frames(2);
  // The first advance sets the start value as well, so two frames make two sets.
  EXPECT_EQ(sets, 2);
  // The tween keeps no share in the owner, so this reset expires the target; the tween then ends
  // with no set and no completion.
  owner.reset();
  Frames(5);
  EXPECT_EQ(sets, 2);
  EXPECT_FALSE(h.IsActive());

  // Completing at once does not touch an expired target either.
  owner = std::make_shared<int>(0);
  TweenHandle k = tweens.To([] { return 0.0f; }, [&](float) { ++sets; }, 10, 1)
                      .SetTarget(owner, owner.get())
                      .OnComplete([&] { log.push_back("done"); });
  owner.reset();
  tweens.Kill(k, true);
  EXPECT_EQ(sets, 2);
  EXPECT_TRUE(log.empty());
}

TEST_F(TweenTest, CompletionThatStartsATweenOnTheSameValue) {
  Float(value, 4, 0.5f, "first").SetEase(Ease::Linear).OnComplete([this] {
    log.push_back("first done");
    Float(value, 0, 1, "second").SetEase(Ease::Linear);
  });
  Frames(3);  // completes in frame 3; the new tween first advances in frame 4
  EXPECT_EQ(value, 4);
  EXPECT_EQ(tweens.ActiveCount(), 1u);
  Frame();
  EXPECT_EQ(value, 4) << "start value taken at its own first advance";
  Frame();
  EXPECT_EQ(value, 3);
  Frames(3);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(log, (Log{"first done", "second done"}));
}

TEST_F(TweenTest, CompletionThatKillsALaterTweenOrItself) {
  TweenHandle later;
  // Captured by reference because both handles are assigned after this callback is built and read
  // only when it runs.
  TweenHandle self = Float(value, 1, 0.5f).OnComplete([&] {
    log.push_back("first done");
    tweens.Kill(later);
    tweens.Kill(self, true);  // already ending: no second completion
  });
  later = Float(other, 1, 0.5f, "later");
  Frames(4);
  EXPECT_EQ(log, (Log{"first done"}));
  EXPECT_FALSE(later.IsActive());
  // Both tweens are due in frame 3. The earlier one's completion kills the later before its turn,
  // leaving `other` at the 0.75 set in frame 2.
  EXPECT_LT(other, 1) << "killed before it could land";
}

TEST_F(TweenTest, DelayHoldsTheStartValueUntilItEnds) {
  Float(value, 10, 1).SetEase(Ease::Linear).SetDelay(0.5f);
  Frame();  // anchors the delay
  value = 4;
  Frame();
  EXPECT_EQ(value, 4);
  Frame();  // delay over: start value read now
  EXPECT_EQ(value, 4);
  Frame();
  EXPECT_FLOAT_EQ(value, 5.5f);
}

TEST_F(TweenTest, RealTimeTweenRunsWhileGameTimeIsPaused) {
  time.timeScale = 0;
  Float(value, 10, 1, "scaled").SetEase(Ease::Linear);
  // SetUpdate(true) puts the tween on unscaled time, so its fifth frame lands it while the scaled
  // one stays at its start.
  Float(other, 10, 1, "real").SetEase(Ease::Linear).SetUpdate(true);
  Frames(5);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(other, 10);
  EXPECT_EQ(log, (Log{"real done"}));
}

TEST_F(TweenTest, VectorAndColorTweensBlendEveryComponent) {
  Vec2 v2{0, 10};
  Vec3 v3{0, 0, 10};
  Color c{0, 0, 0, 1};
  tweens.To([&] { return v2; }, [&](Vec2 v) { v2 = v; }, Vec2{4, 0}, 1).SetEase(Ease::Linear);
  tweens.To([&] { return v3; }, [&](Vec3 v) { v3 = v; }, Vec3{4, 8, 0}, 1).SetEase(Ease::Linear);
  tweens.To([&] { return c; }, [&](Color v) { c = v; }, Color{1, 0.5f, 0, 0}, 1)
      .SetEase(Ease::Linear);
  // The third frame is halfway, so rising and falling components both meet their midpoints: Vec2
  // goes from {0, 10} towards {4, 0} and reads {2, 5}.
  Frames(3);
  EXPECT_EQ(v2, (Vec2{2, 5}));
  EXPECT_EQ(v3, (Vec3{2, 4, 5}));
  EXPECT_EQ(c, (Color{0.5f, 0.25f, 0, 0.5f}));
}

TEST_F(TweenTest, ErrorInASetterEndsThatTweenOnly) {
  TweenHandle bad =
      tweens.To([] { return 0.0f; }, [](float) { throw std::runtime_error("no setter"); }, 1, 1);
  Float(value, 10, 0.5f, "good");
  ::testing::internal::CaptureStderr();
  // The setter throws in the first frame. A single line after three frames shows the tween is
  // dropped, and the one behind it still completes.
  EXPECT_NO_THROW(Frames(3));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "tween: ended by an error: no setter\n");
  EXPECT_FALSE(bad.IsActive());
  EXPECT_EQ(log, (Log{"good done"}));
}

class SequenceTest : public TweenTest {
 protected:
  TweenHandle Linear(float& v, float end, float duration, std::string name) {
    return Float(v, end, duration, std::move(name)).SetEase(Ease::Linear);
  }
};

TEST_F(SequenceTest, PartsRunInOrderAndEachStartsFromWhereThePreviousLeft) {
  // On the sequence's clock `a` runs from 0 to 0.5 and the interval to 0.75, where the callback
  // fires; then `b` runs to 1.25, with `c` joined at the same start and ending at 1.0. The first
  // Frame sets the clock to 0 and each later one adds 0.25.
  Sequence seq = tweens.CreateSequence();
  seq.Append(Linear(value, 1, 0.5f, "a"))
      .AppendInterval(0.25f)
      .AppendCallback([this] { log.push_back("callback"); })
      .Append(Linear(value, 3, 0.5f, "b"))
      .Join(Linear(other, 5, 0.25f, "c"));
  seq.OnComplete([this] { log.push_back("sequence done"); });
  EXPECT_EQ(tweens.ActiveCount(), 1u) << "sequenced tweens run inside the sequence only";

  Frame();  // the sequence starts
  Frames(2);
  EXPECT_EQ(log, (Log{"a done"}));
  Frame();  // 0.75: the interval ends
  EXPECT_EQ(log, (Log{"a done", "callback"}));
  Frame();
  EXPECT_EQ(value, 2) << "b started from a's end value";
  EXPECT_EQ(other, 5);
  Frame();
  EXPECT_EQ(value, 3);
  EXPECT_EQ(log, (Log{"a done", "callback", "c done", "b done", "sequence done"}));
  EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTest, OneLongFrameCrossingSeveralPartsTakesStartValuesInOrder) {
  Sequence seq = tweens.CreateSequence();
  std::vector<float> starts;
  auto part = [&](float end, std::string name) {
    return tweens
        .To(
            [&] {
              starts.push_back(value);
              return value;
            },
            [&](float v) { value = v; }, end, 0.05f)
        .OnComplete([this, name] { log.push_back(name); });
  };
  seq.Append(part(1, "a")).Append(part(2, "b")).Append(part(3, "c"));
  Frame();
  // This 0.25 s step passes all three parts, 0.15 s in total. Each must land before the next reads
  // its start, giving 0, 1 and 2, or `b` and `c` would start from a stale value.
  Frame();
  EXPECT_EQ(log, (Log{"a", "b", "c"}));
  EXPECT_EQ(starts, (std::vector<float>{0, 1, 2}));
  EXPECT_EQ(value, 3);
}

TEST_F(SequenceTest, KillingASequenceEndsItsPartsWithOrWithoutCompleting) {
  struct Case {
    const char* name;
    bool complete;
    float value;
    float other;
    Log log;
  };
  const Case cases[] = {
      {"without complete", false, 0.5f, 0, {}},
      {"with complete", true, 1, 5, {"a done", "b done", "sequence done"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    value = 0;
    other = 0;
    log.clear();
    Sequence seq = tweens.CreateSequence();
    TweenHandle a = Linear(value, 1, 1, "a");
    TweenHandle b = Linear(other, 5, 1, "b");
    seq.Append(a).Append(b).OnComplete([this] { log.push_back("sequence done"); });
    Frames(3);  // halfway through a
    // Completing lands the parts in order, the unstarted `b` included, and fires their callbacks
    // before the sequence's own. Without it, `value` stays at 0.5 and `b` never moves.
    tweens.Kill(seq, c.complete);
    EXPECT_FALSE(seq.IsActive());
    EXPECT_FALSE(a.IsActive());
    EXPECT_FALSE(b.IsActive());
    Frames(10);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(other, c.other);
    EXPECT_EQ(log, c.log);
  }
}

TEST_F(SequenceTest, ExpiredTargetsEndTheirPartOrTheWholeSequenceSilently) {
  auto partOwner = std::make_shared<int>(0);
  Sequence keepsGoing = tweens.CreateSequence();
  keepsGoing.Append(Linear(value, 1, 0.5f, "part").SetTarget(partOwner, partOwner.get()))
      .Append(Linear(other, 1, 0.5f, "next"))
      .OnComplete([this] { log.push_back("keeps going done"); });

  auto seqOwner = std::make_shared<int>(0);
  float third = 0;
  Sequence ends = tweens.CreateSequence();
  // SetTarget follows Append here, so it applies to the sequence, not to the tween inside; its
  // expiry ends the whole sequence.
  ends.Append(Linear(third, 1, 1, "whole")).SetTarget(seqOwner, seqOwner.get()).OnComplete([this] {
    log.push_back("ends done");
  });

  Frames(2);
  partOwner.reset();
  seqOwner.reset();
  const float valueThen = value;
  const float thirdThen = third;
  Frames(6);
  EXPECT_EQ(value, valueThen);
  EXPECT_EQ(third, thirdThen);
  EXPECT_EQ(other, 1);
  EXPECT_EQ(log, (Log{"next done", "keeps going done"}));
  EXPECT_FALSE(ends.IsActive());
}

TEST_F(SequenceTest, AppendsThatCannotBePlacedAreIgnored) {
  TweenHandle ranAlone = Linear(other, 1, 1, "alone");
  Frame();
  Sequence seq = tweens.CreateSequence();
  seq.Append(Linear(value, 1, 1, "inside"));
  ::testing::internal::CaptureStderr();
  seq.Append(seq);       // into itself
  seq.Append(ranAlone);  // already has its start value and clock
  Frame();               // the sequence starts
  seq.Append(Linear(value, 5, 1, "late"));
  const std::string errors = ::testing::internal::GetCapturedStderr();
  // One line for each refused append: the sequence into itself, the tween already running, and the
  // one added after the sequence started.
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 3) << errors;
  // `alone` started one frame before the sequence and `late` first advances one frame after it, so
  // the 1 s tweens finish in that order, a frame apart.
  Frames(5);
  EXPECT_EQ(log, (Log{"alone done", "inside done", "late done"}))
      << "rejected tweens run on their own";
  EXPECT_FALSE(seq.IsActive());
}

}  // namespace
}  // namespace engine
