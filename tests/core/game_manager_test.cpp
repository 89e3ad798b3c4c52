// The game state manager: pause and resume with their banner layouts, the finish routine and its
// guards, replay and going home through the held scene load.
#include "core/game_manager.h"

#include "ads/admob_ads.h"
#include "core/events.h"
#include "kit_fixture.h"
#include "levels/spawn_controller.h"
#include "platform/core/scene.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using Gunward::GameManager;
using Norvik::Events;
using Norvik::Handler;

// Writes the game-state notifications into the ad seam's call list, so one trace shows the order of
// events and banner calls.
struct Tracer {
  static void Note(std::string_view name) { AdmobAds::Calls().push_back(name); }
  static void Paused() { Note("GamePaused"); }
  static void Resumed() { Note("GameResumed"); }
  static void Finished() { Note("GameFinished"); }
  static void Replay() { Note("GameReplay"); }
  static void Home() { Note("GameLoadHomeScene"); }
  static void Unload() { Note("SceneUnload"); }
  static void Completed() { Note("GameCompletd"); }
  static void Subscribe(bool on) {
    auto change = [on](Norvik::Event<>& e, void (*f)()) { on ? e.Subscribe(f) : e.Unsubscribe(f); };
    change(Events::GamePaused, &Paused);
    change(Events::GameResumed, &Resumed);
    change(Events::GameFinished, &Finished);
    change(Events::GameReplay, &Replay);
    change(Events::GameLoadHomeScene, &Home);
    change(Events::SceneUnload, &Unload);
    change(Events::GameCompletd, &Completed);
  }
};

// Frame at which a level's marker component was created (its scene was activated).
struct LevelMarker : Engine::Component {
  static inline uint64_t awakeFrame = 0;
  static inline int created = 0;
  void Awake() override {
    awakeFrame = Engine::Time::FrameCount();
    ++created;
  }
};

class GameManagerTest : public KitTest::KitWorld {
 protected:
  // Build steps of the level scene: 0 builds it at once (0.9 on its first frame).
  static inline int levelSteps = 0;
  static inline uint64_t lastStepFrame = 0;

  GameManagerTest() {
    levelSteps = 0;
    LevelMarker::created = 0;
    Engine::SceneManager::SetBuildList({
        {"MainMenu_UI", [](Engine::SceneBuild& b) { b.Do([] { Engine::GameObject::Create("Menu"); }); }},
        {"Level", [](Engine::SceneBuild& b) { BuildLevel(b); }},
    });
    auto* services = Engine::GameObject::Create("Ads");
    services->AddComponent<AdmobAds>();
    Engine::SceneManager::LoadScene(1);
    AdmobAds::Calls().clear();
    Tracer::Subscribe(true);
  }
  ~GameManagerTest() override { Tracer::Subscribe(false); }

  static void BuildLevel(Engine::SceneBuild& b) {
    for (int i = 0; i < levelSteps; ++i)
      b.Step([] {
        lastStepFrame = Engine::Time::FrameCount();
        return true;
      });
    b.Do([] {
      lastStepFrame = Engine::Time::FrameCount();
      Engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
      auto* level = Engine::GameObject::Create("Level")->AddComponent<SpawnController>();
      level->Damage = Engine::GameObject::Create("Damage");  // the low-health overlay, shown
      Engine::GameObject::Create("Marker")->AddComponent<LevelMarker>();
    });
  }

  static GameManager* Manager() {
    Engine::GameObject* g = Engine::GameObject::Find("GameManager");
    return g ? g->GetComponent<GameManager>() : nullptr;
  }
  static std::vector<std::string_view> Trace() { return AdmobAds::Calls(); }
  static int Count(std::string_view name) {
    int n = 0;
    for (auto c : AdmobAds::Calls()) n += c == name;
    return n;
  }
};

