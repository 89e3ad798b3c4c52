// The soldier's state objects. In every OnUpdate the checks run in order and the first that holds
// wins; a state that changes state does nothing else that frame.
#include "enemies/enemy_states.h"

#include "enemies/enemy_weapon.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/physics/character_controller.h"
#include "player/player_behaviour.h"

namespace Gunward {

using Engine::Vec3;

namespace {
// Runs the soldier's behaviour as states that act through their shared host. OnEnter sets up the
// agent and the animator blends, OnUpdate tests for a change of state before doing its own work,
// and OnExit stops the timers a state has started, because their callbacks capture that state.
// Idle and patrol lead into search, chase or attack. Those three pass control among themselves,
// search falls back to idle, and attack returns to patrol or idle when searching is switched off.
void RunSettings(Engine::NavMeshAgent* agent) {
  if (!agent) return;
  agent->SetSpeed(EnemyBehaviour::MaxRunSpeed);
  agent->SetAcceleration(EnemyBehaviour::MaxRunAcceleration);
}
Vec3 SteeringTarget(Engine::NavMeshAgent* agent, Vec3 fallback) {
  return agent ? agent->SteeringTarget() : fallback;
}
}  // namespace

// --- Idle ---

void EnemyBehaviour::IdleState::OnEnter() {
  host->StopNavAgent();
  host->SetForwardAnimatorParameter(0);
  host->SetStrafeAnimatorParameter(0);
}

void EnemyBehaviour::IdleState::OnUpdate() {
  // Search is tested first here, so it wins when several checks hold, whereas patrol tests attack
  // first.
  if (host->CanChangeStateToSearch())
    host->ChangeState(host->searchState.get());
  else if (host->CanChangeStateToChase())
    host->ChangeState(host->chaseState.get());
  else if (host->CanChangeStateToAttack())
    host->ChangeState(host->attackState.get());
}

// --- Patrol ---

void EnemyBehaviour::PatrolState::SetDestinationToWaypoint() {
  auto& points = host->PatrollingSettings.Waypoints;
  if (points.empty()) return;
  // The index is not reset on entry, so a soldier that returns to patrol heads for the waypoint it
  // was due to visit. The modulo keeps it valid if the list has become shorter: index 3 with two
  // points becomes 1.
  destinationIndex %= static_cast<int>(points.size());
  Engine::GameObject* node = points[static_cast<size_t>(destinationIndex)].Destination.Get();
  Engine::NavMeshAgent* agent = host->Agent();
  if (!node) {
    Engine::Log::Errorf("EnemyBehaviour: waypoint {} of {} has no destination node.", destinationIndex,
                        host->GetGameObject().Name());
    return;
  }
  if (agent) agent->SetDestination(node->GetTransform().Position());
}

void EnemyBehaviour::PatrolState::Move() {
  waiting = false;
  host->ResumeNavAgent();
  host->SetForwardAnimatorParameter(1);
  host->SetStrafeAnimatorParameter(0);
}

void EnemyBehaviour::PatrolState::OnEnter() {
  RunSettings(host->Agent());
  SetDestinationToWaypoint();
  Move();
}

void EnemyBehaviour::PatrolState::OnExit() {
  // A wait still pending would otherwise call Move later and set the soldier running in the middle
  // of another state.
  host->KillSequence(WaitSequenceID);
  waiting = false;
}

void EnemyBehaviour::PatrolState::OnUpdate() {
  Engine::NavMeshAgent* agent = host->Agent();
  const Vec3 position = host->GetTransform().Position();
  host->LookAtLerp(SteeringTarget(agent, position), 5);
  if (host->CanChangeStateToAttack()) {
    host->ChangeState(host->attackState.get());
    return;
  }
  if (host->CanChangeStateToChase()) {
    host->ChangeState(host->chaseState.get());
    return;
  }
  if (host->CanChangeStateToSearch()) {
    host->ChangeState(host->searchState.get());
    return;
  }
  if (!agent || waiting) return;
  if (Engine::Math::Distance(agent->Destination(), position) >= MinStopDistance) return;
  auto& points = host->PatrollingSettings.Waypoints;
  if (points.empty()) return;
  // The wait belongs to the point just reached, so it is read before the index advances. On a
  // three-point route, arriving at point 2 takes that point's wait and then moves the index to (2
  // + 1) % 3 = 0.
  const float waitTime = points[static_cast<size_t>(destinationIndex) % points.size()].WaitTime;
  destinationIndex = (destinationIndex + 1) % static_cast<int>(points.size());
  host->StopNavAgent();
  host->SetForwardAnimatorParameter(0);
  waiting = true;
  // A one-point route wraps onto the point just reached: the soldier stays there. A next waypoint
  // that happens to lie within the stop distance is still walked to after the wait.
  if (points.size() == 1) return;
  // The next destination is set while the agent stands still; Move only has to resume it. Until
  // then the waiting flag keeps the arrival test from running against this new destination.
  SetDestinationToWaypoint();
  host->Sequence(host->Delay(waitTime), host->OnFinish([this] { Move(); })).SetId(WaitSequenceID);
}

// --- Search ---

void EnemyBehaviour::SearchState::RememberPlayer() {
  playerPosition = host->PlayerPosition();
  if (Engine::NavMeshAgent* agent = host->Agent()) agent->SetDestination(playerPosition);
}

void EnemyBehaviour::SearchState::OnEnter() {
  RunSettings(host->Agent());
  host->ResumeNavAgent();
  host->SetForwardAnimatorParameter(1);
  host->SetStrafeAnimatorParameter(0);
  RememberPlayer();
  expiredTimeToAttackState = timeToStop;
}

void EnemyBehaviour::SearchState::OnUpdate() {
  Engine::NavMeshAgent* agent = host->Agent();
  const Vec3 position = host->GetTransform().Position();
  host->LookAtLerp(SteeringTarget(agent, position), 5);
  // Arrived: at the remembered point, or at the nearest walkable point to it when the player stood
  // where soldiers cannot (right against a wall).
  const bool arrived = Engine::Math::Distance(position, playerPosition) < stopDistance ||
                       (agent && Engine::Math::Distance(position, agent->Destination()) < stopDistance);
  // Arriving is not enough to give up: while the player is seen within the detection radius the
  // soldier stays in this state, which lets the attack countdown below run out.
  if (arrived &&
      (!host->IsPlayerNoticedByRaycast() || host->GetDistanceToPlayer() >= host->MaxPlayerDetectionRadius)) {
    host->ChangeState(host->idleState.get());
    return;
  }
  // The attack condition must hold without a break for more than timeToStop, since one failing
  // frame restores the full 0.3 s. With frames of 0.08 s the countdown goes 0.22, 0.14, 0.06,
  // -0.02, so the attack starts on the fourth frame.
  if (host->CanChangeStateToAttack())
    expiredTimeToAttackState -= Engine::Time::DeltaTime();
  else
    expiredTimeToAttackState = timeToStop;
  if (expiredTimeToAttackState < 0) {
    host->ChangeState(host->attackState.get());
    return;
  }
  if (host->CanChangeStateToChase()) {
    host->ChangeState(host->chaseState.get());
    return;
  }
  // A fresh noise from an unseen player moves the search goal, so the soldier follows sounds
  // instead of finishing the walk to the old point.
  if (host->IsPlayerNoiseDetected() && !host->IsPlayerNoticedByRaycast()) RememberPlayer();
}

// --- Chase ---

void EnemyBehaviour::ChaseState::OnEnter() {
  Engine::NavMeshAgent* agent = host->Agent();
  RunSettings(agent);
  host->SetForwardAnimatorParameter(1);
  host->SetStrafeAnimatorParameter(0);
  host->ResumeNavAgent();
  if (agent) agent->SetDestination(host->PlayerPosition());
}

void EnemyBehaviour::ChaseState::OnUpdate() {
  Engine::NavMeshAgent* agent = host->Agent();
  host->LookAtLerp(SteeringTarget(agent, host->GetTransform().Position()), 5);
  if (host->CanChangeStateToAttack()) {
    host->ChangeState(host->attackState.get());
    return;
  }
  if (host->IsPlayerLost()) {
    host->ChangeState(host->searchState.get());
    return;
  }
  // The path is renewed only on every fourth frame, about 15 times a second at 60 frames per
  // second, to limit path requests. OnEnter sets the first destination so that the chase need not
  // wait for such a frame.
  if (agent && Engine::Time::FrameCount() % 4 == 0) agent->SetDestination(host->PlayerPosition());
}

// --- Attack ---

void EnemyBehaviour::AttackState::OnEnter() {
  host->SetForwardAnimatorParameter(0);
  host->SetStrafeAnimatorParameter(0);
  host->StopNavAgent();
  host->updateSpineIK = true;
  canLookAtPlayer = true;
  // A freeze left over from an earlier attack would stop the aim at a stale point.
  host->StopCoroutine(freezeAim);
}

void EnemyBehaviour::AttackState::OnExit() {
  host->updateSpineIK = false;
  host->StopCoroutine(freezeAim);
}

void EnemyBehaviour::AttackState::OnUpdate() {
  if (host->CanChangeStateToChase()) {
    host->ChangeState(host->chaseState.get());
    return;
  }
  // Lost also beyond the detection radius: a soldier does not keep shooting at a far-away player.
  if (host->IsPlayerLost()) {
    if (host->AI_Behaviour.SearchSettings == Gunward::SearchSettings::Search)
      host->ChangeState(host->searchState.get());
    else if (host->HasWaypoints())
      host->ChangeState(host->patrolState.get());
    else
      host->ChangeState(host->idleState.get());
    return;
  }
  AimAndFire();
}

void EnemyBehaviour::AttackState::AimAndFire() {
  // While the aim is frozen, body, spine and shot all use the last tracked point, so a player who
  // moves in that time can escape the bullet.
  Vec3 point = lastShootPoint;
  if (canLookAtPlayer) {
    PlayerBehaviour* p = host->Player();
    const bool crouching = p && p->IsCrouching();
    point = host->PlayerPosition() + (crouching ? playerCrouchOffset : playerStandOffset);
    lastShootPoint = point;
  }
  host->LookAtLerp(point, 5);
  host->spineIKLookAt = point;
  EnemyWeapon* weapon = host->WeaponSettings.Weapon.Get();
  // Fire returns false during the cool-down, so the lines below run once per shot and not once per
  // frame.
  if (!weapon || !weapon->Fire(point)) return;
  canLookAtPlayer = true;
  host->StopCoroutine(freezeAim);
  // Tracking resumes right after a shot and stops again TimeBeforeShot seconds before the next one
  // is due. With the defaults that is 0.14 - 0.1 = 0.04 s of tracking, then 0.1 s of fixed aim.
  freezeAim = host->DelayAction(weapon->ShootFrequency - host->WeaponSettings.TimeBeforeShot,
                                [this] { canLookAtPlayer = false; });
}

// --- Strafing attack ---

void EnemyBehaviour::StrafeAttackState::Reverse() {
  // The direction starts at 1 and is flipped on entry, so the first attack begins to the left (-1)
  // and turns right after 0.8 s.
  moveDirection = -moveDirection;
  host->SetStrafeAnimatorParameter(moveDirection);
}

void EnemyBehaviour::StrafeAttackState::OnEnter() {
  AttackState::OnEnter();
  // This must follow the base call, which switches spine aiming on. A strafing soldier aims by
  // turning its whole body in AimAndFire.
  host->updateSpineIK = false;
  // The first reversal happens on entry, then one every strafeTime seconds while attacking.
  Reverse();
  host->Sequence(host->Delay(strafeTime), host->OnFinish([this] { Reverse(); }))
      .SetLoops(-1)
      .SetId(attackMotionSequence);
}

void EnemyBehaviour::StrafeAttackState::OnExit() {
  AttackState::OnExit();
  host->updateSpineIK = false;
  // The sequence loops without end, so if left running it would keep changing the strafe blend in
  // later states.
  host->KillSequence(attackMotionSequence);
}

void EnemyBehaviour::StrafeAttackState::OnUpdate() {
  AttackState::OnUpdate();
  Engine::CharacterController* mover = host->Mover();
  if (!mover || !mover->IsActiveAndEnabled()) return;
  // Right is taken after the base update has turned the body toward its aim point, so the
  // side-steps bend around the player. At 60 frames per second a step is 3 / 60 = 0.05 m, and a
  // full leg of 0.8 s covers 2.4 m.
  mover->Move(host->GetTransform().Right() * (moveDirection * strafeSpeed * Engine::Time::DeltaTime()));
}

// --- Death and the player's death ---

void EnemyBehaviour::DeathState::OnEnter() {
  host->HandleDeath();
}

void EnemyBehaviour::PlayerDiedState::OnEnter() {
  // This state overrides no OnUpdate and so tests for no change itself: the soldier stands until
  // ChangeState is called from elsewhere.
  host->StopNavAgent();
  host->SetForwardAnimatorParameter(0);
  host->SetStrafeAnimatorParameter(0);
}

}  // namespace Gunward
