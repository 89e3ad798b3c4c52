// Lone tweens in the frame loop: start timing, values, delays, loops, time scale, control, targets.
#include "platform/core/component.h"
#include "platform/core/rect_transform.h"
#include "tween_fixture.h"

#include <vector>

namespace TweenTests {
namespace {
using namespace Engine;

TEST_F(TweenTest, TweenStartsOnTheNextUpdateFromTheValueItHasThen) {
  GameObject* go = Make();
  int started = 0, completed = 0, killed = 0, updates = 0;
  Tween t = Tweens::Move(go->GetTransform(), {8, 0, 0}, 1.0f)
                .OnStart([&] { ++started; })
                .OnUpdate([&] { ++updates; })
                .OnComplete([&] { ++completed; })
                .OnKill([&] { ++killed; });
  // Moved after the tween was made but before it started: the tween starts from here.
  go->GetTransform().SetPosition({4, 1, 0});
  EXPECT_TRUE(t.IsActive());
  EXPECT_EQ(started, 0);
  Step();
  EXPECT_EQ(started, 1);
  EXPECT_FLOAT_EQ(go->GetTransform().Position().x, 4.5f);  // 1/8 of the way from 4 to 8
  EXPECT_FLOAT_EQ(go->GetTransform().Position().y, 0.875f);
  // Seven of the eight frames are now done, so the tween must still be playing; the next one
  // finishes it.
  Step(6);
  EXPECT_TRUE(t.IsPlaying());
  EXPECT_EQ(completed, 0);
  Step();
  EXPECT_EQ(go->GetTransform().Position(), Vec3(8, 0, 0));
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(killed, 1);
  // One call for each of the eight frames, the starting and the finishing one included.
  EXPECT_EQ(updates, 8);
  EXPECT_FALSE(t.IsActive()) << "a finished tween is killed";
  Step(4);
  EXPECT_EQ(completed, 1);
}

// Runs one tween of each kind for 0.5 s, four frames, and looks at the halfway point and at the
// end. The move, scale and rotation share one transform, so each must write only its own part.
TEST_F(TweenTest, EveryKindOfValueReachesItsEnd) {
  GameObject* go = Make();
  GameObject* ui = Make("Panel", true);
  Transform& t = go->GetTransform();
  RectTransform& r = *ui->GetRectTransform();
  t.SetLocalScale({1, 2, 3});
  Color color{1, 0.5f, 0.25f, 1};
  float number = 2, fromTo = -1;
  Vec2 v2{0, 0};
  Tweens::MoveY(t, 6, 0.5f);
  Tweens::ScaleX(t, 4, 0.5f);
  Tweens::Rotate(t, Vec3(0, 90, 0), 0.5f);
  Tweens::MoveAnchored(r, {100, -50}, 0.5f);
  Tweens::To([&] { return number; }, [&](float v) { number = v; }, 10.f, 0.5f);
  Tweens::To([&] { return v2; }, [&](Vec2 v) { v2 = v; }, Vec2(3, 4), 0.5f);
  Tweens::Fade([&] { return color; }, [&](Color c) { color = c; }, 0.f, 0.5f);
  // Float is given both ends and only a setter, so it has no start value to read. The -1 in fromTo
  // plays no part, and halfway from 5 to 7 gives 6.
  Tweens::Float(5, 7, 0.5f, [&](float v) { fromTo = v; });
  Step(2);
  EXPECT_FLOAT_EQ(number, 6);
  EXPECT_FLOAT_EQ(color.a, 0.5f);
  EXPECT_EQ(color.r, 1) << "a fade keeps the other channels";
  EXPECT_FLOAT_EQ(fromTo, 6);
  EXPECT_NEAR(t.EulerAngles().y, 45, 1e-3);
  Step(2);
  EXPECT_FLOAT_EQ(t.Position().y, 6);
  EXPECT_EQ(t.Position().x, 0) << "a one-axis move leaves the other axes alone";
  EXPECT_EQ(t.LocalScale(), Vec3(4, 2, 3));
  EXPECT_NEAR(t.EulerAngles().y, 90, 1e-3);
  EXPECT_EQ(r.AnchoredPosition(), Vec2(100, -50));
  EXPECT_FLOAT_EQ(number, 10);
  EXPECT_EQ(v2, Vec2(3, 4));
  EXPECT_EQ(color, Color(1, 0.5f, 0.25f, 0));
  EXPECT_FLOAT_EQ(fromTo, 7);
  // A count of 0 shows that all eight tweens were removed once they finished.
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

// From 350 to 10 the shorter way is +20 degrees, so halfway is 360, the same as 0. FastBeyond360
// takes the numbers as they stand, a turn of -340 degrees, and halfway is 180.
TEST_F(TweenTest, EulerRotationTakesTheShorterWayUnlessToldToSpin) {
  GameObject* a = Make();
  GameObject* b = Make();
  a->GetTransform().SetEulerAngles({0, 350, 0});
  b->GetTransform().SetEulerAngles({0, 350, 0});
  Tweens::Rotate(a->GetTransform(), Vec3(0, 10, 0), 1.f);
  Tweens::Rotate(b->GetTransform(), Vec3(0, 10, 0), 1.f, RotateMode::FastBeyond360);
  Step(4);
  // Compared through DeltaAngle because an angle next to 0 may just as well read as almost 360.
  EXPECT_NEAR(Math::DeltaAngle(a->GetTransform().EulerAngles().y, 0), 0, 1e-3);    // through 0
  EXPECT_NEAR(Math::DeltaAngle(b->GetTransform().EulerAngles().y, 180), 0, 1e-3);  // the long way
  // Quaternion rotations slerp the shorter way too.
  GameObject* c = Make();
  Tweens::Rotate(c->GetTransform(), Math::Euler(0, 90, 0), 1.f);
  Step(4);
  EXPECT_NEAR(c->GetTransform().EulerAngles().y, 45, 1e-3);
}

TEST_F(TweenTest, RelativeEndValuesAddToTheStart) {
  GameObject* go = Make();
  go->GetTransform().SetPosition({1, 2, 3});
  // The end value is taken as an offset here: {1, 2, 3} plus {1, 1, 1} gives {2, 3, 4}.
  Tweens::Move(go->GetTransform(), {1, 1, 1}, 0.25f).SetRelative();
  Step(2);
  EXPECT_EQ(go->GetTransform().Position(), Vec3(2, 3, 4));
}

TEST_F(TweenTest, DelayWaitsBeforeReadingTheStartValue) {
  float value = 0;
  int started = 0;
  Tweens::To([&] { return value; }, [&](float v) { value = v; }, 10.f, 0.5f).SetDelay(0.25f).OnStart([&] {
    ++started;
  });
  // The delay of 0.25 s lasts two frames, so the change to value below comes between them, before
  // the start value is read.
  Step(1);
  value = 2;  // changed during the delay: the tween starts from here
  Step(1);
  EXPECT_EQ(started, 1);
  EXPECT_EQ(value, 2);  // started this frame with nothing left over
  // Two of the four frames of the tween have now run, halfway from 2 to 10. Had the start been
  // read on creation, the value here would be 5.
  Step(2);
  EXPECT_FLOAT_EQ(value, 6);
  Step(2);
  EXPECT_FLOAT_EQ(value, 10);
}

TEST_F(TweenTest, LoopsRestartYoyoAndIncrement) {
  struct Case {
    LoopType type;
    // Three loops of two frames take six frames. The seventh value repeats the sixth, as the tween
    // is dead by then and must not write again.
    std::vector<float> values;  // after each frame of 0.125 s, for a 0.25 s tween from 0 to 1, 3 loops
  };
  // Restart shows 0 when a loop ends, because the next has already begun, and 1 only after the
  // last. Yoyo runs forward, back and forward, so it ends at 1. Incremental begins each loop where
  // the previous one ended and climbs to 3.
  const Case cases[] = {
      {LoopType::Restart, {0.5f, 0, 0.5f, 0, 0.5f, 1, 1}},
      {LoopType::Yoyo, {0.5f, 1, 0.5f, 0, 0.5f, 1, 1}},
      {LoopType::Incremental, {0.5f, 1, 1.5f, 2, 2.5f, 3, 3}},
  };
  for (const Case& c : cases) {
    float value = 0;
    int steps = 0, completes = 0;
    Tween t = Tweens::To([&] { return value; }, [&](float v) { value = v; }, 1.f, 0.25f)
                  .SetLoops(3, c.type)
                  .OnStepComplete([&] { ++steps; })
                  .OnComplete([&] { ++completes; });
    for (size_t i = 0; i < c.values.size(); ++i) {
      Step();
      // The end of one restart loop shows as the start of the next.
      EXPECT_FLOAT_EQ(value, c.values[i]) << static_cast<int>(c.type) << " frame " << i;
    }
    // OnStepComplete runs at the end of each loop, the last one included, while OnComplete runs
    // once for the whole tween.
    EXPECT_EQ(steps, 3) << static_cast<int>(c.type);
    EXPECT_EQ(completes, 1) << static_cast<int>(c.type);
    EXPECT_FALSE(t.IsActive());
  }
}

TEST_F(TweenTest, EndlessLoopsRunUntilKilled) {
  float value = 0;
  Tween t =
      Tweens::To([&] { return value; }, [&](float v) { value = v; }, 1.f, 0.25f).SetLoops(-1, LoopType::Yoyo);
  // At two frames a loop, 41 frames make 20 whole loops and half of another. That loop follows an
  // even number of loops, so it runs forward, and its middle is 0.5.
  Step(41);
  EXPECT_TRUE(t.IsPlaying());
  EXPECT_FLOAT_EQ(value, 0.5f);
  EXPECT_EQ(t.CompletedLoops(), 20);
  // With its loops counted in, an endless tween has no length to report and gives -1.
  EXPECT_EQ(t.Duration(true), -1);
  t.Kill();
  EXPECT_FALSE(t.IsActive());
}

// After two frames both stand at 0.25. Four frames at scale 0 move only the unscaled one, to 0.75.
// One frame at scale 2 then adds 0.25 to the game-time tween but still 0.125 to the other.
TEST_F(TweenTest, GameTimeTweensFreezeAtTimeScaleZeroAndUnscaledOnesDoNot) {
  float game = 0, real = 0;
  Tweens::To([&] { return game; }, [&](float v) { game = v; }, 1.f, 1.f);
  Tweens::To([&] { return real; }, [&](float v) { real = v; }, 1.f, 1.f).SetUpdate(true);
  Step(2);
  Time::SetTimeScale(0);
  Step(4);
  EXPECT_FLOAT_EQ(game, 0.25f);
  EXPECT_FLOAT_EQ(real, 0.75f);
  Time::SetTimeScale(2);
  Step(1);
  EXPECT_FLOAT_EQ(game, 0.5f);
  EXPECT_FLOAT_EQ(real, 0.875f);
  Time::SetTimeScale(1);
}

TEST_F(TweenTest, PauseTogglePauseAndGlobalPausePlay) {
  float a = 0, b = 0;
  Tween ta = Tweens::To([&] { return a; }, [&](float v) { a = v; }, 1.f, 1.f);
  Tweens::To([&] { return b; }, [&](float v) { b = v; }, 1.f, 1.f);
  Step();
  ta.Pause();
  EXPECT_FALSE(ta.IsPlaying());
  // A paused tween is no longer playing but stays active, so its handle keeps working.
  EXPECT_TRUE(ta.IsActive());
  Step();
  EXPECT_FLOAT_EQ(a, 0.125f);
  EXPECT_FLOAT_EQ(b, 0.25f);
  ta.TogglePause();
  Tweens::PauseAll();
  // Neither value may move in these three frames, and the time spent paused must not be made up
  // later: the frame after PlayAll adds just 0.125 to each.
  Step(3);
  EXPECT_FLOAT_EQ(a, 0.125f);
  EXPECT_FLOAT_EQ(b, 0.25f);
  EXPECT_EQ(Tweens::PlayingCount(), 0);
  Tweens::PlayAll();  // also plays what was paused on its own
  Step();
  EXPECT_FLOAT_EQ(a, 0.25f);
  EXPECT_FLOAT_EQ(b, 0.375f);
  EXPECT_EQ(Tweens::PlayingCount(), 2);
}

TEST_F(TweenTest, CompleteKillAndKillAll) {
  float a = 0, b = 0, c = 0;
  std::vector<std::string> calls;
  Tween ta = Tweens::To([&] { return a; }, [&](float v) { a = v; }, 5.f, 1.f)
                 .OnComplete([&] { calls.push_back("a complete"); })
                 .OnKill([&] { calls.push_back("a kill"); });
  Tween tb = Tweens::To([&] { return b; }, [&](float v) { b = v; }, 5.f, 1.f)
                 .OnComplete([&] { calls.push_back("b complete"); })
                 .OnKill([&] { calls.push_back("b kill"); });
  Tweens::To([&] { return c; }, [&](float v) { c = v; }, 5.f, 1.f).OnKill([&] { calls.push_back("c kill"); });
  Step();
  ta.Complete();
  EXPECT_EQ(a, 5);
  EXPECT_FALSE(ta.IsActive());
  tb.Kill();
  EXPECT_FLOAT_EQ(b, 0.625f) << "a plain kill leaves the value where it is";
  Tweens::KillAll(true);
  EXPECT_EQ(c, 5);
  EXPECT_EQ(calls, (std::vector<std::string>{"a complete", "a kill", "b kill", "c kill"}));
  // Completing a tween that never started reads its start and jumps to the end.
  float d = 3;
  // Without SetAutoKill(false) the tween would be gone after Complete, and Restart below would
  // have nothing left to play.
  Tween td = Tweens::To([&] { return d; }, [&](float v) { d = v; }, 9.f, 1.f).SetAutoKill(false);
  td.Complete();
  EXPECT_EQ(d, 9);
  EXPECT_TRUE(td.IsComplete());
  EXPECT_TRUE(td.IsActive()) << "kept alive without auto-kill";
  td.Restart();
  // Restart writes the start value at once, before any frame is stepped, and it is the 3 that
  // Complete had read.
  EXPECT_EQ(d, 3);
  // Eight frames play the full second again. The tween stays active after this finish too, until
  // it is killed explicitly.
  Step(8);
  EXPECT_EQ(d, 9);
  EXPECT_TRUE(td.IsActive());
  td.Kill();
  EXPECT_FALSE(td.IsActive());
}

// Slots 0 and 1 get the id "x", slots 2 and 3 get "y". The calls that act on an id return how many
// tweens they reached, and an id with no match gives 0.
TEST_F(TweenTest, IdsFindPauseAndKillByName) {
  float v[4] = {};
  for (int i = 0; i < 4; ++i)
    Tweens::To([&v, i] { return v[i]; }, [&v, i](float x) { v[i] = x; }, 1.f, 1.f).SetId(i < 2 ? "x" : "y");
  EXPECT_TRUE(Tweens::IsTweening("x"));
  EXPECT_EQ(Tweens::Find("y").Id(), "y");
  std::vector<Tween> found;
  Tweens::FindAll("x", found);
  EXPECT_EQ(found.size(), 2u);
  EXPECT_EQ(Tweens::PauseById("y"), 2);
  Step();
  EXPECT_EQ(v[2], 0);
  EXPECT_EQ(Tweens::PlayById("y"), 2);
  EXPECT_EQ(Tweens::KillById("x"), 2);
  EXPECT_FALSE(Tweens::IsTweening("x"));
  // A lookup that finds nothing returns a handle that can still be asked whether it is active.
  EXPECT_FALSE(Tweens::Find("x").IsActive());
  EXPECT_EQ(Tweens::KillById("nothing"), 0);
  Step();
  // The equal values have different histories: v[0] ran in the first frame and was then killed,
  // while v[2] was paused for that frame and ran only in the second.
  EXPECT_FLOAT_EQ(v[0], 0.125f);
  EXPECT_FLOAT_EQ(v[2], 0.125f);
  // Completing by id moves both "y" tweens to their end and lets them be killed, which leaves no
  // tween active.
  EXPECT_EQ(Tweens::CompleteById("y"), 2);
  EXPECT_EQ(v[3], 1);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, HandlesStayHarmlessAfterTheirTweenDies) {
  float a = 0, b = 0;
  // Lasts exactly one frame, so the step below finishes and kills it while the handle remains.
  Tween old = Tweens::To([&] { return a; }, [&](float v) { a = v; }, 1.f, 0.125f);
  Step();
  EXPECT_FALSE(old.IsActive());
  // The freed slot is taken by a new tween: the old handle must not reach it.
  Tween fresh = Tweens::To([&] { return b; }, [&](float v) { b = v; }, 1.f, 1.f);
  old.Kill();
  old.Pause();
  // Setters on a dead handle must do nothing but still return something to chain on. Had one of
  // these calls reached the new tween, it would be paused or carry the id "stale", and the checks
  // below would fail.
  old.SetId("stale").OnComplete([] { FAIL(); });
  EXPECT_TRUE(fresh.IsPlaying());
  EXPECT_TRUE(fresh.Id().empty());
  Step();
  EXPECT_FLOAT_EQ(b, 0.125f);
  // A handle that was never given a tween has to accept the same calls as a dead one.
  Tween empty;
  EXPECT_FALSE(empty.IsActive());
  empty.Kill(true);
  empty.Complete();
}

// Two ways of being tied to an object are covered: Move, which follows its transform without being
// told to, and a value tween bound by SetTarget. In both cases destroying the object must run
// OnKill once, and the move must not count as completed.
TEST_F(TweenTest, DestroyedTargetEndsTheTweenWithoutTouchingItAndItsKillCallbackRuns) {
  GameObject* go = Make();
  int killed = 0, completed = 0;
  Tween t = Tweens::Move(go->GetTransform(), {10, 0, 0}, 1.f).OnKill([&] { ++killed; }).OnComplete([&] {
    ++completed;
  });
  // A value tween bound to a component of another object.
  struct Health : Component {
    float bar = 1;
  };
  GameObject* other = Make("Other");
  Health* h = other->AddComponent<Health>();
  int otherKilled = 0;
  // The lambdas keep a plain pointer to the component. SetTarget is what ties the tween to its
  // lifetime; without it the tween would go on reading and writing through h after the object is
  // destroyed.
  Tweens::To([h] { return h->bar; }, [h](float v) { h->bar = v; }, 0.f, 1.f).SetTarget(h).OnKill([&] {
    ++otherKilled;
  });
  Step(2);
  Destroy(go);
  Destroy(other);
  Step(3);  // AddressSanitizer catches any write to the freed objects
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(killed, 1);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(otherKilled, 1);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

// Only the parent is switched off, so a tween has to look at the whole hierarchy and not just at
// its own object.
TEST_F(TweenTest, TargetInactiveInTheHierarchyKillsItsTweens) {
  GameObject* parent = Make("Parent");
  GameObject* child = Make("Child");
  child->GetTransform().SetParent(&parent->GetTransform());
  int killed = 0;
  Tween t = Tweens::MoveLocal(child->GetTransform(), {4, 0, 0}, 1.f).OnKill([&] { ++killed; });
  Step(2);
  float x = child->GetTransform().LocalPosition().x;
  // A paused tween of a disabled object ends as well.
  GameObject* other = Make("Other");
  other->GetTransform().SetParent(&parent->GetTransform());
  Tween paused = Tweens::Scale(other->GetTransform(), 2.f, 1.f);
  paused.Pause();
  parent->SetActive(false);
  // The paused tween is checked while the parent is still off: being paused must not spare it from
  // the check on its target.
  Step(2);
  EXPECT_FALSE(paused.IsActive());
  // Switching the parent on again must not bring the tweens back. The child stays at the x it had
  // after two frames, 4 * 0.25 = 1.
  parent->SetActive(true);
  Step(2);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(killed, 1);
  EXPECT_EQ(child->GetTransform().LocalPosition().x, x) << "stops where it was";
}

TEST_F(TweenTest, CallbacksMayStartAndKillTweensIncludingThemselves) {
  float a = 0, b = 0, c = 0;
  // Declared ahead of the tweens because the callback captures these handles by reference and uses
  // them only once all have been set up.
  Tween tc, tb, ta;
  ta = Tweens::To([&] { return a; }, [&](float v) { a = v; }, 1.f, 1.f).OnUpdate([&] {
    // First true in the second frame, at 2 * 0.125. ta was made before tc and is updated first, so
    // killing tc here stops its second update and c stays at 0.125.
    if (a >= 0.25f) {
      ta.Kill();  // itself, from its own callback
      tc.Kill();  // another one later in this update
      tb = Tweens::To([&] { return b; }, [&](float v) { b = v; }, 1.f, 1.f);
    }
  });
  tc = Tweens::To([&] { return c; }, [&](float v) { c = v; }, 1.f, 1.f);
  Step(2);
  EXPECT_FALSE(ta.IsActive());
  EXPECT_FALSE(tc.IsActive());
  EXPECT_FLOAT_EQ(c, 0.125f);
  EXPECT_TRUE(tb.IsActive());
  EXPECT_EQ(b, 0) << "a tween made during the update starts on the next";
  Step();
  EXPECT_FLOAT_EQ(b, 0.125f);
}

TEST_F(TweenTest, MoreTweensThanTheReservedCapacityStillWork) {
  // Taken from the live settings, so the test goes past the reserved size even if that number
  // changes.
  const int n = Tweens::GetSettings().tweenCapacity + 50;
  std::vector<float> values(static_cast<size_t>(n), 0.f);
  for (int i = 0; i < n; ++i)
    Tweens::To([&values, i] { return values[static_cast<size_t>(i)]; },
               [&values, i](float v) { values[static_cast<size_t>(i)] = v; }, 1.f, 0.25f);
  EXPECT_EQ(Tweens::ActiveCount(), n);
  Step(2);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
  // ASSERT stops at the first wrong value, which avoids hundreds of repeated failures.
  for (float v : values) ASSERT_EQ(v, 1);
}

// Pins the defaults, so a deliberate change to one has to be made here as well. Other tests lean
// on some of them: the halfway values above hold only while the default ease is Linear, and the
// time scale tests need tweens to follow game time unless told otherwise.
TEST_F(TweenTest, DefaultSettingsMatchTheGame) {
  const Tweens::Settings& s = Tweens::GetSettings();
  EXPECT_FALSE(s.recycle);
  EXPECT_FALSE(s.safeMode);
  EXPECT_TRUE(s.logErrorsOnly);
  EXPECT_EQ(s.tweenCapacity, 500);
  EXPECT_EQ(s.sequenceCapacity, 100);
  EXPECT_EQ(s.defaultEase, Ease::Linear);
  EXPECT_FALSE(s.defaultUnscaled);
}

}  // namespace
}  // namespace TweenTests
