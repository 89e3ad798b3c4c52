// A real physics world for tests: its own runtime on a fixed frame time with physics installed,
// and helpers that build ground, static boxes, bodies and character capsules.
#pragma once

#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

#include <memory>
#include <string>

namespace Testkit {

class PhysicsWorld {
 public:
  static constexpr float FrameTime = 0.02f;

  explicit PhysicsWorld(float fixedDeltaTime = 0.02f);
  ~PhysicsWorld();

  // Runs frames of FrameTime seconds each.
  void Step(int frames = 1);

  // A static box centred at center with full extents size.
  Engine::GameObject* Box(const std::string& name, Engine::Vec3 center, Engine::Vec3 size, int layer = 0);
  // A flat static ground of side × side metres whose top is at y = top.
  Engine::GameObject* Ground(float side = 60, float top = 0);
  // A dynamic box or sphere body.
  Engine::GameObject* BodyBox(const std::string& name, Engine::Vec3 center, Engine::Vec3 size,
                              float mass = 1);
  Engine::GameObject* BodySphere(const std::string& name, Engine::Vec3 center, float radius, float mass = 1);
  // A character capsule standing with its feet at feet (its centre is at half its height).
  Engine::CharacterController* Character(const std::string& name, Engine::Vec3 feet, float height = 1.8f,
                                         float radius = 0.4f);

  Engine::Runtime& Runtime() { return *runtime_; }

 private:
  std::unique_ptr<Engine::Runtime> runtime_;
};

}  // namespace Testkit
