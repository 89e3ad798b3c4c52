// The player's per-object settings records, with their constructed defaults.
#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {
class AudioSource;
}

namespace Gunward {

class PlayerWeapon;

// Speeds in metres per second, times in seconds.
struct PlayerMovementSettings {
  float AirSpeed = 5;            // horizontal speed while not grounded
  float JumpSpeed = 8;           // upward speed while the jump impulse lasts
  float JumpTime = 0.25f;        // duration of the jump impulse
  bool ApplyRootMotion = false;  // the animation moves the character on the ground
  float ForwardSpeed = 4;
  float StrafeSpeed = 4;  // sideways, walking and running
  float SprintSpeed = 7;  // forward/backward while running
  float CrouchForwardSpeed = 2.5f;
  float CrouchStrafeSpeed = 2.5f;
};

struct PlayerCrouchSettings {
  float CharacterHeightCrouching = 1.2f;              // the mover's height while crouched, metres
  Engine::Vec3 CharacterCenterCrouching{0, 0.6f, 0};  // the mover's centre while crouched
};

struct PlayerSettingsIK {
  Engine::Handle<Engine::GameObject> LookAt;  // the spine aims here; also the fallback aim point
  Engine::Handle<Engine::GameObject> Spine;   // the spine bone
  Engine::Vec3 SpineRotation{0, 0, 0};        // added to the spine after aiming when not scoped
};

struct PlayerSounds {
  Engine::Handle<Engine::AudioSource> AudioSource;  // the character's one sound source
  Engine::AudioClipRef JumpSound;
  Engine::AudioClipRef LandSound;
  Engine::AudioClipRef ZoomInSound;
  Engine::AudioClipRef ZoomOutSound;
  Engine::AudioClipRef ChangeWeaponSound;
  Engine::AudioClipRef HitSound;

  // Plays the clip from the start on the source, cutting the previous sound; a missing clip is
  // logged as an error.
  void PlaySound(const Engine::AudioClipRef& clip) const;
};

// Names of the animator's parameters.
struct PlayerAnimationParameters {
  std::string verticalMovementFloat = "Forward";
  std::string horizontalMovementFloat = "Strafe";
  std::string runBool = "IsRun";
  std::string weaponInt = "WeaponMode";
  std::string changeWeaponTrigger = "ChangeWeapon";
  std::string aimingBool = "IsAiming";
  std::string reloadTrigger = "Reload";
  std::string jumpBool = "IsJumping";
  std::string groundedBool = "IsGrounded";
  std::string crouchBool = "IsCrouch";
  std::string standGrenadeTrigger = "StandGrenade";
  std::string standThrowGrenadeTrigger = "ThrowGrenade";
  std::string vehicleBool = "InVehicle";
  std::string dieTrigger = "Died";
  std::string deadBool = "IsDead";  // stays set: the upper body's way to its dead state
};

struct PlayerWeaponSettings {
  uint32_t shootingLayers = 1;  // hit by the aim ray
  // In the scene: the weapon to draw at start. At run time: the drawn weapon, empty when unarmed.
  Engine::Handle<PlayerWeapon> CurrentWeapon;
  std::vector<Engine::Handle<PlayerWeapon>> AllWeapons;  // the slots; an entry may be empty
};

struct PlayerGrenadeSettings {
  // Object template of the grenade (a PlayerGrenade with a physics body); empty: no grenades.
  std::string GrenadeTemplate;
  // In the hand: where the grenade is created and where the predicted arc starts.
  Engine::Handle<Engine::GameObject> GrenadePosition;
  // The node the grenade is attached to while in hand.
  Engine::Handle<Engine::GameObject> GrenadeArmParent;
};

}  // namespace Gunward
