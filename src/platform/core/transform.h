// Placement of scene objects: a parent/child hierarchy with local position, rotation and scale and
// lazily computed world placement.
#pragma once

#include "platform/core/math.h"
#include "platform/core/runtime.h"

#include <string_view>
#include <vector>

namespace Engine {

class GameObject;
class RectTransform;

enum class Space { World, Self };

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner), stamp_(++writeCounter_) {}
  virtual ~Transform();
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& GetGameObject() const { return *owner_; }
  virtual RectTransform* AsRect() { return nullptr; }

  // Hierarchy.
  Transform* Parent() const { return parent_; }
  // Null parent makes it a root of its scene. worldPositionStays keeps the world placement.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform* Root();
  int ChildCount() const { return static_cast<int>(children_.size()); }
  Transform* Child(int index) const { return children_[static_cast<size_t>(index)]; }
  // Room for this many more children, so that attaching them later allocates nothing.
  void ReserveChildren(int more) {
    if (more > 0) children_.reserve(children_.size() + static_cast<size_t>(more));
  }
  int SiblingIndex() const;
  void SetSiblingIndex(int index);  // clamped into the sibling range
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  // A descendant by slash-separated names ("Arm/Hand"), first match in sibling order, or null.
  Transform* Find(std::string_view path) const;
  // Any descendant (depth first) with this name, or null.
  Transform* FindDeep(std::string_view name) const;
  bool IsChildOf(const Transform& ancestor) const;  // true for itself too

  // World placement.
  Vec3 Position() const;
  void SetPosition(Vec3 p);
  Quat Rotation() const;
  void SetRotation(Quat q);
  Vec3 EulerAngles() const;  // degrees, 0..360
  void SetEulerAngles(Vec3 degrees);
  Vec3 LossyScale() const;
  void SetPositionAndRotation(Vec3 p, Quat q);

  // Local placement (relative to the parent).
  Vec3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p);
  Quat LocalRotation() const { return localRotation_; }
  void SetLocalRotation(Quat q);
  Vec3 LocalEulerAngles() const;
  void SetLocalEulerAngles(Vec3 degrees);
  Vec3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vec3 s);

  // Axes of the world rotation.
  Vec3 Forward() const;
  Vec3 Right() const;
  Vec3 Up() const;
  void SetForward(Vec3 forward);

  Mat4 LocalToWorld() const;
  Mat4 WorldToLocal() const;
  Vec3 TransformPoint(Vec3 p) const;
  Vec3 InverseTransformPoint(Vec3 p) const;
  Vec3 TransformDirection(Vec3 d) const;  // rotation only
  Vec3 InverseTransformDirection(Vec3 d) const;
  Vec3 TransformVector(Vec3 v) const;  // rotation and scale

  void Translate(Vec3 delta, Space space = Space::Self);
  void Rotate(Vec3 eulerDegrees, Space space = Space::Self);
  void Rotate(Vec3 axis, float degrees, Space space = Space::Self);
  void LookAt(Vec3 worldTarget, Vec3 worldUp = Vec3s::Up);

  // Changes with every write to this node or an ancestor; lets physics notice direct writes. Each
  // write stamps only the node written (stamps rise with every write, program-wide), and the version
  // is the newest stamp on the way to the root, so a write costs nothing per descendant. It is kept
  // with the world placement: asking brings the placement up to date (the askers read it next).
  uint64_t Version() const {
    if (worldDirty_) UpdateWorld();
    return worldVersion_;
  }
  // The newest write stamp of all: while it stays the same, no node anywhere was written.
  static uint64_t LastWrite() { return writeCounter_; }

 protected:
  void MarkDirty();
  // Hooks for RectTransform: a write of the local position, a change of parent.
  virtual void LocalPositionWritten() {}
  virtual void ParentChanged(bool /*worldPositionStays*/) {}
  // Sets the local position without calling LocalPositionWritten.
  void SetLocalPositionQuiet(Vec3 p) {
    localPosition_ = p;
    MarkDirty();
  }

 private:
  friend class GameObject;
  friend struct Runtime::Impl;
  void UpdateWorld() const;
  void MarkWorldDirty();
  void DetachFromParent();

  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
  // Scene objects are touched on the main thread only, so a plain counter serves.
  static inline uint64_t writeCounter_ = 0;
  uint64_t stamp_;
  mutable bool worldDirty_ = true;
  mutable Mat4 localToWorld_{1.0f};
  mutable Vec3 worldPosition_{0, 0, 0};
  mutable Quat worldRotation_{1, 0, 0, 0};
  mutable uint64_t worldVersion_ = 0;  // Version() when the world placement was last worked out
};

}  // namespace Engine
