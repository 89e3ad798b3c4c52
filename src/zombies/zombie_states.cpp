// The zombie's state objects.
#include "zombies/zombie_states.h"

#include "platform/animation/animator.h"
#include "platform/core/time.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/physics/character_controller.h"
#include "platform/render/particle_system.h"

namespace Gunward {

using Engine::Vec3;
using Norvik::Events;

namespace {
// Patrol, search and chase pass this to LookAtLerp at the start of each update. The attack state
// makes no such call.
constexpr float TurnRate = 5;
}  // namespace

// --- Idle ---

void ZombieBehaviour::IdleState::OnEnter() {
  host->StopNavAgent();
  // Both movement flags are cleared here, so the idle pose does not depend on what the previous
  // state left set.
  host->SetAnimatorBool(RunHash, false);
  host->SetAnimatorBool(WalkHash, false);
}

void ZombieBehaviour::IdleState::OnUpdate() {
  // The order decides when several conditions hold in one frame: idle prefers search, while patrol
  // tests attack first and search last.
  if (host->CanChangeStateToSearch()) {
    host->ChangeState(host->searchState.get());
  } else if (host->CanChangeStateToChase()) {
    host->ChangeState(host->chaseState.get());
  } else if (host->CanChangeStateToAttack()) {
    host->ChangeState(host->attackState.get());
  }
}

// --- Patrol ---

void ZombieBehaviour::PatrolState::OnEnter() {
  // Search and chase set MaxRunSpeed on the same agent, so the walking speed must be set again on
  // each entry.
  host->SetNavSpeed(MaxWalkSpeed);
  const auto& route = host->waypoints;
  // The index outlives a visit to this state, so patrol resumes at the stop it was heading for.
  // One that no longer fits the route restarts at 0: index 4 with three waypoints, for example.
  if (destinationIndex < 0 || destinationIndex >= static_cast<int>(route.size())) destinationIndex = 0;
  if (!route.empty())
    if (const Engine::GameObject* d = route[static_cast<size_t>(destinationIndex)].Destination.Get())
      host->SetNavDestination(d->GetTransform().Position());
  Move();
}

void ZombieBehaviour::PatrolState::OnExit() {
  host->SetAnimatorBool(WalkHash, false);
  // A wait still pending would call Move later, which would resume the agent and set the walk flag
  // in the middle of another state, such as an attack.
  host->KillSequence(WaitSequenceID);
}

void ZombieBehaviour::PatrolState::Move() {
  host->ResumeNavAgent();
  host->SetAnimatorBool(WalkHash, true);
}

void ZombieBehaviour::PatrolState::Stop() {
  host->StopNavAgent();
  host->SetAnimatorBool(WalkHash, false);
}

void ZombieBehaviour::PatrolState::OnUpdate() {
  host->LookAtLerp(host->NavSteeringTarget(), TurnRate);
  if (host->CanChangeStateToAttack()) {
    host->ChangeState(host->attackState.get());
    // Returning matters: the code below could start a new wait after OnExit has already killed the
    // old one.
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
  const auto& route = host->waypoints;
  // During a wait the destination is already the next stop, so the distance test below must not
  // run. The empty check also keeps the modulo from dividing by zero.
  if (route.empty() || host->ContainsSequence(WaitSequenceID)) return;
  if (Engine::Math::Distance(host->NavDestination(), host->GetTransform().Position()) >= MinStopDistance)
    return;
  const int count = static_cast<int>(route.size());
  // Read before the index moves on, because the wait belongs to the stop just reached. With three
  // stops and index 2, stop 2's time is used and the index becomes (2 + 1) % 3 = 0.
  const float waitTime = route[static_cast<size_t>(destinationIndex)].WaitTime;
  destinationIndex = (destinationIndex + 1) % count;
  Stop();
  // A one-stop route wraps onto the stop just reached: the zombie stays there.
  if (count == 1) return;
  // The new destination is set while the agent is stopped; Move sets the zombie going once the
  // delay has run out.
  if (const Engine::GameObject* d = route[static_cast<size_t>(destinationIndex)].Destination.Get())
    host->SetNavDestination(d->GetTransform().Position());
  // One wait at a time: the frames spent standing at the stop start no further waits.
  host->Sequence(host->Delay(waitTime), host->OnFinish([this] { Move(); })).SetId(WaitSequenceID);
}

// --- Search ---

void ZombieBehaviour::SearchState::OnEnter() {
  host->SetNavSpeed(MaxRunSpeed);
  host->ResumeNavAgent();
  host->SetAnimatorBool(RunHash, true);
  // A snapshot: the search runs to where the player was on entry, and only a noise from an unseen
  // player moves the point.
  playerPosition = host->PlayerPosition();
  host->SetNavDestination(playerPosition);
  // Starts the countdown afresh, so time used up in an earlier search does not shorten this one.
  expiredTimeToAttackState = timeToStop;
}

void ZombieBehaviour::SearchState::OnExit() {
  host->SetAnimatorBool(RunHash, false);
}

void ZombieBehaviour::SearchState::OnUpdate() {
  host->LookAtLerp(host->NavSteeringTarget(), TurnRate);
  // There: at the remembered point, or at the end of the path toward it when the point itself
  // cannot be reached (a player on a roof), so a zombie never runs on the spot for ever.
  const bool there =
      Engine::Math::Distance(host->GetTransform().Position(), playerPosition) <= stopDistance ||
      host->NavArrived(stopDistance);
  // Arriving is not enough to give up. A zombie that sees the player within the detection radius
  // stays in this state and goes on to the checks below.
  if (there &&
      (!host->IsPlayerNoticedByRaycast() || host->GetDistanceToPlayer() >= host->playerDetectionRadius)) {
    host->ChangeState(host->idleState.get());
    return;
  }
  if (host->CanChangeStateToAttack()) {
    // The attack condition must hold without a break. With frames of 0.125 s, 0.3 falls to 0.175,
    // 0.05 and -0.075, so the attack starts on the third frame; one failing frame puts it back to
    // 0.3.
    expiredTimeToAttackState -= Engine::Time::DeltaTime();
  } else {
    expiredTimeToAttackState = timeToStop;
  }
  if (expiredTimeToAttackState < 0) {
    host->ChangeState(host->attackState.get());
    return;
  }
  if (host->CanChangeStateToChase()) {
    host->ChangeState(host->chaseState.get());
    return;
  }
  if (host->IsPlayerNoiseDetected() && !host->IsPlayerNoticedByRaycast()) {
    playerPosition = host->PlayerPosition();
    host->SetNavDestination(playerPosition);
  }
}

// --- Chase ---

void ZombieBehaviour::ChaseState::OnEnter() {
  host->SetNavSpeed(MaxRunSpeed);
  host->SetAnimatorBool(RunHash, true);
  host->ResumeNavAgent();
  // Set at once, since OnUpdate re-targets only on frames whose count divides by four.
  host->SetNavDestination(host->PlayerPosition());
}

void ZombieBehaviour::ChaseState::OnExit() {
  host->SetAnimatorBool(RunHash, false);
}

void ZombieBehaviour::ChaseState::OnUpdate() {
  host->LookAtLerp(host->NavSteeringTarget(), TurnRate);
  if (host->CanChangeStateToAttack()) {
    host->ChangeState(host->attackState.get());
    return;
  }
  // Search takes over with the player's position at this moment as its remembered point. At
  // exactly the detection radius the chase goes on.
  if (!host->IsPlayerNoticedByRaycast() || host->GetDistanceToPlayer() > host->playerDetectionRadius) {
    host->ChangeState(host->searchState.get());
    return;
  }
  // Frames 8 and 12 set a new target, while 9 to 11 keep the last one.
  if (Engine::Time::FrameCount() % 4 == 0) host->SetNavDestination(host->PlayerPosition());
}

// --- Attack ---

void ZombieBehaviour::AttackState::OnEnter() {
  host->SetAnimatorBool(AttackHash, true);
  host->StopNavAgent();
}

void ZombieBehaviour::AttackState::OnExit() {
  host->SetAnimatorBool(AttackHash, false);
}

void ZombieBehaviour::AttackState::OnUpdate() {
  if (host->CanChangeStateToChase()) {
    host->ChangeState(host->chaseState.get());
  } else if (!host->IsPlayerNoticedByRaycast()) {
    host->ChangeState(host->searchState.get());
  }
}

// --- Death ---

void ZombieBehaviour::DeathState::OnEnter() {
  // The body stays in the scene for dieTime, so its controller and agent are switched off first.
  // Each handle may be empty and is checked by itself.
  if (auto* cc = host->characterController.Get()) cc->SetEnabled(false);
  if (auto* agent = host->navMeshAgent.Get()) agent->SetEnabled(false);
  if (auto* a = host->animator.Get()) a->SetTrigger(DeathHash);
  // Subscribers run while the zombie still exists, as its removal is only scheduled below.
  // ZombieVoice plays its last growl from here.
  host->onDied.Invoke();
  Events::ZobmieKilled.Call(host);
  if (Engine::ParticleSystem* blood = host->bloodEffect.Get()) {
    // The spray of the last hit plays out before the effect goes; an effect on the zombie's own
    // object goes with the body.
    Engine::GameObject& effect = blood->GetGameObject();
    // Without this check a short effect on the zombie's own object would remove the whole body
    // after TotalDuration instead of dieTime.
    if (&effect != &host->GetGameObject()) Engine::Destroy(&effect, blood->TotalDuration());
  }
  Engine::Destroy(&host->GetGameObject(), host->dieTime);
}

// --- Player died ---

void ZombieBehaviour::PlayerDiedState::OnEnter() {
  host->StopNavAgent();
  host->SetAnimatorBool(WalkHash, false);
  host->SetAnimatorBool(RunHash, false);
  host->SetAnimatorBool(AttackHash, false);
}

}  // namespace Gunward
