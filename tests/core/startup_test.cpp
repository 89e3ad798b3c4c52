// Start-up: the auto-loader's order and hook, the application manager's events across scene loads,
// focus and pause notices, and the tween manager's global pause.
#include "core/application_manager.h"
#include "core/auto_loader.h"
#include "core/base.h"
#include "core/events.h"
#include "core/scriptable_manager.h"
#include "core/tween_manager.h"
#include "kit_fixture.h"

#include "platform/core/layers.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Norvik::EventJournal;
using Norvik::Core::ApplicationManagerLoader;
using Norvik::Core::AutoLoader;

// Empties the journal and returns the names as owned strings. The loader test drains twice and
// expects one SceneLoaded each time, so names already read must not come back.
std::vector<std::string> Drain() {
  std::vector<std::string_view> names;
  EventJournal::Drain(names);
  return {names.begin(), names.end()};
}

// Adds nothing to Base; it only gives the tests a concrete component on which to start tweens and
// sequences.
struct Widget : Norvik::Core::Base {};

// Builds no world, since only the list is read. The comparison covers order as well as content, so
// adding or moving an auto-loadable type means changing this list.
TEST(AutoLoader, ListsTheKitsAutoLoadableTypesInTypeOrder) {
  std::vector<std::string_view> names;
  for (const auto& e : AutoLoader::Entries()) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string_view>{"ScriptableManager", "PoolsManager",
                                                  "ApplicationManagerLoader", "TweenManager"}));
}

TEST(AutoLoader, RunsAsAStartUpHookBeforeTheFirstSceneSoItsLoadRaisesSceneLoaded) {
  // Uses a bare world instead of KitWorld, whose constructor loads the objects directly and would
  // hide whether the start-up hook does it.
  Testkit::HeadlessWorld world;
  Engine::SceneManager::SetBuildList({{"MainMenu_UI", {}}, {"Level", {}}});
  // Has to come before RunStartupHooks, which can only run hooks that are already registered.
  AutoLoader::Register();
  world.Runtime().RunStartupHooks();
  Engine::GameObject* manager = Engine::GameObject::Find("ApplicationManager");
  ASSERT_NE(manager, nullptr);
  EXPECT_NE(manager->GetComponent<Norvik::Core::ApplicationManager>(), nullptr);

  // Drops anything journaled during start-up, so the next drain shows the scene load alone.
  EventJournal::Clear();
  Engine::SceneManager::LoadScene(0);
  EXPECT_EQ(Drain(), (std::vector<std::string>{"SceneLoaded"}));

  // The manager survives scene loads and reports every one of them.
  Engine::SceneManager::LoadScene(1);
  EXPECT_EQ(Engine::GameObject::Find("ApplicationManager"), manager);
  EXPECT_EQ(Drain(), (std::vector<std::string>{"SceneLoaded"}));

  // A second run of the start-up makes no second manager.
  AutoLoader::LoadAutoLoadableObjects();
  // The loader's handle still leads to the component on the first object, so the repeated load
  // kept the existing manager.
  EXPECT_EQ(ApplicationManagerLoader::Manager().Get(),
            manager->GetComponent<Norvik::Core::ApplicationManager>());
}

class StartupTest : public KitTest::KitWorld {};

TEST_F(StartupTest, FocusAndPauseNoticesBecomeApplicationEvents) {
  // The fixture has already run the auto-loader, so earlier events are dropped before the notices
  // are sent.
  EventJournal::Clear();
  world.Runtime().NotifyFocus(false);
  world.Runtime().NotifyFocus(true);
  world.Runtime().NotifyPause(true);
  world.Runtime().NotifyPause(false);
  // Focus and pause notices are not merged: losing focus and pausing each raise ApplicationPaused,
  // and their opposites each raise ApplicationResumed, which makes four events for four notices.
  EXPECT_EQ(Drain(), (std::vector<std::string>{"ApplicationPaused", "ApplicationResumed", "ApplicationPaused",
                                               "ApplicationResumed"}));
  // The manager leaves the game's time scale alone.
  EXPECT_EQ(Engine::Time::TimeScale(), 1.0f);
}

