// Settling lying weapons onto the floor: at the start of a level and after every drop.
#include "content/weapons/weapon_rest.h"

#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/core/transform.h"
#include "platform/physics/physics.h"
#include "platform/render/mesh_renderer.h"
#include "player/weapon_pick_up.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace Content {

using Engine::Vec3;

float LowestPoint(const Engine::GameObject& weapon) {
  std::vector<Engine::MeshRenderer*> parts;
  weapon.GetComponentsInChildren(parts, true);
  float lowest = std::numeric_limits<float>::infinity();
  for (const Engine::MeshRenderer* part : parts)
    if (part->mesh) lowest = std::min(lowest, part->WorldBounds().Min().y);
  return std::isfinite(lowest) ? lowest : weapon.GetTransform().Position().y;
}

void WeaponRest::Awake() {
  if (auto* pickUp = GetComponent<Gunward::WeaponPickUp>()) {
    pickUp_ = pickUp;
    droppedListener_ = pickUp->OnWeaponDroppedEvent.AddListener([this] { Settle(); });
  }
}

void WeaponRest::Start() {
  if (!GetTransform().Parent()) Settle();
}

void WeaponRest::OnDestroy() {
  if (Gunward::WeaponPickUp* pickUp = pickUp_.Get())
    pickUp->OnWeaponDroppedEvent.RemoveListener(droppedListener_);
}

bool WeaponRest::Settle() {
  Engine::Transform& t = GetTransform();
  // On its side, barrel level: the heading is all that is kept of how it was held or placed.
  Vec3 forward = t.Forward();
  forward.y = 0;
  const float heading = Engine::Math::SqrMagnitude(forward) > 1e-6f
                            ? std::atan2(forward.x, forward.z) * Engine::Math::Rad2Deg
                            : 0.0f;
  t.SetRotation(Engine::Math::Euler(0, heading, 90));
  // Only the level's own surfaces: the player's capsule, soldiers' hit boxes and the weapon's own
  // trigger are never the floor.
  Engine::RaycastHit hit;
  const Vec3 origin = t.Position() + Vec3(0, RayLift, 0);
  if (!Engine::Physics::Raycast(origin, Vec3(0, -1, 0), hit, RayLength, 1u << Engine::LayerMask::Default,
                                Engine::QueryTriggerInteraction::Ignore))
    return false;
  t.SetPosition(t.Position() + Vec3(0, hit.point.y - LowestPoint(GetGameObject()), 0));
  return true;
}

}  // namespace Content
