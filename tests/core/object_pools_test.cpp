// Template pools: copies made at reserve time run no hook, are handed out placed and active, come
// back at once or after a delay, are reused, grow with a log line when dry, and go with their scene.
#include "core/object_pools.h"
#include "kit_fixture.h"

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/templates.h"
#include "platform/render/particle_system.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Norvik::Pool::ObjectPools;

struct Hooks : Engine::Component {
  int awakes = 0, enables = 0, disables = 0;
  void Awake() override { ++awakes; }
  void OnEnable() override { ++enables; }
  void OnDisable() override { ++disables; }
};

class ObjectPoolsTest : public KitTest::KitWorld {
 protected:
  // A template of its own per test: the pools are process-wide and keyed by the template name.
  std::string Register(const std::string& name, bool effect = false) {
    Engine::Templates::Register(name, [name, effect] {
      auto* g = Engine::GameObject::Create(name);
      g->AddComponent<Hooks>();
      if (effect) {
        Engine::ParticleSettings s;
        s.duration = 0.1f;
        s.looping = false;
        s.bursts[0] = {0, 5};
        g->AddComponent<Engine::ParticleSystem>(s, 7u);
      }
      return g;
    });
    return name;
  }
};

TEST_F(ObjectPoolsTest, ReservedCopiesWaitWithoutHooksAndAreReusedWhereTheyAreAsked) {
  const std::string name = Register("PoolTest_Reuse");
  ObjectPools::Reserve(name, 3);
  EXPECT_EQ(ObjectPools::CopyCount(name), 3);
  EXPECT_EQ(ObjectPools::WaitingCount(name), 3);

  auto* parent = Engine::GameObject::Create("parent");
  parent->GetTransform().SetPosition({1, 0, 0});
  Engine::GameObject* a =
      ObjectPools::Spawn(name, {4, 5, 6}, Engine::Quat{1, 0, 0, 0}, &parent->GetTransform());
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->ActiveInHierarchy());
  EXPECT_EQ(a->GetTransform().Parent(), &parent->GetTransform());
  EXPECT_EQ(a->GetTransform().Position(), (Engine::Vec3{4, 5, 6}));
  auto* hooks = a->GetComponent<Hooks>();
  EXPECT_EQ(hooks->awakes, 1);
  EXPECT_EQ(hooks->enables, 1);
  EXPECT_EQ(ObjectPools::WaitingCount(name), 2);

  ObjectPools::Release(a);
  EXPECT_FALSE(a->ActiveInHierarchy());
  EXPECT_EQ(hooks->disables, 1);
  EXPECT_EQ(ObjectPools::WaitingCount(name), 3);
  ObjectPools::Release(a);  // twice: still one waiting copy
  EXPECT_EQ(ObjectPools::WaitingCount(name), 3);

  // The last one given back is the next handed out, its hooks run again, and nothing was made.
  EXPECT_EQ(ObjectPools::Spawn(name, {0, 0, 0}, Engine::Quat{1, 0, 0, 0}), a);
  EXPECT_EQ(a->GetTransform().Parent(), nullptr);
  EXPECT_EQ(hooks->awakes, 1);
  EXPECT_EQ(hooks->enables, 2);
  EXPECT_EQ(ObjectPools::CopyCount(name), 3);
}

TEST_F(ObjectPoolsTest, DelayedReturnRunsOnGameTimeAndStopsWithThePause) {
  const std::string name = Register("PoolTest_Delay");
  Engine::GameObject* a = ObjectPools::Spawn(name, {0, 0, 0}, Engine::Quat{1, 0, 0, 0});
  ASSERT_NE(a, nullptr);
  ObjectPools::Release(a, 0.5f);
  world.Step(20);
  EXPECT_TRUE(a->ActiveInHierarchy());
  Engine::Time::SetTimeScale(0);
  world.Step(30);
  EXPECT_TRUE(a->ActiveInHierarchy());
  Engine::Time::SetTimeScale(1);
  world.Step(12);
  EXPECT_FALSE(a->ActiveInHierarchy());
  EXPECT_EQ(ObjectPools::WaitingCount(name), 1);
}

