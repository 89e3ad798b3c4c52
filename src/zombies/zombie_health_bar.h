// ZombieHealthBar: the bar above a zombie showing its remaining hit points. It follows the zombie's
// hit-point and death notices, turns to face the player about the vertical axis, and hides when
// the zombie dies.
#pragma once

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/render/line_renderer.h"

namespace Gunward {

class ZombieBehaviour;

class ZombieHealthBar : public Engine::Component {
 public:
  Engine::Handle<Engine::GameObject> holder;   // the bar's root: turned and hidden as a whole
  Engine::Handle<Engine::WorldBar> fillImage;  // its fill shows hit points / 100

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // Fill = the zombie's hit points / 100, kept within 0..1.
  void Refresh();
  // Hides the holder.
  void OnZombieDied();

 private:
  void Unsubscribe();

  Engine::Handle<ZombieBehaviour> zombie;
  Engine::Handle<Engine::GameObject> player;
  bool subscribed_ = false;
};

}  // namespace Gunward
