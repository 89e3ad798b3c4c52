// The physics test world's helpers.
#include "testkit/physics_world.h"

namespace Testkit {

using namespace Engine;

// The fixed step goes into the config before the runtime is built from it. Physics is installed
// last because it needs the runtime, and before any helper can add a collider.
PhysicsWorld::PhysicsWorld(float fixedDeltaTime) {
  RuntimeConfig config;
  config.fixedDeltaTime = fixedDeltaTime;
  runtime_ = std::make_unique<Engine::Runtime>(config);
  Physics::Install(*runtime_);
}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Step(int frames) {
  // Each frame advances by FrameTime, whatever fixed step the constructor was given.
  for (int i = 0; i < frames; ++i) runtime_->Step(FrameTime);
}

GameObject* PhysicsWorld::Box(const std::string& name, Vec3 center, Vec3 size, int layer) {
  GameObject* g = GameObject::Create(name);
  g->SetLayer(layer);
  g->GetTransform().SetPosition(center);
  g->AddComponent<BoxCollider>()->SetSize(size);
  return g;
}

GameObject* PhysicsWorld::Ground(float side, float top) {
  // The block is 1 m thick, so its centre lies half a metre below the wanted surface: top = 2
  // gives a centre at y = 1.5.
  return Box("Ground", Vec3(0, top - 0.5f, 0), Vec3(side, 1, side));
}

GameObject* PhysicsWorld::BodyBox(const std::string& name, Vec3 center, Vec3 size, float mass) {
  // Passes no layer, so the body gets Box's default one.
  GameObject* g = Box(name, center, size);
  g->AddComponent<Rigidbody>()->SetMass(mass);
  return g;
}

GameObject* PhysicsWorld::BodySphere(const std::string& name, Vec3 center, float radius, float mass) {
  GameObject* g = GameObject::Create(name);
  g->GetTransform().SetPosition(center);
  g->AddComponent<SphereCollider>()->SetRadius(radius);
  g->AddComponent<Rigidbody>()->SetMass(mass);
  return g;
}

CharacterController* PhysicsWorld::Character(const std::string& name, Vec3 feet, float height, float radius) {
  GameObject* g = GameObject::Create(name);
  g->GetTransform().SetPosition(feet);
  auto* cc = g->AddComponent<CharacterController>();
  cc->SetHeight(height);
  cc->SetRadius(radius);
  // Lifts the capsule's centre by half its height so that the object's position marks the feet: a
  // height of 1.8 puts the centre at 0.9.
  cc->SetCenter(Vec3(0, height * 0.5f, 0));
  return cc;
}

}  // namespace Testkit
