// The soldier tests' fight ground.
#include "enemies/enemy_world.h"

#include "core/events.h"
#include "levels/enemy_check.h"
#include "platform/animation/animation_system.h"
#include "platform/audio/audio.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/store/store.h"
#include "platform/tween/tween.h"
#include "player/layers.h"

#include <unistd.h>
#include <atomic>

namespace EnemyTest {

using Engine::GameObject;
using Engine::Vec3;
using Norvik::Events;

namespace {

// Size is the full extent, not the half extent: the floor at centre y -0.5 with height 1 ends at y
// = 0.
struct StaticBox {
  Vec3 center, size;
};
// The level's solid geometry, shared by the physics world and the bake.
const std::vector<StaticBox>& Level() {
  // The hideout walls sit 2.5 m from the centre and are 0.4 m thick, so the inner faces are 2.3 m
  // out. Each wall is 5 m long and overlaps its neighbours at the corners, which leaves no gap to
  // see or walk through.
  static const std::vector<StaticBox> boxes = {
      {{0, -0.5f, 0}, {100, 1, 100}},  // floor, top at y = 0
      {{0, 1.5f, 10}, {10, 3, 0.5f}},  // wall
      {Hideout + Vec3(0, 1.5f, -2.5f), {5, 3, 0.4f}},
      {Hideout + Vec3(0, 1.5f, 2.5f), {5, 3, 0.4f}},
      {Hideout + Vec3(-2.5f, 1.5f, 0), {0.4f, 3, 5}},
      {Hideout + Vec3(2.5f, 1.5f, 0), {0.4f, 3, 5}},
  };
  return boxes;
}

}  // namespace

// The bake runs once per suite and its result is shared through the static mesh_; SetUp only adds
// the finished mesh to each new world.
void EnemyWorld::SetUpTestSuite() {
  Engine::NavMeshGeometry geometry;
  for (const StaticBox& b : Level()) geometry.AddBox(b.center, b.size);
  Engine::NavMeshBuildSettings settings;
  // Radius and height match the capsule in MakePlayer, so the surface fits a body of the player's
  // size.
  settings.agentRadius = 0.35f;
  settings.agentHeight = 1.8f;
  mesh_ = Engine::NavMesh::Bake(geometry, settings);
}

void EnemyWorld::TearDownTestSuite() {
  mesh_.reset();
}

void EnemyWorld::SetUp() {
  // A failed bake ends SetUp here, and GoogleTest then skips the test body.
  ASSERT_TRUE(mesh_);
  static std::atomic<int> counter{0};
  // The process id separates test processes running at once, the counter the tests within one
  // process: process 812 names its third directory gunward_enemies_812_2.
  dir_ = std::filesystem::temp_directory_path() /
         ("gunward_enemies_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
  Engine::Store::Open(dir_);
  Gunward::Layers::Install();
  Engine::Physics::Install(world.Runtime());
  Engine::Navigation::Install(world.Runtime()).AddSurface(mesh_);
  Engine::Tweens::Install(world.Runtime());
  Engine::Animation::Install(world.Runtime());
  Engine::Audio::Install(world.Runtime(), true);
  // The same seed before each test keeps random draws independent of the tests that ran earlier.
  Engine::Random::Seed(7);
  int n = 0;
  // The colliders come from the same list as the bake, so what blocks a body and what the mesh
  // treats as solid agree. The objects are named Level0 to Level5.
  for (const StaticBox& b : Level()) {
    GameObject* g = GameObject::Create("Level" + std::to_string(n++));
    g->GetTransform().SetPosition(b.center);
    g->AddComponent<Engine::BoxCollider>()->SetSize(b.size);
  }
  GameObject::Create("EnemyCheck")->AddComponent<Gunward::EnemyCheck>();
  Content::RegisterSoldierTemplates();
  // These are static and outlive the fixture object, so they are cleared before the handlers are
  // subscribed.
  killed = created = headshots = 0;
  createdSoldiers.clear();
  Events::EnemyKilled.Subscribe(&EnemyWorld::OnKilled);
  Events::EnemyCreated.Subscribe(&EnemyWorld::OnCreated);
  Events::EnemyHeadshot.Subscribe(&EnemyWorld::OnHeadshot);
}

void EnemyWorld::TearDown() {
  // The events do not belong to the fixture, so each subscription made in SetUp is undone here.
  Events::EnemyKilled.Unsubscribe(&EnemyWorld::OnKilled);
  Events::EnemyCreated.Unsubscribe(&EnemyWorld::OnCreated);
  Events::EnemyHeadshot.Unsubscribe(&EnemyWorld::OnHeadshot);
  Engine::Time::SetTimeScale(1);
  // The store is closed before its directory is deleted. The error_code overload keeps a failed
  // deletion from throwing.
  Engine::Store::Close();
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

Gunward::PlayerBehaviour* EnemyWorld::MakePlayer(Vec3 feet) {
  GameObject* g = GameObject::Create("Player");
  // The object stays inactive while it is built, so tag, layer, position and capsule are in place
  // when it goes active with its behaviour.
  g->SetActive(false);
  g->SetTag("Player");
  g->SetLayer(Gunward::Layers::PlayerLayer);
  g->GetTransform().SetPosition(feet);
  auto* capsule = g->AddComponent<Engine::CharacterController>();
  capsule->SetHeight(1.8f);
  capsule->SetRadius(0.35f);
  // Half the height, which puts the capsule's bottom at the object's origin: 0.9 - 1.8 / 2 = 0.
  // The object's position is therefore the feet.
  capsule->SetCenter({0, 0.9f, 0});
  player = g->AddComponent<Gunward::PlayerBehaviour>();
  g->SetActive(true);
  return player;
}

void EnemyWorld::MovePlayer(Vec3 feet) {
  // Call MakePlayer first; player is null until then.
  player->GetTransform().SetPosition(feet);
}

void EnemyWorld::SetPlayerLoud(bool loud) {
  // The driving flag alone makes the noise; no vehicle is created.
  player->SetIsDrivingVehicle(loud);
}

Gunward::EnemyBehaviour* EnemyWorld::Enemy(GameObject* soldier) {
  return soldier ? soldier->GetComponent<Gunward::EnemyBehaviour>() : nullptr;
}

Gunward::EnemyBehaviour* EnemyWorld::Place(const Content::SoldierSetup& setup, Vec3 feet, float yaw) {
  Gunward::EnemyBehaviour* e = Enemy(Content::BuildSoldier(setup, feet, yaw));
  // This advances the whole world, so soldiers placed earlier live through one more frame with
  // each further call.
  Step(1);
  return e;
}

GameObject* EnemyWorld::Blocker(Vec3 center, Vec3 size) {
  GameObject* g = GameObject::Create("Blocker");
  g->GetTransform().SetPosition(center);
  g->AddComponent<Engine::BoxCollider>()->SetSize(size);
  return g;
}

}  // namespace EnemyTest