TEST_F(GameManagerTest, PauseThenResumeSwitchTimeScaleEventsAndBanners) {
  Events::GamePauseRequested.Call();
  EXPECT_EQ(Engine::Time::TimeScale(), 0.0f);
  EXPECT_TRUE(GameManager::IsGamePaused());
  Events::GameResumeRequested.Call();
  EXPECT_EQ(Engine::Time::TimeScale(), 1.0f);
  EXPECT_FALSE(GameManager::IsGamePaused());
  EXPECT_EQ(Trace(), (std::vector<std::string_view>{"GamePaused", "RequestingBanners", "HideBannerTop_B",
                                                    "ShowBannerBottomLeft_B", "ShowBannerMedium_B",
                                                    "GameResumed", "RequestingBanners", "ShowBannerTop_B",
                                                    "HideBannerBottomLeft_B", "HideBannerMedium_B"}));
}

TEST_F(GameManagerTest, RequestsThatDoNotFitTheStateAreIgnored) {
  Events::GameResumeRequested.Call();  // not paused
  Events::GamePauseRequested.Call();
  Events::GamePauseRequested.Call();  // already paused
  EXPECT_EQ(Count("GamePaused"), 1);
  EXPECT_EQ(Count("GameResumed"), 0);
}

TEST_F(GameManagerTest, DeathWhilePausedWaitsForTheResumeThenFinishes) {
  Events::GamePauseRequested.Call();
  Events::PlayerDied.Call();
  world.Step(300);
  EXPECT_FALSE(GameManager::IsGameFinished());
  EXPECT_EQ(Count("GameFinished"), 0);

  Events::GameResumeRequested.Call();
  AdmobAds::Calls().clear();
  world.Step(110);  // 1.83 s
  EXPECT_EQ(Count("GameFinished"), 0);
  EXPECT_NE(Engine::GameObject::Find("Damage"), nullptr);
  world.Step(12);
  EXPECT_TRUE(GameManager::IsGameFinished());
  EXPECT_EQ(Trace(), (std::vector<std::string_view>{"ShowInterstitialAd_FallbackSkip", "RequestingBanners",
                                                    "HideBannerTop_B", "ShowBannerBottomLeft_B",
                                                    "ShowBannerMedium_B", "GameFinished"}));
  EXPECT_EQ(Engine::GameObject::Find("Damage"), nullptr);  // the finish hid the overlay
}

TEST_F(GameManagerTest, AfterTheFinishPauseAndSecondDeathAreRefused) {
  Events::PlayerDied.Call();
  world.Step(125);
  ASSERT_TRUE(GameManager::IsGameFinished());
  Events::GamePauseRequested.Call();
  EXPECT_EQ(Count("GamePaused"), 0);
  EXPECT_EQ(Engine::Time::TimeScale(), 1.0f);
  EXPECT_FALSE(GameManager::IsGamePaused());
  Events::PlayerDied.Call();
  world.Step(200);
  EXPECT_EQ(Count("GameFinished"), 1);
}

TEST_F(GameManagerTest, GameCompletedSetsItsFlagAndRaisesGameCompletd) {
  Manager()->GameCompleted();
  EXPECT_TRUE(GameManager::isGameCompleted());
  EXPECT_EQ(Count("GameCompletd"), 1);
}

TEST_F(GameManagerTest, ReplayFromPauseRestoresTimeScaleThenReloadsTheLevel) {
  Events::GamePauseRequested.Call();
  GameManager* old = Manager();
  Engine::Handle<GameManager> oldHandle(old);
  int createdBefore = LevelMarker::created;
  InFrame([] { Events::GameReplayRequested.Call(); });
  EXPECT_EQ(Engine::Time::TimeScale(), 1.0f);
  EXPECT_EQ(Trace().back(), "SceneUnload");
  EXPECT_EQ(Count("GameReplay"), 1);
  // The 0.1 s wait runs in game time, so it passes only because the time scale is back at 1.
  world.Step(4);
  EXPECT_FALSE(Engine::SceneManager::IsLoading());
  ASSERT_TRUE(world.StepUntil([&] { return LevelMarker::created > createdBefore; }, 20));
  EXPECT_FALSE(oldHandle);  // the old scene's manager went with its scene
  ASSERT_NE(Manager(), nullptr);
  EXPECT_FALSE(GameManager::IsGamePaused());  // the new manager reset the flags
  EXPECT_EQ(Engine::SceneManager::GetActiveScene()->BuildIndex(), 1);
}

