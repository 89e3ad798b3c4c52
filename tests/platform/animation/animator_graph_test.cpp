// State machines, events and blends of the animator graph, on plain bone arrays.
#include "platform/animation/animator_graph.h"
#include "platform/animation/animation_hash.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

using namespace Engine;

namespace {

// Builds small controllers in code and checks how the graph moves between states, fires events and
// mixes poses, with no scene or model. SwingClip and HoldClip make one-bone clips; a test adds
// them as states to the controller of a Graph, calls Bind, sets parameters and steps time by hand.
// Results are read from the current state, the counts of fired events or the evaluated bone. Bind
// has to follow the building of the controller, because the pose arrays are sized from its bone
// paths.
std::shared_ptr<AnimationClip> SwingClip(std::string name, float length, bool loop, float degrees) {
  auto clip = std::make_shared<AnimationClip>(std::move(name), length, loop);
  clip->AddRotationKey("Bone", 0, Vec3(0, 0, 0));
  clip->AddRotationKey("Bone", length, Vec3(degrees, 0, 0));
  return clip;
}

// A clip holding one bone at a fixed rotation about y.
std::shared_ptr<AnimationClip> HoldClip(std::string name, float yaw, bool loop = true) {
  auto clip = std::make_shared<AnimationClip>(std::move(name), 1.0f, loop);
  clip->AddRotationKey("Bone", 0, Vec3(0, yaw, 0));
  clip->AddRotationKey("Bone", 1, Vec3(0, yaw, 0));
  return clip;
}

// Keeps a controller, the graph running on it and the buffers that Update and Evaluate fill. The
// tests set the controller first, then call Bind before any step.
struct Graph {
  std::shared_ptr<AnimatorController> controller;
  AnimatorGraph graph;
  std::vector<FiredAnimationEvent> events;
  // Totals by function name over the whole test. Two clips with an event of the same name add to
  // the same entry.
  std::map<std::string, int> counts;
  std::vector<BonePose> pose;

  // Starts from default bone poses, one for each path of the controller, and gives the output pose
  // the same length. States or clips with new bones added afterwards would not be covered by these
  // sizes.
  void Bind() {
    graph.Bind(controller, std::vector<BonePose>(controller->BonePaths().size()));
    pose.resize(controller->BonePaths().size());
  }
  // Counts the events of this update and then empties the list, so an event is not counted again
  // on the next step.
  void Step(float dt) {
    graph.Update(dt, events);
    for (const auto& e : events) counts[e.event->functionName]++;
    events.clear();
  }
  void Run(float seconds, float dt) {
    // Adding a half rounds to the nearest frame count. A quotient such as 2.4 / (1/60) may land
    // just under 144, and plain truncation would then lose a frame.
    int frames = static_cast<int>(seconds / dt + 0.5f);
    for (int i = 0; i < frames; ++i) Step(dt);
  }
  bool InState(const char* name, int layer = 0) { return graph.CurrentStateInfo(layer).IsName(name); }
  // Evaluates afresh on each call, so a changed parameter or weight shows without a step. It reads
  // bone 0, the only one in these clips, and the yaw is reliable between -90 and 90 degrees, since
  // glm takes it from an arcsine.
  float YawOfBone() {
    graph.Evaluate(pose);
    return glm::degrees(glm::yaw(pose[0].rotation));
  }
};

}  // namespace

