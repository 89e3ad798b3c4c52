// Timed routines: first run, waits in game and real time, conditions, children, stopping.
#include "testkit/headless_world.h"

#include <vector>

using namespace Engine;

namespace {

// Drives coroutines through a headless world and checks on which frame each part of their bodies
// runs. Host routines append a number to marks as they pass a point, so a test starts one with
// StartCoroutine, advances the world with Step and compares the recorded sequence. The code before
// the first wait runs inside StartCoroutine itself, the rest in later steps. The fixture makes a
// new Host for each test, so marks starts out empty.
struct Host : Component {
  std::vector<int> marks;
  Routine Ticks() {
    marks.push_back(0);
    co_await WaitForSeconds{0};
    marks.push_back(1);
    co_await WaitForSeconds{1.0f};
    marks.push_back(2);
  }
  Routine RealTime() {
    co_await WaitForSecondsRealtime{0.5f};
    marks.push_back(7);
  }
  Routine Forever() {
    for (;;) {
      marks.push_back(9);
      co_await NextFrame{};
    }
  }
  Routine Child() {
    co_await WaitForSeconds{0.1f};
    marks.push_back(100);
  }
  Routine Parent() {
    co_await Child();
    marks.push_back(200);
  }
  Routine Immediate() {
    marks.push_back(5);
    co_return;
  }
  bool flag = false;
  Routine Waits() {
    co_await WaitUntil{[this] { return flag; }};
    marks.push_back(42);
  }
};

class Routines : public Testkit::HeadlessTest {
 protected:
  Host* host = GameObject::Create("host")->AddComponent<Host>();
};

TEST_F(Routines, RunAtOnceToTheFirstWaitAndAZeroDelayWaitsAFrame) {
  host->StartCoroutine(host->Ticks());
  EXPECT_EQ(host->marks, (std::vector<int>{0}));
  world.Step();
  EXPECT_EQ(host->marks, (std::vector<int>{0, 1}));
  // The one-second wait began in the step above. At about 60 frames per second, 59 more frames
  // fall just short of it and two further ones pass it.
  world.Step(59);
  EXPECT_EQ(host->marks.size(), 2u);
  world.Step(2);
  EXPECT_EQ(host->marks, (std::vector<int>{0, 1, 2}));
}

TEST_F(Routines, GameTimeWaitsFreezeAtTimeScaleZeroButRealTimeWaitsGoOn) {
  host->StartCoroutine(host->Ticks());
  host->StartCoroutine(host->RealTime());
  world.Step();
  Time::SetTimeScale(0);
  world.Step(120);
  EXPECT_EQ(host->marks, (std::vector<int>{0, 1, 7}));
  EXPECT_EQ(Time::DeltaTime(), 0.0f);
  Time::SetTimeScale(1);
  // The 120 frozen frames counted nothing toward the one-second wait of Ticks, so it still needs
  // its full second from here.
  world.Step(61);
  EXPECT_EQ(host->marks.back(), 2);
}

TEST_F(Routines, HandlesStopAndDisablingTheObjectStopsItsRoutines) {
  RoutineHandle h = host->StartCoroutine(host->Forever());
  EXPECT_TRUE(h.IsRunning());
  world.Step(2);
  h.Stop();
  EXPECT_FALSE(h.IsRunning());
  world.Step(2);
  // One mark at the start and one in each of the two steps make 3; the steps after Stop add none.
  EXPECT_EQ(host->marks.size(), 3u);
  RoutineHandle h2 = host->StartCoroutine(host->Forever());
  host->GetGameObject().SetActive(false);
  EXPECT_FALSE(h2.IsRunning());
  host->GetGameObject().SetActive(true);
  world.Step(3);
  // The fourth mark is the one h2 made when it started. Activating the object again does not
  // revive a routine that was stopped.
  EXPECT_EQ(host->marks.size(), 4u);
  // An inactive object cannot start one.
  host->GetGameObject().SetActive(false);
  EXPECT_FALSE(host->StartCoroutine(host->Forever()).IsRunning());
}

TEST_F(Routines, AwaitingAChildRoutineResumesWhenItEnds) {
  host->StartCoroutine(host->Parent());
  // The child waits 0.1 s, about six frames: five are too few, seven are enough for child and
  // parent both.
  world.Step(5);
  EXPECT_TRUE(host->marks.empty());
  world.Step(2);
  EXPECT_EQ(host->marks, (std::vector<int>{100, 200}));
}

TEST_F(Routines, ARoutineWithoutWaitsEndsInsideStartCoroutine) {
  RoutineHandle h = host->StartCoroutine(host->Immediate());
  EXPECT_EQ(host->marks, (std::vector<int>{5}));
  EXPECT_FALSE(h.IsRunning());
  h.Stop();  // harmless
}

TEST_F(Routines, ConditionsAreCheckedEveryFrame) {
  host->StartCoroutine(host->Waits());
  world.Step(10);
  EXPECT_TRUE(host->marks.empty());
  host->flag = true;
  world.Step();
  EXPECT_EQ(host->marks, (std::vector<int>{42}));
}

TEST_F(Routines, DestroyingTheOwnerEndsTheRoutine) {
  RoutineHandle h = host->StartCoroutine(host->Forever());
  Destroy(&host->GetGameObject());
  world.Step();
  EXPECT_FALSE(h.IsRunning());
}

}  // namespace
