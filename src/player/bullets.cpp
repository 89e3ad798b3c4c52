// Bullet flight, hits, decals, and what each kind of bullet does to what it hits.
#include "player/bullets.h"

#include "core/object_pools.h"
#include "enemies/enemy_damagable.h"
#include "platform/core/game_object.h"
#include "platform/core/templates.h"
#include "platform/core/time.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/particle_system.h"
#include "player/player_behaviour.h"
#include "vehicles/vehicle_hp.h"
#include "zombies/zombie_damagable.h"

namespace Gunward {

using Engine::Vec3;

void AbstractBullet::OnEnable() {
  _done = false;
  _startShootTime = Engine::Time::GameTimeAsDouble();
  _startPosition = GetTransform().Position();
  _startDirection = GetTransform().Forward();
  Norvik::Pool::ObjectPools::Release(&GetGameObject(), lifeTime);
}

Vec3 AbstractBullet::GetNextPosition() const {
  // From the elapsed time rather than summed steps: no drift, and still while the game is paused.
  const double elapsed = Engine::Time::GameTimeAsDouble() - _startShootTime;
  return _startPosition + _startDirection * (speed * static_cast<float>(elapsed));
}

void AbstractBullet::Update() {
  if (_done) return;
  const Vec3 current = GetTransform().Position();
  const Vec3 next = GetNextPosition();
  if (Engine::Math::SqrMagnitude(next - current) <= 1e-12f) return;
  Engine::RaycastHit hit;
  if (!Engine::Physics::Linecast(current, next, hit, hitLayers, Engine::QueryTriggerInteraction::Ignore)) {
    GetTransform().SetPosition(next);
    return;
  }
  _done = true;
  GetTransform().SetPosition(hit.point);
  InstantiateDecals(hit);
  OnBulletCollision(hit);
  Norvik::Pool::ObjectPools::Release(&GetGameObject());
}

void AbstractBullet::InstantiateDecals(const Engine::RaycastHit& hit) {
  if (!decals || !hit.collider) return;
  const std::string& surface = hit.collider->Material().name;
  const Engine::Quat rotation = Engine::Math::FromToRotation(Engine::Vec3s::Up, hit.normal);
  Engine::Transform* parent = hit.GetTransform();
  for (const DecalProperty& property : decals->decalProperties) {
    if (surface.find(property.surfacePhysicMaterial.name) == std::string::npos) continue;
    for (const std::string& name : property.decalTemplates) {
      Engine::GameObject* copy = Norvik::Pool::ObjectPools::Spawn(name, hit.point, rotation, parent);
      if (!copy) continue;
      auto* effect = copy->GetComponentInChildren<Engine::ParticleSystem>(true);
      Norvik::Pool::ObjectPools::Release(copy, effect ? effect->TotalDuration() : decals->destroyTime);
    }
  }
}

void PlayerBullet::OnBulletCollision(const Engine::RaycastHit& hit) {
  if (!hit.gameObject) return;
  if (auto* body = hit.gameObject->GetComponent<Engine::Rigidbody>())
    body->AddForceAtPosition(StartDirection() * HitForce, hit.point);
  if (DeliverToHitBox(*hit.gameObject)) return;
  if (auto* car = hit.gameObject->GetComponentInParent<VehicleHP>()) car->TakeDamage(damage);
}

bool PlayerBullet::DeliverToHitBox(Engine::GameObject& node) {
  // Only the hit node itself is searched: the receivers find their soldier or zombie upwards. The
  // soldier's receivers (head included) come first, then the zombie's head, then its body, so a
  // head hit box is called once and never also as a body part.
  if (auto* box = node.GetComponent<EnemyDamagable>()) {
    box->OnBulletHit(this);
    return true;
  }
  if (auto* head = node.GetComponent<ZombieDamagableHead>()) {
    head->OnBulletHit(this);
    return true;
  }
  if (auto* body = node.GetComponent<ZombieDamagable>()) {
    body->OnBulletHit(this);
    return true;
  }
  return false;
}

void EnemyBullet::OnBulletCollision(const Engine::RaycastHit& hit) {
  if (!hit.gameObject) return;
  if (auto* player = hit.gameObject->GetComponent<PlayerBehaviour>())
    player->OnBulletHit(this);
  else if (auto* car = hit.gameObject->GetComponentInParent<VehicleHP>())
    car->TakeDamage(damage);
}

}  // namespace Gunward