// An event fires once at its time whatever the frame rate, and a long frame that jumps right over
// it still fires it once.
TEST(AnimatorGraph, EventFiresOnceAtItsTimeAtAnyFrameRateAndAcrossASkippedFrame) {
  struct Case {
    const char* label;
    std::vector<float> frames;
  };
  const std::vector<Case> cases = {
      {"30 fps", std::vector<float>(60, 1.0f / 30)},
      {"60 fps", std::vector<float>(120, 1.0f / 60)},
      {"144 fps", std::vector<float>(288, 1.0f / 144)},
      {"skipped frame", {0.1f, 0.8f, 0.1f, 1.0f}},
      {"event on a frame boundary", {0.25f, 0.25f, 0.25f, 0.25f, 0.25f}},
  };
  for (const Case& c : cases) {
    Graph g;
    g.controller = std::make_shared<AnimatorController>("c");
    auto clip = SwingClip("once", 1.0f, false, 90);
    clip->AddEvent(0.5f, "Middle");
    clip->AddEvent(0.0f, "Start");
    clip->AddEvent(1.0f, "End");
    g.controller->AddState(0, "Once", Motion::Clip(clip));
    g.Bind();
    float time = 0, firedAt = -1;
    // Updates the graph directly and not through Step, because the test needs the time at which
    // "Middle" arrives as well as the count.
    for (float dt : c.frames) {
      g.graph.Update(dt, g.events);
      time += dt;
      for (const auto& e : g.events) {
        g.counts[e.event->functionName]++;
        if (e.event->functionName == "Middle") firedAt = time;
      }
      g.events.clear();
    }
    EXPECT_EQ(g.counts["Middle"], 1) << c.label;
    EXPECT_EQ(g.counts["Start"], 1) << c.label;
    EXPECT_EQ(g.counts["End"], 1) << c.label;
    // Delivered on the first frame that reaches the event time, not later.
    const float frame = *std::max_element(c.frames.begin(), c.frames.end());
    // The small allowance covers rounding in the summed frame times. In the skipped case the event
    // at 0.5 arrives with the second frame, at 0.9, within the upper limit of 0.5 plus the longest
    // frame.
    EXPECT_GE(firedAt, 0.5f - 1e-5f) << c.label;
    EXPECT_LE(firedAt, 0.5f + frame) << c.label;
  }
}

TEST(AnimatorGraph, LoopingClipFiresEachEventOncePerLoopAlsoWhenOneFrameSpansSeveralLoops) {
  // The same 2.4 seconds are played as 144 short frames, as three of 0.8 and as a single one. The
  // single frame passes the loop point twice, and the counts must not change.
  for (float dt : {1.0f / 60, 2.4f / 3, 2.4f}) {
    Graph g;
    g.controller = std::make_shared<AnimatorController>("c");
    auto clip = SwingClip("loop", 1.0f, true, 90);
    clip->AddEvent(0.0f, "Start");
    clip->AddEvent(0.5f, "Middle");
    clip->AddEvent(1.0f, "End");
    g.controller->AddState(0, "Loop", Motion::Clip(clip));
    g.Bind();
    g.Run(2.4f, dt);
    // At 1 and 2 seconds the end of one loop is also the start of the next, and both events fire
    // there. "Start" gets one more than "End" because it also fires at time 0.
    EXPECT_EQ(g.counts["Start"], 3) << dt;   // 0, 1, 2
    EXPECT_EQ(g.counts["Middle"], 2) << dt;  // 0.5, 1.5
    EXPECT_EQ(g.counts["End"], 2) << dt;     // 1, 2
  }
}

TEST(AnimatorGraph, TriggerFiresOneTransitionAndIsUsedUpByIt) {
  Graph g;
  g.controller = std::make_shared<AnimatorController>("c");
  auto& c = *g.controller;
  c.AddTrigger("Reload");
  const int idle = c.AddState(0, "Idle", Motion::Clip(HoldClip("idle", 0)));
  const int reload = c.AddState(0, "Reload", Motion::Clip(SwingClip("reload", 0.5f, false, 45)));
  c.AddTransition(0, idle, reload).When(ConditionMode::If, "Reload").Duration(0);
  // No condition, only an exit time: the half-second clip has to play to its end before the graph
  // returns to Idle.
  c.AddTransition(0, reload, idle).ExitTime(1.0f).Duration(0);
  g.Bind();

  g.graph.SetTrigger(AnimHash("Reload"));
  g.Step(1.0f / 60);
  EXPECT_TRUE(g.InState("Reload"));
  // The trigger must be cleared by the transition that used it. Still set, it would send the graph
  // into Reload again as soon as Idle is reached.
  EXPECT_FALSE(g.graph.FindParameter(AnimHash("Reload"))->b);
  g.Run(1.0f, 1.0f / 60);
  EXPECT_TRUE(g.InState("Idle"));  // one reload, not a second one from the same trigger
}

