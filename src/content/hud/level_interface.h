// The level's interface in one call: the HUD canvas (radar, health and kit, ammunition and weapon,
// crosshair, hit arrows, headshot banner, objective and counters, the weapon choice, the
// critical-damage overlay) and the panels canvas (pause, finish, completion, loading), laid out for
// a phone in landscape on the 1920 × 1080 reference canvas matched to the screen's height, so every
// screen from 4:3 to 20:9 shows all of it at the size it was drawn for.
#pragma once

#include "platform/core/game_object.h"
#include "platform/core/object.h"

#include <array>

namespace Engine {
class Text;
}
namespace Gunward {
class EnemyCheck;
}
class SpawnController;

namespace Content {

// Names of the interface's objects, for the drive protocol and tests
// ("LevelPanels/Pause/Frame/Resume"); docs/drive.md lists the paths.
namespace InterfaceNames {
inline constexpr const char* Hud = "LevelInterface";
inline constexpr const char* Panels = "LevelPanels";
inline constexpr const char* Radar = "Radar";
inline constexpr const char* PlayerHP = "PlayerHP";
inline constexpr const char* Bullets = "PlayerBulletsCount";
inline constexpr const char* Crosshair = "PlayerCrosshair";
inline constexpr const char* HitMarker = "PlayerHitMarker";
inline constexpr const char* Headshot = "EnemyHeadshot";
inline constexpr const char* WeaponChoose = "WeaponChoose";
inline constexpr const char* Objective = "Objective";
inline constexpr const char* Damage = "Damage";
inline constexpr const char* Pause = "Pause";
inline constexpr const char* Finish = "Finish";
inline constexpr const char* Completed = "Completed";
inline constexpr const char* Downloading = "Downloading";
// Object templates registered for the interface.
inline constexpr const char* HitArrowTemplate = "HitArrow";
}  // namespace InterfaceNames

// What the level controller and the objective counter fill in: the texts, star images and groups
// the interface gives them.
struct LevelInterface {
  Engine::Handle<Engine::GameObject> hud, panels;
  Engine::Handle<Engine::Text> doneText, nextText;      // current and next objective
  Engine::Handle<Engine::Text> enemiesLeft;             // soldiers still to kill
  Engine::Handle<Engine::Text> headShots;               // "totalheads"
  Engine::Handle<Engine::Text> grenades, healthKits;    // owned
  Engine::Handle<Engine::Text> playerName;              // "name"
  Engine::Handle<Engine::Text> cashPause, energyPause;  // on the pause panel
  Engine::Handle<Engine::Text> cashFailed, energyFailed;
  Engine::Handle<Engine::Text> cashCompleted, energyCompleted;
  Engine::Handle<Engine::Text> levelCompleteCash;           // the level's reward on the completion panel
  std::array<Engine::Handle<Engine::GameObject>, 3> stars;  // lit star images, hidden at start
  std::array<Engine::Handle<Engine::GameObject>, 3> starsReward;  // the bonus of one, two, three stars
  Engine::Handle<Engine::GameObject> completedPanel;
  Engine::Handle<Engine::GameObject> damage;  // the critical-damage overlay, hidden at start
  // The HUD groups a cutscene hides (the controls are added by the level's controls).
  std::array<Engine::Handle<Engine::GameObject>, 6> groups;
};

// Adds the level's interface to the scene being built (or the current scene). The panels are
// prepared hidden and listening by their canvas managers, so they show themselves on SceneLoaded
// and the game's notices. touch: the mobile weapon choice (toggled by its button, tap to swap),
// else the desktop one (held key, point, release) with key hints on the panels' buttons.
LevelInterface BuildLevelInterface(bool touch);

// Hands the interface's texts, stars, overlay and groups to the level controller and the objective
// counter (either may be null). With the controls' root (only a story level, which has cutscenes),
// the controller also gets the HUD groups and the controls to hide while a cutscene plays.
void ConnectLevelInterface(const LevelInterface& ui, SpawnController* spawn, Gunward::EnemyCheck* check,
                           Engine::GameObject* controlsRoot);

// Registers the radar icons and the hit arrow (once per process).
void RegisterInterfaceTemplates();

}  // namespace Content
