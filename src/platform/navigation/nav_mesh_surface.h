// NavMeshSurface: a component that puts a baked surface into the world while it is enabled (agents
// walk on it; scene-wide queries see it), and the scene-build steps that bake or load one while a
// scene loads.
#pragma once

#include "platform/core/component.h"
#include "platform/navigation/nav_mesh.h"
#include "platform/navigation/nav_mesh_cache.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace Engine {

class SceneBuild;

class NavMeshSurface : public Component {
 public:
  // The surface shown while enabled; replacing it moves agents to the new one.
  void SetNavMesh(std::shared_ptr<const NavMesh> mesh);
  const std::shared_ptr<const NavMesh>& GetNavMesh() const { return mesh_; }
  // The id given by the navigation subsystem while registered, else 0.
  int SurfaceId() const { return surfaceId_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  void Register();
  void Unregister();
  std::shared_ptr<const NavMesh> mesh_;
  int surfaceId_ = 0;
  bool enabled_ = false;  // between OnEnable and OnDisable
};

// Adds three steps to a scene being built: `gather` runs on the main thread (it may read the scene's
// static colliders, see nav_mesh_physics.h); the surface is loaded from cacheFolder or baked on a
// worker thread; then an object called `objectName` carrying a NavMeshSurface joins the scene.
// A failed bake is logged and leaves the scene without a surface.
void AddNavMeshBuildSteps(SceneBuild& build, std::function<NavMeshGeometry()> gather,
                          NavMeshBuildSettings settings, std::filesystem::path cacheFolder,
                          std::string objectName = "NavMeshSurface");

}  // namespace Engine
