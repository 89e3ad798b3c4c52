// PlayerAutoshoot: fires on its own while the aim point rests on a living enemy soldier (never on
// zombies).
#pragma once

#include "core/base.h"
#include "platform/core/object.h"

namespace Engine {
class GameObject;
}

namespace Gunward {

class PlayerBehaviour;

class PlayerAutoshoot : public Norvik::Core::Base {
 public:
  bool isEnabled = true;
  // Take isEnabled from the stored "AutoShot" setting at creation.
  bool useSavedData = true;
  Engine::Handle<PlayerBehaviour> player;  // the player of the same object

  void Awake() override;
  void Update() override;

  // Whether the object under the aim belongs to a soldier that is still alive: the nearest
  // character found going up from the object (not the top of its hierarchy, which for soldiers
  // grouped under their level is the whole group); a zombie there means no.
  static bool IsLivingTarget(const Engine::GameObject* hit);
};

}  // namespace Gunward
