// Baking from the physics world: the static colliders of the loaded scenes as the bake's triangles.
// Header-only so the navigation library itself does not depend on physics; include it where both
// facilities are linked (the game, its content and the test fixture).
#pragma once

#include "platform/navigation/nav_mesh.h"
#include "platform/physics/physics.h"

#include <memory>
#include <string>

namespace Engine {

// The world-space triangles of the static, solid colliders on the layers of layerMask (main thread).
inline NavMeshGeometry CollectNavMeshGeometry(uint32_t layerMask = LayerMask::AllLayers) {
  NavMeshGeometry geometry;
  Physics::CollectStaticGeometry(geometry.vertices, geometry.indices, layerMask);
  return geometry;
}

// The world-space triangles of the static, solid colliders under root (itself included) on the
// layers of layerMask (main thread); empty when there is no root.
inline NavMeshGeometry CollectNavMeshGeometry(const GameObject* root, uint32_t layerMask) {
  NavMeshGeometry geometry;
  if (root) Physics::CollectStaticGeometry(*root, geometry.vertices, geometry.indices, layerMask);
  return geometry;
}

// Bakes a surface from the static colliders on the layers of layerMask (main thread); null on failure.
inline std::unique_ptr<NavMesh> BakeNavMeshFromPhysics(const NavMeshBuildSettings& settings,
                                                       uint32_t layerMask = LayerMask::AllLayers,
                                                       NavMeshBakeStats* stats = nullptr,
                                                       std::string* error = nullptr) {
  return NavMesh::Bake(CollectNavMeshGeometry(layerMask), settings, stats, error);
}

}  // namespace Engine
