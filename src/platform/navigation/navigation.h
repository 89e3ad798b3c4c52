// The navigation subsystem: the surfaces agents walk on (one crowd each), the once-per-frame agent
// update, and scene-wide queries over every registered surface.
//
// Install it once with Engine::Navigation::Install(runtime). It moves agents in the frame's tween
// step (after Update and routines, before animation and LateUpdate), by game time: at time scale 0
// agents stand still.
#pragma once

#include "platform/core/math.h"
#include "platform/core/runtime.h"
#include "platform/navigation/nav_mesh.h"

#include <memory>

namespace Engine {

class NavMeshAgent;

class Navigation final : public Subsystem {
 public:
  // Adds the subsystem to the runtime (owned by it); a second call returns the same one.
  static Navigation& Install(Runtime& runtime);
  // The live subsystem, or null when none is installed.
  static Navigation* Get();

  Navigation();
  ~Navigation() override;

  // Registers a surface; agents near it are placed on it. Returns its id (never 0).
  int AddSurface(std::shared_ptr<const NavMesh> mesh);
  // Unregisters a surface: its agents leave it (IsOnNavMesh() false) until another one takes them.
  void RemoveSurface(int id);
  // The surface with this id, or null.
  const NavMesh* Surface(int id) const;
  int SurfaceCount() const;

  // Queries over all registered surfaces (main thread). SamplePosition takes the nearest point of
  // any surface; the path and the ray use the surface nearest to their start.
  static bool SamplePosition(Vec3 source, NavMeshHit& hit, float maxDistance);
  static bool CalculatePath(Vec3 start, Vec3 end, NavMeshPath& path);
  static bool Raycast(Vec3 start, Vec3 end, NavMeshHit& hit);

  // Path searches run for agents per frame at most; the others stay pending to the next frame.
  void SetMaxPathSearchesPerFrame(int count);
  // Number of agents registered (placed on a surface or waiting for one).
  int AgentCount() const;

  // Subsystem hooks.
  void Tween(float gameDt, float unscaledDt) override;
  void OnComponentDestroyed(Component& component) override;

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace Engine
