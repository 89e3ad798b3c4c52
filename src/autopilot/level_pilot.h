// LevelPilot: plays a story level in the gameplay scene as a person would. It watches the cutscene,
// walks the navigation surface toward the enemies it knows of (as the radar shows them), fights
// those it sees with a limited turn speed and a reaction time, takes cover and heals when hurt,
// reloads in quiet moments, presses the enter button of a scripted level's end prop, plays again
// from the failure panel after a death and leaves the completion panel.
#pragma once

#include "autopilot/aim.h"
#include "autopilot/cover.h"
#include "autopilot/pilot.h"
#include "autopilot/scene_view.h"
#include "platform/core/math.h"
#include "platform/navigation/nav_mesh.h"

#include <string>
#include <vector>

namespace Gunward {
class PlayerBehaviour;
class WeaponPickUp;
}  // namespace Gunward

namespace Gunward::Autopilot {

class LevelPilot final : public Pilot {
 public:
  LevelPilot();
  const char* Name() const override { return "level"; }
  bool Wants(const Engine::Scene& scene) const override;
  void Enter(PilotContext& c) override;
  void Think(PilotContext& c) override;
  void Leave(PilotContext& c) override;
  void GiveUp(PilotContext& c, std::string_view why) override;

 private:
  enum class Phase { Starting, Cutscene, Playing, Dead, Ending, Completed, Done };

  void StartLevel(PilotContext& c, int level);
  void EndLevel(PilotContext& c, bool won, std::string reason);
  void Play(PilotContext& c);
  void Fight(PilotContext& c, const Foe& foe);
  void ChooseWeapon(PilotContext& c, float range);
  void ReachEndProp(PilotContext& c, Engine::Vec3 trigger);
  // Rounds left in every weapon that can be drawn.
  int RoundsLeft(const PlayerBehaviour& p) const;
  // The nearest lying weapon worth the walk (rounds in it, not dropped here), or null.
  const WeaponPickUp* NearestPickUp(Engine::Vec3 me) const;
  // Out of rounds with foes left: the pause panel's Replay (a few times, then the level is given up).
  void ReplayOutOfRounds(PilotContext& c);
  void PressPause(PilotContext& c);
  void Travel(PilotContext& c, Engine::Vec3 destination, float arriveWithin, bool run);
  // Straight at a point, off the navigation surface (through a door it does not know).
  void WalkStraight(PilotContext& c, Engine::Vec3 to);
  void Move(PilotContext& c, float forward, float strafe, bool run);
  // A fight's step (forward and sideways as on the stick) that keeps to the navigation surface: the
  // part of it that would leave the surface within a stride is dropped; false when any was.
  bool StepOnSurface(PilotContext& c, float forward, float strafe);
  // Steps toward a point whatever the view's direction (the aim stays where it is).
  void MoveToward(PilotContext& c, Engine::Vec3 to);
  // A foe given up on for now: no shot at it from anywhere near.
  bool Unshootable(int foeId) const;
  // Where a foe out of sight would show first coming for the player (refreshed twice a second).
  Engine::Vec3 WatchPoint(const Foe& foe);
  void Trigger(PilotContext& c, bool held);
  void Tap(PilotContext& c, int keyCode, const char* touchButton);
  void CountShotsAndHits(PilotContext& c);
  // Logs a new goal once (the same goal again says nothing).
  void Announce(PilotContext& c, std::string_view goal, const std::string& target);
  void HashState(PilotContext& c);

