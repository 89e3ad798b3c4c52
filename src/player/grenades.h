// Grenades: AbstractGrenade (held in hand with its fuse running, thrown as a physics body,
// exploding with an effect, a sound and a push on the bodies around), PlayerGrenade (what the
// blast does to soldiers, zombies, cars and the player, and a fuse read-out) and
// PlayerGrenadeProjectile (the predicted arc drawn while a grenade is in hand).
#pragma once

#include "core/base.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

#include <string>
#include <vector>

namespace Engine {
class AudioSource;
class Collider;
class Image;
class LineRenderer;
class ParticleSystem;
class Rigidbody;
class Text;
}  // namespace Engine

namespace Gunward {

class AbstractGrenade : public Norvik::Core::Base {
 public:
  float delay = 5;              // fuse length, seconds of game time from being taken in hand
  float explosionRadius = 5;    // metres
  float explosionForce = 1000;  // push at the centre, falling off to 0 at explosionRadius
  // Children of the grenade, played where it explodes; optional. A grenade from a pool keeps them
  // and goes back, hidden, once they are done; any other is removed at once and lets them go.
  Engine::Handle<Engine::ParticleSystem> explosionParticle;
  Engine::Handle<Engine::AudioSource> explosionSound;

  // Fuse time left, seconds.
  float CurrentDelay() const { return currentDelay; }
  bool IsInHand() const { return isInHand; }
  bool HasExploded() const { return exploded_; }

  // Taken in hand: pinned at its current local placement, kinematic, fuse started.
  void OnReady();
  // Let go: detached, dynamic, moving at velocity (metres per second).
  void Throw(Engine::Vec3 velocity);
  // Pushes every collider's body (on the collider's own node) away from the grenade.
  void CollidersImpact(const std::vector<Engine::Collider*>& colliders);
  // What the blast does to the characters and things it reaches.
  virtual void AbstractImpact(const std::vector<Engine::Collider*>& colliders) = 0;

  void Awake() override;
  // Handed out (again) by a pool: a fresh, visible grenade with its whole fuse.
  void OnEnable() override;
  void FixedUpdate() override;

 protected:
  float currentDelay = 0;
  bool isInHand = false;
  Engine::Vec3 localPos{0, 0, 0};
  Engine::Vec3 localRot{0, 0, 0};

 private:
  void Explode();
  Engine::Routine Fuse();
  Engine::Rigidbody* Body() const;

  void SetShown(bool shown);

  Engine::RoutineHandle fuseRoutine_;
  bool exploded_ = false;
  std::vector<Engine::Collider*> reached_;  // the blast's colliders, kept with their room
};

class PlayerGrenade : public AbstractGrenade {
 public:
  // A fuse read-out on the grenade; both optional.
  Engine::Handle<Engine::Image> fillImage;  // fill amount = fuse left / fuse length
  Engine::Handle<Engine::Text> infoText;    // whole seconds left, rounded up: "05s" … "01s"

  void Update() override;
  void AbstractImpact(const std::vector<Engine::Collider*>& colliders) override;

  // The read-out for a fuse time left: seconds rounded up, at least two digits, then "s".
  static std::string FuseText(float secondsLeft);
};

// The arc a grenade thrown now would follow, drawn while the player holds one.
class PlayerGrenadeProjectile : public Norvik::Core::Base {
 public:
  static constexpr float timeStep = 0.06f;  // seconds between the arc's points
  // Points after which an arc that met no surface (a throw into a void) ends.
  static constexpr int MaxSteps = 200;

  Engine::Handle<Engine::LineRenderer> lineRenderer;

  void Awake() override;
  void OnDestroy() override;

  void OnPlayerStartGrenadeThrow();
  void OnPlayerFinishGreandeThrow();

  // From start, one point every timeStep under gravity, up to and including the first point where
  // the path meets the player's shooting layers (or MaxSteps points).
  std::vector<Engine::Vec3> CalculateGrenadePositions(Engine::Vec3 start, Engine::Vec3 velocity) const;
  static Engine::Vec3 CalculatePositionInTime(Engine::Vec3 start, Engine::Vec3 velocity, float time);

 private:
  Engine::Routine ThrowRoutine();
  Engine::RoutineHandle throwRoutine;
};

}  // namespace Gunward
