// The player character: the humanoid rig with its controller and clip events wired to the player's
// behaviour, the capsule on layer "Player", the sounds, the carried weapons and the nodes for
// aiming (spine, look-at, scope view, first-person hands, aim camera places, grenade hand).
#pragma once

#include "platform/core/game_object.h"

#include <initializer_list>

namespace Content {

// Names of nodes the player template adds below the character.
namespace PlayerNodes {
inline constexpr const char* ScopeView = "ScopeView";      // at the eyes: a scoped weapon's parent
inline constexpr const char* Hands = "FPSHands";           // first-person hands, shown while scoped
inline constexpr const char* AimCamera = "AimCamera";      // camera place while aiming over the shoulder
inline constexpr const char* ScopeCamera = "ScopeCamera";  // camera place while looking through a scope
// The screen-space canvas of the scope view: a root of its own, destroyed with the player.
inline constexpr const char* ScopeOverlay = "ScopeOverlay";
}  // namespace PlayerNodes

// A player carrying the weapons of the given catalogue indexes (slots in that order), drawing the
// first of them at start, standing at feet and facing yaw degrees. Its hooks run once it is
// complete (at once, or when the scene being built activates).
Engine::GameObject* BuildPlayerCharacter(std::initializer_list<int> carriedWeapons,
                                         Engine::Vec3 feet = {0, 0, 0}, float yaw = 0);

// Registers the "Player" template (all nine weapons, MP5 drawn); later calls do nothing.
void RegisterPlayerTemplate();

}  // namespace Content
