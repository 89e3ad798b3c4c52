// The zombie's state objects: idle, patrol, search, chase, attack, death and the frozen state after
// the player's death. Each checks its ways out in a fixed order every frame; the first that holds
// changes the state and ends the state's work for that frame.
#pragma once

#include "zombies/zombie_behaviour.h"

namespace Gunward {

// Stands still until the player is heard (search), seen far enough away (chase) or within reach
// (attack).
class ZombieBehaviour::IdleState : public ZombieBehaviourState {
 public:
  using ZombieBehaviourState::ZombieBehaviourState;
  void OnEnter() override;
  void OnUpdate() override;
};

// Walks the waypoints cyclically, waiting at each for its WaitTime.
class ZombieBehaviour::PatrolState : public ZombieBehaviourState {
 public:
  static constexpr float MinStopDistance = 1.0f;  // metres from a waypoint that count as arrived
  static constexpr const char* WaitSequenceID = "patrol";

  using ZombieBehaviourState::ZombieBehaviourState;
  void OnEnter() override;
  void OnExit() override;
  void OnUpdate() override;

  int destinationIndex = 0;  // the waypoint walked to, or waited at

 private:
  void Move();
  void Stop();
};

// Runs to where the player was heard, and gives up there when they cannot be seen.
class ZombieBehaviour::SearchState : public ZombieBehaviourState {
 public:
  static constexpr float stopDistance = 0.5f;  // metres from the remembered point that count as there
  static constexpr float timeToStop = 0.3f;    // seconds the attack condition must hold to attack

  using ZombieBehaviourState::ZombieBehaviourState;
  void OnEnter() override;
  void OnExit() override;
  void OnUpdate() override;

  Engine::Vec3 playerPosition{0, 0, 0};  // the remembered player position
  float expiredTimeToAttackState = timeToStop;
};

// Runs after a seen player, re-targeting every fourth frame.
class ZombieBehaviour::ChaseState : public ZombieBehaviourState {
 public:
  using ZombieBehaviourState::ZombieBehaviourState;
  void OnEnter() override;
  void OnExit() override;
  void OnUpdate() override;
};

// Stands and swings in the direction it faced when the attack began; the clip's strike frame hurts.
class ZombieBehaviour::AttackState : public ZombieBehaviourState {
 public:
  using ZombieBehaviourState::ZombieBehaviourState;
  void OnEnter() override;
  void OnExit() override;
  void OnUpdate() override;
};

// Falls, tells the others, and is removed after dieTime.
class ZombieBehaviour::DeathState : public ZombieBehaviourState {
 public:
  using ZombieBehaviourState::ZombieBehaviourState;
  void OnEnter() override;
};

// Stands still for the rest of the level.
class ZombieBehaviour::PlayerDiedState : public ZombieBehaviourState {
 public:
  using ZombieBehaviourState::ZombieBehaviourState;
  void OnEnter() override;
};

}  // namespace Gunward