TEST_F(ObjectPoolsTest, ADryPoolGrowsByHalfWithALogLineAndNeverFails) {
  const std::string name = Register("PoolTest_Dry");
  ObjectPools::Reserve(name, 4);
  Engine::LogCapture log;
  const int growths = ObjectPools::GrowthCount();
  for (int i = 0; i < 4; ++i)
    ASSERT_NE(ObjectPools::Spawn(name, {0, 0, 0}, Engine::Quat{1, 0, 0, 0}), nullptr);
  EXPECT_EQ(log.Count(Engine::LogLevel::Info, "ran dry"), 0);
  ASSERT_NE(ObjectPools::Spawn(name, {0, 0, 0}, Engine::Quat{1, 0, 0, 0}), nullptr);
  EXPECT_EQ(ObjectPools::CopyCount(name), 6);
  EXPECT_EQ(ObjectPools::WaitingCount(name), 1);
  EXPECT_EQ(ObjectPools::GrowthCount(), growths + 1);
  EXPECT_EQ(log.Count(Engine::LogLevel::Info, "pool \"PoolTest_Dry\" ran dry; grew from 4 to 6 copies"), 1);

  // A template that does not exist gives nothing, with the registry's error, and no copy.
  EXPECT_EQ(ObjectPools::Spawn("PoolTest_Missing", {0, 0, 0}, Engine::Quat{1, 0, 0, 0}), nullptr);
  EXPECT_EQ(ObjectPools::CopyCount("PoolTest_Missing"), 0);
}

TEST_F(ObjectPoolsTest, CopiesThatDieWithTheirParentOrSceneAreReplaced) {
  const std::string name = Register("PoolTest_Lost");
  // An object from no pool is destroyed on release.
  auto* loose = Engine::GameObject::Create("loose");
  Engine::Handle<Engine::GameObject> looseHandle(loose);
  ObjectPools::Release(loose);
  world.Step();
  EXPECT_EQ(looseHandle.Get(), nullptr);

  ObjectPools::Reserve(name, 2);
  auto* soldier = Engine::GameObject::Create("soldier");
  Engine::GameObject* mark =
      ObjectPools::Spawn(name, {0, 0, 0}, Engine::Quat{1, 0, 0, 0}, &soldier->GetTransform());
  ASSERT_NE(mark, nullptr);
  Engine::Destroy(soldier);
  world.Step();
  EXPECT_EQ(ObjectPools::CopyCount(name), 1);

  // A new scene takes the waiting copies and the holder with the old one; reserving fills again.
  Engine::SceneManager::SetBuildList({{"First", {}}, {"Second", {}}});
  Engine::SceneManager::LoadScene(1);
  ASSERT_TRUE(world.StepUntil([] { return Engine::SceneManager::GetActiveScene()->BuildIndex() == 1; }, 30));
  world.Step();
  EXPECT_EQ(ObjectPools::CopyCount(name), 0);
  ObjectPools::Reserve(name, 2);
  EXPECT_EQ(ObjectPools::WaitingCount(name), 2);
  Engine::GameObject* again = ObjectPools::Spawn(name, {0, 0, 0}, Engine::Quat{1, 0, 0, 0});
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetScene(), Engine::SceneManager::GetActiveScene());
}

TEST_F(ObjectPoolsTest, AnEffectThatPlaysOnAwakePlaysAgainOnEachUse) {
  const std::string name = Register("PoolTest_Burst", true);
  Engine::GameObject* a = ObjectPools::Spawn(name, {0, 0, 0}, Engine::Quat{1, 0, 0, 0});
  auto* effect = a->GetComponent<Engine::ParticleSystem>();
  world.Step();
  EXPECT_GT(effect->ParticleCount(), 0);
  ObjectPools::Release(a);
  EXPECT_EQ(ObjectPools::Spawn(name, {0, 0, 0}, Engine::Quat{1, 0, 0, 0}), a);
  EXPECT_TRUE(effect->IsEmitting());
  EXPECT_EQ(effect->ParticleCount(), 5);
}

}  // namespace
