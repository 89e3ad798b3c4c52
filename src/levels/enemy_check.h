// EnemyCheck: the level's objective counter. It counts the enemy soldiers still to die, shows the
// count on the HUD, and when the last one dies ends the level through the level controller, then
// (after a short wait) switches the banners and raises GameCompletd for the completion panel.
//
// One checker sits below each level's enemy group, so it wakes with that group and goes with the
// scene: no checker, and no count, survives into the next play. Only soldiers count; zombies never.
#pragma once

#include "core/ui/canvas_element.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace Engine {
class GameObject;
class Text;
}  // namespace Engine

namespace Gunward {

class EnemyCheck : public Norvik::UI::CanvasElement {
 public:
  // The registered checker; empty when the scene has none. A second live copy removes its object.
  static inline Engine::Handle<EnemyCheck> instance;

  // Soldiers left. The checker adds one when it starts, so the level ends after (setting + 1)
  // soldier deaths: set it to one less than the soldiers that can die (see SoldiersThatCanDie).
  int opponentsLeft = 0;
  Engine::Handle<Engine::Text> TotalEnemyLeft;  // HUD counter of soldiers left

  // Seconds of game time from the level end to the completion panel.
  static constexpr float CallMeWait = 3;
  static constexpr float Level5Wait = 4;
  static constexpr float Level10Wait = 6;
  static constexpr float Level15Wait = 3;

  // The soldiers below an enemy group whose deaths reach the checker: every soldier placed in it
  // (active or not) plus one per spawn point of every wave of its wave generators (waves whose
  // template exists).
  static int SoldiersThatCanDie(const Engine::GameObject& group);

  void Awake() override;   // registration
  void Start() override;   // opponentHasAppeared
  void Update() override;  // the HUD counter
  void OnDestroy() override;

  // One soldier more (called once, at start).
  void opponentHasAppeared();
  // One soldier has died. At zero the level controller's end of the level being played runs once.
  void opponentHasDied();
  // Completion of an ordinary level: the music lowers now; the panel opens after CallMeWait.
  void CallMe();
  // Completion of a scripted level, started by its enter button (through the level controller).
  // Level 20 uses Level15End's three-second routine. Only the first completion of a play runs.
  void Level5End();
  void Level10End();
  void Level15End();

 private:
  Engine::Routine Completion(float wait, bool musicAtEnd);
  void OnPlayerDied();
  bool BeginCompletion();
  bool registered_ = false;
  bool completing_ = false;
  bool playerDied_ = false;
  int shown_ = -1;
};

}  // namespace Gunward
