// Trigger and contact callbacks on both objects, the hierarchy rule, and destruction in callbacks.
#include "testkit/physics_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine;

namespace {

struct Recorder : Component {
  std::vector<std::string> log;
  bool destroyOnEnter = false;
  void OnTriggerEnter(Collider& other) override {
    log.push_back("enter " + other.GetGameObject().Name() + " " + other.GetGameObject().Tag());
    if (destroyOnEnter) Destroy(&other.GetGameObject());
  }
  void OnTriggerExit(Collider& other) override { log.push_back("exit " + other.GetGameObject().Name()); }
  void OnCollisionEnter(const Collision& c) override {
    log.push_back("hit " + c.gameObject->Name() + (c.rigidbody ? " body" : ""));
  }
};

class Callbacks : public ::testing::Test {
 protected:
  Testkit::PhysicsWorld world;
};

TEST_F(Callbacks, CapsuleWalkingThroughATriggerEntersAndLeavesOnceEach) {
  world.Ground();
  GameObject* pickup = world.Box("Pickup", Vec3(0, 0.5f, 3), Vec3(1, 1, 1));
  pickup->GetComponent<BoxCollider>()->SetIsTrigger(true);
  auto* zoneLog = pickup->AddComponent<Recorder>();
  CharacterController* player = world.Character("Player", Vec3(0, 0.02f, 0));
  player->GetGameObject().SetTag("Player");
  auto* playerLog = player->GetGameObject().AddComponent<Recorder>();
  for (int i = 0; i < 150; ++i) {
    player->Move(Vec3(0, -0.02f, 0.05f));
    world.Step();
  }
  EXPECT_EQ(zoneLog->log, (std::vector<std::string>{"enter Player Player", "exit Player"}));
  EXPECT_EQ(playerLog->log, (std::vector<std::string>{"enter Pickup Untagged", "exit Pickup"}));
}

TEST_F(Callbacks, CollidersOfOneHierarchyNeverTriggerEachOther) {
  world.Ground();
  CharacterController* player = world.Character("Player", Vec3(0, 0.02f, 0));
  GameObject* weapon = world.Box("Weapon", Vec3(0, 1, 0), Vec3(0.3f, 0.3f, 1));
  weapon->GetTransform().SetParent(&player->GetTransform());
  weapon->GetComponent<BoxCollider>()->SetIsTrigger(true);
  auto* weaponLog = weapon->AddComponent<Recorder>();
  GameObject* other = world.BodyBox("Crate", Vec3(0, 1, 3), Vec3(0.5f, 0.5f, 0.5f));
  other->GetComponent<Rigidbody>()->SetIsKinematic(true);
  world.Step(5);
  EXPECT_TRUE(weaponLog->log.empty());
  other->GetTransform().SetPosition(Vec3(0, 1, 0.3f));
  world.Step(2);
  EXPECT_EQ(weaponLog->log, (std::vector<std::string>{"enter Crate Untagged"}));
}

TEST_F(Callbacks, ContactIsReportedOnceToBothObjects) {
  GameObject* ground = world.Ground();
  auto* groundLog = ground->AddComponent<Recorder>();
  GameObject* crate = world.BodyBox("Crate", Vec3(0, 2, 0), Vec3(1, 1, 1));
  auto* crateLog = crate->AddComponent<Recorder>();
  world.Step(150);
  EXPECT_EQ(crateLog->log, (std::vector<std::string>{"hit Ground"}));
  EXPECT_EQ(groundLog->log, (std::vector<std::string>{"hit Crate body"}));
}

TEST_F(Callbacks, DestroyingTheOtherObjectInACallbackIsSafe) {
  world.Ground();
  GameObject* zone = world.Box("Zone", Vec3(0, 1, 0), Vec3(4, 2, 4));
  zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
  zone->AddComponent<Recorder>()->destroyOnEnter = true;
  world.BodySphere("A", Vec3(0, 1, 0), 0.3f);
  world.BodySphere("B", Vec3(1, 1, 0), 0.3f);
  world.Step(3);
  EXPECT_EQ(GameObject::Find("A"), nullptr);
  EXPECT_EQ(GameObject::Find("B"), nullptr);
  EXPECT_EQ(zone->GetComponent<Recorder>()->log.size(), 2u);
}

}  // namespace
