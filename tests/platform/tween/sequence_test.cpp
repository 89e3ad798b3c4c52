// Sequences: timeline placement, start values read when a step begins, callbacks, loops, nesting,
// ids, and callbacks that kill their own sequence.
#include "tween_fixture.h"

#include <string>
#include <vector>

namespace TweenTests {
namespace {
using namespace Engine;

// A float with a tween factory, for timelines that are easy to read.
struct Value {
  float v = 0;
  // Both lambdas hold this Value's address, so it must stay in place and outlive the tween.
  Tween To(float end, float duration) {
    return Tweens::To([this] { return v; }, [this](float x) { v = x; }, end, duration);
  }
};

// Records "name@frame" so a test can read when each thing happened.
class SequenceTest : public TweenTest {
 protected:
  // The name is copied into the callback, but the frame number is read when the callback runs, not
  // when Rec is called.
  std::function<void()> Rec(std::string name) {
    return [this, name] { events.push_back(name + "@" + std::to_string(frame)); };
  }
  void StepFrames(int n) {
    for (int i = 0; i < n; ++i) {
      // Counted before the step, so whatever happens in the first step is recorded as "@1".
      ++frame;
      Step();
    }
  }
  int frame = 0;
  std::vector<std::string> events;
};

// At 0.125 s a frame the first move takes frames 1 and 2, the interval 3 and 4, the scale 5 and 6,
// and the second move 7 and 8. Each group of steps below stops at an end or a halfway point of
// that plan.
TEST_F(SequenceTest, EachStepReadsItsStartValueWhenItBegins) {
  GameObject* go = Make();
  Transform& t = go->GetTransform();
  Sequence s = Tweens::CreateSequence();
  s.Append(Tweens::MoveX(t, 2, 0.25f))
      .AppendInterval(0.25f)
      .Append(Tweens::ScaleX(t, 3, 0.25f))
      .Append(Tweens::MoveX(t, 4, 0.25f));
  t.SetLocalScale({2, 1, 1});  // after building: not what the scale step starts from
  StepFrames(2);
  EXPECT_FLOAT_EQ(t.Position().x, 2);
  EXPECT_EQ(t.LocalScale().x, 2) << "a later step touches nothing before it begins";
  StepFrames(1);
  t.SetLocalScale({1.5f, 1, 1});  // changed during the interval
  StepFrames(2);
  EXPECT_FLOAT_EQ(t.LocalScale().x, 2.25f);  // halfway from 1.5, the value when the step began
  StepFrames(2);
  EXPECT_FLOAT_EQ(t.Position().x, 3);  // halfway from 2, where the first step ended
  StepFrames(1);
  EXPECT_FLOAT_EQ(t.Position().x, 4);
  EXPECT_FALSE(s.IsActive());
}

// Appending and inserting first puts a and b at 0, c at 0.125 and cb1 at 0.5, where b ends. The
// prepended interval and d then push all of these back by 0.25 s each, so a and b begin at 0.5, c
// at 0.625 and cb1 at 1.0. cb0 is inserted after that shift and stays at 0.125. The last interval
// brings the length to 1.25 s, which is frame 10.
TEST_F(SequenceTest, AppendJoinInsertPrependIntervalsAndCallbacksPlaceStepsOnTheTimeline) {
  Value a, b, c, d;
  Sequence s = Tweens::CreateSequence();
  s.Append(a.To(1, 0.25f).OnStart(Rec("a")))
      .Join(b.To(1, 0.5f).OnStart(Rec("b")))
      .AppendCallback(Rec("cb1"))
      .Insert(0.125f, c.To(1, 0.125f).OnStart(Rec("c")))
      .PrependInterval(0.25f)
      .Prepend(d.To(1, 0.25f).OnStart(Rec("d")))
      .InsertCallback(0.125f, Rec("cb0"))
      .AppendInterval(0.25f)
      .OnComplete(Rec("done"));
  EXPECT_FLOAT_EQ(s.Duration(), 1.25f);
  StepFrames(12);
  EXPECT_EQ(events, (std::vector<std::string>{"d@1", "cb0@1", "a@4", "b@4", "c@5", "cb1@8", "done@10"}));
  EXPECT_EQ(a.v, 1);
  EXPECT_EQ(b.v, 1);
  EXPECT_EQ(c.v, 1);
  EXPECT_EQ(d.v, 1);
}

// The callback must see exactly 2: the first step has written its end value by then and the second
// has not yet written anything, although all three fall in the same update.
TEST_F(SequenceTest, AWholeSequenceInOneLongFrameStillRunsItsStepsInOrder) {
  Value a;
  Sequence s = Tweens::CreateSequence();
  s.Append(a.To(2, 0.25f))
      .AppendCallback([&] { events.push_back("mid " + std::to_string(a.v)); })
      .Append(a.To(5, 0.25f));
  world.SetFrameTime(10.f);
  Step();
  EXPECT_EQ(a.v, 5);
  EXPECT_EQ(events, (std::vector<std::string>{"mid 2.000000"}));
  EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, FinishedSequenceIsKilledAndItsIdNoLongerFound) {
  Value a;
  int killed = 0;
  Sequence s = Tweens::CreateSequence().SetId("panel").OnKill([&] { ++killed; });
  s.Append(a.To(1, 0.25f));
  // Handles compare equal when they refer to the same sequence, so the lookup by id must give back
  // s itself.
  EXPECT_EQ(Tweens::Find("panel"), s);
  StepFrames(2);
  EXPECT_FALSE(s.IsActive());
  EXPECT_FALSE(Tweens::IsTweening("panel"));
  EXPECT_EQ(killed, 1);
}

TEST_F(SequenceTest, KillByIdKillsEveryMatchAndLeavesTheOthersRunning) {
  Value a, b, c;
  Sequence s1 = Tweens::CreateSequence().SetId("x").Append(a.To(1, 1));
  Sequence s2 = Tweens::CreateSequence().SetId("x").Append(b.To(1, 1));
  Sequence s3 = Tweens::CreateSequence().SetId("y").Append(c.To(1, 1));
  StepFrames(1);
  // The return value counts the tweens killed. After one frame of a 1 s tween both matches stand
  // at 0.125, and a must still be there a frame later while c has moved on to 0.25.
  EXPECT_EQ(Tweens::KillById("x"), 2);
  StepFrames(1);
  EXPECT_FALSE(s1.IsActive());
  EXPECT_FALSE(s2.IsActive());
  EXPECT_TRUE(s3.IsPlaying());
  EXPECT_FLOAT_EQ(a.v, 0.125f);
  EXPECT_FLOAT_EQ(c.v, 0.25f);
}

TEST_F(SequenceTest, CallbackMayKillItsOwnSequence) {
  Value a, b;
  int killed = 0;
  Sequence s = Tweens::CreateSequence();
  Tween first = a.To(1, 0.25f);
  // The callback and the step for b both lie at 0.25 s, so the kill happens in the update that
  // would otherwise go on to begin b. The callback reaches the sequence through the local s, which
  // has to outlive it.
  s.Append(first).AppendCallback([&] { s.Kill(); }).Append(b.To(1, 0.25f)).OnKill([&] { ++killed; });
  StepFrames(4);
  EXPECT_EQ(a.v, 1);
  EXPECT_EQ(b.v, 0);
  EXPECT_FALSE(s.IsActive());
  EXPECT_FALSE(first.IsActive()) << "its steps die with it";
  EXPECT_EQ(killed, 1);
}

// Completing from inside a callback must still write the end of the step that has not begun, so b
// reaches 1, and must run OnComplete once, in frame 2. The sequence created in the same callback
// has to survive the end of the old one and play in the following frames.
TEST_F(SequenceTest, CallbackMayCompleteItsOwnSequenceAndStartAnother) {
  Value a, b, c;
  Sequence next;
  Sequence s = Tweens::CreateSequence();
  s.Append(a.To(1, 0.25f))
      .AppendCallback([&] {
        s.Kill(true);  // jumps to the end first
        next = Tweens::CreateSequence().Append(c.To(1, 0.25f));
      })
      .Append(b.To(1, 0.25f))
      .OnComplete(Rec("done"));
  StepFrames(2);
  EXPECT_EQ(b.v, 1);
  EXPECT_FALSE(s.IsActive());
  EXPECT_EQ(events, (std::vector<std::string>{"done@2"}));
  EXPECT_TRUE(next.IsActive());
  StepFrames(2);
  EXPECT_EQ(c.v, 1);
}

TEST_F(SequenceTest, RestartLoopsRewindStepsAndYoyoLoopsPlayBack) {
  Value a;
  int calls = 0;
  Sequence s = Tweens::CreateSequence();
  // One loop lasts 0.5 s, or four frames. In frame 4 the first loop ends and the next begins, so a
  // reads 0 and not 3; only the last loop leaves its end value of 3 visible.
  s.Append(a.To(1, 0.25f)).AppendCallback([&] { ++calls; }).Append(a.To(3, 0.25f)).SetLoops(2);
  std::vector<float> seen;
  for (int i = 0; i < 8; ++i) {
    StepFrames(1);
    seen.push_back(a.v);
  }
  EXPECT_EQ(seen, (std::vector<float>{0.5f, 1, 2, 0, 0.5f, 1, 2, 3}));
  EXPECT_EQ(calls, 2) << "callbacks run again in every loop";
  EXPECT_FALSE(s.IsActive());

  Value b;
  // The second loop plays backwards, so after four frames b is back at 0, not at 1.
  Tweens::CreateSequence().Append(b.To(1, 0.25f)).SetLoops(2, LoopType::Yoyo);
  seen.clear();
  for (int i = 0; i < 4; ++i) {
    StepFrames(1);
    seen.push_back(b.v);
  }
  EXPECT_EQ(seen, (std::vector<float>{0.5f, 1, 0.5f, 0}));
}

// The inner interval holds a back until 0.25 s, frame 2. The last inner sequence has no length and
// runs its callback when a ends at 0.5 s, frame 4. An active count of 0 shows that the inner
// sequences end along with the outer one.
TEST_F(SequenceTest, NestedSequencesActAsSteps) {
  Value a;
  Sequence outer = Tweens::CreateSequence();
  outer.Append(Tweens::CreateSequence().AppendInterval(0.25f))
      .Append(a.To(1, 0.25f).OnStart(Rec("a")))
      .Append(Tweens::CreateSequence().AppendCallback(Rec("finish")));
  StepFrames(4);
  EXPECT_EQ(events, (std::vector<std::string>{"a@2", "finish@4"}));
  EXPECT_FALSE(outer.IsActive());
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(SequenceTest, StepWhoseTargetIsDestroyedOrDisabledEndsTheSequenceSafely) {
  for (bool destroy : {true, false}) {
    GameObject* go = Make();
    Value after;
    int killed = 0;
    Sequence s = Tweens::CreateSequence();
    s.Append(Tweens::MoveX(go->GetTransform(), 4, 0.5f)).Append(after.To(1, 0.25f)).OnKill([&] { ++killed; });
    StepFrames(2);
    if (destroy)
      Destroy(go);
    else
      go->SetActive(false);
    // Six more frames would be enough to finish the move and the step after it, so after.v staying
    // 0 shows that the sequence ended and did not skip ahead.
    StepFrames(6);
    EXPECT_FALSE(s.IsActive()) << destroy;
    EXPECT_EQ(killed, 1) << destroy;
    EXPECT_EQ(after.v, 0) << destroy;
    // Only the disabled object can still be read here; its x stays at 2, halfway to 4, where it
    // was when it was switched off.
    if (!destroy) {
      EXPECT_FLOAT_EQ(go->GetTransform().Position().x, 2);
    }
  }
}

TEST_F(SequenceTest, UnscaledSequenceKeepsPlayingWhileTheGameIsPaused) {
  Value ui, game;
  Tweens::CreateSequence().Append(ui.To(1, 0.5f)).SetUpdate(true);
  Tweens::CreateSequence().Append(game.To(1, 0.5f));
  Time::SetTimeScale(0);
  StepFrames(2);
  // The scale is shared by all tweens on game time, so it is put back before the checks.
  Time::SetTimeScale(1);
  EXPECT_FLOAT_EQ(ui.v, 0.5f);
  EXPECT_EQ(game.v, 0);
}

// Four calls are refused: appending a step that already has a sequence, killing a step directly,
// appending a sequence to itself and appending after the start. The length stays at the two
// accepted steps, 0.5 + 0.5 = 1 s, and the sequence still plays to its end.
TEST_F(SequenceTest, MisuseIsRefusedAndLoggedWithoutHarm) {
  Value a, b;
  LogCapture log;
  Sequence s = Tweens::CreateSequence().Append(a.To(1, 0.5f));
  Tween step = a.To(2, 0.5f);
  s.Append(step);
  Sequence other = Tweens::CreateSequence();
  other.Append(step);  // already in a sequence
  step.Kill();         // steps are controlled through their sequence
  EXPECT_TRUE(step.IsActive());
  EXPECT_TRUE(step.IsNested());
  s.Append(s);  // itself
  StepFrames(1);
  s.Append(b.To(1, 0.25f));  // after it started
  EXPECT_FLOAT_EQ(s.Duration(), 1.f);
  EXPECT_GE(log.Count(LogLevel::Error, "Tween:"), 4);
  StepFrames(8);
  EXPECT_EQ(a.v, 2);
  EXPECT_FALSE(step.IsActive());
}

}  // namespace
}  // namespace TweenTests
