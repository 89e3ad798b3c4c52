// Helicopter: a scripted helicopter flying an endless loop through its checkpoints: it flies each
// leg in the leg's time, turns 2 s on the spot to face the next checkpoint, and goes on; its rotor
// spins and its engine sound stops on pause and restarts on resume. No physics, no damage.
#pragma once

#include "core/base.h"
#include "platform/core/object.h"

#include <vector>

namespace Engine {
class AudioSource;
class GameObject;
}  // namespace Engine

namespace Gunward {

// One checkpoint of the route.
struct CheckPoint {
  Engine::Handle<Engine::GameObject> point;  // position; its facing is set at start
  float moveTime = 0;                        // seconds to fly the leg that ends here
};

class Helicopter : public Norvik::Core::Base {
 public:
  Engine::Handle<Engine::GameObject> rotor;        // the rotor blades; may be empty
  Engine::Handle<Engine::AudioSource> motorSound;  // engine sound
  std::vector<CheckPoint> points;                  // the closed route, in flying order
  CheckPoint nextPoint;                            // the checkpoint being flown to
  int nextPointIndex = 0;                          // legs started; the target is this modulo the count
  float rotorSpeed = 440;                          // degrees per second

  // Seconds of each turn on the spot.
  static constexpr float TurnTime = 2;

  void Awake() override;   // the set-up: route facing, first placement, first leg
  void Update() override;  // the rotor
  void OnDestroy() override;

  // Turns every checkpoint to look at the next one (the last at the first).
  void UpdatePointsRotation();
  // Places the helicopter at checkpoint 0.
  void SetupPosition();
  // Advances the target to the following checkpoint.
  void UpdateNextPoint();
  // Flies to nextPoint, advances, turns 2 s, and calls itself again.
  void Move();

 private:
  void OnGamePaused();
  void OnGameResumed();
  bool subscribed_ = false;
};

}  // namespace Gunward
