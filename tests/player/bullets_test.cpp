// Bullets: a hit in the first frame, standing still while paused, layers outside the mask, decals
// of every matching surface row, and the push given to bodies.
#include "player/bullets.h"
#include "core/events.h"
#include "platform/core/game_object.h"
#include "platform/core/templates.h"
#include "platform/core/time.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "player/player_behaviour.h"
#include "player_fixture.h"

namespace PlayerTests {

using Engine::GameObject;
using Engine::Vec3;

namespace {

// File-level because a Mark has no link to the fixture that counts it. The fixture's constructor
// sets it back to zero, so tests run in one process do not see each other's marks.
int marksLaid = 0;

// A decal stand-in that counts how many copies were laid.
class Mark : public Engine::Component {
 public:
  void Awake() override { ++marksLaid; }
};

// Tests set the mask or the decal table, call Fire, then step the world and look at the handle,
// the mark count or the body. The bullet and its decals are built from templates registered here
// by name.
class BulletTest : public PlayerTest {
 protected:
  BulletTest() {
    marksLaid = 0;
    Engine::Templates::Register("TestMarkA", [] {
      GameObject* g = GameObject::Create("MarkA");
      g->AddComponent<Mark>();
      return g;
    });
    Engine::Templates::Register("TestMarkB", [] {
      GameObject* g = GameObject::Create("MarkB");
      g->AddComponent<Mark>();
      return g;
    });
    // The factory runs at each Fire and reads the fixture's fields then, so a test must fill
    // hitLayers and decals before firing. It holds the fixture's address and must not run once the
    // fixture is gone.
    Engine::Templates::Register("TestBullet", [this] {
      GameObject* g = GameObject::Create("Bullet");
      auto* b = g->AddComponent<Gunward::PlayerBullet>();
      b->speed = 100;
      b->lifeTime = 2;
      b->hitLayers = hitLayers;
      b->decals = decals;
      return g;
    });
  }

  GameObject* Fire(Vec3 from, Vec3 direction) {
    return Engine::Templates::Instantiate("TestBullet", from, Engine::Math::LookRotation(direction));
  }

  // A bit mask with one bit per layer: 1 is layer 0 alone.
  uint32_t hitLayers = 1;
  std::shared_ptr<const Gunward::BulletDecals> decals;
};

}  // namespace

TEST_F(BulletTest, ATargetRightInFrontOfTheMuzzleIsHitInTheFirstFrame) {
  GameObject* target = Box("Target", {0, 1, 1.0f}, {1, 1, 0.2f});
  Engine::Handle<GameObject> bullet = Fire({0, 1, 0}, {0, 0, 1});
  // One frame carries the bullet 100 / 60, about 1.67 m, past the box at 1 m. Checking only its
  // end position would miss the box.
  Step(1);
  Step(1);  // the bullet's removal happens at the end of the frame of its hit
  EXPECT_FALSE(bullet);
  (void)target;
}

TEST_F(BulletTest, WhilePausedBulletsStayWhereTheyAreAndHitNothing) {
  Box("Target", {0, 1, 5}, {1, 1, 0.2f});
  Engine::Handle<GameObject> bullet = Fire({0, 1, 0}, {0, 0, 1});
  Engine::Time::SetTimeScale(0);
  Step(60);
  ASSERT_TRUE(bullet);
  EXPECT_NEAR(bullet->GetTransform().Position().z, 0.0f, 1e-4f);
  Engine::Time::SetTimeScale(1);
  // Six running frames cover 10 m, enough to reach the box at 5 m.
  Step(6);
  EXPECT_FALSE(bullet);
}

TEST_F(BulletTest, ABulletPassesThroughLayersOutsideItsMaskAndFliesOnWithoutDrift) {
  Box("Glass", {0, 1, 2}, {1, 1, 0.2f}, 4);
  Engine::Handle<GameObject> bullet = Fire({0, 1, 0}, {0, 0, 1});
  Step(6);
  ASSERT_TRUE(bullet);
  EXPECT_NEAR(bullet->GetTransform().Position().z, 100.0f * 6 / 60.0f, 1e-3f);
}

TEST_F(BulletTest, ASurfaceMatchingTwoDecalRowsGetsTheMarksOfBothAndABodyIsPushed) {
  auto table = std::make_shared<Gunward::BulletDecals>();
  // Adds one table row that looks for the given material name and lays the given templates.
  auto row = [&](const char* material, std::vector<std::string> templates) {
    Gunward::DecalProperty p;
    p.name = material;
    p.surfacePhysicMaterial.name = material;
    p.decalTemplates = std::move(templates);
    table->decalProperties.push_back(p);
  };
  row("Metal", {"TestMarkA"});
  row("Wood", {"TestMarkB"});
  row("Met", {"TestMarkA", "TestMarkB"});
  // Must come before Fire, because the bullet copies this pointer when it is built.
  decals = table;
  GameObject* crate = Box("Crate", {0, 1, 3}, {1, 1, 1});
  Engine::PhysicMaterial metal;
  metal.name = "Metal";
  crate->GetComponent<Engine::BoxCollider>()->SetSharedMaterial(metal);
  auto* body = crate->AddComponent<Engine::Rigidbody>();
  body->SetMass(10);
  body->SetUseGravity(false);
  Fire({0, 1, 0}, {0, 0, 1});
  ASSERT_TRUE(StepUntil([] { return marksLaid > 0; }, 10));
  // "Metal" lays one mark and "Met", which matches as a part of the name, lays two. "Wood" adds
  // none.
  EXPECT_EQ(marksLaid, 3);
  // Two frames last about 0.033 s, longer than one 0.02 s physics step, so the push has become
  // velocity by the check.
  Step(2);
  EXPECT_GT(body->Velocity().z, 1.0f);  // 1800 N for one 0.02 s step on 10 kg: 3.6 m/s
}

TEST_F(BulletTest, AnEnemyBulletTakesItsDamageFromThePlayer) {
  Gunward::PlayerBehaviour* p = MakePlayer({});
  int hits = 0;
  // The handler has to be a plain function pointer and cannot capture, so it reaches the local
  // count through this static.
  static int* counter = nullptr;
  counter = &hits;
  auto onHit = +[](Gunward::EnemyBullet*) { ++*counter; };
  Norvik::Events::PlayerBulletHit.Subscribe(onHit);
  Engine::Templates::Register("TestEnemyBullet", [] {
    GameObject* g = GameObject::Create("EnemyBullet");
    auto* b = g->AddComponent<Gunward::EnemyBullet>();
    b->damage = 15;
    b->lifeTime = 2;
    b->hitLayers = Engine::Physics::DefaultRaycastLayers;
    return g;
  });
  Engine::Templates::Instantiate("TestEnemyBullet", {0, 1, -3}, Engine::Math::LookRotation({0, 0, 1}));
  Step(5);
  // Done before the local count goes out of scope, with the same pointer that was subscribed.
  Norvik::Events::PlayerBulletHit.Unsubscribe(onHit);
  EXPECT_EQ(hits, 1);
  EXPECT_FLOAT_EQ(p->GetCurrentHP(), 85);
}

}  // namespace PlayerTests
