// Object and component lifecycle, the frame order and destruction.
#include "platform/core/layers.h"
#include "platform/core/templates.h"
#include "testkit/headless_world.h"

#include <cmath>
#include <string>
#include <vector>

using namespace Engine;

namespace {

// Checks the order in which the runtime calls objects, by letting test components, a subsystem and
// coroutines append a word to this shared journal and comparing it with the expected sequence. A
// test builds a few objects, steps the headless world and reads the journal, often clearing it
// first so that only the frames of interest remain. Others look at state directly: handles after
// destruction, templates, layers, transform placement and versions, and the limits on fixed steps.
// Subsystems are registered by address from the test's stack, so each is removed before its test
// ends.
std::vector<std::string> g_journal;

// Writes its tag and the hook's name for each call, so several recorders can share the journal and
// still be told apart.
struct Recorder : Component {
  std::string tag;
  explicit Recorder(std::string t = "c") : tag(std::move(t)) {}
  void Awake() override { g_journal.push_back(tag + ".Awake"); }
  void OnEnable() override { g_journal.push_back(tag + ".OnEnable"); }
  void Start() override { g_journal.push_back(tag + ".Start"); }
  void Update() override { g_journal.push_back(tag + ".Update"); }
  void LateUpdate() override { g_journal.push_back(tag + ".LateUpdate"); }
  void FixedUpdate() override { g_journal.push_back(tag + ".FixedUpdate"); }
  void OnDisable() override { g_journal.push_back(tag + ".OnDisable"); }
  void OnDestroy() override { g_journal.push_back(tag + ".OnDestroy"); }
};

// Writes one word per frame stage, which places the component hooks relative to physics, tweens,
// animation and rendering.
struct StageSubsystem : Subsystem {
  void ReadInput() override { g_journal.push_back("input"); }
  void FixedStep(float) override { g_journal.push_back("physics"); }
  void AfterFixedStep() override { g_journal.push_back("contacts"); }
  void Tween(float, float) override { g_journal.push_back("tweens"); }
  void Animate(float) override { g_journal.push_back("animation"); }
  void Render() override { g_journal.push_back("render"); }
  void EndFrame() override { g_journal.push_back("endframe"); }
};

// Starts two endless coroutines. Each waits before it writes, so an entry proves that it was
// resumed, not merely started.
struct Routiner : Component {
  void Start() override {
    StartCoroutine(Run());
    StartCoroutine(AtEnd());
  }
  Routine Run() {
    for (;;) {
      co_await NextFrame{};
      g_journal.push_back("routine");
    }
  }
  Routine AtEnd() {
    for (;;) {
      co_await EndOfFrame{};
      g_journal.push_back("endofframe-routine");
    }
  }
};

class Lifecycle : public Testkit::HeadlessTest {
 protected:
  // The journal is global, so entries from an earlier test would otherwise mix with this one's.
  void SetUp() override { g_journal.clear(); }
};

TEST_F(Lifecycle, FrameRunsItsStagesInOrder) {
  world.SetFrameTime(0.02f);  // exactly one physics step per frame
  StageSubsystem stages;
  world.Runtime().AddSubsystem(&stages);
  // Created before the recorder, yet its "routine" entry is expected after "a.Update": coroutines
  // resume once the updates are done, whatever the order of creation.
  GameObject::Create("r")->AddComponent<Routiner>();
  GameObject::Create("a")->AddComponent<Recorder>("a");
  world.Step();  // starts happen here
  // Drops the one-off entries of the first frame, such as Awake and Start, so that the next holds
  // only what repeats.
  g_journal.clear();
  world.Step();
  world.Runtime().RemoveSubsystem(&stages);
  // FixedUpdate comes before the physics step, so what it sets counts in that same step, and
  // LateUpdate comes after tweens and animation, so it sees their results. The end-of-frame
  // coroutine resumes after rendering.
  const std::vector<std::string> expected = {
      "input",  "a.FixedUpdate", "physics",      "contacts", "a.Update",           "routine",
      "tweens", "animation",     "a.LateUpdate", "render",   "endofframe-routine", "endframe"};
  EXPECT_EQ(g_journal, expected);
}

TEST_F(Lifecycle, ActivationRunsAwakeAndEnableAtOnceAndStartBeforeFirstUpdate) {
  auto* obj = GameObject::Create("a");
  obj->AddComponent<Recorder>("a");
  EXPECT_EQ(g_journal, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  world.Step();
  // Stops the test here if entries are missing, before the journal is indexed.
  ASSERT_GE(g_journal.size(), 4u);
  EXPECT_EQ(g_journal[2], "a.Start");
}

TEST_F(Lifecycle, ObjectSwitchedOnAndOffInOneCallIsCreatedButNotStarted) {
  auto* obj = GameObject::Create("a");
  obj->SetActive(false);
  obj->AddComponent<Recorder>("a");
  EXPECT_TRUE(g_journal.empty());  // inactive: nothing yet
  // The first activation runs Awake and OnEnable inside the call. Start waits for a frame, and by
  // then the object is off again.
  obj->SetActive(true);
  obj->SetActive(false);
  world.Step(3);
  EXPECT_EQ(g_journal, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.OnDisable"}));
  obj->SetActive(true);
  world.Step();
  // Entries 0 to 2 were checked above, so 3 is the first one written since. Awake does not run a
  // second time.
  EXPECT_EQ(g_journal[3], "a.OnEnable");
  EXPECT_EQ(g_journal[4], "a.Start");  // started once it is active before a frame
}

TEST_F(Lifecycle, DestroyTakesEffectAtEndOfFrameAndHandlesReadEmpty) {
  auto* obj = GameObject::Create("a");
  auto* child = GameObject::Create("b");
  // Only the parent is destroyed below; the child and its component must go with it.
  child->GetTransform().SetParent(&obj->GetTransform());
  // Handles can be asked after the destruction, when the raw pointers must no longer be used.
  Handle<GameObject> h(obj), hc(child);
  auto* rec = child->AddComponent<Recorder>("b");
  Handle<Recorder> hr(rec);
  Destroy(obj);
  EXPECT_TRUE(h);  // still there until the end of the frame
  world.Step();
  EXPECT_FALSE(h);
  EXPECT_FALSE(hc);
  EXPECT_FALSE(hr);
  EXPECT_EQ(hr.Get(), nullptr);
  EXPECT_EQ(g_journal.back(), "b.OnDestroy");
}

TEST_F(Lifecycle, DelayedDestructionHappensAlsoWhileInactiveInGameTime) {
  auto* obj = GameObject::Create("a");
  Handle<GameObject> h(obj);
  Destroy(obj, 0.5f);
  obj->SetActive(false);
  // The counts fit frames of 1/60 s: 29 frames are 0.483 s, short of the half second, and 31 are
  // 0.517 s. Frame 30 is not tested, as rounding could put it on either side.
  world.Step(29);
  EXPECT_TRUE(h);
  world.Step(2);
  EXPECT_FALSE(h);
  // Frozen game time holds a delayed destruction.
  auto* other = GameObject::Create("b");
  Handle<GameObject> h2(other);
  Destroy(other, 0.1f);
  // The delay runs in scaled time, so at scale 0 even 60 frames bring the destruction no closer.
  Time::SetTimeScale(0);
  world.Step(60);
  EXPECT_TRUE(h2);
  // The time scale is shared state and has to go back to 1, here also to let the delay run out.
  Time::SetTimeScale(1);
  world.Step(7);
  EXPECT_FALSE(h2);
}

TEST_F(Lifecycle, DisabledComponentGetsNoUpdateAndReenablingDoesNotStartTwice) {
  auto* obj = GameObject::Create("a");
  auto* rec = obj->AddComponent<Recorder>("a");
  world.Step();
  rec->SetEnabled(false);
  // Removes the OnDisable entry too, so the journal must stay empty while the component is off.
  g_journal.clear();
  world.Step(2);
  EXPECT_TRUE(g_journal.empty());
  rec->SetEnabled(true);
  world.Step();
  // Start already ran in the first frame; enabling again gives OnEnable but no second Start.
  EXPECT_EQ(std::count(g_journal.begin(), g_journal.end(), "a.Start"), 0);
  EXPECT_EQ(g_journal.front(), "a.OnEnable");
}

TEST_F(Lifecycle, ParentDeactivationReachesChildren) {
  auto* parent = GameObject::Create("p");
  auto* child = GameObject::Create("c");
  child->GetTransform().SetParent(&parent->GetTransform());
  child->AddComponent<Recorder>("c");
  world.Step();
  parent->SetActive(false);
  // The child's own switch stays on while its effective state, which includes its parents, goes
  // off.
  EXPECT_FALSE(child->ActiveInHierarchy());
  EXPECT_TRUE(child->ActiveSelf());
  EXPECT_EQ(g_journal.back(), "c.OnDisable");
}

TEST_F(Lifecycle, TemplatesPlaceTheirCopyBeforeItsHooksRun) {
  struct ReadsPosition : Component {
    // All three parts start at -1, so a hook that never ran cannot pass for one that saw the right
    // place.
    Vec3 seen{-1};
    void Awake() override { seen = GetTransform().Position(); }
  };
  // The factory leaves the object where Create put it, so Awake can only see y = 2 if Instantiate
  // places the copy before activating it.
  Templates::Register("probe", [] {
    auto* g = GameObject::Create("probe");
    g->AddComponent<ReadsPosition>();
    return g;
  });
  auto* parent = GameObject::Create("parent");
  parent->GetTransform().SetPosition({10, 0, 0});
  GameObject* copy = Templates::Instantiate("probe", {1, 2, 3}, Math::Identity(), &parent->GetTransform());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetTransform().Parent(), &parent->GetTransform());
  // The given position is in world space: read as local to the parent at x = 10, it would give 11.
  EXPECT_FLOAT_EQ(copy->GetTransform().Position().x, 1);
  EXPECT_FLOAT_EQ(copy->GetComponent<ReadsPosition>()->seen.y, 2);
  LogCapture log;
  EXPECT_EQ(Templates::Instantiate("missing"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "missing"));
  // Empties the shared registry so that "probe" is not left for later tests.
  Templates::Clear();
}

TEST(Layers, DefaultLayerIsZeroAndMaskOneMeansIt) {
  EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
  // A mask has one bit per layer number, so layer 0 gives 1. An unknown name gives -1, which must
  // not be used as a bit number.
  EXPECT_EQ(LayerMask::GetMask({"Default"}), 1u);
  EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
  EXPECT_EQ(LayerMask::NameToLayer("Ignore Raycast"), LayerMask::IgnoreRaycast);
  EXPECT_EQ(LayerMask::NameToLayer("Nope"), -1);
}

TEST_F(Lifecycle, TransformsKeepWorldPlacementWhenReparented) {
  auto* a = GameObject::Create("a");
  auto* b = GameObject::Create("b");
  a->GetTransform().SetPosition({1, 0, 0});
  a->GetTransform().SetRotation(Math::Euler(0, 90, 0));
  b->GetTransform().SetPosition({1, 0, 5});
  // Parenting keeps the world position, so the local one is recomputed: b lies (0, 0, 5) from a,
  // and undoing a's 90 degree yaw turns that into (-5, 0, 0).
  b->GetTransform().SetParent(&a->GetTransform());
  Vec3 p = b->GetTransform().Position();
  EXPECT_NEAR(p.z, 5, 1e-4f);
  EXPECT_NEAR(b->GetTransform().LocalPosition().x, -5, 1e-4f);  // a faces +x, so world +z is its left
  a->GetTransform().SetPosition({2, 0, 0});
  // Moving a by 1 along x carries b from x = 1 to x = 2.
  EXPECT_NEAR(b->GetTransform().Position().x, 2, 1e-4f);
  EXPECT_EQ(a->GetTransform().Find("b"), &b->GetTransform());
  EXPECT_EQ(a->GetTransform().Find("x"), nullptr);
  uint64_t v = b->GetTransform().Version();
  a->GetTransform().SetPosition({3, 0, 0});
  EXPECT_NE(b->GetTransform().Version(), v);  // observers of a child see the move
}

// A write stamps only the node written; descendants see it through their ancestors, however deep,
// whether their placement was read since or not, and a new parent counts as a move.
TEST_F(Lifecycle, TransformVersionsFollowWritesAnywhereAbove) {
  auto* root = GameObject::Create("root");
  auto* mid = GameObject::Create("mid");
  auto* leaf = GameObject::Create("leaf");
  auto* other = GameObject::Create("other");
  mid->GetTransform().SetParent(&root->GetTransform());
  leaf->GetTransform().SetParent(&mid->GetTransform());
  Transform& t = leaf->GetTransform();
  uint64_t v = t.Version();
  (void)t.Position();
  EXPECT_EQ(t.Version(), v);  // reading changes nothing
  other->GetTransform().SetPosition({5, 0, 0});
  EXPECT_EQ(t.Version(), v);  // nor does a write elsewhere
  for (int dirtyFirst = 0; dirtyFirst < 2; ++dirtyFirst) {
    if (!dirtyFirst) (void)t.Position();
    v = t.Version();
    // The root goes to x = 1 and then to x = 2, a real move in each pass, made two levels above
    // the leaf. The version has to change before the leaf's position is read again.
    root->GetTransform().SetPosition({static_cast<float>(dirtyFirst) + 1, 0, 0});
    EXPECT_NE(t.Version(), v);
    EXPECT_NEAR(t.Position().x, static_cast<float>(dirtyFirst) + 1, 1e-5f);
  }
  v = t.Version();
  // The leaf sits at mid's origin, so this turns it without moving it; the version must change all
  // the same.
  mid->GetTransform().SetLocalRotation(Math::Euler(0, 90, 0));
  EXPECT_NE(t.Version(), v);
  v = t.Version();
  t.SetParent(&other->GetTransform());
  EXPECT_NE(t.Version(), v);
  v = t.Version();
  root->GetTransform().SetPosition({9, 0, 0});  // its old ancestors no longer move it
  EXPECT_EQ(t.Version(), v);
  other->GetTransform().SetPosition({6, 0, 0});
  EXPECT_NE(t.Version(), v);
}

}  // namespace

namespace {

// Counts the fixed steps run since a test last set it to zero.
struct StepCounter : Subsystem {
  int steps = 0;
  void FixedStep(float) override { ++steps; }
};

// A frame of any length (a stall, a bad caller, a NaN) costs at most the capped fixed steps, and
// the clocks stay finite; the frame after it steps as usual.
TEST_F(Lifecycle, HugeOrBrokenFrameTimesRunAtMostTheCappedFixedStepsAndKeepTheClocksFinite) {
  StepCounter counter;
  world.Runtime().AddSubsystem(&counter);
  // The limit is read from the configuration, so the test holds if the setting changes.
  const int cap = world.Runtime().Config().maxFixedStepsPerFrame;
  for (float frame : {1e7f, 1e30f, INFINITY, std::nanf(""), -5.0f, 3.0f}) {
    counter.steps = 0;
    const double before = Time::GameTime();
    world.Runtime().Step(frame);
    EXPECT_LE(counter.steps, cap) << frame;
    EXPECT_TRUE(std::isfinite(Time::GameTime())) << frame;
    // The slack covers rounding in the difference of two accumulated times.
    EXPECT_LE(Time::GameTime() - before, Runtime::MaxFrameSeconds + 1e-6) << frame;
    EXPECT_GE(Time::DeltaTime(), 0.0f) << frame;
  }
  counter.steps = 0;
  // The 3 s frame just before was worth far more than its limit of steps. A normal 0.02 s frame
  // must run exactly one, so the surplus was dropped rather than carried over.
  world.Runtime().Step(0.02f);
  EXPECT_EQ(counter.steps, 1) << "the dropped backlog is gone";
  Time::SetTimeScale(INFINITY);
  world.Runtime().Step(0.02f);
  EXPECT_TRUE(std::isfinite(Time::DeltaTime()));
  // The counter still holds the one step from the frame before, hence 1 + cap.
  EXPECT_LE(counter.steps, 1 + cap);
  Time::SetTimeScale(1);
  world.Runtime().RemoveSubsystem(&counter);
}

}  // namespace
