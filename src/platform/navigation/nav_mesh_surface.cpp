// NavMeshSurface and the scene-build steps that bake or load a surface while a scene loads.
#include "platform/navigation/nav_mesh_surface.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/navigation/navigation.h"

namespace Engine {

// Unregister comes first because Register does nothing while surfaceId_ is set; without it the old
// surface would stay in the world.
void NavMeshSurface::SetNavMesh(std::shared_ptr<const NavMesh> mesh) {
  Unregister();
  mesh_ = std::move(mesh);
  // In a scene still being built the surface waits for its enable hook, like every other component.
  if (enabled_) Register();
}

void NavMeshSurface::OnEnable() {
  enabled_ = true;
  Register();
}

void NavMeshSurface::OnDisable() {
  enabled_ = false;
  Unregister();
}

// Does nothing without a mesh or when already registered, so OnEnable and SetNavMesh may come in
// either order.
void NavMeshSurface::Register() {
  if (surfaceId_ != 0 || !mesh_) return;
  Navigation* nav = Navigation::Get();
  if (!nav) {
    Log::Errorf("NavMeshSurface on '{}': navigation is not installed", GetGameObject().Name());
    return;
  }
  surfaceId_ = nav->AddSurface(mesh_);
}

void NavMeshSurface::Unregister() {
  if (surfaceId_ == 0) return;
  // The subsystem may already be gone; the id is cleared either way so that a later Register can
  // go ahead.
  if (Navigation* nav = Navigation::Get()) nav->RemoveSurface(surfaceId_);
  surfaceId_ = 0;
}

void AddNavMeshBuildSteps(SceneBuild& build, std::function<NavMeshGeometry()> gather,
                          NavMeshBuildSettings settings, std::filesystem::path cacheFolder,
                          std::string objectName) {
  struct Shared {
    NavMeshGeometry geometry;
    NavMeshLoadResult result;
  };
  // The steps run at different times, so each holds a reference to this state, which lives until
  // the last of them is destroyed.
  auto shared = std::make_shared<Shared>();
  build.Do([shared, gather = std::move(gather)] { shared->geometry = gather(); });
  build.Job([shared, settings, cacheFolder = std::move(cacheFolder)] {
    shared->result = LoadOrBakeNavMesh(shared->geometry, settings, cacheFolder);
    // Frees the triangles now instead of keeping them until the last step has run.
    shared->geometry = {};
  });
  build.Do([shared, objectName = std::move(objectName)] {
    shared->result.Report();
    if (!shared->result.mesh) return;
    GameObject* go = GameObject::Create(objectName);
    go->AddComponent<NavMeshSurface>()->SetNavMesh(std::move(shared->result.mesh));
  });
}

}  // namespace Engine