TEST(AnimatorGraph, TriggerStaysSetUntilATransitionCanUseIt) {
  Graph g;
  g.controller = std::make_shared<AnimatorController>("c");
  auto& c = *g.controller;
  c.AddTrigger("Go");
  c.AddBool("Busy");
  const int idle = c.AddState(0, "Idle", Motion::Clip(HoldClip("idle", 0)));
  const int busy = c.AddState(0, "Busy", Motion::Clip(HoldClip("busy", 30)));
  const int go = c.AddState(0, "Go", Motion::Clip(HoldClip("go", 60)));
  c.AddTransition(0, idle, busy).When(ConditionMode::If, "Busy").Duration(0);
  c.AddTransition(0, busy, idle).When(ConditionMode::IfNot, "Busy").Duration(0);
  // Go can be reached from Idle alone, so a trigger set while the graph is in Busy has no
  // transition to use it.
  c.AddTransition(0, idle, go).When(ConditionMode::If, "Go").Duration(0);
  g.Bind();

  g.graph.SetBool(AnimHash("Busy"), true);
  // Moves into Busy before the trigger is set. Setting both at once in Idle would give two
  // transitions a chance in the same frame.
  g.Step(0.02f);
  g.graph.SetTrigger(AnimHash("Go"));
  // A hundred frames pass without a taker, and the trigger must neither expire nor be cleared.
  g.Run(2.0f, 0.02f);
  EXPECT_TRUE(g.InState("Busy"));
  EXPECT_TRUE(g.graph.FindParameter(AnimHash("Go"))->b);
  g.graph.SetBool(AnimHash("Busy"), false);
  // Five frames are enough for the two moves this needs, from Busy to Idle and from Idle to Go.
  g.Run(0.1f, 0.02f);
  EXPECT_TRUE(g.InState("Go"));
  EXPECT_FALSE(g.graph.FindParameter(AnimHash("Go"))->b);

  // ResetTrigger withdraws a trigger nobody used.
  g.graph.Play(AnimHash("Idle"), 0, 0);
  // Busy holds the graph away from Go while the trigger is set and withdrawn. When Busy ends, the
  // graph comes back to Idle and must stay there, where a trigger still set would have taken it on
  // to Go.
  g.graph.SetBool(AnimHash("Busy"), true);
  g.Step(0.02f);
  g.graph.SetTrigger(AnimHash("Go"));
  g.graph.ResetTrigger(AnimHash("Go"));
  g.graph.SetBool(AnimHash("Busy"), false);
  g.Run(0.1f, 0.02f);
  EXPECT_TRUE(g.InState("Idle"));
}

TEST(AnimatorGraph, ConditionsCompareParametersByTheirModes) {
  struct Case {
    ConditionMode mode;
    AnimatorParameterType type;
    float threshold;
    // One float column serves the three types: it is cast to int for Int parameters, and anything
    // but 0 means true for Bool.
    float value;
    bool fires;
  };
  // Greater and Less are strict, so a value equal to its threshold of 0.1 does not fire either of
  // them.
  const Case cases[] = {
      {ConditionMode::Greater, AnimatorParameterType::Float, 0.1f, 0.2f, true},
      {ConditionMode::Greater, AnimatorParameterType::Float, 0.1f, 0.1f, false},
      {ConditionMode::Less, AnimatorParameterType::Float, 0.1f, -0.5f, true},
      {ConditionMode::Less, AnimatorParameterType::Float, 0.1f, 0.1f, false},
      {ConditionMode::Equals, AnimatorParameterType::Int, -1, -1, true},
      {ConditionMode::Equals, AnimatorParameterType::Int, -1, 0, false},
      {ConditionMode::NotEqual, AnimatorParameterType::Int, -1, 0, true},
      {ConditionMode::Greater, AnimatorParameterType::Int, 0, 1, true},
      {ConditionMode::If, AnimatorParameterType::Bool, 0, 1, true},
      {ConditionMode::If, AnimatorParameterType::Bool, 0, 0, false},
      {ConditionMode::IfNot, AnimatorParameterType::Bool, 0, 0, true},
      {ConditionMode::IfNot, AnimatorParameterType::Bool, 0, 1, false},
  };
  for (const Case& k : cases) {
    Graph g;
    g.controller = std::make_shared<AnimatorController>("c");
    auto& c = *g.controller;
    if (k.type == AnimatorParameterType::Float) c.AddFloat("P");
    if (k.type == AnimatorParameterType::Int) c.AddInt("P");
    // For IfNot the parameter starts out true, so the case with value 0 fires only if SetBool
    // really arrives; a default of false would pass without it.
    if (k.type == AnimatorParameterType::Bool) c.AddBool("P", k.mode == ConditionMode::IfNot);
    const int a = c.AddState(0, "A", Motion::Clip(HoldClip("a", 0)));
    const int b = c.AddState(0, "B", Motion::Clip(HoldClip("b", 90)));
    c.AddTransition(0, a, b).When(k.mode, "P", k.threshold).Duration(0);
    g.Bind();
    if (k.type == AnimatorParameterType::Float) g.graph.SetFloat(AnimHash("P"), k.value);
    if (k.type == AnimatorParameterType::Int) g.graph.SetInt(AnimHash("P"), int(k.value));
    if (k.type == AnimatorParameterType::Bool) g.graph.SetBool(AnimHash("P"), k.value != 0);
    // With a duration of 0 the move is complete within one step, so the state name alone tells
    // whether the condition held.
    g.Step(0.02f);
    EXPECT_EQ(g.InState("B"), k.fires) << int(k.mode) << " value " << k.value;
  }
}

