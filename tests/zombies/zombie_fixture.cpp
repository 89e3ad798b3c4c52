// The zombie test world.
#include "zombie_fixture.h"

#include "content/zombie/zombie_template.h"
#include "input/input_controller.h"
#include "platform/animation/animation_system.h"
#include "platform/animation/animator.h"
#include "platform/core/time.h"
#include "platform/navigation/nav_mesh.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/tween/tween.h"
#include "player/bullets.h"
#include "player/layers.h"
#include "testkit/navigation_worlds.h"

#include <memory>

namespace ZombieTests {

using Engine::Vec3;

namespace {

// The static local bakes the mesh on the first call and every later test in the process shares
// that same const mesh. A null result is kept as well, so a failed bake is not tried again.
std::shared_ptr<const Engine::NavMesh> Surface() {
  static const std::shared_ptr<const Engine::NavMesh> mesh = [] {
    Engine::NavMeshGeometry g;
    TestKit::FloorWithWall(g.vertices, g.indices);
    Engine::NavMeshBuildSettings s;
    // Radius and height match the capsule that MakePlayer builds (0.35 and 1.8).
    s.agentRadius = 0.35f;
    s.agentHeight = 1.8f;
    return std::shared_ptr<const Engine::NavMesh>(Engine::NavMesh::Bake(g, s));
  }();
  return mesh;
}

}  // namespace

ZombieTest::ZombieTest() {
  Engine::Physics::Install(world.Runtime());
  Engine::Animation::Install(world.Runtime());
  Engine::Tweens::Install(world.Runtime());
  Gunward::Layers::Install();
  // Input state is static and outlives the world, so it is reset both here and in the destructor.
  Gunward::InputController::Reset();
  auto mesh = Surface();
  // A constructor cannot use ASSERT, which returns on failure; after a failed bake the test goes
  // on with surface_ at 0.
  EXPECT_TRUE(mesh) << "the test surface did not bake";
  if (mesh) surface_ = Engine::Navigation::Install(world.Runtime()).AddSurface(mesh);
  // Centre -0.5 plus half the 1 m thickness puts the top face at y = 0, the height that feet
  // positions count from.
  Box("Ground", {0, -0.5f, 0}, {60, 1, 60});
  Box("Wall", {0, 1, 0}, {0.5f, 2, 24});
}

ZombieTest::~ZombieTest() {
  Gunward::InputController::Reset();
  Engine::Time::SetTimeScale(1);
}

void ZombieTest::RemoveNavigationSurface() {
  // A surface_ of 0 means nothing to remove, so a second call does nothing.
  if (auto* nav = Engine::Navigation::Get(); nav && surface_) nav->RemoveSurface(surface_);
  surface_ = 0;
}

Engine::GameObject* ZombieTest::Box(const char* name, Vec3 centre, Vec3 size, int layer) {
  Engine::GameObject* g = Engine::GameObject::Create(name);
  g->SetLayer(layer);
  g->GetTransform().SetPosition(centre);
  g->AddComponent<Engine::BoxCollider>()->SetSize(size);
  return g;
}

Gunward::PlayerBehaviour* ZombieTest::MakePlayer(Vec3 feet) {
  Engine::GameObject* g = Engine::GameObject::Create("Player");
  // Held inactive until tag, layer, position and capsule are set, so the behaviour first becomes
  // active on a complete object.
  g->SetActive(false);
  g->SetTag("Player");
  g->SetLayer(Gunward::Layers::PlayerLayer);
  // A hair above the ground: a capsule that starts touching it would not see it on the way down.
  g->GetTransform().SetPosition(feet + Vec3(0, 0.05f, 0));
  auto* capsule = g->AddComponent<Engine::CharacterController>();
  capsule->SetHeight(1.8f);
  capsule->SetRadius(0.35f);
  // Half the height: 0.9 - 1.8 / 2 = 0, so the object's origin is at the capsule's bottom.
  capsule->SetCenter({0, 0.9f, 0});
  auto* p = g->AddComponent<Gunward::PlayerBehaviour>();
  g->SetActive(true);
  return p;
}

void ZombieTest::PlacePlayer(Gunward::PlayerBehaviour* player, Vec3 feet) {
  player->GetTransform().SetPosition(feet + Vec3(0, 0.05f, 0));
}

Gunward::ZombieBehaviour* ZombieTest::MakeZombie(Vec3 feet, float yaw, std::vector<Gunward::Waypoint> route) {
  Engine::GameObject* g = Content::BuildZombie(feet, yaw, std::move(route));
  return g->GetComponent<Gunward::ZombieBehaviour>();
}

Gunward::PlayerBullet* ZombieTest::Bullet(float damage, Vec3 position) {
  Engine::GameObject* g = Engine::GameObject::Create("Bullet");
  g->SetActive(false);
  // The blood effect is expected to play at this position when a hit box takes the bullet.
  g->GetTransform().SetPosition(position);
  auto* b = g->AddComponent<Gunward::PlayerBullet>();
  b->damage = damage;
  return b;
}

bool ZombieTest::AnimatorBool(Gunward::ZombieBehaviour* z, int32_t id) {
  const auto* a = z->GetComponent<Engine::Animator>();
  // A missing animator also gives false, so a false result alone does not prove the parameter is
  // off.
  return a && a->GetBool(id);
}

}  // namespace ZombieTests
