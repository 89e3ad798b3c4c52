// Gathers the world-space triangles of a hierarchy's static solid colliders (for the navigation
// bake). Reads the scene objects directly, so it works while a scene is still being built.
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

namespace Engine {
namespace {

void AddTriangle(std::vector<Vec3>& vertices, std::vector<int>& indices, Vec3 a, Vec3 b, Vec3 c) {
  // Taken before the pushes, so the indices continue from whatever the caller already holds: with
  // 6 vertices present, the new triangle is 6, 7, 8. Corners are not shared between triangles.
  const int base = static_cast<int>(vertices.size());
  vertices.push_back(a);
  vertices.push_back(b);
  vertices.push_back(c);
  indices.push_back(base);
  indices.push_back(base + 1);
  indices.push_back(base + 2);
}

// The 12 triangles of a box, each wound so that cross(b − a, c − a) points out of the box.
void AddBox(const Mat4& toWorld, Vec3 center, Vec3 half, std::vector<Vec3>& vertices,
            std::vector<int>& indices) {
  // A negative determinant means the transform mirrors space, which reverses the winding of
  // everything passed through it.
  const bool mirrored = glm::determinant(Mat3(toWorld)) < 0;
  // Corners arrive as ±1 per axis and are scaled by half before the transform, so a half of (1, 2,
  // 3) turns (1, -1, 1) into (1, -2, 3) around center.
  const auto world = [&](Vec3 p) { return Vec3(toWorld * Vec4(center + p * half, 1.0f)); };
  for (int axis = 0; axis < 3; ++axis) {
    for (int sign = -1; sign <= 1; sign += 2) {
      Vec3 n(0);
      n[axis] = static_cast<float>(sign);
      Vec3 u(0), v(0);
      u[(axis + 1) % 3] = 1;
      v[(axis + 2) % 3] = 1;
      Vec3 c[4] = {n - u - v, n + u - v, n + u + v, n - u + v};
      // cross(u, v) = +axis; flip the quad's order for the negative face (and for a mirror).
      const bool flip = (sign < 0) != mirrored;
      // Swapping the second and fourth corners reverses the quad but keeps the diagonal from c[0]
      // to c[2], so the two triangles below still cover it. A negative face under a mirror needs
      // no swap, as the two reversals cancel.
      if (flip) std::swap(c[1], c[3]);
      AddTriangle(vertices, indices, world(c[0]), world(c[1]), world(c[2]));
      AddTriangle(vertices, indices, world(c[0]), world(c[2]), world(c[3]));
    }
  }
}

void AddMesh(const Mat4& toWorld, const CollisionMesh& mesh, std::vector<Vec3>& vertices,
             std::vector<int>& indices) {
  const bool mirrored = glm::determinant(Mat3(toWorld)) < 0;
  const int count = static_cast<int>(mesh.vertices.size());
  // The bound drops an incomplete triple at the end: 7 indices give two triangles.
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    int a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
    // One index out of range drops the whole triangle, so the vertex lookup below stays within the
    // array.
    if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
    if (mirrored) std::swap(b, c);
    const auto w = [&](int k) { return Vec3(toWorld * Vec4(mesh.vertices[static_cast<size_t>(k)], 1.0f)); };
    AddTriangle(vertices, indices, w(a), w(b), w(c));
  }
}

void Collect(const GameObject& object, std::vector<Vec3>& vertices, std::vector<int>& indices, uint32_t mask,
             std::vector<Collider*>& scratch) {
  // Returning before the recursion leaves out the entire subtree of an inactive object.
  if (!object.ActiveSelf()) return;
  // Layer 3 passes a mask of 8, since 8 >> 3 is 1. An object off the mask loses only its own
  // colliders; its children are still visited.
  const bool onMask = (mask >> object.Layer()) & 1u;
  if (onMask) {
    // One buffer serves the whole recursion. That works because the loop over it ends before any
    // child is visited and refills it.
    scratch.clear();
    object.GetComponents<Collider>(scratch);
    for (Collider* collider : scratch) {
      if (!collider->Enabled() || collider->IsTrigger()) continue;
      if (dynamic_cast<CharacterController*>(collider)) continue;
      if (object.GetComponentInParent<Rigidbody>()) continue;  // bodies move: not static world
      const Mat4 toWorld = object.GetTransform().LocalToWorld();
      if (auto* box = dynamic_cast<BoxCollider*>(collider)) {
        AddBox(toWorld, box->Center(), box->Size() * 0.5f, vertices, indices);
      } else if (auto* meshCollider = dynamic_cast<MeshCollider*>(collider)) {
        if (meshCollider->Mesh()) AddMesh(toWorld, *meshCollider->Mesh(), vertices, indices);
      }
    }
  }
  const Transform& t = object.GetTransform();
  for (int i = 0; i < t.ChildCount(); ++i)
    Collect(t.Child(i)->GetGameObject(), vertices, indices, mask, scratch);
}

}  // namespace

void Physics::CollectStaticGeometry(const GameObject& root, std::vector<Vec3>& vertices,
                                    std::vector<int>& indices, uint32_t layerMask) {
  std::vector<Collider*> scratch;
  Collect(root, vertices, indices, layerMask, scratch);
}

// Appends to both vectors, and leaves them untouched when there is no active scene.
void Physics::CollectStaticGeometry(std::vector<Vec3>& vertices, std::vector<int>& indices,
                                    uint32_t layerMask) {
  Scene* scene = SceneManager::GetActiveScene();
  if (!scene) return;
  std::vector<Collider*> scratch;
  for (GameObject* root : scene->Roots()) Collect(*root, vertices, indices, layerMask, scratch);
}

}  // namespace Engine