TEST(AnimatorGraph, AnyStateTransitionInterruptsEveryStateButNotItself) {
  Graph g;
  g.controller = std::make_shared<AnimatorController>("c");
  auto& c = *g.controller;
  c.AddTrigger("Die");
  c.AddBool("Walk");
  const int idle = c.AddState(0, "Idle", Motion::Clip(HoldClip("idle", 0)));
  const int walk = c.AddState(0, "Walk", Motion::Clip(HoldClip("walk", 20)));
  const int die = c.AddState(0, "Die", Motion::Clip(SwingClip("die", 1.0f, false, 90)));
  c.AddTransition(0, idle, walk).When(ConditionMode::If, "Walk").Duration(0);
  // Has no source state: it is written once and still has to apply in Walk, which the test enters
  // first.
  c.AddAnyStateTransition(0, die).When(ConditionMode::If, "Die").Duration(0);
  g.Bind();
  g.graph.SetBool(AnimHash("Walk"), true);
  g.Step(0.02f);
  ASSERT_TRUE(g.InState("Walk"));
  g.graph.SetTrigger(AnimHash("Die"));
  g.Step(0.5f);
  EXPECT_TRUE(g.InState("Die"));
  // Taken before the second trigger, so that the later reading can show that Die went on playing.
  // A restart would begin again from zero.
  const float t = g.graph.CurrentStateInfo(0).normalizedTime;
  g.graph.SetTrigger(AnimHash("Die"));
  g.Step(0.1f);
  EXPECT_TRUE(g.InState("Die"));
  EXPECT_GT(g.graph.CurrentStateInfo(0).normalizedTime, t);  // not restarted
  EXPECT_TRUE(g.graph.FindParameter(AnimHash("Die"))->b);    // unused: Die cannot go to itself
}

TEST(AnimatorGraph, CrossFadeBlendsTheTwoStatesOverItsDuration) {
  Graph g;
  g.controller = std::make_shared<AnimatorController>("c");
  auto& c = *g.controller;
  c.AddBool("Go");
  const int a = c.AddState(0, "A", Motion::Clip(HoldClip("a", 0)));
  const int b = c.AddState(0, "B", Motion::Clip(HoldClip("b", 80)));
  c.AddTransition(0, a, b).When(ConditionMode::If, "Go").Duration(0.4f);
  g.Bind();
  g.graph.SetBool(AnimHash("Go"), true);
  g.Step(0.2f);
  EXPECT_TRUE(g.graph.IsInTransition(0));
  EXPECT_TRUE(g.graph.NextStateInfo(0).IsName("B"));
  // Halfway through the 0.4 fade the two poses count equally, so the yaw lies midway between 0 and
  // 80.
  EXPECT_NEAR(g.YawOfBone(), 40, 0.5f);
  g.Step(0.2f);
  // The second step reaches the full duration exactly, and the fade must end in that frame, with B
  // now the current state and its pose unmixed.
  EXPECT_FALSE(g.graph.IsInTransition(0));
  EXPECT_TRUE(g.InState("B"));
  EXPECT_NEAR(g.YawOfBone(), 80, 0.01f);
}

