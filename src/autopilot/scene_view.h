// SceneView: what the autopilot sees of a level. The soldiers and zombies (where they are, whether
// they live, whether they are in sight), the player's own state, and which panels are showing. The
// scene is walked for newcomers twice a second; the known ones are read every frame through handles.
#pragma once

#include "platform/core/math.h"
#include "platform/core/object.h"

#include <string>
#include <vector>

namespace Engine {
class GameObject;
}

namespace Gunward {
class EnemyBehaviour;
class PlayerBehaviour;
class WeaponPickUp;
class ZombieBehaviour;
}  // namespace Gunward

namespace Gunward::Autopilot {

struct Foe {
  int id = 0;  // numbered in the order first seen, from 0
  bool zombie = false;
  Engine::Handle<EnemyBehaviour> soldier;
  Engine::Handle<ZombieBehaviour> walker;
  Engine::Vec3 position{0, 0, 0};  // feet
  float hp = 0;
  bool alive = false;
  bool inSight = false;  // a clear line from the view to the body this frame (checked for the nearest)
  float distance = 0;    // from the player, metres
  Engine::Handle<Engine::GameObject> head, chest;  // the body's bones, as the eye finds them
  Engine::Vec3 headAt{0, 0, 0}, chestAt{0, 0, 0};  // this frame
  Engine::Vec3 velocity{0, 0, 0};                  // metres a second, smoothed over a few frames
  Engine::Vec3 AimPoint() const { return chestAt; }
};

class SceneView {
 public:
  // Forgets every foe (a new scene).
  void Reset();
  // Reads the scene for this frame; seconds is the level's game time (for the scan cadence).
  void Update(double seconds);

  PlayerBehaviour* Player() const;
  const std::vector<Foe>& Foes() const { return foes_; }
  int Alive() const { return alive_; }
  // Sum over every foe of the hit points lost since the last frame (hits), and foes that died.
  int HitsThisFrame() const { return hitsThisFrame_; }
  int DeathsThisFrame() const { return deathsThisFrame_; }
  // The nearest living foe in sight, or null.
  const Foe* NearestInSight() const;
  // The nearest living foe by path-blind distance, or null.
  const Foe* Nearest() const;
  const Foe* ById(int id) const;
  // Living foes within radius metres of a point.
  int AliveNear(Engine::Vec3 point, float radius) const;

  // Weapons lying in the level (not carried by the player), in scene order.
  void LyingWeapons(std::vector<const WeaponPickUp*>& out) const;

  // A clear line from a to b, ignoring the player's body and whatever belongs to target.
  bool ClearLine(Engine::Vec3 a, Engine::Vec3 b, const Engine::GameObject* target) const;

 private:
  void Scan();

  std::vector<Foe> foes_;
  std::vector<Engine::Handle<WeaponPickUp>> pickUps_;
  double nextScan_ = 0;
  double lastUpdate_ = -1;
  int alive_ = 0;
  int hitsThisFrame_ = 0, deathsThisFrame_ = 0;
};

// Whether the interface object at the path is showing.
bool Showing(const char* path);

}  // namespace Gunward::Autopilot
