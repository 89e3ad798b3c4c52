// The soldier's state objects: idle, patrol, search, chase, attack (standing and strafing), death
// and the frozen state after the player died. Each overrides only the hooks it needs; the
// soldier switches between them with ChangeState.
#pragma once

#include "enemies/enemy_behaviour.h"
#include "platform/core/math.h"
#include "platform/core/routine.h"

namespace Gunward {

class EnemyBehaviour::IdleState : public EnemyBehaviourState {
 public:
  using EnemyBehaviourState::EnemyBehaviourState;
  void OnEnter() override;
  void OnUpdate() override;
  const char* Name() const override { return "IdleState"; }
};

class EnemyBehaviour::PatrolState : public EnemyBehaviourState {
 public:
  static constexpr float MinStopDistance = 1.0f;
  static constexpr const char* WaitSequenceID = "patrol";

  using EnemyBehaviourState::EnemyBehaviourState;
  void OnEnter() override;
  void OnExit() override;
  void OnUpdate() override;
  const char* Name() const override { return "PatrolState"; }

  int destinationIndex = 0;

 private:
  void Move();
  void SetDestinationToWaypoint();
  // Arrived and standing: the wait before the next leg runs (or there is nowhere else to go).
  bool waiting = false;
};

class EnemyBehaviour::SearchState : public EnemyBehaviourState {
 public:
  static constexpr float stopDistance = 0.5f;
  static constexpr float timeToStop = 0.3f;

  using EnemyBehaviourState::EnemyBehaviourState;
  void OnEnter() override;
  void OnUpdate() override;
  const char* Name() const override { return "SearchState"; }

  Engine::Vec3 playerPosition{0, 0, 0};  // where the player was last heard
  float expiredTimeToAttackState = timeToStop;

 private:
  void RememberPlayer();
};

class EnemyBehaviour::ChaseState : public EnemyBehaviourState {
 public:
  using EnemyBehaviourState::EnemyBehaviourState;
  void OnEnter() override;
  void OnUpdate() override;
  const char* Name() const override { return "ChaseState"; }
};

class EnemyBehaviour::AttackState : public EnemyBehaviourState {
 public:
  using EnemyBehaviourState::EnemyBehaviourState;
  void OnEnter() override;
  void OnExit() override;
  void OnUpdate() override;
  const char* Name() const override { return "AttackState"; }

  bool canLookAtPlayer = true;
  Engine::Vec3 lastShootPoint{0, 0, 0};
  const Engine::Vec3 playerStandOffset{0, 1.5f, 0};
  const Engine::Vec3 playerCrouchOffset{0, 1, 0};

 private:
  void AimAndFire();
  Engine::RoutineHandle freezeAim;
};

class EnemyBehaviour::StrafeAttackState : public AttackState {
 public:
  using AttackState::AttackState;
  void OnEnter() override;
  void OnExit() override;
  void OnUpdate() override;
  const char* Name() const override { return "StrafeAttackState"; }

  float moveDirection = 1;        // +1 right, -1 left; kept between attacks
  const float strafeSpeed = 3;    // metres per second
  const float strafeTime = 0.8f;  // seconds between reversals
  const char* const attackMotionSequence = "at";

 private:
  void Reverse();
};

class EnemyBehaviour::DeathState : public EnemyBehaviourState {
 public:
  using EnemyBehaviourState::EnemyBehaviourState;
  void OnEnter() override;
  const char* Name() const override { return "DeathState"; }
};

class EnemyBehaviour::PlayerDiedState : public EnemyBehaviourState {
 public:
  using EnemyBehaviourState::EnemyBehaviourState;
  void OnEnter() override;
  const char* Name() const override { return "PlayerDiedState"; }
};

}  // namespace Gunward
