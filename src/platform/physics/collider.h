// Colliders: the shapes of the physics world as components (box, sphere, capsule, static triangle
// mesh), trigger volumes and per-collider surface materials. A collider on a node under a Rigidbody
// is part of that body; otherwise it is static and follows its node's world placement and scale.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {

class Rigidbody;
namespace PhysicsDetail {
struct ColliderRecord;
class World;
}  // namespace PhysicsDetail

// A surface material: its name is what bullets match decals against.
struct PhysicMaterial {
  std::string name = "Default";
  float dynamicFriction = 0.6f;
  float staticFriction = 0.6f;
  float bounciness = 0.0f;  // 0..1
};

class Collider : public Component {
 public:
  ~Collider() override;

  // Centre of the shape in the node's local space (metres, before scale).
  Vec3 Center() const { return center_; }
  void SetCenter(Vec3 center);

  bool IsTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);

  // The material asset this collider was given, and the collider's own copy of it, whose name
  // extends the asset's ("Concrete" → "Concrete (Instance)").
  const PhysicMaterial& SharedMaterial() const { return sharedMaterial_; }
  void SetSharedMaterial(const PhysicMaterial& material);
  const PhysicMaterial& Material() const { return material_; }

  // The body this collider belongs to (on its node or an ancestor), or null.
  Rigidbody* AttachedRigidbody() const;

  // World-space bounds (centre and half extents) as the world last saw them.
  void GetBounds(Vec3& center, Vec3& extents) const;

  // Lifecycle: a collider joins the world while enabled and its object is active.
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  Collider();
  // Shape settings changed: the world rebuilds this collider's shape before its next use.
  void MarkShapeChanged();

 private:
  friend class PhysicsDetail::World;
  Vec3 center_{0, 0, 0};
  bool isTrigger_ = false;
  PhysicMaterial sharedMaterial_;
  PhysicMaterial material_;
  PhysicsDetail::ColliderRecord* record_ = nullptr;  // owned by the world
};

class BoxCollider : public Collider {
 public:
  Vec3 Size() const { return size_; }  // full extents, metres (before scale)
  void SetSize(Vec3 size);

 private:
  Vec3 size_{1, 1, 1};
};

class SphereCollider : public Collider {
 public:
  float Radius() const { return radius_; }
  void SetRadius(float radius);

 private:
  float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
 public:
  float Radius() const { return radius_; }
  void SetRadius(float radius);
  // Full height including both caps, metres; never less than twice the radius in effect.
  float Height() const { return height_; }
  void SetHeight(float height);
  // Axis of the capsule in local space: 0 = x, 1 = y, 2 = z.
  int Direction() const { return direction_; }
  void SetDirection(int axis);

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

// Triangles for a mesh collider, shared between colliders (a map's geometry, for instance).
struct CollisionMesh {
  std::vector<Vec3> vertices;
  std::vector<int> indices;  // three per triangle
};

// A static triangle mesh (hollow: queries starting inside still hit its faces). Meshes do not move
// with bodies: on a node under a Rigidbody the mesh is left out of that body (logged).
class MeshCollider : public Collider {
 public:
  const std::shared_ptr<const CollisionMesh>& Mesh() const { return mesh_; }
  void SetMesh(std::shared_ptr<const CollisionMesh> mesh);

 private:
  std::shared_ptr<const CollisionMesh> mesh_;
};

}  // namespace Engine
