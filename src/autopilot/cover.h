// Cover: which soldiers could see the player at a point, and the points of the walkable surface
// near the player that hide from them (or show only the one being fought). A soldier sees along a
// line from his eyes to a metre above the player's feet, blocked by walls, crates and cars; the same
// line is drawn here from what the player sees of him (where he stands, where his head is).
#pragma once

#include "platform/core/math.h"

#include <utility>
#include <vector>

namespace Engine {
class GameObject;
}

namespace Gunward::Autopilot {

class SceneView;
struct Foe;

// A living soldier near enough to shoot.
struct Threat {
  int foeId = 0;
  Engine::Vec3 eye{0, 0, 0};
  const Engine::GameObject* body = nullptr;
  float distance = 0;
};

// A standing point and what it is worth.
struct Spot {
  Engine::Vec3 at{0, 0, 0};
  int exposure = 0;         // threats with a clear line to it
  bool seesTarget = false;  // the target can be shot from it
  float walk = 0;           // straight metres from the player along the surface
};

class CoverSense {
 public:
  // Soldiers farther than this are left out: they chase before they shoot.
  static constexpr float ThreatRange = 48;

  // The living soldiers within reach of the player at me, nearest first.
  void Gather(const SceneView& view, Engine::Vec3 me);
  // Soldiers known otherwise (nearest first), in place of those gathered.
  void SetThreats(std::vector<Threat> threats) { threats_ = std::move(threats); }
  const std::vector<Threat>& Threats() const { return threats_; }

  // Whether the soldier has a clear line from his eyes to a metre above the feet.
  static bool Sees(const Threat& threat, Engine::Vec3 feet);
  // How many threats see the point (stops counting at limit); the one with foeId skip is not counted.
  int Exposure(Engine::Vec3 feet, int skip = -1, int limit = 99) const;
  // Whether a shot from the player's eye height at the point reaches the target's body.
  static bool CanShoot(Engine::Vec3 feet, const Foe& target);

  // The best point within radius metres, walked to in a straight line over the surface. Hiding: the
  // fewest soldiers see it, then the nearest. Peeking (target set): the target can be shot from it
  // and no other soldier sees it, then the nearest. False when no point qualifies.
  bool FindHide(Engine::Vec3 me, float radius, Spot& out) const;
  bool FindPeek(Engine::Vec3 me, float radius, const Foe& target, Spot& out) const;

 private:
  // Points of the surface around me (me itself first): rings of directions, each cut short where the
  // surface ends.
  void Candidates(Engine::Vec3 me, float radius, std::vector<Spot>& out) const;

  std::vector<Threat> threats_;
  mutable std::vector<Spot> spots_;
};

}  // namespace Gunward::Autopilot
