// Scene loading: the swap order, held activation, survival of root objects.
#include "testkit/headless_world.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace Engine;

namespace {

// Records lifecycle callbacks and scene-loaded notices in one shared log and checks the order a
// scene change produces, along with load progress, held activation and which objects survive.
// Marker components and the fixture's listener both append to g_log, so their interleaving can be
// compared directly. SetUp clears the log and installs a list of two scenes, which some tests
// replace with their own. Asynchronous loads advance as the world steps, while worker jobs run on
// another thread.
std::vector<std::string> g_log;

struct Marker : Component {
  std::string name;
  explicit Marker(std::string n) : name(std::move(n)) {}
  void Awake() override { g_log.push_back(name + ".Awake"); }
  void OnEnable() override { g_log.push_back(name + ".OnEnable"); }
  void Start() override { g_log.push_back(name + ".Start"); }
  void OnDestroy() override { g_log.push_back(name + ".OnDestroy"); }
};

class Scenes : public Testkit::HeadlessTest {
 protected:
  void SetUp() override {
    // The log is a global that outlives the fixture, so entries of an earlier test have to be
    // dropped here.
    g_log.clear();
    SceneManager::SetBuildList({
        {"MainMenu_UI",
         [](SceneBuild& b) { b.Do([] { GameObject::Create("menu")->AddComponent<Marker>("menu"); }); }},
        {"Gameplay",
         [](SceneBuild& b) {
           // The number is captured by value, so each step keeps its own even when it runs after
           // the loop has ended.
           for (int i = 0; i < 4; ++i) b.Do([i] { GameObject::Create("part" + std::to_string(i)); });
           b.Do([] { GameObject::Create("level")->AddComponent<Marker>("level"); });
         }},
    });
    listener =
        SceneManager::AddSceneLoadedListener([](Scene& s) { g_log.push_back("SceneLoaded " + s.Name()); });
  }
  // Removed by the id kept in SetUp, so that listeners do not pile up from one test to the next.
  void TearDown() override { SceneManager::RemoveSceneLoadedListener(listener); }
  int listener = 0;
};

TEST_F(Scenes, SwapDestroysOldThenCreatesNewThenNotifiesThenStarts) {
  SceneManager::LoadScene(0);
  world.Step();
  // Drops what loading the menu logged, so that the comparison begins with the swap.
  g_log.clear();
  auto op = SceneManager::LoadSceneAsync(1);
  ASSERT_TRUE(op);
  while (!op->IsDone()) world.Step();
  // Start comes after the load notice, so one more frame is given for it.
  world.Step();
  const std::vector<std::string> expected = {"menu.OnDestroy", "level.Awake", "level.OnEnable",
                                             "SceneLoaded Gameplay", "level.Start"};
  EXPECT_EQ(g_log, expected);
  EXPECT_EQ(SceneManager::GetActiveScene()->BuildIndex(), 1);
}

TEST_F(Scenes, ProgressHoldsAtNinetyPercentUntilActivationIsAllowed) {
  auto op = SceneManager::LoadSceneAsync(1);
  op->SetAllowSceneActivation(false);
  world.Step(20);
  EXPECT_FLOAT_EQ(op->Progress(), 0.9f);
  EXPECT_FALSE(op->IsDone());
  EXPECT_TRUE(g_log.empty());  // nothing of the new scene ran yet
  EXPECT_EQ(GameObject::Find("level"), nullptr);
  op->SetAllowSceneActivation(true);
  world.Step();
  EXPECT_TRUE(op->IsDone());
  EXPECT_NE(GameObject::Find("level"), nullptr);
}

// A loader that holds activation until the progress reaches 0.9 lets every built scene through,
// whatever its number of steps (0.9f * n / n falls short of 0.9f for 3, 6, 12, 41, ...).
TEST_F(Scenes, ABuiltSceneReportsNinetyPercentExactlyForAnyNumberOfSteps) {
  for (int count : {1, 3, 5, 6, 12, 41, 144}) {
    SceneManager::SetBuildList({{"Steps", [count](SceneBuild& b) {
                                   for (int i = 0; i < count; ++i) b.Do([] {});
                                 }}});
    auto op = SceneManager::LoadSceneAsync(0);
    op->SetAllowSceneActivation(false);
    for (int frame = 0; frame < count + 2 && !op->IsDone(); ++frame) {
      // A progress even one rounding unit below 0.9f would never allow activation here, and the
      // loop would run out with the load unfinished. For 3 steps it has at most 5 frames.
      if (op->Progress() >= 0.9f) op->SetAllowSceneActivation(true);
      world.Step();
    }
    EXPECT_EQ(op->Progress(), 1.0f) << count << " steps";
    EXPECT_TRUE(op->IsDone()) << count << " steps";
  }
}

TEST_F(Scenes, ASceneThatReachesNinetyPercentOnItsFirstFrameActivatesOnThatFrame) {
  // Scene 0 has a single build step, so one frame is enough for the whole load.
  auto op = SceneManager::LoadSceneAsync(0);
  world.Step();
  EXPECT_TRUE(op->IsDone());
}

TEST_F(Scenes, OnlyRootObjectsSurviveLoads) {
  SceneManager::LoadScene(0);
  auto* keep = GameObject::Create("keep");
  auto* child = GameObject::Create("child");
  child->GetTransform().SetParent(&keep->GetTransform());
  auto* orphan = GameObject::Create("orphanParent");
  auto* asked = GameObject::Create("askedChild");
  asked->GetTransform().SetParent(&orphan->GetTransform());
  // Marked after the parenting: the mark on keep covers child through its parent, whereas asked
  // has a parent itself and is turned down.
  DontDestroyOnLoad(keep);
  LogCapture log;
  DontDestroyOnLoad(asked);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "root"));
  // Handles are taken while the objects live. The raw pointers would dangle after the load, but a
  // handle to a destroyed object tests false.
  Handle<GameObject> hk(keep), hc(child), ha(asked);
  SceneManager::LoadScene(1);
  world.Step();
  EXPECT_TRUE(hk);
  EXPECT_TRUE(hc);  // children go with their root
  EXPECT_FALSE(ha);
}

TEST_F(Scenes, BadBuildIndexIsLoggedAndRefused) {
  LogCapture log;
  EXPECT_EQ(SceneManager::LoadSceneAsync(7), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "build index 7"));
}

TEST_F(Scenes, WorkerJobsHoldTheLoadUntilTheyFinish) {
  std::atomic<bool> release{false}, finished{false};
  SceneManager::SetBuildList({{"Job", [&](SceneBuild& b) {
                                 b.Job([&] {
                                   while (!release) std::this_thread::yield();
                                   finished = true;
                                 });
                               }}});
  auto op = SceneManager::LoadSceneAsync(0);
  world.Step(5);
  // These checks are EXPECT and not ASSERT for a reason: returning before release is set would
  // leave the job spinning on local variables that no longer exist.
  EXPECT_FALSE(op->IsDone());
  EXPECT_LT(op->Progress(), 0.9f);
  release = true;
  while (!finished) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The future becomes ready just after the work returns; give the thread a moment, not frames.
  for (int i = 0; i < 1000 && !op->IsDone(); ++i) {
    world.Step();
    if (!op->IsDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(op->IsDone());
}

}  // namespace
