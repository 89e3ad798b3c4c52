// The services every scene that plays carries, added in one call by the scene's builder.
#pragma once

#include "platform/core/game_object.h"

#include <filesystem>

namespace Content {

namespace PlayServiceNames {
inline constexpr const char* AudioManager = "MyAudioManager";  // sound service (AudioSource + MyAudioManager)
inline constexpr const char* GameManager = "GameManager";      // pause, resume, finish, replay, going home
inline constexpr const char* FrameRate = "DesiredFrameRate";   // the target frame rate
inline constexpr const char* Ads = "Ads";              // AdmobAds + RewardedVideoAds, kept across scenes
inline constexpr const char* ShotPools = "ShotPools";  // sizes the pools of bullets and marks
}  // namespace PlayServiceNames

// Adds to the scene being built (or the current scene) what every playing scene needs: the sound
// service MyAudioManager on an object of its own with its audio source (a copy that arrives while
// an earlier scene's service lives removes itself, so the first one and its settings stay), the
// scene's GameManager, DesiredFrameRate, ShotPools and the ad controllers (kept from the first scene
// on). Call it once per scene, before the player is built.
void AddPlayServices();

// Where playing scenes keep their baked navigation surfaces: "navigation" in the store's directory
// (empty, so nothing is cached, when no store is open). A scene's surface is then baked once per
// change of its geometry, not at every start.
std::filesystem::path NavigationCacheFolder();

}  // namespace Content
