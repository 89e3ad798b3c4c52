// Object pools: an empty registry without poolable templates, shared pools per type with an even
// template choice, and the hand-out and return paths with their hooks.
#include "core/pools_manager.h"
#include "kit_fixture.h"

#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/core/templates.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Norvik::Pool::PoolableElement;
using Norvik::Pool::PoolsManager;

// Logs its hooks in call order, so the tests can compare the whole sequence instead of separate
// counters.
struct Shell : PoolableElement {
  std::vector<std::string> hooks;
  // Starts true, so the false checked later can only have been written by the callback given to
  // RetrieveElement.
  bool activeWhenPreCreated = true;
  void Subscribe() override { hooks.push_back("Subscribe"); }
  void Unsubscribe() override { hooks.push_back("Unsubscribe"); }
  void OnRetrieved() override { hooks.push_back("OnRetrieved"); }
  void OnReturned() override { hooks.push_back("OnReturned"); }
};

// A second element type, so that the registry has to keep a key other than Shell apart.
struct Casing : PoolableElement {};

class PoolsTest : public KitTest::KitWorld {
 protected:
  // The KitWorld constructor has already run the auto-loader when this body starts, so each test
  // registers its poolable templates and then calls CreatePools itself.
  PoolsTest() {
    Engine::Templates::Clear();
    PoolsManager::ClearPoolableTemplates();
    Engine::SceneManager::SetBuildList({{"MainMenu_UI", {}}, {"Level", {}}});
    // Both factories name their object "shell", yet the even-choice test counts copies under
    // "ShellA" and "ShellB": it relies on a copy bearing the name of its template.
    for (const char* name : {"ShellA", "ShellB"})
      Engine::Templates::Register(name, [] {
        auto* g = Engine::GameObject::Create("shell");
        g->AddComponent<Shell>();
        return g;
      });
    Engine::Templates::Register("Casing", [] {
      auto* g = Engine::GameObject::Create("casing");
      g->AddComponent<Casing>();
      return g;
    });
  }
  // The order matters: CreatePools rebuilds the registry from the list just cleared, which leaves
  // no pool behind for later tests in the process.
  ~PoolsTest() override {
    PoolsManager::ClearPoolableTemplates();
    PoolsManager::CreatePools();
    Engine::Templates::Clear();
  }
};

TEST_F(PoolsTest, WithoutPoolableTemplatesTheRegistryIsEmptyAndMakesNoHolder) {
  // Counted before CreatePools, so an equal count afterwards shows that not even an empty holder
  // object was made.
  std::size_t objects = Engine::Object::LiveCount();
  PoolsManager::CreatePools();
  EXPECT_EQ(PoolsManager::PoolCount(), 0u);
  EXPECT_EQ(Engine::Object::LiveCount(), objects);
  // Asking for a type that has no pool gives null, so callers have to check the result.
  EXPECT_EQ(PoolsManager::RetrieveElement<Shell>(), nullptr);
}

TEST_F(PoolsTest, TemplatesOfOneTypeShareAPoolAndArePickedEvenly) {
  PoolsManager::RegisterPoolableTemplate<Shell>("ShellA");
  // Registered between the two Shell templates, so the shared pool has to group by type and not by
  // neighbouring registrations. Three templates of two types make two pools.
  PoolsManager::RegisterPoolableTemplate<Casing>("Casing");
  PoolsManager::RegisterPoolableTemplate<Shell>("ShellB");
  PoolsManager::CreatePools();
  EXPECT_EQ(PoolsManager::PoolCount(), 2u);
  PoolsManager::Pool* pool = PoolsManager::Find(typeid(Shell));
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool->ElementTemplates(), (std::vector<std::string>{"ShellA", "ShellB"}));
  ASSERT_NE(pool->Holder(), nullptr);
  EXPECT_EQ(pool->Holder()->Name(), "pool.Shell");

  std::map<std::string, int> picks;
  // An even choice gives about 200 copies each. For independent picks the standard deviation is
  // 10, so the floor of 150 lies five deviations below the mean and chance alone should hardly
  // ever fail the test.
  for (int i = 0; i < 400; ++i) {
    PoolableElement* e = pool->CreateElement();
    ASSERT_NE(e, nullptr);
    // CreateElement only makes a waiting copy: it is inactive and parented to the holder until it
    // is handed out.
    EXPECT_FALSE(e->GetGameObject().ActiveSelf());
    EXPECT_EQ(e->GetTransform().Parent(), &pool->Holder()->GetTransform());
    ++picks[e->GetGameObject().Name()];
  }
  // Checked before the lookups below, because operator[] would insert a missing name and hide its
  // absence from the size.
  EXPECT_EQ(picks.size(), 2u);
  EXPECT_GT(picks["ShellA"], 150);
  EXPECT_GT(picks["ShellB"], 150);
}