  SceneView view_;
  AimControl aim_;
  Engine::NavMeshPath path_{64};
  Phase phase_ = Phase::Starting;
  int level_ = 0;
  bool levelStarted_ = false;
  double levelSeconds_ = 0;  // game seconds in this level, over every attempt
  double phaseSeconds_ = 0;  // game seconds in the current phase
  double realSeconds_ = 0;   // unscaled seconds (they run on while paused), for the panels' buttons
  int deaths_ = 0, shots_ = 0, hits_ = 0;
  // The target and when it was first seen (the reaction time runs from then).
  int targetId_ = -1;
  double targetSeenAt_ = 0;
  double targetInSightAt_ = -100;  // when the target was last in sight
  static constexpr double TargetHoldSeconds = 1.5;
  float reaction_ = 0.3f;
  double lastSightAt_ = -100;  // when any foe was last in sight
  double underFireAt_ = -100;  // when the player last lost hit points
  float lastHp_ = 0;
  // Travel.
  Engine::Vec3 pathGoal_{0, 0, 0};
  double pathAt_ = -100;
  int corner_ = 0;
  Engine::Vec3 stuckFrom_{0, 0, 0};
  double stuckSince_ = 0;
  double unstickUntil_ = -1;
  float unstickStrafe_ = 0;
  // Weapon and magazine as last seen (shots are rounds leaving it).
  int seenWeapon_ = -1, seenMag_ = -1;
  double lastKitAt_ = -100, lastGrenadeAt_ = -100, lastSwapAt_ = -100, lastPressAt_ = -100;
  double grenadeHeldSince_ = -1;
  std::string lastGoal_;
  bool deathCounted_ = false;
  bool replayAsked_ = false;  // the pause panel was asked for to play the level again
  int replays_ = 0;           // replays of the level asked for out of rounds
  static constexpr int MaxReplays = 5;
  // Foes left alone until then (by id), and the hunt that has stood at the end of its way since.
  std::vector<double> ignoredUntil_;
  int huntId_ = -1;
  // Lying weapons are walked to for this long in an attempt (and again once the rounds run out).
  static constexpr double PickUpWalkSeconds = 60;
  double pickUpWalked_ = 0;
  std::vector<Engine::Handle<WeaponPickUp>> leftBehind_;  // dropped to make room; not fetched back
  bool wasSpent_ = false;                                 // the drawn weapon had no rounds left last frame
  // The weapon for the range; with touch, the choice panel opened for a slot.
  double lastWeaponSwap_ = -100;
  bool swapping_ = false;
  int swapSlot_ = 0;
  double huntStuckSince_ = 0, huntSince_ = 0;
  float dodge_ = 1;  // the side stepped to while fighting, and until when
  double dodgeUntil_ = 0;
  // Doors of end rooms as they stood at the start (they are removed when the group dies).
  struct Door {
    Engine::Vec3 position;
  };
  std::vector<Door> doors_;
  // Cover: how many soldiers see the player (refreshed a few times a second), the damage taken
  // lately (decaying), the point fallen back to, and the wait there for the foes to come.
  CoverSense cover_;
  int exposure_ = 0;
  std::vector<int> seenBy_;  // the soldiers (by foe id) with a line to the player
  double exposureAt_ = -100;
  float recentDamage_ = 0;
  Spot spot_;
  bool hasSpot_ = false, hiding_ = false;
  double spotAt_ = -100, holdUntil_ = -100;
  Engine::Vec3 anchor_{0, 0, 0};
  // The way walked so far (a point every few metres, newest last): fallen back along when no cover
  // is near, as a person goes back the way he came.
  std::vector<Engine::Vec3> trail_;
  bool retreating_ = false;
  // When a round last told on a foe (or the fight began), the last
  // frame of a fight; a walk to another point for a clear shot, until then.
  double progressAt_ = 0, flankUntil_ = -100, fightingSince_ = -100;
  Engine::Vec3 flankTo_{0, 0, 0};
  int flanks_ = 0;
  Engine::NavMeshPath watchPath_{64};
  Engine::Vec3 watch_{0, 0, 0};
  int watchId_ = -1;
  double watchAt_ = -100;
  // Whether the barrel has a clear line to the target (checked ten times a second).
  bool barrelClear_ = true;
  double barrelAt_ = -100;
  // Waiting before a watched stretch: since when (-1: not waiting), the point ahead looked at, and
  // until when the way is taken regardless.
  double cautionSince_ = -1, cautionFreeUntil_ = -100;
  Engine::Vec3 cautionAhead_{0, 0, 0}, walkedFrom_{0, 0, 0};
  std::vector<double> unshootableUntil_;  // by foe id: not fought until then
};

}  // namespace Gunward::Autopilot
