// SpawnController: the gameplay scene's level controller. It sets up the level chosen in the menu
// (map, enemy group, spawn point, objective texts, counters, music, banners; the opening cutscene
// on the first play of level 1), keeps the level's counters fresh, sells kits and grenades on the
// pause panel, and ends the level: the reward, the scripted endings of levels 5, 10, 15 and 20 and
// the completion flag that unlocks the next level.
//
// What the scene gives it (every field is optional: a missing object is skipped, never a crash):
//  - its own object carries the background music's AudioSource (looping);
//  - the four maps, the twenty enemy groups (inactive), the spawn point, the texts and groups below.
// A scene that gives no enemy group at all sets up no level: the controller then serves only its
// overlays, stars and counters.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

#include <array>
#include <vector>

namespace Engine {
class AudioSource;
class GameObject;
class Text;
}  // namespace Engine

class SpawnController : public Engine::Component {
 public:
  using ObjectRef = Engine::Handle<Engine::GameObject>;
  using TextRef = Engine::Handle<Engine::Text>;

  // The scene's level controller; empty when the scene has none. A second copy removes its object.
  static inline Engine::Handle<SpawnController> instance1;
  // The chosen level's spawn number (0..20), read from "spanwer" at set-up. Kept across scene loads.
  static inline int Spawnerlocation = 0;
  // 1 once the opening cutscene has been seen ("startstory1"). Kept across scene loads.
  static inline int StoryStart1 = 0;

  // One set-up per spawn number: 0 is level 1 played the first time (with the opening cutscene),
  // 1 is level 1 afterwards, N is level N.
  struct LevelSetup {
    int level;              // 1..20: which of level1 … level20 is set
    Engine::Vec3 position;  // where PlayerSpawnPosition goes
    float yaw;              // its rotation about the vertical axis, degrees
    int enemyBundle;        // index into EnemyBundle
    int map;                // index into Story1Mapes
  };
  static const std::array<LevelSetup, 21> LevelSetups;
  // Where the opening cutscene leaves the spawn point.
  static constexpr Engine::Vec3 CutsceneEndPosition{0, 0, 26};
  // Seconds of game time the opening cutscene lasts.
  static constexpr float CutsceneSeconds = 9;

  // The reward of each level, [level - 1]: cash, and whether "playerlevels" rises. Every level also
  // pays RewardEnergy.
  struct LevelReward {
    int cash;
    bool playerLevel;
  };
  static const std::array<LevelReward, 20> LevelRewards;
  static constexpr int RewardEnergy = 5;
  // The scripted endings, [k] for levels 5, 10, 15, 20: the wait between the enter button and the
  // reward, in game seconds.
  static constexpr std::array<float, 4> EndingWaits{4, 6, 3, 3};
  static constexpr std::array<int, 4> ScriptedLevels{5, 10, 15, 20};

  // Pause-panel purchases: price in cash, and the count granted.
  static constexpr int PausePurchasePrice = 300;
  static constexpr int PausePurchaseCount = 2;

  // Music volumes.
  static constexpr float LowVolume = 0.01f;
  static constexpr float NormalBackgroundVolume = 0.4f;
  static constexpr float NormalDamageVolume = 0.5f;

  // The level being played: exactly one is set from set-up until the objective checker ends it.
  bool level1 = false, level2 = false, level3 = false, level4 = false, level5 = false;
  bool level6 = false, level7 = false, level8 = false, level9 = false, level10 = false;
  bool level11 = false, level12 = false, level13 = false, level14 = false, level15 = false;
  bool level16 = false, level17 = false, level18 = false, level19 = false, level20 = false;

