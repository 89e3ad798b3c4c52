// Trigger and contact callbacks on both objects, the hierarchy rule, and destruction in callbacks.
#include "testkit/physics_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Engine;

namespace {

// Keeps what its object hears as short lines, in order, so that a test can compare the whole list
// and catch extra calls as well as missing ones. An enter carries the other object's name and tag,
// as in "enter Player Player"; an exit carries the name alone.
struct Recorder : Component {
  std::vector<std::string> log;
  bool destroyOnEnter = false;
  void OnTriggerEnter(Collider& other) override {
    log.push_back("enter " + other.GetGameObject().Name() + " " + other.GetGameObject().Tag());
    // Comes after the line is written, because the name and tag are read from the object being
    // destroyed.
    if (destroyOnEnter) Destroy(&other.GetGameObject());
  }
  void OnTriggerExit(Collider& other) override { log.push_back("exit " + other.GetGameObject().Name()); }
  void OnCollisionEnter(const Collision& c) override {
    // The suffix tells whether the other side has a rigid body: a crate hears "hit Ground", the
    // ground hears "hit Crate body".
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
  // Set before the first step, so the enter callback already sees the tag.
  player->GetGameObject().SetTag("Player");
  auto* playerLog = player->GetGameObject().AddComponent<Recorder>();
  // 150 moves of 0.05 carry the capsule 7.5 along z, right through a zone that spans z 2.5 to 3.5.
  // It stays inside for many frames, yet one enter and one exit are expected.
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
  // Placed inside the player's capsule, so the two overlap from the start and only their shared
  // hierarchy keeps the trigger silent.
  GameObject* weapon = world.Box("Weapon", Vec3(0, 1, 0), Vec3(0.3f, 0.3f, 1));
  weapon->GetTransform().SetParent(&player->GetTransform());
  weapon->GetComponent<BoxCollider>()->SetIsTrigger(true);
  auto* weaponLog = weapon->AddComponent<Recorder>();
  GameObject* other = world.BodyBox("Crate", Vec3(0, 1, 3), Vec3(0.5f, 0.5f, 0.5f));
  // Kinematic, so it stays at its height instead of falling away from the weapon.
  other->GetComponent<Rigidbody>()->SetIsKinematic(true);
  world.Step(5);
  EXPECT_TRUE(weaponLog->log.empty());
  // The crate now spans z 0.05 to 0.55 and the weapon reaches 0.5, so they overlap. The enter that
  // follows shows the trigger works and that the silence before came from the hierarchy rule.
  other->GetTransform().SetPosition(Vec3(0, 1, 0.3f));
  world.Step(2);
  EXPECT_EQ(weaponLog->log, (std::vector<std::string>{"enter Crate Untagged"}));
}

TEST_F(Callbacks, ContactIsReportedOnceToBothObjects) {
  GameObject* ground = world.Ground();
  auto* groundLog = ground->AddComponent<Recorder>();
  GameObject* crate = world.BodyBox("Crate", Vec3(0, 2, 0), Vec3(1, 1, 1));
  auto* crateLog = crate->AddComponent<Recorder>();
  // Long enough to fall 1.5 and then lie on the ground for many steps; a contact that lasts must
  // not be reported again.
  world.Step(150);
  EXPECT_EQ(crateLog->log, (std::vector<std::string>{"hit Ground"}));
  EXPECT_EQ(groundLog->log, (std::vector<std::string>{"hit Crate body"}));
}

TEST_F(Callbacks, DestroyingTheOtherObjectInACallbackIsSafe) {
  world.Ground();
  GameObject* zone = world.Box("Zone", Vec3(0, 1, 0), Vec3(4, 2, 4));
  zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
  // The zone destroys each visitor from inside its enter callback, while the other sphere's enter
  // may still be waiting to be delivered.
  zone->AddComponent<Recorder>()->destroyOnEnter = true;
  world.BodySphere("A", Vec3(0, 1, 0), 0.3f);
  world.BodySphere("B", Vec3(1, 1, 0), 0.3f);
  world.Step(3);
  EXPECT_EQ(GameObject::Find("A"), nullptr);
  EXPECT_EQ(GameObject::Find("B"), nullptr);
  // Both entered (in the broadphase's order), then the two it destroyed were seen leaving.
  std::vector<std::string> log = zone->GetComponent<Recorder>()->log;
  // Fatal, because the sorts below step two entries in and would run past the end of a shorter
  // log.
  ASSERT_EQ(log.size(), 4u);
  // The halves are sorted apart: this removes the order of A and B but still proves that both
  // enters came before both exits.
  std::sort(log.begin(), log.begin() + 2);
  std::sort(log.begin() + 2, log.end());
  EXPECT_EQ(log, (std::vector<std::string>{"enter A Untagged", "enter B Untagged", "exit A", "exit B"}));
}

// Writes what its object hears into one log shared by every witness of a test, in order.
struct Witness : Component {
  // Must be set before the first step, since the callbacks use it unchecked. Sharing one log is
  // what lets a test check the order between two objects.
  std::vector<std::string>* log = nullptr;
  void OnTriggerEnter(Collider& other) override {
    log->push_back(GetGameObject().Name() + ": enter " + other.GetGameObject().Name());
  }
  void OnTriggerExit(Collider& other) override {
    log->push_back(GetGameObject().Name() + ": exit " + other.GetGameObject().Name());
  }
};

// One way for a player standing in a pick-up zone to stop overlapping it without walking out.
struct Leaving {
  const char* name;
  bool playerIsBody;  // a kinematic body instead of the capsule mover
  // A plain function pointer, so the lambdas below cannot capture anything and get both objects
  // passed in.
  void (*act)(GameObject& zone, GameObject& player);
  // Compared as a whole and in order, so an exit told twice fails as well as one left out.
  std::vector<std::string> heard;  // after both enters
};

// gtest finds this by argument lookup and prints the case's name in failures instead of the raw
// bytes of the struct.
void PrintTo(const Leaving& c, std::ostream* os) {
  *os << c.name;
}

class TriggerLeaving : public ::testing::TestWithParam<Leaving> {
 protected:
  Testkit::PhysicsWorld world;
};

// Brings both objects to a known overlap, applies one way of leaving, then compares everything
// heard afterwards. The body or capsule is created inside the zone, so nobody has to walk in.
TEST_P(TriggerLeaving, TheSideThatRemainsHearsTheExitOnce) {
  const Leaving& c = GetParam();
  std::vector<std::string> log;
  world.Ground();
  GameObject* zone = world.Box("Pickup", Vec3(0, 1, 0), Vec3(3, 2, 3));
  zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
  zone->AddComponent<Witness>()->log = &log;
  GameObject* player = nullptr;
  if (c.playerIsBody) {
    player = world.BodySphere("Player", Vec3(0, 1, 0), 0.4f);
    player->GetComponent<Rigidbody>()->SetIsKinematic(true);
  } else {
    player = &world.Character("Player", Vec3(0, 0.02f, 0))->GetGameObject();
  }
  player->AddComponent<Witness>()->log = &log;
  world.Step(3);
  ASSERT_EQ(log, (std::vector<std::string>{"Pickup: enter Player", "Player: enter Pickup"}));
  // Drops the two enters, so the expected list holds just what the act caused.
  log.clear();
  c.act(*zone, *player);
  world.Step(5);
  EXPECT_EQ(log, c.heard);
}

// The object must have a collider, as the pointer is dereferenced unchecked. For the capsule
// player this finds the CharacterController, which is itself a collider.
Collider& ColliderOf(GameObject& g) {
  return *g.GetComponent<Collider>();
}

// The expected lists follow one rule: an object that is destroyed or deactivated hears nothing
// more, while its partner hears the exit. Where just a collider is disabled, destroyed or made
// solid, both objects live on and both hear it, the zone first.
INSTANTIATE_TEST_SUITE_P(
    WithoutWalkingOut, TriggerLeaving,
    ::testing::Values(
        Leaving{"PlayerDestroyed",
                false,
                [](GameObject&, GameObject& p) { Destroy(&p); },
                {"Pickup: exit Player"}},
        Leaving{"EnemyBodyDestroyed",
                true,
                [](GameObject&, GameObject& p) { Destroy(&p); },
                {"Pickup: exit Player"}},
        Leaving{"PlayerDeactivated",
                false,
                [](GameObject&, GameObject& p) { p.SetActive(false); },
                {"Pickup: exit Player"}},
        Leaving{"PlayerColliderDisabled",
                false,
                [](GameObject&, GameObject& p) { ColliderOf(p).SetEnabled(false); },
                {"Pickup: exit Player", "Player: exit Pickup"}},
        Leaving{"BodyColliderDestroyed",
                true,
                [](GameObject&, GameObject& p) { Destroy(&ColliderOf(p)); },
                {"Pickup: exit Player", "Player: exit Pickup"}},
        Leaving{"DeactivatedThenDestroyedInOneFrame",
                false,
                [](GameObject&, GameObject& p) {
                  // Both calls fall between two steps, and either one alone would cause an exit;
                  // the zone must still hear a single one.
                  p.SetActive(false);
                  Destroy(&p);
                },
                {"Pickup: exit Player"}},
        Leaving{
            "ZoneDestroyed", false, [](GameObject& z, GameObject&) { Destroy(&z); }, {"Player: exit Pickup"}},
        Leaving{"ZoneDeactivated",
                false,
                [](GameObject& z, GameObject&) { z.SetActive(false); },
                {"Player: exit Pickup"}},
        Leaving{"ZoneColliderDisabled",
                false,
                [](GameObject& z, GameObject&) { ColliderOf(z).SetEnabled(false); },
                {"Pickup: exit Player", "Player: exit Pickup"}},
        Leaving{"ZoneTurnedSolid",
                false,
                [](GameObject& z, GameObject&) { z.GetComponent<BoxCollider>()->SetIsTrigger(false); },
                {"Pickup: exit Player", "Player: exit Pickup"}},
        // The zone goes first; the player, not yet destroyed, sees it go and hears nothing after.
        Leaving{"BothDestroyedInOneFrame",
                false,
                [](GameObject& z, GameObject& p) {
                  Destroy(&z);
                  Destroy(&p);
                },
                {"Player: exit Pickup"}},
        // Switched off and on again in one frame while still inside: it leaves, then enters again.
        Leaving{
            "ColliderToggledInside",
            false,
            [](GameObject&, GameObject& p) {
              // No step runs between the two calls, so the overlap looks unchanged from one step
              // to the next. The exit has to come from the switching itself.
              ColliderOf(p).SetEnabled(false);
              ColliderOf(p).SetEnabled(true);
            },
            {"Pickup: exit Player", "Player: exit Pickup", "Pickup: enter Player", "Player: enter Pickup"}}),
    [](const ::testing::TestParamInfo<Leaving>& p) { return std::string(p.param.name); });

TEST_F(Callbacks, ALeaverDestroyedInsideAnExitCallbackIsSafe) {
  // The zone destroys whatever leaves it; the player inside is switched off, then destroyed by it.
  world.Ground();
  GameObject* zone = world.Box("Zone", Vec3(0, 1, 0), Vec3(4, 2, 4));
  zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
  struct Sweeper : Component {
    int exits = 0;
    void OnTriggerExit(Collider& other) override {
      // Counts before destroying, so a second exit caused by the destruction would show up as 2.
      ++exits;
      Destroy(&other.GetGameObject());
    }
  };
  auto* sweeper = zone->AddComponent<Sweeper>();
  CharacterController* player = world.Character("Player", Vec3(0, 0.02f, 0));
  world.Step(2);
  // Deactivating causes the exit, and its callback then destroys an object that is already
  // switched off.
  player->GetGameObject().SetActive(false);
  world.Step(3);
  EXPECT_EQ(GameObject::Find("Player"), nullptr);
  EXPECT_EQ(sweeper->exits, 1);
}

}  // namespace