TEST_F(PoolsTest, HandOutAndReturnRunTheHooksAndReuseTheCopy) {
  PoolsManager::RegisterPoolableTemplate<Shell>("ShellA");
  PoolsManager::CreatePools();
  // The pool has no copy yet, so this call makes one. The callback sees it while it is still
  // inactive, which leaves room to set it up before it is switched on.
  Shell* shell = PoolsManager::RetrieveElement<Shell>(
      [](Shell* s) { s->activeWhenPreCreated = s->GetGameObject().ActiveSelf(); });
  ASSERT_NE(shell, nullptr);
  EXPECT_FALSE(shell->activeWhenPreCreated);
  EXPECT_TRUE(shell->GetGameObject().ActiveSelf());
  // Subscribe comes before OnRetrieved on the way out, and Unsubscribe before OnReturned on the
  // way back.
  EXPECT_EQ(shell->hooks, (std::vector<std::string>{"Subscribe", "OnRetrieved"}));
  EXPECT_EQ(PoolsManager::GetActiveElements<Shell>(), (std::vector<Shell*>{shell}));

  PoolsManager::ReturnElement(shell);
  PoolsManager::ReturnElement(shell);  // a second return is ignored
  // Four entries after two returns: the second one ran no hook, and the counts below show that it
  // did not list the copy twice either.
  EXPECT_EQ(shell->hooks,
            (std::vector<std::string>{"Subscribe", "OnRetrieved", "Unsubscribe", "OnReturned"}));
  EXPECT_FALSE(shell->GetGameObject().ActiveSelf());
  PoolsManager::Pool* pool = PoolsManager::Find(typeid(Shell));
  EXPECT_EQ(pool->ActiveCount(), 0u);
  EXPECT_EQ(pool->InactiveCount(), 1u);

  // Waiting copies survive a scene load under their holder and are handed out again.
  Engine::SceneManager::LoadScene(1);
  // The single waiting copy is used up here, so the next call finds none and has to make a new
  // one.
  EXPECT_EQ(PoolsManager::RetrieveElement<Shell>(), shell);
  Shell* second = PoolsManager::RetrieveElement<Shell>();
  EXPECT_NE(second, shell);
  // Gives back both active copies in one call, so two are now waiting.
  PoolsManager::ReturnElements<Shell>();
  EXPECT_EQ(pool->InactiveCount(), 2u);
  EXPECT_TRUE(PoolsManager::GetActiveElements<Shell>().empty());

  // Handles are taken because the raw pointers must not be used once the copies are destroyed; a
  // handle reads as empty then. Both copies are waiting at this point, so DestroyElements has to
  // cover inactive ones too.
  Engine::Handle<Shell> h1(shell), h2(second);
  PoolsManager::DestroyElements<Shell>();
  world.Step();
  EXPECT_FALSE(h1);
  EXPECT_FALSE(h2);
  EXPECT_EQ(pool->InactiveCount(), 0u);
}

}  // namespace
