// A car's hit points, its explosion, the blast around it and the burnt wreck.
#include "vehicles/vehicle_hp.h"

#include "enemies/enemy_behaviour.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "player/player_behaviour.h"
#include "vehicles/player_vehicle_ability.h"
#include "vehicles/vehicle.h"
#include "vehicles/wheel_drive.h"
#include "zombies/zombie_behaviour.h"

#include <algorithm>
#include <memory>

namespace Gunward {

namespace {
// Characters are measured from their chest, not their feet.
constexpr float ChestHeight = 1.0f;
// What fire leaves of paint, glass and chrome.
constexpr Engine::Color Soot{0.07f, 0.065f, 0.06f, 1};
constexpr float Charring = 0.88f;
}  // namespace

void VehicleHP::Awake() {
  if (hp_ < 0) hp_ = std::max(0.0f, maxHP);
  nearby_.reserve(32);
}

float VehicleHP::BlastDamageAt(float distance) const {
  if (blastRadius <= 0 || distance >= blastRadius) return 0;
  return blastDamage * (1.0f - std::max(0.0f, distance) / blastRadius);
}

void VehicleHP::TakeDamage(float damage) {
  if (wasExplode_ || damage <= 0) return;
  if (hp_ < 0) hp_ = std::max(0.0f, maxHP);
  hp_ = std::max(0.0f, hp_ - damage);
  if (hp_ <= 0) Explode();
}

void VehicleHP::Explode() {
  if (wasExplode_) return;
  wasExplode_ = true;
  hp_ = 0;
  if (auto* drive = GetComponent<WheelDrive>()) drive->Brake();
  if (Engine::ParticleSystem* p = explosionParticle.Get()) p->Play();
  if (Engine::AudioSource* s = explosionSound.Get()) s->Play();
  // Nobody stays pinned to a burning seat: the driver is put out beside the car before the blast
  // reaches them, and the blast then hurts them as it hurts anyone standing there.
  const Vehicle* car = GetComponent<Vehicle>();
  if (car && car->IsPlayerIn())
    if (PlayerBehaviour* player = PlayerBehaviour::GetInstance())
      if (auto* ability = player->GetComponent<PlayerVehicleAbility>()) ability->GetOutVehicle();
  Burn();
  Blast();
}

void VehicleHP::Burn() {
  if (Engine::ParticleSystem* p = fireParticle.Get()) p->Play();
  if (Engine::ParticleSystem* p = smokeParticle.Get()) p->Play();
  std::vector<Engine::MeshRenderer*> renderers;
  GetGameObject().GetComponentsInChildren(renderers, true);
  for (Engine::MeshRenderer* r : renderers) {
    if (!r->material) continue;
    auto burnt = std::make_shared<Engine::Material>(*r->material);
    const Engine::Color c = burnt->color;
    burnt->color = {c.r + (Soot.r - c.r) * Charring, c.g + (Soot.g - c.g) * Charring,
                    c.b + (Soot.b - c.b) * Charring, 1};
    burnt->transparent = false;
    burnt->emission = Engine::Color::Black();
    burnt->specular = 0.02f;
    r->material = std::move(burnt);
  }
}

void VehicleHP::Blast() {
  const Engine::Vec3 centre = GetTransform().Position();
  // The player is measured directly: a driver just put out has no capsule in the world yet.
  if (PlayerBehaviour* player = PlayerBehaviour::GetInstance(); player && player->IsAlive()) {
    const float d =
        Engine::Math::Distance(player->GetTransform().Position() + Engine::Vec3(0, ChestHeight, 0), centre);
    if (const float damage = BlastDamageAt(d); damage > 0) player->DecreaseHP(damage);
  }
  Engine::Physics::OverlapSphere(centre, blastRadius, nearby_, Engine::Physics::AllLayersMask(),
                                 Engine::QueryTriggerInteraction::Ignore);
  // The list is copied out as handles: an explosion further down the chain may run its own query.
  std::vector<Engine::Handle<Engine::Collider>> hits(nearby_.begin(), nearby_.end());
  std::vector<const Engine::GameObject*> done;
  done.reserve(hits.size());
  const auto once = [&done](const Engine::GameObject& g) {
    if (std::find(done.begin(), done.end(), &g) != done.end()) return false;
    done.push_back(&g);
    return true;
  };
  for (auto& h : hits) {
    Engine::Collider* c = h.Get();
    if (!c) continue;
    Engine::GameObject& node = c->GetGameObject();
    if (node.GetTransform().IsChildOf(GetTransform())) continue;
    if (auto* enemy = node.GetComponentInParent<EnemyBehaviour>()) {
      if (once(enemy->GetGameObject()))
        enemy->OnExplosionHit(BlastDamageAt(Engine::Math::Distance(
            enemy->GetTransform().Position() + Engine::Vec3(0, ChestHeight, 0), centre)));
    } else if (auto* zombie = node.GetComponentInParent<ZombieBehaviour>()) {
      if (once(zombie->GetGameObject()))
        zombie->OnExplosionHit(BlastDamageAt(Engine::Math::Distance(
            zombie->GetTransform().Position() + Engine::Vec3(0, ChestHeight, 0), centre)));
    } else if (Engine::Rigidbody* body = c->AttachedRigidbody()) {
      if (once(body->GetGameObject())) body->AddExplosionForce(blastForce, centre, blastRadius, 1.0f);
    }
    // A car caught in the blast goes up too.
    if (auto* other = node.GetComponentInParent<VehicleHP>(); other && other != this) other->Explode();
  }
}

}  // namespace Gunward