// Once the scene is being left, a second choice (a double tap, home after replay, Escape) changes
// nothing: the first one loads, and the game does not pause in between.
TEST_F(GameManagerTest, AfterReplayOrHomeFurtherRequestsAreIgnoredUntilTheNextScene) {
  Engine::LogCapture log;
  int createdBefore = LevelMarker::created;
  InFrame([] { Events::GameReplayRequested.Call(); });
  EXPECT_TRUE(GameManager::IsLeaving());
  InFrame([] {
    Events::GameLoadHomeSceneRequested.Call();
    Events::GameReplayRequested.Call();
    Events::GamePauseRequested.Call();
  });
  EXPECT_EQ(Count("GameReplay"), 1);
  EXPECT_EQ(Count("GameLoadHomeScene"), 0);
  EXPECT_EQ(Count("GamePaused"), 0);
  EXPECT_EQ(Engine::Time::TimeScale(), 1.0f);
  ASSERT_TRUE(world.StepUntil([&] { return LevelMarker::created > createdBefore; }, 30));
  EXPECT_EQ(Engine::SceneManager::GetActiveScene()->BuildIndex(), 1);
  EXPECT_FALSE(GameManager::IsLeaving());  // the new scene's manager takes requests again
  for (const Engine::LogEntry& e : log.Entries())
    EXPECT_EQ(e.message.find("replaced"), std::string::npos) << e.message;
  Manager()->LoadHomeSceneMenu();
  Manager()->Replay();
  ASSERT_TRUE(world.StepUntil([] { return Engine::SceneManager::GetActiveScene()->BuildIndex() == 0; }, 30));
}

TEST_F(GameManagerTest, GoingHomeLoadsBuildIndexZero) {
  Manager()->LoadHomeSceneMenu();
  EXPECT_EQ(Trace(), (std::vector<std::string_view>{"GameLoadHomeScene", "SceneUnload"}));
  ASSERT_TRUE(world.StepUntil([] { return Engine::SceneManager::GetActiveScene()->BuildIndex() == 0; }, 30));
  EXPECT_NE(Engine::GameObject::Find("Menu"), nullptr);
  EXPECT_EQ(Manager(), nullptr);
  // The handlers of the destroyed manager are gone.
  EXPECT_EQ(Events::GamePauseRequested.SubscriberCount(), 0u);
  EXPECT_EQ(Events::PlayerDied.SubscriberCount(), 0u);
}

TEST_F(GameManagerTest, ActivationIsHeldUntilTheLoadReachesNinetyPercent) {
  levelSteps = 4;  // progress 0.225, 0.45, 0.675, 0.9 over four frames
  int createdBefore = LevelMarker::created;
  Manager()->Replay();
  ASSERT_TRUE(world.StepUntil([&] { return LevelMarker::created > createdBefore; }, 40));
  // Built on frame F (0.9 at its end, activation held); the routine allows it on F + 1.
  EXPECT_EQ(LevelMarker::awakeFrame, lastStepFrame + 1);
}

TEST_F(GameManagerTest, ASceneAtNinetyPercentOnItsFirstFrameActivatesWhenFirstSeen) {
  levelSteps = 0;
  int createdBefore = LevelMarker::created;
  Manager()->Replay();
  uint64_t loadStartFrame = 0;
  ASSERT_TRUE(world.StepUntil(
      [&] {
        if (!loadStartFrame && Engine::SceneManager::IsLoading()) loadStartFrame = Engine::Time::FrameCount();
        return LevelMarker::created > createdBefore;
      },
      40));
  // Asked for on frame L (FrameCount reads L + 1 after it), at 0.9 by its end, activated on L + 1.
  EXPECT_EQ(LevelMarker::awakeFrame, loadStartFrame);
}

}  // namespace
