// The humanoid characters: the bone hierarchy shared by the player, enemy soldiers and zombies,
// their low-poly looks, and the builders that put a rig with its animator on a character object.
#pragma once

#include "platform/animation/animator.h"
#include "platform/animation/avatar.h"
#include "platform/core/game_object.h"

#include <memory>
#include <string>

namespace Content {

// Names of the rig's nodes, for game code that looks them up.
namespace RigNodes {
inline constexpr const char* Hips = "Hips";
inline constexpr const char* Spine = "Spine";
inline constexpr const char* Chest = "Chest";
inline constexpr const char* Head = "Head";
// Under the right hand: where the held weapon is attached; its +z points along the barrel.
inline constexpr const char* WeaponHolder = "WeaponHolder";
// Under the weapon holder: where the left hand grips a weapon that brings no grip node of its own.
// A weapon's own grip node carries the same name.
inline constexpr const char* LeftHandIk = "LeftHandIk";
// Under the left hand: where a grenade sits while held.
inline constexpr const char* GrenadeHolder = "GrenadeHolder";
// Under the head, between the eyes, looking along +z: sight lines and look-at start here.
inline constexpr const char* Eyes = "Eyes";
// In front of the chest at aiming distance: a default look-at target for spine aiming.
inline constexpr const char* LookAt = "LookAt";
}  // namespace RigNodes

enum class RigLook {
  PlayerSoldier,  // olive fatigues, tan vest, helmet
  EnemySoldier,   // grey-blue uniform, dark vest, cap
  EnemyMarksman,  // olive field dress, wide-brimmed hat, light chest rig (soldiers with scoped rifles)
  EnemyAssault,   // charcoal fatigues, coyote plate carrier, helmet (soldiers with the newer assault rifles)
  Zombie,         // torn clothes, grey-green skin, hunched
};

// The avatar of the rig: paths of the body parts below the character object.
const Engine::Avatar& HumanoidAvatar();
// Path of a node below the character object ("Hips/Spine/Chest/RightShoulder/...").
std::string RigPath(Engine::HumanBodyBones bone);

// Builds the bones (and, where rendering is available, the body parts) as children of the
// character object. Returns the hips node.
Engine::Transform& BuildHumanoidSkeleton(Engine::GameObject& character, RigLook look);

// The rig with its animator on the character object itself (game code takes the animator from the
// object that carries its behaviour). Each returns the animator.
Engine::Animator* BuildPlayerRig(Engine::GameObject& character);
Engine::Animator* BuildSoldierRig(Engine::GameObject& character, RigLook look = RigLook::EnemySoldier);
Engine::Animator* BuildZombieRig(Engine::GameObject& character);

// From an IK callback: puts the left hand on the weapon's grip node (RigNodes::LeftHandIk below the
// character) with the given weight, or lets it go when there is no grip.
void HoldGripWithLeftHand(Engine::Animator& animator, Engine::Transform& character, float weight = 1.0f);

// The controllers, built once and shared by every character of a kind.
std::shared_ptr<const Engine::AnimatorController> MakePlayerController();
std::shared_ptr<const Engine::AnimatorController> MakeSoldierController();
std::shared_ptr<const Engine::AnimatorController> MakeZombieController();

// Layer of the player's controller where reload, weapon change and grenade throws play.
inline constexpr int PlayerUpperBodyLayer = 1;

}  // namespace Content
