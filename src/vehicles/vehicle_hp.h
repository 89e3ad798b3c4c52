// VehicleHP: a car's hit points and its explosion. Bullets wear the hit points down; a grenade's blast
// or the last hit point blows the car up: fire and smoke, the blast's push and damage to whoever is
// near (a driver is put out first), and a burnt wreck that stays where it is and cannot be driven.
#pragma once

#include "core/base.h"
#include "platform/core/object.h"

#include <vector>

namespace Engine {
class AudioSource;
class Collider;
class ParticleSystem;
}  // namespace Engine

namespace Gunward {

class VehicleHP : public Norvik::Core::Base {
 public:
  // The explosion's sound and fireball; each may be empty.
  Engine::Handle<Engine::AudioSource> explosionSound;
  Engine::Handle<Engine::ParticleSystem> explosionParticle;
  // The wreck's fire and smoke, started by the explosion; each may be empty.
  Engine::Handle<Engine::ParticleSystem> fireParticle;
  Engine::Handle<Engine::ParticleSystem> smokeParticle;
  float maxHP = 600;
  // The blast: damage at the centre falling off to none at blastRadius (metres), and the push given
  // to bodies around (the engine's explosion force).
  float blastRadius = 6;
  float blastDamage = 100;
  float blastForce = 8000;

  bool WasExplode() const { return wasExplode_; }
  float GetHP() const { return hp_; }
  // Takes damage hit points (bullets); the car blows up when none are left. Ignored once exploded.
  void TakeDamage(float damage);
  // Blows the car up once; later calls do nothing.
  void Explode();
  // The blast's damage at a distance from the car: blastDamage at 0, falling linearly to 0 at
  // blastRadius and beyond.
  float BlastDamageAt(float distance) const;

  void Awake() override;

 private:
  void Blast();
  void Burn();
  bool wasExplode_ = false;
  float hp_ = -1;  // set from maxHP when created
  std::vector<Engine::Collider*> nearby_;
};

}  // namespace Gunward
