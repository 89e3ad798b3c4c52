// Bullets: a straight flight at a fixed speed that tests each frame's path with a line cast and, on
// the first hit, leaves the surface's decals, hands the hit to the bullet's kind and disappears.
// PlayerBullet pushes bodies and reaches enemy hit boxes; EnemyBullet damages the player.
#pragma once

#include "core/base.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {
class GameObject;
}

namespace Gunward {

// One row of a decal table: the templates laid on a surface whose material name contains the
// name of surfacePhysicMaterial.
struct DecalProperty {
  std::string name;  // a label for designers
  Engine::PhysicMaterial surfacePhysicMaterial;
  std::vector<std::string> decalTemplates;  // object template names: marks and particle effects
};

// A decal table, shared by the bullet templates that use it.
struct BulletDecals {
  float destroyTime = 7.5f;  // seconds a copy without a particle effect stays
  std::vector<DecalProperty> decalProperties;
};

class AbstractBullet : public Norvik::Core::Base {
 public:
  float speed = 100;                           // metres per second along the start direction
  float damage = 1;                            // handed to what the bullet hits
  float lifeTime = 0;                          // seconds of game time before the bullet removes itself
  uint32_t hitLayers = 0;                      // layers the bullet can hit
  std::shared_ptr<const BulletDecals> decals;  // none: no marks

  // Each time the bullet appears (built or taken from its pool) its flight starts again.
  void OnEnable() override;
  void Update() override;

  // The direction the bullet flies in (its forward at creation).
  Engine::Vec3 StartDirection() const { return _startDirection; }

 protected:
  // The first hit of the bullet's path; the bullet is removed right after.
  virtual void OnBulletCollision(const Engine::RaycastHit& hit) = 0;

 private:
  Engine::Vec3 GetNextPosition() const;
  void InstantiateDecals(const Engine::RaycastHit& hit);

  double _startShootTime = 0;
  Engine::Vec3 _startPosition{0, 0, 0};
  Engine::Vec3 _startDirection{0, 0, 1};
  bool _done = false;
};

class PlayerBullet : public AbstractBullet {
 public:
  // Push given to a body at the hit point (a force for one physics step).
  static constexpr float HitForce = 1800;

 protected:
  void OnBulletCollision(const Engine::RaycastHit& hit) override;

 private:
  // Where the hit boxes of soldiers and zombies receive the bullet (EnemyDamagable and its
  // subclasses first, else ZombieDamagable); returns whether one took it.
  bool DeliverToHitBox(Engine::GameObject& node);
};

class EnemyBullet : public AbstractBullet {
 public:
  // The weapon that fired the bullet (the hit marker points at it); empty once it is destroyed.
  Engine::GameObject* MasterOfBullet() const { return masterOfBullet_.Get(); }
  void SetMasterOfBullet(Engine::GameObject* master) { masterOfBullet_ = master; }

 protected:
  void OnBulletCollision(const Engine::RaycastHit& hit) override;

 private:
  Engine::Handle<Engine::GameObject> masterOfBullet_;
};

}  // namespace Gunward