TEST(AnimatorGraph, ExitTimeWaitsForTheSourceStateToReachIt) {
  Graph g;
  g.controller = std::make_shared<AnimatorController>("c");
  auto& c = *g.controller;
  const int a = c.AddState(0, "A", Motion::Clip(SwingClip("a", 1.0f, false, 10)));
  const int b = c.AddState(0, "B", Motion::Clip(HoldClip("b", 0)));
  c.AddTransition(0, a, b).ExitTime(0.75f).Duration(0);
  g.Bind();
  // Seven frames bring the one-second clip to 0.7, short of the exit time of 0.75. Two more pass
  // it at 0.8.
  g.Run(0.7f, 0.1f);
  EXPECT_TRUE(g.InState("A"));
  g.Run(0.2f, 0.1f);
  EXPECT_TRUE(g.InState("B"));
}

TEST(AnimatorGraph, BlendTreesFollowTheirFloats) {
  // 2D directional: forward 1 strafe 0 gives exactly the forward clip's pose; diagonals mix the
  // two neighbouring directions only.
  BlendTree tree;
  tree.type = BlendTreeType::FreeformDirectional2D;
  tree.parameterX = AnimHash("Strafe");
  tree.parameterY = AnimHash("Forward");
  // A child is a clip, a threshold and a position. This tree places its clips by position, x for
  // strafe and y for forward, and leaves the thresholds at 0; the line tree further down does the
  // opposite.
  tree.children = {{HoldClip("idle", 0), 0, {0, 0}},
                   {HoldClip("fwd", 40), 0, {0, 1}},
                   {HoldClip("back", -40), 0, {0, -1}},
                   {HoldClip("right", 80), 0, {1, 0}},
                   {HoldClip("left", -80), 0, {-1, 0}}};
  Graph g;
  g.controller = std::make_shared<AnimatorController>("c");
  g.controller->AddFloat("Forward");
  g.controller->AddFloat("Strafe");
  g.controller->AddState(0, "Move", Motion::Tree(tree));
  g.Bind();
  struct Case {
    // Half forward lies midway between idle at 0 degrees and forward at 40, which gives 20.
    float strafe, forward, yaw;
  } cases[] = {
      {0, 1, 40}, {0, -1, -40}, {1, 0, 80}, {-1, 0, -80}, {0, 0, 0}, {0, 0.5f, 20},
  };
  for (const Case& k : cases) {
    g.graph.SetFloat(AnimHash("Strafe"), k.strafe);
    g.graph.SetFloat(AnimHash("Forward"), k.forward);
    EXPECT_NEAR(g.YawOfBone(), k.yaw, 0.05f) << k.strafe << "," << k.forward;
  }
  std::vector<float> w(5);
  // Asks for the weights directly, as a yaw alone could not show which clips made it. The point
  // has length 1 and lies at 45 degrees between forward, child 1, and right, child 3, so each gets
  // half and the other three together nothing.
  AnimatorGraph::BlendWeights(*g.controller->Layer(0).states[0].motion.tree, 0.7071f, 0.7071f, w);
  EXPECT_NEAR(w[1], 0.5f, 0.01f);
  EXPECT_NEAR(w[3], 0.5f, 0.01f);
  EXPECT_NEAR(w[0] + w[2] + w[4], 0, 0.01f);

  // 1D: thresholds in any order, clamped at the ends.
  BlendTree line;
  line.parameterX = AnimHash("Speed");
  // Listed out of order on purpose: the neighbours of a speed have to be found by threshold, not
  // by position in the list.
  line.children = {
      {HoldClip("run", 60), 2, {}}, {HoldClip("stand", 0), 0, {}}, {HoldClip("walk", 20), 1, {}}};
  Graph h;
  h.controller = std::make_shared<AnimatorController>("c");
  h.controller->AddFloat("Speed");
  h.controller->AddState(0, "Move", Motion::Tree(line));
  h.Bind();
  // Speed 0.5 is halfway from stand to walk, giving 10 degrees, and 1.5 halfway from walk to run,
  // giving (20 + 60) / 2 = 40. Speeds of -1 and 5 take the end clips unchanged.
  for (auto [speed, yaw] : {std::pair{-1.0f, 0.0f}, {0.5f, 10.0f}, {1.5f, 40.0f}, {5.0f, 60.0f}}) {
    h.graph.SetFloat(AnimHash("Speed"), speed);
    EXPECT_NEAR(h.YawOfBone(), yaw, 0.05f) << speed;
  }
}

