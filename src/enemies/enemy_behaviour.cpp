// EnemyBehaviour: creation, perception, damage and death, turning, animator smoothing, gravity,
// spine aiming and settings validation. The state objects live in enemy_states.cpp.
#include "enemies/enemy_behaviour.h"

#include "enemies/enemy_states.h"
#include "enemies/enemy_weapon.h"
#include "levels/enemy_check.h"
#include "platform/animation/animator.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/particle_system.h"
#include "platform/tween/tween.h"
#include "player/bullets.h"
#include "player/layers.h"
#include "player/player_behaviour.h"
#include "progress/stored_keys.h"

#include <algorithm>

namespace Gunward {

using Engine::Vec3;
using Norvik::Events;

// --- Notifications ---

void EnemyNotification::Unsubscribe(const Norvik::Handler<>& handler) {
  // Only the first matching entry is blanked, so a handler subscribed twice needs two calls to go
  // away. The test for an empty entry comes first and passes over those already blanked.
  for (Norvik::Handler<>& h : handlers_) {
    if (h && h == handler) {
      // Blanked rather than erased: a call in progress keeps walking valid indices.
      h = Norvik::Handler<>{};
      return;
    }
  }
}

void EnemyNotification::Invoke() {
  // The count is taken before the first call, so a handler subscribed by another handler waits for
  // the next Invoke. The second bound keeps the index valid when a nested Invoke has shortened the
  // list meanwhile.
  const std::size_t count = handlers_.size();
  for (std::size_t i = 0; i < count && i < handlers_.size(); ++i) {
    // Called through a copy, because a handler that subscribes another may make the vector
    // reallocate and move the stored ones.
    Norvik::Handler<> h = handlers_[i];
    if (h) h();
  }
  // Entries blanked by Unsubscribe leave the list here, once the walk is over.
  std::erase_if(handlers_, [](const Norvik::Handler<>& h) { return !h; });
}

std::size_t EnemyNotification::Count() const {
  // Blanked entries stay in the vector until the next Invoke, so its size may be larger than the
  // number of listeners.
  return static_cast<std::size_t>(
      std::count_if(handlers_.begin(), handlers_.end(), [](const Norvik::Handler<>& h) { return bool(h); }));
}

// --- Creation ---

void EnemyBehaviour::EnsureStates() {
  // The idle state stands for the whole set, which is made in one go. The damage methods call this
  // too, since a hit can come before Start and needs deathState to exist.
  if (idleState) return;
  idleState = std::make_unique<IdleState>(*this);
  patrolState = std::make_unique<PatrolState>(*this);
  searchState = std::make_unique<SearchState>(*this);
  chaseState = std::make_unique<ChaseState>(*this);
  // The motion is read once, when the states are made; changing AttackMotion later does not
  // replace the attack state.
  if (AI_Behaviour.AttackMotion == Gunward::AttackMotion::Strafe)
    attackState = std::make_unique<StrafeAttackState>(*this);
  else
    attackState = std::make_unique<AttackState>(*this);
  deathState = std::make_unique<DeathState>(*this);
  playerDiedState = std::make_unique<PlayerDiedState>(*this);
}

void EnemyBehaviour::Start() {
  EnsureStates();
  // Fixed once per soldier from the frame and its position, then handed to SightCadence::Due each
  // time the sight line is asked for.
  sightBeat =
      SightCadence::BeatOf(static_cast<int64_t>(Engine::Time::FrameCount()), GetTransform().Position());
  animator = GetComponent<Engine::Animator>();
  characterController = GetComponent<Engine::CharacterController>();
  navMeshAgent = GetComponent<Engine::NavMeshAgent>();
  player = PlayerBehaviour::instance;
  // The animation must not move the body itself: the agent and the mover do that.
  if (Engine::Animator* a = animator.Get()) a->applyRootMotion = false;
  if (Engine::NavMeshAgent* agent = navMeshAgent.Get()) agent->SetAutoBraking(false);
  // A grenade or the player's death may have reached the soldier before its first frame.
  if (!currentState) {
    PlayerBehaviour* p = Player();
    if (p && !p->IsAlive())
      ChangeState(playerDiedState.get());
    else
      InitializeStartState();
  }
  // HandleDeath makes these same bodies non-kinematic, so a soldier that is already dead is left
  // out; otherwise its rag-doll would freeze again.
  if (IsAlive()) {
    // The rag-doll stays dormant until death.
    std::vector<Engine::Rigidbody*> bodies;
    GetGameObject().GetComponentsInChildren<Engine::Rigidbody>(bodies, true);
    for (Engine::Rigidbody* body : bodies) body->SetIsKinematic(true);
  }
  Events::EnemyCreated.Call(this);
  Events::PlayerDied.Subscribe(this, &EnemyBehaviour::OnPlayerDied);
  // Lets OnDestroy skip the unsubscription when the soldier is destroyed before Start ran.
  subscribed = true;
}

void EnemyBehaviour::OnDestroy() {
  if (subscribed) Events::PlayerDied.Unsubscribe(this, &EnemyBehaviour::OnPlayerDied);
  subscribed = false;
}

void EnemyBehaviour::InitializeStartState() {
  // Set directly rather than through ChangeState: Start comes here only without a current state,
  // so there is nothing to exit.
  currentState = HasWaypoints() ? patrolState.get() : idleState.get();
  currentState->OnEnter();
}

bool EnemyBehaviour::IsAlive() const {
  // Life is judged by the state, not by the hit points: a soldier without state objects counts as
  // alive, and one killed by a grenade is dead with its hit points untouched.
  return !deathState || currentState != deathState.get();
}

std::string_view EnemyBehaviour::State() const {
  return currentState ? currentState->Name() : "None";
}

// --- Frame ---

void EnemyBehaviour::Update() {
  // The state goes first, so an animator blend it starts is already advanced in the same frame.
  if (currentState) currentState->OnUpdate();
  UpdateGravity();
  AdvanceParameterBlend(forwardBlend_);
  AdvanceParameterBlend(strafeBlend_);
}

void EnemyBehaviour::LateUpdate() {
  UpdateSpineIK();
}

void EnemyBehaviour::ChangeState(EnemyBehaviourState* state) {
  // Entering the current state again is ignored, so its OnEnter does not run twice in a row.
  if (!state || state == currentState) return;
  if (currentState) currentState->OnExit();
  // Switched before OnEnter, so the entered state already sees itself as current; for the death
  // state IsAlive is false by then.
  currentState = state;
  currentState->OnEnter();
}

// --- Perception ---

PlayerBehaviour* EnemyBehaviour::Player() {
  // The player may be created after the soldier; pick it up once it exists.
  if (!player) player = PlayerBehaviour::instance;
  return player.Get();
}

Vec3 EnemyBehaviour::PlayerPosition() {
  PlayerBehaviour* p = Player();
  // Without a player this is the soldier's own position, which makes GetDistanceToPlayer return 0.
  // A distance of 0 alone therefore does not mean the player is near.
  return p ? p->GetTransform().Position() : GetTransform().Position();
}

float EnemyBehaviour::GetDistanceToPlayer() {
  return Engine::Math::Distance(GetTransform().Position(), PlayerPosition());
}

bool EnemyBehaviour::HasWaypoints() const {
  return !PatrollingSettings.Waypoints.empty();
}

bool EnemyBehaviour::IsPlayerNoticedByRaycast() {
  const int64_t frame = static_cast<int64_t>(Engine::Time::FrameCount());
  // On a frame that is not due the last answer stands, so several checks in one decision share it
  // without casting again.
  if (!SightCadence::Due(frame, cachedRaycastFrame, sightBeat)) return cachedIsPlayerRaycasted;
  // Cleared before the exits below, so a missing player or a blocked line leaves a stored false.
  cachedIsPlayerRaycasted = false;
  cachedRaycastFrame = frame;
  PlayerBehaviour* p = Player();
  if (!p) return false;
  // Aims one metre above the player's origin: a player at (4, 0, 9) is looked for at (4, 1, 9).
  playerPos = p->GetTransform().Position() + Vec3(0, 1, 0);
  Engine::GameObject* eye = VisionSettings.VisionPosition.Get();
  visionPos = eye ? eye->GetTransform().Position() : GetTransform().Position();
  playerRaycastHit = {};
  if (Engine::Physics::Linecast(visionPos, playerPos, playerRaycastHit, VisionSettings.VisionLayers,
                                Engine::QueryTriggerInteraction::Ignore) &&
      playerRaycastHit.collider) {
    // Something has to be hit, and the player decides whether that object counts as a sight of it.
    // A wall in between gives false, and so does a line that meets no collider at all.
    cachedIsPlayerRaycasted = p->IsSightOfPlayer(playerRaycastHit.collider->GetGameObject());
  }
  // Only the point, normal and distance are kept past this frame.
  playerRaycastHit.collider = nullptr;
  playerRaycastHit.rigidbody = nullptr;
  playerRaycastHit.gameObject = nullptr;
  return cachedIsPlayerRaycasted;
}

bool EnemyBehaviour::IsPlayerInFieldOfView() {
  const int64_t frame = static_cast<int64_t>(Engine::Time::FrameCount());
  // The angle is worked out once per frame; later calls in that frame reuse it, even if the body
  // has turned since.
  if (cachedFOVFrame == frame) return cachedIsPlayerInFOV;
  cachedFOVFrame = frame;
  cachedIsPlayerInFOV = false;
  if (!Player()) return false;
  const Vec3 toPlayer = PlayerPosition() - GetTransform().Position();
  // The angle is measured from straight ahead, so fov is the half-width of the cone: 60 accepts
  // the player up to 60 degrees to either side, 120 across.
  cachedIsPlayerInFOV = Engine::Math::Angle(toPlayer, GetTransform().Forward()) <= VisionSettings.fov;
  return cachedIsPlayerInFOV;
}

bool EnemyBehaviour::IsPlayerNoiseDetected() {
  PlayerBehaviour* p = Player();
  // Noise is compared as a radius around the player: with a noise of 20, a soldier 19 away hears
  // it and one exactly 20 away does not. Walls play no part.
  return p && p->Noise() > GetDistanceToPlayer();
}

bool EnemyBehaviour::CanChangeStateToSearch() {
  // Searching is for a player who is heard but not seen; once the sight line is clear, the chase
  // and attack checks take over.
  return !IsPlayerNoticedByRaycast() && IsPlayerNoiseDetected() &&
         GetDistanceToPlayer() <= MaxPlayerDetectionRadius &&
         AI_Behaviour.SearchSettings == Gunward::SearchSettings::Search;
}

bool EnemyBehaviour::CanChangeStateToChase() {
  const float d = GetDistanceToPlayer();
  // Hearing can stand in for the view cone, but the sight line is always required. With the
  // default radii this holds from 40 to 150 metres, both ends included.
  return (IsPlayerInFieldOfView() || IsPlayerNoiseDetected()) && IsPlayerNoticedByRaycast() &&
         OuterAttackRadius <= d && d <= MaxPlayerDetectionRadius &&
         AI_Behaviour.SearchSettings == Gunward::SearchSettings::Search;
}

bool EnemyBehaviour::CanChangeStateToAttack() {
  // Unlike search and chase, attacking does not depend on SearchSettings. With the default radii a
  // player 37 metres away meets neither this check nor the chase one, a gap that keeps a soldier
  // from flickering between the two at one border.
  return (IsPlayerInFieldOfView() || IsPlayerNoiseDetected()) && IsPlayerNoticedByRaycast() &&
         GetDistanceToPlayer() <= InnerAttackRadius;
}

bool EnemyBehaviour::IsPlayerLost() {
  return !IsPlayerNoticedByRaycast() || GetDistanceToPlayer() > MaxPlayerDetectionRadius;
}

// --- Damage and death ---

void EnemyBehaviour::OnBulletHit(PlayerBullet* bullet, float damageMultiplier) {
  if (!IsAlive() || !bullet) return;
  EnsureStates();
  // With 100 hit points, a bullet of 30 and a multiplier of 2, the first hit leaves 40 and the
  // second -20, which kills. The value is not clamped, so listeners of onHpChanged can read a
  // negative one.
  hp -= bullet->damage * damageMultiplier;
  onHpChanged.Invoke();
  if (Engine::ParticleSystem* blood = BloodEffect.Get()) {
    blood->GetTransform().SetPosition(bullet->GetTransform().Position());
    // Stopped first, so a hit during a running effect starts it afresh at the new spot.
    blood->Stop();
    blood->Play();
  }
  if (hp <= 0) ChangeState(deathState.get());
}

void EnemyBehaviour::OnGrenadeHit(AbstractGrenade* /*grenade*/) {
  if (!IsAlive()) return;
  EnsureStates();
  // Hit points stay as they were and onHpChanged is not raised; listeners learn of this death from
  // onDied.
  ChangeState(deathState.get());
}

void EnemyBehaviour::OnVehicleCollision() {
  PlayerBehaviour* p = Player();
  if (!p || !p->IsDrivingVehicle() || !IsAlive()) return;
  EnsureStates();
  ChangeState(deathState.get());
}

void EnemyBehaviour::OnExplosionHit(float blastDamage) {
  // A blast of zero or less is dropped here, so it can neither heal the soldier nor raise
  // onHpChanged.
  if (!IsAlive() || blastDamage <= 0) return;
  EnsureStates();
  hp -= blastDamage;
  onHpChanged.Invoke();
  if (hp <= 0) ChangeState(deathState.get());
}

void EnemyBehaviour::OnPlayerDied() {
  // Death is final: moving a dead soldier to another state would make IsAlive true again.
  if (!IsAlive()) return;
  EnsureStates();
  ChangeState(playerDiedState.get());
}

void EnemyBehaviour::HandleDeath() {
  if (EnemyCheck* check = EnemyCheck::instance.Get()) check->opponentHasDied();
  StoredKeys::totalenemykills.Add(1);
  // With the mover off, UpdateGravity returns early and no longer moves the body.
  if (Engine::CharacterController* mover = Mover()) mover->SetEnabled(false);
  if (Engine::NavMeshAgent* agent = Agent()) agent->SetEnabled(false);
  if (DeathSettings.IsRagdolled) {
    // The animator has to be off before physics takes the bones, or both would drive the same
    // pose.
    if (Engine::Animator* a = AnimatorOf()) a->SetEnabled(false);
    std::vector<Engine::Rigidbody*> bodies;
    GetGameObject().GetComponentsInChildren<Engine::Rigidbody>(bodies, true);
    for (Engine::Rigidbody* body : bodies) body->SetIsKinematic(false);
  } else {
    // These blends need Update to go on after death, which it does until the object is destroyed.
    SetForwardAnimatorParameter(0);
    SetStrafeAnimatorParameter(0);
    if (Engine::Animator* a = AnimatorOf()) a->SetTrigger(AnimatorParameters.DieHash);
  }
  for (const Engine::Handle<Engine::GameObject>& handle : DeathSettings.Items) {
    Engine::GameObject* item = handle.Get();
    if (!item) continue;
    // Detached with its world placement kept, so the item drops where it was held and is no longer
    // tied to the soldier's hierarchy.
    item->GetTransform().SetParent(nullptr, true);
    if (auto* body = item->GetComponent<Engine::Rigidbody>()) body->SetIsKinematic(false);
    Engine::Destroy(item, DeathSettings.EnemyDieTime);
  }
  // The soldier's own listeners hear of the death before the global event, which EnemyGenerator
  // uses to count its wave down.
  onDied.Invoke();
  Events::EnemyKilled.Call(this);
  // The whole visible life of the effect, so the last drops are not cut off.
  if (Engine::ParticleSystem* blood = BloodEffect.Get())
    Engine::Destroy(&blood->GetGameObject(), blood->TotalDuration());
  // Delayed, so the corpse and its components remain for EnemyDieTime seconds.
  Engine::Destroy(&GetGameObject(), DeathSettings.EnemyDieTime);
}

// --- Movement, animation and aiming ---

Engine::NavMeshAgent* EnemyBehaviour::Agent() const {
  return navMeshAgent.Get();
}
Engine::CharacterController* EnemyBehaviour::Mover() const {
  return characterController.Get();
}
Engine::Animator* EnemyBehaviour::AnimatorOf() const {
  return animator.Get();
}

void EnemyBehaviour::StopNavAgent() {
  if (Engine::NavMeshAgent* agent = Agent()) agent->SetIsStopped(true);
}

void EnemyBehaviour::ResumeNavAgent() {
  if (Engine::NavMeshAgent* agent = Agent()) agent->SetIsStopped(false);
}

void EnemyBehaviour::LookAtLerp(Vec3 lookAt, float lerp) {
  Engine::Transform& body = GetTransform();
  const Vec3 direction = lookAt - body.Position();
  // A point on the body itself (an agent without a path steers at its own feet) gives no
  // direction to turn to; the body keeps its heading.
  if (Engine::Math::SqrMagnitude(direction) < 1e-6f) return;
  const Engine::Quat from = body.Rotation();
  const Engine::Quat to = Engine::Math::LookRotation(direction);
  // The factor is a rate per second: with lerp 5 and a frame of 0.02 s the body covers a tenth of
  // the remaining turn, so it slows down as it nears the target.
  body.SetRotation(Engine::Math::Lerp(from, to, Engine::Time::DeltaTime() * lerp));
}

void EnemyBehaviour::SmoothParameter(ParameterBlend& blend, const std::string& name, float value) {
  Engine::Animator* a = AnimatorOf();
  if (!a) {
    blend.running = false;
    return;
  }
  // Only the address is kept, so the string must outlive the blend; both callers pass members of
  // AnimatorParameters.
  blend.name = &name;
  blend.from = a->GetFloat(name);
  blend.to = value;
  blend.start = Engine::Time::GameTimeAsDouble();
  blend.running = true;
}

void EnemyBehaviour::AdvanceParameterBlend(ParameterBlend& blend) {
  if (!blend.running) return;
  Engine::Animator* a = AnimatorOf();
  if (!a) {
    blend.running = false;
    return;
  }
  const float t = std::clamp(
      static_cast<float>(Engine::Time::GameTimeAsDouble() - blend.start) / ParameterBlendTime, 0.0f, 1.0f);
  // From 0 to 1, the parameter is at 0.5 after 0.15 s. Once the time is up t is clamped to 1, so
  // the target is written before the blend stops.
  a->SetFloat(*blend.name, blend.from + (blend.to - blend.from) * t);
  if (t >= 1) blend.running = false;
}

void EnemyBehaviour::SetForwardAnimatorParameter(float value) {
  SmoothParameter(forwardBlend_, AnimatorParameters.ForwardHash, value);
}

void EnemyBehaviour::SetStrafeAnimatorParameter(float value) {
  SmoothParameter(strafeBlend_, AnimatorParameters.StrafeHash, value);
}

void EnemyBehaviour::UpdateGravity() {
  Engine::CharacterController* mover = Mover();
  // A disabled mover is left alone, which is also the case after death.
  if (!mover || !mover->Enabled() || !mover->IsActiveAndEnabled()) return;
  if (mover->IsGrounded()) {
    fallSpeed = 0;
    return;
  }
  // The fall speed builds up frame after frame (a strafe step in between does not reset it).
  fallSpeed = std::min(0.0f, fallSpeed) + Engine::Physics::Gravity().y * Engine::Time::DeltaTime();
  // Frame time enters twice, once for speed and once for distance: with gravity -10 and frames of
  // 0.1 s, the speed goes to -1 and then -2, and the steps are -0.1 and -0.2.
  mover->Move(Vec3(0, fallSpeed * Engine::Time::DeltaTime(), 0));
}

void EnemyBehaviour::UpdateSpineIK() {
  if (!updateSpineIK) return;
  // A far soldier posed at half rate keeps its aim between poses too: the look-at overrides the
  // spine whole, so there is nothing to redo on a frame the animator skipped.
  if (Engine::Animator* a = animator.Get(); a && a->IsActiveAndEnabled() && !a->PosedThisFrame()) return;
  Engine::GameObject* spine = SettingsIK.Spine.Get();
  if (!spine) return;
  Engine::Transform& t = spine->GetTransform();
  // LookAt sets the rotation anew before the fixed offset is added in the bone's own axes, so the
  // offset does not pile up from frame to frame.
  t.LookAt(spineIKLookAt);
  t.Rotate(SettingsIK.SpineRotation, Engine::Space::Self);
}

// --- Validation ---

void EnemyBehaviour::OnValidate() {
  EnemyWeapon* weapon = WeaponSettings.Weapon.Get();
  if (WeaponSettings.TimeBeforeShot < 0 ||
      (weapon && WeaponSettings.TimeBeforeShot > weapon->ShootFrequency)) {
    // The weapon is read only for a delay that is not negative, and such a delay gets here only
    // when a weapon exists.
    WeaponSettings.TimeBeforeShot = WeaponSettings.TimeBeforeShot < 0 ? 0 : weapon->ShootFrequency;
    Engine::Log::Error(
        "TimeBeforeShot has to be more or equal 0 and less than EnemyWeapon.shootFrequency. It is a delay "
        "that used to stop Enemy from tracking player before shoot.");
  }
  if (InnerAttackRadius < 0) {
    InnerAttackRadius = 0;
    Engine::Log::Error("InnerAttackRadius must be more than 0.");
  }
  if (OuterAttackRadius < 0) {
    OuterAttackRadius = 0;
    Engine::Log::Error("OuterAttackRadius must be more than 0.");
  }
  // Runs after both radii are made non-negative. An inner radius of 50 with an outer one of 40
  // becomes 40 and 40.1.
  if (OuterAttackRadius <= InnerAttackRadius) {
    InnerAttackRadius = OuterAttackRadius;
    OuterAttackRadius = OuterAttackRadius + 0.1f;
    Engine::Log::Error("InnerAttackRadius must be less than OuterAttackRadius.");
  }
  // Comes last because it builds on the corrected radii: with 35 and 40, a detection radius of 30
  // is raised to 40.1.
  if (InnerAttackRadius >= MaxPlayerDetectionRadius || MaxPlayerDetectionRadius <= OuterAttackRadius) {
    MaxPlayerDetectionRadius = std::max(InnerAttackRadius, OuterAttackRadius) + 0.1f;
    Engine::Log::Error("MaxPlayerDetectionRadius must be more than InnerAttackRadius and OuterAttackRadius.");
  }
}

}  // namespace Gunward
