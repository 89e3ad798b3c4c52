// Transform hierarchy and placement. World placement is cached and recomputed on demand; a write
// stamps the node and marks it and its descendants dirty.
#include "platform/core/transform.h"

#include "platform/core/game_object.h"
#include "platform/core/rect_transform.h"
#include "platform/core/runtime_internal.h"

#include <algorithm>

namespace Engine {

// Holds a tree of nodes with local position, rotation and scale, and works out world placement
// only when it is read. Local setters store a value and mark the node and its descendants dirty;
// world getters go through UpdateWorld, which brings the parent up to date first. World setters
// convert into the parent's space and end in the local setters, so only local values are ever the
// source. SetParent relinks a node and can rewrite its local values to hold its place in the
// world.
Transform::~Transform() = default;

// The stamp is renewed even when the node is dirty already, so a second write before a read still
// counts as newer.
void Transform::MarkDirty() {
  stamp_ = ++writeCounter_;
  MarkWorldDirty();
}

void Transform::MarkWorldDirty() {
  // Descendants of a dirty node are dirty already (a node is brought up to date only after its
  // parent), so the walk stops at the first dirty one.
  if (worldDirty_) return;
  worldDirty_ = true;
  for (Transform* c : children_) c->MarkWorldDirty();
}

// Const, yet it fills the cached world members. The recursion climbs until it meets a clean
// ancestor, which keeps the rule MarkWorldDirty relies on: a clean node has no dirty ancestor.
void Transform::UpdateWorld() const {
  if (!worldDirty_) return;
  const Mat4 local = Math::TRS(localPosition_, localRotation_, localScale_);
  if (parent_) {
    parent_->UpdateWorld();
    // Both matrices are affine (bottom row 0 0 0 1), so the product skips the terms that row makes
    // zero; every other term is summed in the order of a full 4x4 product, with the same result.
    const Vec4 p0 = parent_->localToWorld_[0], p1 = parent_->localToWorld_[1], p2 = parent_->localToWorld_[2],
               p3 = parent_->localToWorld_[3];
    Mat4 m;
    m[0] = p0 * local[0][0] + p1 * local[0][1] + p2 * local[0][2];
    m[1] = p0 * local[1][0] + p1 * local[1][1] + p2 * local[1][2];
    m[2] = p0 * local[2][0] + p1 * local[2][1] + p2 * local[2][2];
    // Only the translation column adds p3. A parent at x = 10 with scale 2 puts a child at local x
    // = 1 at 1 × 2 + 10 = 12.
    m[3] = p0 * local[3][0] + p1 * local[3][1] + p2 * local[3][2] + p3;
    localToWorld_ = m;
    // Carried as a quaternion of its own because the matrix columns also contain scale;
    // normalizing stops rounding errors from building up down the tree.
    worldRotation_ = glm::normalize(parent_->worldRotation_ * localRotation_);
    // The newest write on the path to the root: a node stamped 5 under a parent at version 9 gets
    // 9, so moving an ancestor changes the version here too.
    worldVersion_ = std::max(stamp_, parent_->worldVersion_);
  } else {
    localToWorld_ = local;
    worldRotation_ = localRotation_;
    worldVersion_ = stamp_;
  }
  worldPosition_ = Vec3(localToWorld_[3]);
  worldDirty_ = false;
}

Vec3 Transform::Position() const {
  UpdateWorld();
  return worldPosition_;
}

void Transform::SetPosition(Vec3 p) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

Quat Transform::Rotation() const {
  UpdateWorld();
  return worldRotation_;
}

// Takes the parent's rotation off the left: under a parent turned 90 degrees about Y, a wanted 120
// degrees about Y is stored as 30.
void Transform::SetRotation(Quat q) {
  SetLocalRotation(parent_ ? glm::normalize(glm::inverse(parent_->Rotation()) * q) : glm::normalize(q));
}

Vec3 Transform::EulerAngles() const {
  return Math::EulerAngles(Rotation());
}
void Transform::SetEulerAngles(Vec3 d) {
  SetRotation(Math::Euler(d));
}

// Measured as column lengths, so signs are lost: a root scaled (-2, 1, 1) reports (2, 1, 1).
Vec3 Transform::LossyScale() const {
  UpdateWorld();
  return {glm::length(Vec3(localToWorld_[0])), glm::length(Vec3(localToWorld_[1])),
          glm::length(Vec3(localToWorld_[2]))};
}

void Transform::SetPositionAndRotation(Vec3 p, Quat q) {
  SetPosition(p);
  SetRotation(q);
}

void Transform::SetLocalPosition(Vec3 p) {
  localPosition_ = p;
  LocalPositionWritten();
  MarkDirty();
}

void Transform::SetLocalRotation(Quat q) {
  localRotation_ = glm::normalize(q);
  MarkDirty();
}

Vec3 Transform::LocalEulerAngles() const {
  return Math::EulerAngles(localRotation_);
}
void Transform::SetLocalEulerAngles(Vec3 d) {
  SetLocalRotation(Math::Euler(d));
}

void Transform::SetLocalScale(Vec3 s) {
  localScale_ = s;
  MarkDirty();
}

Vec3 Transform::Forward() const {
  return Rotation() * Vec3(0, 0, 1);
}
Vec3 Transform::Right() const {
  return Rotation() * Vec3(1, 0, 0);
}
Vec3 Transform::Up() const {
  return Rotation() * Vec3(0, 1, 0);
}
void Transform::SetForward(Vec3 f) {
  SetRotation(Math::LookRotation(f, Vec3(0, 1, 0)));
}

Mat4 Transform::LocalToWorld() const {
  UpdateWorld();
  return localToWorld_;
}

// Inverts the full matrix on every call and needs a non-zero scale on each axis all the way up.
Mat4 Transform::WorldToLocal() const {
  return glm::inverse(LocalToWorld());
}

Vec3 Transform::TransformPoint(Vec3 p) const {
  return Vec3(LocalToWorld() * Vec4(p, 1));
}
Vec3 Transform::InverseTransformPoint(Vec3 p) const {
  return Vec3(WorldToLocal() * Vec4(p, 1));
}
Vec3 Transform::TransformDirection(Vec3 d) const {
  return Rotation() * d;
}
Vec3 Transform::InverseTransformDirection(Vec3 d) const {
  return glm::inverse(Rotation()) * d;
}
// With w = 0 the translation drops out but scale still applies, whereas TransformDirection only
// rotates and keeps the length.
Vec3 Transform::TransformVector(Vec3 v) const {
  return Vec3(LocalToWorld() * Vec4(v, 0));
}

// A Self delta is rotated but not scaled, so its length is in world units: 3 along Z moves the
// node 3 units at any scale.
void Transform::Translate(Vec3 delta, Space space) {
  if (space == Space::Self) delta = TransformDirection(delta);
  SetPosition(Position() + delta);
}

// Multiplying on the right turns about the node's own axes, on the left about the world's.
void Transform::Rotate(Vec3 euler, Space space) {
  Quat q = Math::Euler(euler);
  if (space == Space::Self)
    SetLocalRotation(localRotation_ * q);
  else
    SetRotation(q * Rotation());
}

void Transform::Rotate(Vec3 axis, float degrees, Space space) {
  Quat q = Math::AngleAxis(degrees, axis);
  if (space == Space::Self)
    SetLocalRotation(localRotation_ * q);
  else
    SetRotation(q * Rotation());
}

void Transform::LookAt(Vec3 target, Vec3 up) {
  Vec3 d = target - Position();
  // Closer than a millionth of a unit there is no usable direction, so the rotation stays as it
  // is.
  if (Math::SqrMagnitude(d) < 1e-12f) return;
  SetRotation(Math::LookRotation(d, up));
}

// ---- hierarchy ----

void Transform::DetachFromParent() {
  // Only unlinks: marking the node dirty and telling the runtime are left to the caller, as
  // SetParent does.
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  if (parent && parent->IsChildOf(*this)) return;  // would make a cycle
  Vec3 wp(0);
  Quat wr(1, 0, 0, 0);
  Vec3 ws(1);
  // Read before the link changes; afterwards these getters would answer for the new parent.
  if (worldPositionStays) {
    wp = Position();
    wr = Rotation();
    ws = LossyScale();
  }
  GameObject& obj = *owner_;
  Internal::OnReparent(obj, parent ? &parent->GetGameObject() : nullptr);
  DetachFromParent();
  parent_ = parent;
  if (parent) parent->children_.push_back(this);
  // The local values are unchanged but now mean another place, so the cache is stale even when the
  // world placement is not kept.
  MarkDirty();
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    Vec3 ps = parent ? parent->LossyScale() : Vec3(1);
    // World scale 6 under a parent of scale 2 is stored as 3. On an axis where the parent's scale
    // is 0 there is nothing to divide by, and the world value is stored as it is.
    localScale_ =
        Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z);
    MarkDirty();
  }
  ParentChanged(worldPositionStays);
  // Comes last, so whatever it sets off sees the finished link and placement. A root counts as
  // having an active parent.
  obj.RefreshActiveInHierarchy(parent ? parent->GetGameObject().ActiveInHierarchy() : true);
}

Transform* Transform::Root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

int Transform::SiblingIndex() const {
  if (!parent_) return Internal::RootSiblingIndex(*owner_);
  auto& sib = parent_->children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) {
    Internal::SetRootSiblingIndex(*owner_, index);
    return;
  }
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  // Clamped against the list without this node, so the size itself means the end: in A, B, C,
  // index 5 for A becomes 2 and gives B, C, A.
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, this);
}

void Transform::SetAsLastSibling() {
  SetSiblingIndex(1 << 30);
}

// Follows names separated by slashes, one level each; an empty path gives this node. The first
// child with a matching name is taken without going back: if only the second of two children named
// "arm" has a "hand", "arm/hand" finds nothing.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_) {
      if (c->owner_->Name() == part) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

// Searches depth first: a child's whole subtree comes before its next sibling, and this node
// itself is not tested.
Transform* Transform::FindDeep(std::string_view name) const {
  for (Transform* c : children_) {
    if (c->owner_->Name() == name) return c;
    if (Transform* t = c->FindDeep(name)) return t;
  }
  return nullptr;
}

// A node counts as its own child here, which is how SetParent also refuses to put a node under
// itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

}  // namespace Engine
