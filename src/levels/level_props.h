// The level props: the trigger that shows an end prop's enter button (PCTrigger), a fence that the
// player's car breaks (FenceDestroy) and a screen whose texture scrolls (PC_Programing).
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

#include <string>

namespace Engine {
class Collider;
class GameObject;
}  // namespace Engine

// On a trigger collider around the computer or laptop of levels 5, 10, 15, 20: shows Level5Button
// while a body tagged "Player" is inside.
class PCTrigger : public Engine::Component {
 public:
  Engine::Handle<Engine::GameObject> Level5Button;  // the enter button

  void OnTriggerEnter(Engine::Collider& other) override;
  void OnTriggerExit(Engine::Collider& other) override;
};

// On a trigger collider around a fence: a body tagged "PlayerCar" entering it puts a copy of
// DestructableObject at the fence's place and destroys the fence. Everything else passes.
class FenceDestroy : public Engine::Component {
 public:
  std::string DestructableObject;  // object template of the broken fence

  void OnTriggerEnter(Engine::Collider& other) override;

 private:
  bool broken_ = false;
};

// On a screen with a MeshRenderer: scrolls its material's texture offset by (speedX, speedY) texture
// units per second, every physics step, from the offset the material had at start. The material is
// shared with every screen that uses it.
class PC_Programing : public Engine::Component {
 public:
  float speedX = 0.1f;
  float speedY = 0.1f;
  float curX = 0;
  float curY = 0;

  void Start() override;
  void FixedUpdate() override;
};
