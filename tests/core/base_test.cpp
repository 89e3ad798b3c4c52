// The behaviour base: rectangles and 3D nodes, sequences (UI time, ids, kill on disable), delayed
// actions and their frame semantics, and the not-implemented reports.
#include "core/base.h"
#include "kit_fixture.h"

#include "platform/core/layers.h"
#include "platform/core/log.h"
#include "platform/core/rect_transform.h"
#include "platform/ui/graphic.h"

#include <gtest/gtest.h>

namespace {

using Engine::Vec3;
using Norvik::Core::Base;

// Exercises Base through a subclass that adds nothing, placed on either a plain 3D node or a UI
// rectangle. Tests create widgets with Make, start delays or tween sequences on them, step the
// world and read the resulting transform, colour or counters. Calls whose starting frame matters
// go through InFrame, so that frame is part of the count. The time scale is shared by the whole
// world: tests that set it to 0 must put it back to 1 before game-time work can go on.
struct Widget : Base {};

class BaseTest : public KitTest::KitWorld {
 protected:
  // The layer is set before the component is added, so the widget is already on its final layer
  // when it is attached.
  Widget* Make(const char* name, bool rect = false, int layer = 0) {
    Engine::GameObject* g = Engine::GameObject::Create(name, rect);
    g->SetLayer(layer);
    return g->AddComponent<Widget>();
  }
};

TEST_F(BaseTest, DelayActionOfZeroRunsOnTheNextFrameNotAtOnce) {
  Widget* w = Make("w");
  int runs = 0;
  uint64_t callFrame = 0, runFrame = 0;
  InFrame([&] {
    callFrame = Engine::Time::FrameCount();
    w->DelayAction(0, [&] {
      ++runs;
      runFrame = Engine::Time::FrameCount();
    });
    EXPECT_EQ(runs, 0);
  });
  // Checked again after the calling frame: a zero delay must not run later in that same frame
  // either.
  EXPECT_EQ(runs, 0);
  world.Step();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(runFrame, callFrame + 1);
  // Further frames show that the action runs once and does not repeat.
  world.Step(5);
  EXPECT_EQ(runs, 1);
}

TEST_F(BaseTest, DelayActionRunsOnTheFirstFrameTheFrameTimesExceedTheDelay) {
  Widget* w = Make("w");
  // 0.25 and its multiples are exact in binary, so the sum really equals 0.75 on the third frame
  // and tests the strict comparison without rounding.
  world.SetFrameTime(0.25f);
  int runs = 0;
  // Frames before the running one add up, the call's own frame included: 0.25, 0.5, 0.75 (not
  // above the delay yet), 1.0 → the action runs on the fifth frame.
  InFrame([&] { w->DelayAction(0.75f, [&] { ++runs; }); });
  // The InFrame call was frame one, so these are frames two to four; the next step is the fifth.
  world.Step(3);
  EXPECT_EQ(runs, 0);
  world.Step();
  EXPECT_EQ(runs, 1);
}

TEST_F(BaseTest, DelaysWaitOutAPauseUnlessTimeIndependent) {
  Widget* w = Make("w");
  bool game = false, real = false;
  Engine::Time::SetTimeScale(0);
  InFrame([&] {
    w->DelayAction(0.1f, [&] { game = true; });
    w->DelayAction(
        0.1f, [&] { real = true; }, true);
  });
  // Thirty frames are 0.5 s of real time, well past the 0.1 s delay, while game time stands still.
  world.Step(30);
  EXPECT_TRUE(real);
  EXPECT_FALSE(game);
  Engine::Time::SetTimeScale(1);
  // Eight frames give 0.133 s of game time, just enough for the delay that gained nothing during
  // the pause.
  world.Step(8);
  EXPECT_TRUE(game);
}

TEST_F(BaseTest, DelayActionStopsWithItsHandleAndWhenTheObjectIsDisabled) {
  Widget* a = Make("a");
  Widget* b = Make("b");
  int runs = 0;
  Engine::RoutineHandle h;
  InFrame([&] {
    h = a->DelayAction(0.05f, [&] { ++runs; });
    b->DelayAction(0.05f, [&] { ++runs; });
  });
  h.Stop();
  b->Deactivate();
  world.Step(10);
  // Activating again shows that the action was dropped with the disable, not merely postponed.
  b->Activate();
  world.Step(10);
  EXPECT_EQ(runs, 0);
}

TEST_F(BaseTest, UiLayerSequencesRunWhilePausedAnd3DOnesFreeze) {
  Widget* ui = Make("panel", true, Engine::LayerMask::UI);
  Widget* node = Make("crate");
  Engine::Time::SetTimeScale(0);
  ui->Sequence(ui->MoveX(100, 0.5f));
  node->Sequence(node->MoveX(10, 0.5f));
  // 15 frames are 0.25 s, half of the tween. The bound of 20 rather than 50 leaves room for an
  // easing curve.
  world.Step(15);
  EXPECT_GT(ui->GetPositionX(), 20.0f);
  EXPECT_FLOAT_EQ(node->GetPositionX(), 0.0f);
  world.Step(30);
  EXPECT_FLOAT_EQ(ui->GetPositionX(), 100.0f);
  EXPECT_FALSE(ui->IsAnySequenceRunning());  // a finished sequence leaves the list
  EXPECT_TRUE(node->IsAnySequenceRunning());
  Engine::Time::SetTimeScale(1);
  world.Step(40);
  EXPECT_FLOAT_EQ(node->GetPositionX(), 10.0f);
}

TEST_F(BaseTest, SequencesAppendTheirTweensOneAfterAnother) {
  Widget* w = Make("w");
  bool done = false;
  // The timeline is X from 0 to 0.5 s, a gap until 1.0 s, Y until 1.5 s, then the callback.
  w->Sequence(w->MoveX(1, 0.5f), w->Delay(0.5f), w->MoveY(1, 0.5f), w->OnFinish([&] { done = true; }));
  world.Step(31);  // a little past the first move
  EXPECT_FLOAT_EQ(w->GetPositionX(), 1.0f);
  EXPECT_FLOAT_EQ(w->GetPositionY(), 0.0f);
  world.Step(30);  // the interval
  // After 61 frames (1.017 s) the Y move may already be one frame in, about 0.03 of the way if
  // linear, hence the tolerance.
  EXPECT_NEAR(w->GetPositionY(), 0.0f, 0.05f);
  EXPECT_FALSE(done);
  world.Step(32);
  EXPECT_FLOAT_EQ(w->GetPositionY(), 1.0f);
  EXPECT_TRUE(done);
}

TEST_F(BaseTest, SequenceSelectionById) {
  Widget* w = Make("w");
  // Two sequences share the id x, one has y and one has none, so each call by id must act on both
  // x sequences and leave the other two alone.
  Engine::Sequence x1 = w->Sequence(w->MoveX(5, 1)).SetId("x");
  Engine::Sequence other = w->Sequence(w->ScaleX(2, 1)).SetId("y");
  Engine::Sequence x2 = w->Sequence(w->MoveY(5, 1)).SetId("x");
  Engine::Sequence unnamed = w->Sequence(w->MoveZ(5, 1));
  EXPECT_TRUE(w->ContainsSequence("x"));
  EXPECT_FALSE(w->ContainsSequence("z"));
  EXPECT_FALSE(w->ContainsSequence(""));  // an unset id never matches

  w->PauseSequence("x");
  world.Step(6);
  EXPECT_FLOAT_EQ(w->GetPositionX(), 0.0f);
  EXPECT_GT(w->GetPositionZ(), 0.0f);
  w->ResumeSequence("x");
  world.Step(6);
  EXPECT_GT(w->GetPositionX(), 0.0f);

  // False stops the sequences where they are; true, used further down, takes them to their end
  // values first.
  w->KillSequence("x", false);
  EXPECT_FALSE(x1.IsActive());
  EXPECT_FALSE(x2.IsActive());
  EXPECT_TRUE(other.IsActive());
  EXPECT_TRUE(unnamed.IsActive());
  EXPECT_EQ(w->Sequences().size(), 2u);
  float x = w->GetPositionX();
  world.Step(6);
  EXPECT_FLOAT_EQ(w->GetPositionX(), x);  // killed where it stood

  // Paused sequences still count as running.
  w->PauseSequences();
  EXPECT_TRUE(w->IsAnySequenceRunning());
  w->KillSequence("nothing", true);  // no match: nothing happens
  EXPECT_EQ(w->Sequences().size(), 2u);
  // Completing works on paused sequences too: the scale jumps to 2 without another frame.
  w->KillSequences(true);
  EXPECT_FALSE(w->IsAnySequenceRunning());
  EXPECT_FLOAT_EQ(w->GetScaleX(), 2.0f);  // completed to the end
}

TEST_F(BaseTest, DisablingTheObjectKillsItsSequencesWhereTheyStand) {
  Widget* w = Make("w");
  bool completed = false;
  Engine::Sequence s = w->Sequence(w->MoveX(10, 1), w->OnFinish([&] { completed = true; }));
  world.Step(30);
  float x = w->GetPositionX();
  EXPECT_GT(x, 3.0f);
  w->Deactivate();
  // No step lies between the disable and this check, so the kill has to happen inside Deactivate
  // itself.
  EXPECT_FALSE(s.IsActive());
  EXPECT_FALSE(w->IsAnySequenceRunning());
  w->Activate();
  world.Step(60);
  EXPECT_FLOAT_EQ(w->GetPositionX(), x);
  // Killing is not completing, so the finish callback must stay silent even after a full second
  // back in the active state.
  EXPECT_FALSE(completed);
}

TEST_F(BaseTest, RectanglesUseTheAnchoredPositionAndRefuseTheZAxis) {
  Widget* w = Make("button", true, Engine::LayerMask::UI);
  w->SetPosition(Vec3{12, 34, 56});
  EXPECT_EQ(w->GetGameObject().GetRectTransform()->AnchoredPosition(), (Engine::Vec2{12, 34}));
  EXPECT_EQ(w->GetPosition(), (Vec3{12, 34, 0}));
  w->SetLocalPositionY(7);
  EXPECT_EQ(w->GetLocalPosition(), (Vec3{12, 7, 0}));

  Engine::LogCapture log;
  EXPECT_EQ(w->GetPositionZ(), 0.0f);
  w->SetPositionZ(3);
  EXPECT_FALSE(w->MoveZ(1, 1).IsActive());
  EXPECT_FALSE(w->MoveLocalZ(1, 1).IsActive());
  // One report for each of the four z calls above: the getter, the setter and the two tweens.
  // Refused tweens come back inactive.
  EXPECT_EQ(log.Count(Engine::LogLevel::Error, "NotImplementedException"), 4);
  EXPECT_EQ(w->GetPosition(), (Vec3{12, 7, 0}));
}

TEST_F(BaseTest, OrdinaryNodesReplaceOneComponentAndKeepTheOthers) {
  Widget* parent = Make("parent");
  Widget* w = Make("child");
  w->GetTransform().SetParent(&parent->GetTransform());
  parent->SetPosition(Vec3{10, 0, 0});
  w->SetLocalPosition(Vec3{1, 2, 3});
  EXPECT_EQ(w->GetPosition(), (Vec3{11, 2, 3}));
  // This sets the world z. The parent is offset only along x, so the local z becomes -4 as well.
  w->SetPositionZ(-4);
  EXPECT_EQ(w->GetPosition(), (Vec3{11, 2, -4}));
  EXPECT_EQ(w->GetLocalPosition(), (Vec3{1, 2, -4}));

  w->SetLocalRotation(Vec3{10, 20, 30});
  w->SetLocalRotationY(90);
  EXPECT_NEAR(w->GetLocalRotationX(), 10, 1e-3);
  EXPECT_NEAR(w->GetLocalRotationY(), 90, 1e-3);
  EXPECT_NEAR(w->GetLocalRotationZ(), 30, 1e-3);

  w->SetScale(2.0f);
  w->SetScaleY(3);
  EXPECT_EQ(w->GetScale(), (Vec3{2, 3, 2}));

  w->Unparent();
  EXPECT_EQ(w->GetTransform().Parent(), nullptr);
  EXPECT_NEAR(w->GetPositionX(), 11, 1e-4);  // the world placement is kept
}

TEST_F(BaseTest, OneAngleRotateTweensKeepTheOtherAngles) {
  Widget* w = Make("w");
  w->SetRotation(Vec3{0, 45, 0});
  // Only x is given a target; y must come through the half second unchanged at 45 degrees. Forty
  // frames (0.67 s) let the tween finish.
  w->Sequence(w->RotateX(30, 0.5f));
  world.Step(40);
  EXPECT_NEAR(w->GetRotationX(), 30, 1e-2);
  EXPECT_NEAR(w->GetRotationY(), 45, 1e-2);
}

TEST_F(BaseTest, ColourOperationsWithoutImageOrTextReportAndChangeNothing) {
  Widget* w = Make("bare");
  Engine::LogCapture log;
  EXPECT_FALSE(w->Fade(0, 1).IsActive());
  EXPECT_FALSE(w->Color(Engine::Color::Red(), 1).IsActive());
  w->SetFade(0.5f);
  w->SetColor(Engine::Color::Red());
  EXPECT_EQ(w->GetFade(), 0.0f);
  // Five calls, five reports: the getter counts too, although it also returns 0.
  EXPECT_EQ(log.Count(Engine::LogLevel::Error, "NotImplementedException"), 5);
}

TEST_F(BaseTest, ColourOperationsActOnTheImageBeforeTheText) {
  Widget* w = Make("label", true, Engine::LayerMask::UI);
  auto* text = w->GetGameObject().AddComponent<Engine::Text>();
  w->SetColor(Engine::Color::Red());
  EXPECT_EQ(text->color, Engine::Color::Red());
  // The image is added after the text and still takes over, so the choice depends on the kind of
  // component and not on the order of adding.
  auto* image = w->GetGameObject().AddComponent<Engine::Image>();
  w->SetFade(0.25f);
  EXPECT_EQ(image->color, (Engine::Color{1, 1, 1, 0.25f}));
  EXPECT_EQ(text->color, Engine::Color::Red());
  EXPECT_FLOAT_EQ(w->GetFade(), 0.25f);
  w->Sequence(w->Color(Engine::Color::Blue(), 0.5f));
  world.Step(40);
  EXPECT_EQ(w->GetColor(), Engine::Color::Blue());
}

TEST_F(BaseTest, DisablingMidFadeLeavesTheAlphaWhereTheFadeHadBroughtIt) {
  Widget* w = Make("panel", true, Engine::LayerMask::UI);
  auto* image = w->GetGameObject().AddComponent<Engine::Image>();
  w->Sequence(w->Fade(0, 1));
  // Half of the one-second fade has passed, so alpha is near 0.5; the bounds allow for easing.
  world.Step(30);
  float alpha = image->color.a;
  EXPECT_GT(alpha, 0.3f);
  EXPECT_LT(alpha, 0.7f);
  w->Deactivate();
  // A fade still running while the object is disabled would reach 0 within these 60 frames.
  world.Step(60);
  w->Activate();
  world.Step(10);
  EXPECT_FLOAT_EQ(image->color.a, alpha);
  EXPECT_FALSE(w->IsAnySequenceRunning());
}

}  // namespace
