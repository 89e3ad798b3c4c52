// EnemyHealthBar: the bar above a soldier that shows its remaining hit points, stays upright
// facing the player and disappears when the soldier dies.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace Engine {
class GameObject;
class WorldBar;
}  // namespace Engine

namespace Gunward {

class EnemyBehaviour;

class EnemyHealthBar : public Engine::Component {
 public:
  Engine::Handle<Engine::GameObject> holder;   // the bar's root: turned and hidden as a whole
  Engine::Handle<Engine::WorldBar> fillImage;  // its fill (0..1) shows hit points / 100

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // The soldier's notifications.
  void Refresh();
  void OnEnemyDied();

 private:
  Engine::Handle<EnemyBehaviour> enemy;
  Engine::Handle<Engine::GameObject> player;  // the player's node
  bool subscribed_ = false;
};

}  // namespace Gunward