TEST_F(StartupTest, LosingFocusPausesEveryTweenAndRegainingItPlaysThemAll) {
  auto* menu = Engine::GameObject::Create("PauseMenu", true);
  // The panel is on the UI layer and the crate keeps its default layer, so the test shows that the
  // global pause spares neither.
  menu->SetLayer(Engine::LayerMask::UI);
  Widget* panel = menu->AddComponent<Widget>();
  Widget* crate = Engine::GameObject::Create("Crate")->AddComponent<Widget>();
  panel->Sequence(panel->MoveX(100, 1));
  Engine::Sequence own = crate->Sequence(crate->MoveX(10, 1));
  own.Pause();  // paused by game code: the resume plays it too
  // Ten frames are about a sixth of the one-second move, so the panel is caught on its way, where
  // both a stop and a later resume can be seen.
  world.Step(10);
  world.Runtime().NotifyFocus(false);
  float x = panel->GetPositionX();
  EXPECT_GT(x, 0.0f);
  world.Step(20);
  // Twenty more frames leave x unchanged. The crate is still at 0 because its sequence was paused
  // before the first frame.
  EXPECT_FLOAT_EQ(panel->GetPositionX(), x);
  EXPECT_FLOAT_EQ(crate->GetPositionX(), 0.0f);
  world.Runtime().NotifyFocus(true);
  world.Step(10);
  EXPECT_GT(panel->GetPositionX(), x);
  EXPECT_GT(crate->GetPositionX(), 0.0f);
}

TEST(TweenManager, ConfiguresTheFacilityForTheGame) {
  // Configuration only describes the settings; the check after Load shows that they have reached
  // the facility.
  Engine::Tweens::Settings s = Norvik::Core::TweenManager::Configuration();
  EXPECT_FALSE(s.recycle);
  EXPECT_FALSE(s.safeMode);
  EXPECT_TRUE(s.logErrorsOnly);
  EXPECT_EQ(s.tweenCapacity, 500);
  EXPECT_EQ(s.sequenceCapacity, 100);
  EXPECT_EQ(s.defaultEase, Engine::Ease::Linear);
  EXPECT_FALSE(s.defaultUnscaled);
  Norvik::Core::TweenManager::Load();
  EXPECT_EQ(Engine::Tweens::GetSettings().tweenCapacity, 500);
  // The count must be exactly one even if the manager was loaded earlier in the same process, so
  // loading again must not stack subscriptions.
  EXPECT_EQ(Norvik::Events::ApplicationPaused.SubscriberCount(), 1u);
}

TEST(ScriptableManager, IndexesAssetsByTypeAndReportsASecondOfOneType) {
  // A type local to the test gives a key that no other asset can share, so the only clash is the
  // one made here.
  struct Settings : Norvik::Scriptable::AutoLoadableScriptable {
    int value = 0;
  };
  using Norvik::Scriptable::ScriptableManager;
  auto first = std::make_unique<Settings>();
  first->value = 1;
  auto second = std::make_unique<Settings>();
  second->value = 2;
  ScriptableManager::AddAsset(std::move(first));
  ScriptableManager::AddAsset(std::move(second));
  // Has to exist before Load, which is where the duplicate is reported. The first asset added
  // keeps the key, hence the value 1, and the second costs one error line but does not replace it.
  Engine::LogCapture log;
  ScriptableManager::Load();
  ASSERT_NE(ScriptableManager::Get<Settings>(), nullptr);
  EXPECT_EQ(ScriptableManager::Get<Settings>()->value, 1);
  EXPECT_EQ(log.Count(Engine::LogLevel::Error, "same key"), 1);
}

}  // namespace