TEST(AnimatorGraph, BlendTreeEventsComeFromItsStrongestClipOnly) {
  BlendTree tree;
  tree.parameterX = AnimHash("Speed");
  auto walk = HoldClip("walk", 0);
  walk->AddEvent(0.5f, "Step");
  auto run = HoldClip("run", 10);
  run->AddEvent(0.5f, "Step");
  tree.children = {{walk, 0, {}}, {run, 1, {}}};
  Graph g;
  g.controller = std::make_shared<AnimatorController>("c");
  // At 0.4 the walk clip weighs 0.6 and the run clip 0.4, so both shape the pose while walk is the
  // stronger.
  g.controller->AddFloat("Speed", 0.4f);
  g.controller->AddState(0, "Move", Motion::Tree(tree));
  g.Bind();
  // Runs 1.99 seconds, which passes the event at 0.5 and 1.5. If both clips reported their steps,
  // the count would be 4.
  g.Run(2.0f - 0.01f, 0.01f);
  EXPECT_EQ(g.counts["Step"], 2);
}

TEST(AnimatorGraph, MaskedLayerPosesOnlyItsBonesWithItsWeight) {
  auto base = std::make_shared<AnimationClip>("base", 1.0f, true);
  auto upper = std::make_shared<AnimationClip>("upper", 1.0f, true);
  // Bones are named by their path from the root, and the two clips turn the same three bones, so
  // the yaw of a bone tells which layer posed it.
  for (const char* bone : {"Hips", "Hips/Spine", "Hips/Spine/Arm"}) {
    base->AddRotationKey(bone, 0, Vec3(0, 10, 0));
    upper->AddRotationKey(bone, 0, Vec3(0, 50, 0));
  }
  Graph g;
  g.controller = std::make_shared<AnimatorController>("c");
  g.controller->AddState(0, "Base", Motion::Clip(base));
  // The mask names the spine only. The arm below it must follow as a descendant, while the hips
  // above stay with the base layer.
  const int layer = g.controller->AddLayer("Upper", 1, {"Hips/Spine"});
  g.controller->AddState(layer, "Upper", Motion::Clip(upper));
  g.Bind();
  g.graph.Evaluate(g.pose);
  const auto& paths = g.controller->BonePaths();
  // Looks a bone up by path, because the test does not rely on the order of the controller's list.
  // The path must be one that the clips use.
  auto yaw = [&](const char* path) {
    size_t i = size_t(std::find(paths.begin(), paths.end(), path) - paths.begin());
    return glm::degrees(glm::yaw(g.pose[i].rotation));
  };
  EXPECT_NEAR(yaw("Hips"), 10, 0.01f);
  EXPECT_NEAR(yaw("Hips/Spine"), 50, 0.01f);
  EXPECT_NEAR(yaw("Hips/Spine/Arm"), 50, 0.01f);
  // At half weight the spine lies midway between the layers: 10 + 0.5 * (50 - 10) = 30. The hips
  // are outside the mask and keep their 10.
  g.graph.SetLayerWeight(layer, 0.5f);
  g.graph.Evaluate(g.pose);
  EXPECT_NEAR(yaw("Hips/Spine"), 30, 0.05f);
  EXPECT_NEAR(yaw("Hips"), 10, 0.01f);
}
