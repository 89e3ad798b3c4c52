// The parts of a weapon model the shop and the level dress: the two scope choices (red dot, 4x or 6x
// by weapon) and the finish of its furniture, standard or skin.
#pragma once

#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/render/material.h"

#include <array>

namespace Content {

struct WeaponDressing {
  std::array<Engine::Handle<Engine::GameObject>, 2> scopes;  // empty for a weapon without a choice
  Engine::Handle<Engine::GameObject> finishPart;             // the model whose furniture wears the finish
  Engine::MaterialPtr standard, skin;
};

// Adds the scope choices to a weapon model of the catalogue (its fixed sight is put away) and
// returns them with the finish part and both finishes. Safe to call on any weapon object built from
// the catalogue.
WeaponDressing DressWeapon(Engine::GameObject& weapon, int catalogueIndex);

}  // namespace Content