  std::array<ObjectRef, 4> Story1Mapes;     // the maps: [0] levels 1-5, [1] 6-10, [2] 11-15, [3] 16-20
  std::array<ObjectRef, 4> Story1EndScene;  // end props of levels 5, 10, 15, 20; hidden at start
  std::array<ObjectRef, 4> Level5EndDoors;  // doors of levels 5, 10, 15, 20; removed when the group dies
  ObjectRef LevelCompletePanel;             // hidden at start
  TextRef LevelCompleteCash;                // reward amount on the completion panel
  std::array<ObjectRef, 3> Stars;           // the completion panel's star images
  std::array<ObjectRef, 3> StarsReward;     // the reward labels of one, two, three stars
  TextRef DoneText;                         // the current objective
  TextRef NextText;                         // the next objective
  std::array<ObjectRef, 9> UI_Component;    // on-screen controls and HUD groups hidden in cutscenes
  TextRef CashPause, EnergyPause;           // cash and energy on the pause panel
  TextRef CashFailed, EnergyFailed;         // the same on the failure panel
  TextRef CashCompleted, EnergyCompleted;   // the same on the completion panel
  // Replaced at set-up by the AudioSource on the controller's own object.
  Engine::Handle<Engine::AudioSource> BackgroundMusic;
  Engine::Handle<Engine::AudioSource> DamageVolume;  // second music/ambience source
  ObjectRef PlayerSpawnPosition;                     // moved per level (the player or its parent)
  std::array<ObjectRef, 20> EnemyBundle;             // [i]: the enemy group of level i + 1, inactive
  std::vector<ObjectRef> StartCutscene;              // [0]: the opening helicopter cutscene of level 1
  // Enter buttons of levels 5, 10, 15, 20, hidden at start (their end prop's PCTrigger shows them).
  // A Button on such an object is bound at set-up to OnLevel5Enter … OnLevel20Enter.
  std::array<ObjectRef, 4> EnterButton;
  std::vector<ObjectRef> Cameras;        // [0] ending camera of level 5, [1] of level 10
  std::array<ObjectRef, 4> HideObjects;  // hidden when the endings of levels 5, 10, 15, 20 start
  TextRef GrenadeCounter, HealthKit;     // grenades and health kits owned
  TextRef GameplayPlyerName;             // the player's name
  TextRef HeadShotCounter;               // total headshots
  ObjectRef Damage;                      // the critical-damage overlay

  void Awake() override;
  void Start() override;   // the level set-up
  void Update() override;  // the counters
  void OnDestroy() override;

  // Level ends, called by the objective checker when the level's last soldier died. Ordinary
  // levels pay at once; levels 5, 10, 15, 20 open their door and show their end prop.
  void EndLevel1();
  void EndLevel2();
  void EndLevel3();
  void EndLevel4();
  void EndLevel5();
  void EndLevel6();
  void EndLevel7();
  void EndLevel8();
  void EndLevel9();
  void EndLevel10();
  void EndLevel11();
  void EndLevel12();
  void EndLevel13();
  void EndLevel14();
  void EndLevel15();
  void EndLevel16();
  void EndLevel17();
  void EndLevel18();
  void EndLevel19();
  void EndLevel20();
  // EndLevel1 … EndLevel20 by number; other numbers log and do nothing.
  void EndLevel(int level);

  // The enter buttons of levels 5, 10, 15, 20. Each starts its ending and the objective checker's
  // completion once; a later press (the button shown again) does nothing.
  void OnLevel5Enter();
  void OnLevel10Enter();
  void OnLevel15Enter();
  void OnLevel20Enter();

  // Music (each does nothing unless "MUSIC" is 1).
  void LowMusicVolume();            // game paused: both sources at 0.01
  void NormalMusicVolume();         // game resumed: 0.4 and 0.5
  void LevelCompleteMusicVolume();  // 0.01 and the level-complete sound

  // Overlays.
  void CriticalDamageHide();
  void CriticalDamageShow();  // the player is at 30 hit points or less
  // The completion panel's stars for one, two or three stars, and the effect of one lighting up.
  void Star1Show();
  void Star2Show();
  void Star3Show();
  void StarShowEffect();

  // Pause-panel buttons: 300 cash for 2 health kits / 2 grenades, in one store transaction.
  void BuyKitPause();
  void BuyGrenadePause();

  // The nine UI groups off / on.
  void UI_Hide();
  void UI_Active();

  // The flag of level n (1..20); null otherwise.
  bool* LevelFlag(int level);
  // The level set up by this controller (1..20), 0 before set-up.
  int CurrentLevel() const { return currentLevel_; }
  // True once the level is won: its reward is paid or its ending has started. A player death after
  // that no longer finishes the game.
  bool IsLevelWon() const { return levelWon_; }
  // Whether the opening cutscene is running.
  bool IsCutscenePlaying() const { return cutscenePlaying_; }

 private:
  void SetUpLevel();
  void Pay(int level);
  void EndScripted(int k);
  void OnScriptedEnter(int k);
  void RefreshCounters(bool force);
  void BuyPause(bool kits);
  Engine::Routine OpeningCutscene();
  Engine::Routine Ending(int k);

  int currentLevel_ = 0;
  bool levelWon_ = false;
  bool cutscenePlaying_ = false;
  std::array<bool, 4> endingStarted_{};
  std::array<int, 4> enterListeners_{};
  // Last values shown, so the texts are rebuilt only on a change.
  int shownHeads_ = -1, shownCash_ = -1, shownEnergy_ = -1, shownGrenades_ = -1, shownKits_ = -1;
};
