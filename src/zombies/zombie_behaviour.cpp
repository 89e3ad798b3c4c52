// The zombie's creation, perception, turning, gravity, damage, strike and death notices.
#include "zombies/zombie_behaviour.h"

#include "platform/animation/animator.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/character_controller.h"
#include "platform/render/particle_system.h"
#include "player/bullets.h"
#include "player/layers.h"
#include "player/player_behaviour.h"
#include "zombies/zombie_states.h"

#include <algorithm>
#include <limits>

#include <cmath>

namespace Gunward {

using Engine::Vec3;
using Norvik::Events;

namespace {

// Where the eyes are when the zombie has no eye node: about head height above the feet.
constexpr float DefaultEyeHeight = 1.6f;
// How far from an off-surface destination the nearest walkable point is looked for, metres.
constexpr float UnreachableSearchRadius = 30;
// The sight line aims this far above the player's feet.
constexpr Vec3 PlayerSightOffset{0, 1, 0};

// The player's zombie-hit operation takes the strike's damage, plays the hit sound and tells the
// HUD. Where the player offers no such operation, the same damage and notice are given directly.
template <class P>
void DeliverStrike(P& target, ZombieBehaviour& zombie) {
  if constexpr (requires { target.OnZombieHit(&zombie); }) {
    target.OnZombieHit(&zombie);
  } else if constexpr (requires { target.OnZombieHit(zombie); }) {
    target.OnZombieHit(zombie);
  } else {
    target.AddDeltaHP(-zombie.damage);
    Events::PlayerZombieHit.Call(&zombie);
  }
}

}  // namespace

// --- Creation ---

ZombieBehaviour::ZombieBehaviour() = default;
ZombieBehaviour::~ZombieBehaviour() = default;

bool ZombieBehaviour::IsAlive() const {
  return !deathState || currentState != deathState.get();
}

ZombieBehaviourState* ZombieBehaviour::GetIdleState() const {
  return idleState.get();
}
ZombieBehaviourState* ZombieBehaviour::GetPatrolState() const {
  return patrolState.get();
}
ZombieBehaviourState* ZombieBehaviour::GetSearchState() const {
  return searchState.get();
}
ZombieBehaviourState* ZombieBehaviour::GetChaseState() const {
  return chaseState.get();
}
ZombieBehaviourState* ZombieBehaviour::GetAttackState() const {
  return attackState.get();
}
ZombieBehaviourState* ZombieBehaviour::GetDeathState() const {
  return deathState.get();
}
ZombieBehaviourState* ZombieBehaviour::GetPlayerDiedState() const {
  return playerDiedState.get();
}

void ZombieBehaviour::ValidateSettings() {
  playerDetectionRadius = std::max(playerDetectionRadius, 0.0f);
  dieTime = std::max(dieTime, 0.0f);
}

void ZombieBehaviour::Awake() {
  // The states and the facilities are ready from creation on, so that a hit, a blast or the
  // player's death arriving before the first frame finds a complete zombie.
  idleState = std::make_unique<IdleState>(this);
  strikeHits_.reserve(16);  // a strike finds a player's few hit boxes; none is made while playing
  patrolState = std::make_unique<PatrolState>(this);
  searchState = std::make_unique<SearchState>(this);
  chaseState = std::make_unique<ChaseState>(this);
  attackState = std::make_unique<AttackState>(this);
  deathState = std::make_unique<DeathState>(this);
  playerDiedState = std::make_unique<PlayerDiedState>(this);
  animator = GetComponent<Engine::Animator>();
  characterController = GetComponent<Engine::CharacterController>();
  navMeshAgent = GetComponent<Engine::NavMeshAgent>();
  ValidateSettings();
  Events::PlayerDied.Subscribe(this, &ZombieBehaviour::OnPlayerDied);
  subscribed_ = true;
}

void ZombieBehaviour::Start() {
  player = PlayerBehaviour::instance;
  sightBeat =
      SightCadence::BeatOf(static_cast<int64_t>(Engine::Time::FrameCount()), GetTransform().Position());
  if (auto* a = animator.Get()) a->applyRootMotion = false;
  if (auto* agent = navMeshAgent.Get()) agent->SetAutoBraking(false);
  // A zombie killed, or frozen by the player's death, before its first frame keeps that state.
  if (!currentState) InitializeStartState();
  Events::ZombieCreated.Call(this);
}

void ZombieBehaviour::OnDestroy() {
  if (subscribed_) Events::PlayerDied.Unsubscribe(this, &ZombieBehaviour::OnPlayerDied);
  subscribed_ = false;
  Base::OnDestroy();
}

void ZombieBehaviour::InitializeStartState() {
  ChangeState(HasWaypoints() ? static_cast<ZombieBehaviourState*>(patrolState.get()) : idleState.get());
}

void ZombieBehaviour::ChangeState(ZombieBehaviourState* next) {
  if (!next || next == currentState) return;
  if (currentState) currentState->OnExit();
  currentState = next;
  currentState->OnEnter();
}

// --- Every frame ---

void ZombieBehaviour::Update() {
  if (currentState) currentState->OnUpdate();
  UpdateGravity();
}

void ZombieBehaviour::UpdateGravity() {
  Engine::CharacterController* cc = characterController.Get();
  if (!cc || !cc->Enabled() || cc->IsGrounded()) return;
  // The fall speed builds on the last move's downward speed (an upward speed is dropped), so an
  // airborne zombie accelerates like any falling body.
  const float dt = Engine::Time::DeltaTime();
  const float v = std::min(0.0f, cc->Velocity().y) + Engine::Physics::Gravity().y * dt;
  cc->Move(Vec3(0, v * dt, 0));
}

namespace {
// Heading and pitch of a direction, degrees (positive pitch looks down).
void HeadingPitch(Vec3 forward, float& heading, float& pitch) {
  heading = std::atan2(forward.x, forward.z) * Engine::Math::Rad2Deg;
  pitch = -std::asin(Engine::Math::Clamp(forward.y, -1.0f, 1.0f)) * Engine::Math::Rad2Deg;
}
}  // namespace

Engine::Quat ZombieBehaviour::Look() const {
  float heading, pitch;
  HeadingPitch(GetTransform().Forward(), heading, pitch);
  return Engine::Math::Euler(lookPitch_, heading, 0);
}

void ZombieBehaviour::LookAtLerp(Vec3 lookAt, float lerp) {
  Engine::Transform& t = GetTransform();
  const Vec3 to = lookAt - t.Position();
  if (Engine::Math::SqrMagnitude(to) < 1e-8f) return;
  // The look turns as the soldier's whole body does; the body takes only its heading, so the
  // capsule, the body and its strike sphere stay upright on slopes.
  const Engine::Quat look =
      Engine::Math::Lerp(Look(), Engine::Math::LookRotation(to), Engine::Time::DeltaTime() * lerp);
  const Vec3 forward = Engine::Math::Rotate(look, Vec3(0, 0, 1));
  float heading, pitch;
  HeadingPitch(forward, heading, pitch);
  lookPitch_ = pitch;
  if (forward.x * forward.x + forward.z * forward.z > 1e-8f)
    t.SetRotation(Engine::Math::Euler(0, heading, 0));
}

void ZombieBehaviour::SetAnimatorBool(int32_t id, bool value) {
  if (auto* a = animator.Get()) a->SetBool(id, value);
}

// --- Navigation ---

void ZombieBehaviour::StopNavAgent() {
  Engine::NavMeshAgent* agent = navMeshAgent.Get();
  if (!agent || !agent->Enabled()) return;
  agent->SetIsStopped(true);
  agent->SetVelocity(Vec3(0));
}

void ZombieBehaviour::ResumeNavAgent() {
  Engine::NavMeshAgent* agent = navMeshAgent.Get();
  if (agent && agent->Enabled()) agent->SetIsStopped(false);
}

void ZombieBehaviour::SetNavDestination(Vec3 target) {
  Engine::NavMeshAgent* agent = navMeshAgent.Get();
  if (!agent || !agent->Enabled() || agent->SetDestination(target)) return;
  // A point off the walkable surface (a player on a roof or beyond its edge): head for the
  // surface point nearest to it instead of standing still.
  Engine::NavMeshHit hit;
  if (Engine::Navigation::SamplePosition(target, hit, UnreachableSearchRadius) && hit.hit)
    agent->SetDestination(hit.position);
}

void ZombieBehaviour::SetNavSpeed(float speed) {
  if (Engine::NavMeshAgent* agent = navMeshAgent.Get()) agent->SetSpeed(speed);
}

Vec3 ZombieBehaviour::NavSteeringTarget() const {
  const Engine::NavMeshAgent* agent = navMeshAgent.Get();
  return agent ? agent->SteeringTarget() : GetTransform().Position();
}

Vec3 ZombieBehaviour::NavDestination() const {
  const Engine::NavMeshAgent* agent = navMeshAgent.Get();
  return agent ? agent->Destination() : GetTransform().Position();
}

bool ZombieBehaviour::NavArrived(float within) const {
  const Engine::NavMeshAgent* agent = navMeshAgent.Get();
  // Without an agent, or without a path to follow, there is nowhere further to go.
  if (!agent || !agent->Enabled() || !agent->IsOnNavMesh()) return true;
  if (agent->PathPending()) return false;
  return !agent->HasPath() || agent->RemainingDistance() <= within;
}

// --- Perception ---

PlayerBehaviour* ZombieBehaviour::Player() {
  // A player created after this zombie (or a new one after a reload) is picked up when it appears.
  if (!player) player = PlayerBehaviour::instance;
  return player.Get();
}

Vec3 ZombieBehaviour::PlayerPosition() {
  PlayerBehaviour* p = Player();
  return p ? p->GetTransform().Position() : GetTransform().Position();
}

float ZombieBehaviour::GetDistanceToPlayer() {
  if (!Player()) return std::numeric_limits<float>::infinity();
  return Engine::Math::Distance(GetTransform().Position(), PlayerPosition());
}

bool ZombieBehaviour::IsPlayerNoticedByRaycast() {
  const auto frame = static_cast<int64_t>(Engine::Time::FrameCount());
  if (!SightCadence::Due(frame, cachedRaycastFrame, sightBeat)) return cachedIsPlayerRaycasted;
  cachedIsPlayerRaycasted = false;
  cachedRaycastFrame = frame;
  PlayerBehaviour* p = Player();
  if (!p) return false;
  playerPos = PlayerPosition() + PlayerSightOffset;
  const Engine::GameObject* eye = visionPosition.Get();
  visionPos = eye ? eye->GetTransform().Position() : GetTransform().Position() + Vec3(0, DefaultEyeHeight, 0);
  playerRaycastHit = {};
  if (!Engine::Physics::Linecast(visionPos, playerPos, playerRaycastHit, visionLayers) ||
      !playerRaycastHit.collider)
    return false;
  cachedIsPlayerRaycasted = p->IsSightOfPlayer(playerRaycastHit.collider->GetGameObject());
  return cachedIsPlayerRaycasted;
}

bool ZombieBehaviour::IsPlayerInFieldOfView() {
  const auto frame = static_cast<int64_t>(Engine::Time::FrameCount());
  if (cachedFOVFrame == frame) return cachedIsPlayerInFOV;
  cachedFOVFrame = frame;
  cachedIsPlayerInFOV = false;
  if (!Player()) return false;
  const Engine::Transform& t = GetTransform();
  const Vec3 looking = Engine::Math::Rotate(Look(), Vec3(0, 0, 1));
  cachedIsPlayerInFOV = Engine::Math::Angle(PlayerPosition() - t.Position(), looking) <= fov;
  return cachedIsPlayerInFOV;
}

bool ZombieBehaviour::IsPlayerNoiseDetected() {
  PlayerBehaviour* p = Player();
  return p && p->Noise() > GetDistanceToPlayer();
}

bool ZombieBehaviour::CanChangeStateToSearch() {
  return !IsPlayerNoticedByRaycast() && IsPlayerNoiseDetected();
}

bool ZombieBehaviour::CanChangeStateToChase() {
  if (!(IsPlayerInFieldOfView() || IsPlayerNoiseDetected()) || !IsPlayerNoticedByRaycast()) return false;
  const float d = GetDistanceToPlayer();
  return d >= OuterAttackRadius && d <= playerDetectionRadius;
}

bool ZombieBehaviour::CanChangeStateToAttack() {
  if (!(IsPlayerInFieldOfView() || IsPlayerNoiseDetected()) || !IsPlayerNoticedByRaycast()) return false;
  return GetDistanceToPlayer() <= InnerAttackRadius;
}

// --- Damage ---

void ZombieBehaviour::OnBulletHit(PlayerBullet* bullet, float damageMultiplier) {
  if (!IsAlive() || !bullet) return;
  hp -= bullet->damage * damageMultiplier;
  onHpChanged.Invoke();
  if (Engine::ParticleSystem* blood = bloodEffect.Get()) {
    blood->GetTransform().SetPosition(bullet->GetTransform().Position());
    blood->Stop();
    blood->Play();
  }
  if (hp <= 0) ChangeState(deathState.get());
}

void ZombieBehaviour::OnGrenadeHit(AbstractGrenade* /*grenade*/) {
  ChangeState(deathState.get());
}

void ZombieBehaviour::OnVehicleCollision() {
  PlayerBehaviour* p = Player();
  if (p && p->IsDrivingVehicle()) ChangeState(deathState.get());
}

void ZombieBehaviour::OnExplosionHit(float blastDamage) {
  if (!IsAlive() || blastDamage <= 0) return;
  hp -= blastDamage;
  onHpChanged.Invoke();
  if (hp <= 0) ChangeState(deathState.get());
}

void ZombieBehaviour::OnPlayerDied() {
  if (IsAlive()) ChangeState(playerDiedState.get());
}

// --- Strike ---

void ZombieBehaviour::OnAttack() {
  // The clip may still pass its strike frame while blending into the death fall or after the
  // player's death froze the zombie; neither a dead nor a frozen zombie hurts anyone.
  if (!IsAlive() || currentState == playerDiedState.get()) return;
  const Engine::Transform& t = GetTransform();
  const Vec3 centre = t.Position() + Engine::Math::Rotate(t.Rotation(), AttackSphereOffset);
  const uint32_t mask = Engine::LayerMask::GetMask({Layers::Player});
  if (mask == 0) return;  // no layer named "Player": nothing can be struck
  Engine::Physics::OverlapSphere(centre, AttackSphereRadius, strikeHits_, mask);
  // Something else may share the player's layer; the strike goes to the first collider that
  // belongs to a player, and only once.
  for (Engine::Collider* c : strikeHits_) {
    PlayerBehaviour* target = c ? c->GetGameObject().GetComponentInParent<PlayerBehaviour>() : nullptr;
    if (!target) continue;
    if (target->IsAlive()) HurtPlayer(*target);
    break;
  }
  strikeHits_.clear();
}

void ZombieBehaviour::HurtPlayer(PlayerBehaviour& target) {
  DeliverStrike(target, *this);
}

}  // namespace Gunward
