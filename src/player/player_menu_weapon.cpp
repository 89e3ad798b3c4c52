// The menu's weapon drawn at level start.
#include "player/player_menu_weapon.h"

#include "player/player_behaviour.h"

namespace Gunward {

void PlayerMenuWeapon::Start() {
  if (PlayerBehaviour* player = GetComponent<PlayerBehaviour>())
    PlayerBehaviour::SelectMenuWeaponUtil(player).SelectMenuWeapon();
}

}  // namespace Gunward
