// The hand grenade: a small physics body with the player's grenade behaviour, a fuse read-out
// floating above it, and its explosion effect and sound; and the arc preview line of a level.
#pragma once

#include "platform/core/game_object.h"

namespace Content {

inline constexpr const char* GrenadeTemplateName = "Grenade";

// Names of nodes the grenade template adds below the grenade.
namespace GrenadeNodes {
inline constexpr const char* Explosion = "Explosion";  // the fireball, let go when it explodes
inline constexpr const char* Sound = "ExplosionSound";
inline constexpr const char* FuseText = "FuseText";  // "05s" … "01s"
}  // namespace GrenadeNodes

// Registers "Grenade"; later calls do nothing.
void RegisterGrenadeTemplate();

// An object with the arc preview (a PlayerGrenadeProjectile and its line).
Engine::GameObject* BuildGrenadeArc();

}  // namespace Content
