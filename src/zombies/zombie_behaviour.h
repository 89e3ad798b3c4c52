// ZombieBehaviour: the brain of one zombie. It walks a patrol route or stands idle, notices the
// player by sight and hearing, runs at them, strikes when within reach (the strike lands on the
// attack clip's "OnAttack" frame), takes damage from bullets, grenades and cars, and freezes when
// the player dies. One state object per state; the state objects live as long as the zombie.
//
// Sections of the implementation: zombie_behaviour.cpp (creation, perception, turning, gravity,
// damage, strike, death), zombie_states.cpp (the state objects).
#pragma once

#include "core/base.h"
#include "core/events.h"
#include "enemies/enemy_behaviour.h"
#include "platform/animation/animation_hash.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/physics/physics.h"
#include "player/sight_cadence.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {
class Animator;
class CharacterController;
class Collider;
class NavMeshAgent;
class ParticleSystem;
}  // namespace Engine

namespace Gunward {

class AbstractGrenade;
class PlayerBehaviour;
class PlayerBullet;
class ZombieBehaviour;

// One stop of a zombie's patrol route.
struct Waypoint {
  Engine::Handle<Engine::GameObject> Destination;  // where to walk; a waypoint without one is skipped
  float WaitTime = 0;                              // seconds to stand there before walking on
};

// Base of the zombie's state objects; every operation is empty here.
class ZombieBehaviourState {
 public:
  explicit ZombieBehaviourState(ZombieBehaviour* owner) : host(owner) {}
  virtual ~ZombieBehaviourState() = default;
  ZombieBehaviourState(const ZombieBehaviourState&) = delete;
  ZombieBehaviourState& operator=(const ZombieBehaviourState&) = delete;

  virtual void OnEnter() {}
  virtual void OnExit() {}
  virtual void OnUpdate() {}

 protected:
  ZombieBehaviour* host;  // the zombie that owns this state (it outlives its states)
};

class ZombieBehaviour : public Norvik::Core::Base {
 public:
  // Navigation speeds, metres per second.
  static constexpr float MaxWalkSpeed = 2.0f;
  static constexpr float MaxRunSpeed = 3.0f;
  // Metres: at or inside InnerAttackRadius a seen player is attacked; a chase needs at least
  // OuterAttackRadius. In between, neither begins, so an attacking zombie keeps attacking.
  static constexpr float InnerAttackRadius = 1.0f;
  static constexpr float OuterAttackRadius = 2.0f;
  static constexpr const char* forwardAnimParamSequenceID = "f";
  // Animator parameters: "Walk", "Run", "Attack" are booleans, "Death" is a trigger.
  static constexpr int32_t WalkHash = Engine::AnimHash("Walk");
  static constexpr int32_t RunHash = Engine::AnimHash("Run");
  static constexpr int32_t AttackHash = Engine::AnimHash("Attack");
  static constexpr int32_t DeathHash = Engine::AnimHash("Death");
  // Hit points of a fresh zombie (the health bar shows hp / StartHP).
  static constexpr float StartHP = 100;

  // Per-object settings.
  float fov = 60;                    // degrees either side of forward
  float playerDetectionRadius = 75;  // metres; beyond it the player is not chased and is lost
  Engine::Handle<Engine::GameObject> visionPosition;   // eye point; none: 1.6 m above the feet
  uint32_t visionLayers = 1;                           // layers the sight line can hit
  float damage = 5;                                    // hit points taken from the player per strike
  float AttackSphereRadius = 0.3f;                     // metres
  Engine::Vec3 AttackSphereOffset{0, 1, 1};            // strike sphere centre, in the zombie's own frame
  std::vector<Waypoint> waypoints;                     // patrol route, visited cyclically
  Engine::Handle<Engine::ParticleSystem> bloodEffect;  // optional; played where a bullet hits
  float dieTime = 20;                                  // seconds before the body is removed

  // The soldier's kind of notification, so that the health bars of both listen alike.
  EnemyNotification onHpChanged;  // after every change of the hit points
  EnemyNotification onDied;       // once, when the zombie dies

  float GetHP() const { return hp; }
  // True until the zombie has entered its death state.
  bool IsAlive() const;

  // A player bullet hit one of the zombie's hit boxes. Ignored once dead.
  void OnBulletHit(PlayerBullet* bullet, float damageMultiplier);
  // Inside a grenade's blast: dies at once.
  void OnGrenadeHit(AbstractGrenade* grenade);
  // A car touched the zombie: it dies only while the player is driving.
  void OnVehicleCollision();
  // An exploding car's blast reached the zombie: blastDamage hit points. Ignored once dead.
  void OnExplosionHit(float blastDamage);
  // The strike frame of the attack clip: hurts the player at most once if they are inside the
  // strike sphere.
  void OnAttack();
  // The player died: a living zombie stands still for the rest of the level.
  void OnPlayerDied();
  // Clamps playerDetectionRadius and dieTime to at least 0.
  void ValidateSettings();

  // Engine hooks.
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // The state objects, one per state. Empty before Awake.
  class IdleState;
  class PatrolState;
  class SearchState;
  class ChaseState;
  class AttackState;
  class DeathState;
  class PlayerDiedState;
  // Where the zombie looks: turned as a soldier turns (toward the point, up and down included),
  // while the body keeps only the heading of it and stays upright. Its forward is the view cone's.
  Engine::Quat Look() const;

  ZombieBehaviourState* CurrentState() const { return currentState; }
  ZombieBehaviourState* GetIdleState() const;
  ZombieBehaviourState* GetPatrolState() const;
  ZombieBehaviourState* GetSearchState() const;
  ZombieBehaviourState* GetChaseState() const;
  ZombieBehaviourState* GetAttackState() const;
  ZombieBehaviourState* GetDeathState() const;
  ZombieBehaviourState* GetPlayerDiedState() const;

  ZombieBehaviour();
  ~ZombieBehaviour() override;

 private:
  // Exits the current state and enters next; nothing when next is already current.
  void ChangeState(ZombieBehaviourState* next);
  void InitializeStartState();
  // Turns the body toward a point (about the vertical axis), blending by frame time × lerp.
  void LookAtLerp(Engine::Vec3 lookAt, float lerp);
  float lookPitch_ = 0;  // degrees, positive looking down; the heading is the body's
  void SetAnimatorBool(int32_t id, bool value);
  void StopNavAgent();
  void ResumeNavAgent();
  void SetNavDestination(Engine::Vec3 target);
  void SetNavSpeed(float speed);
  Engine::Vec3 NavSteeringTarget() const;
  Engine::Vec3 NavDestination() const;
  // True when the agent has come to the end of its path (also one that ends short of an
  // unreachable target) or has no path to follow.
  bool NavArrived(float within) const;
  PlayerBehaviour* Player();
  Engine::Vec3 PlayerPosition();
  float GetDistanceToPlayer();
  bool HasWaypoints() const { return !waypoints.empty(); }
  bool IsPlayerNoticedByRaycast();
  bool IsPlayerNoiseDetected();
  bool IsPlayerInFieldOfView();
  bool CanChangeStateToSearch();
  bool CanChangeStateToChase();
  bool CanChangeStateToAttack();
  void UpdateGravity();
  // Hands one strike to the player's zombie-hit operation.
  void HurtPlayer(PlayerBehaviour& target);

  Engine::Handle<Engine::Animator> animator;
  Engine::Handle<Engine::CharacterController> characterController;
  Engine::Handle<Engine::NavMeshAgent> navMeshAgent;
  Engine::Handle<PlayerBehaviour> player;

  ZombieBehaviourState* currentState = nullptr;
  std::unique_ptr<IdleState> idleState;
  std::unique_ptr<PatrolState> patrolState;
  std::unique_ptr<SearchState> searchState;
  std::unique_ptr<ChaseState> chaseState;
  std::unique_ptr<AttackState> attackState;
  std::unique_ptr<DeathState> deathState;
  std::unique_ptr<PlayerDiedState> playerDiedState;

  float hp = StartHP;

  // Perception, computed at most once per frame.
  bool cachedIsPlayerRaycasted = false;
  int64_t cachedRaycastFrame = -1;
  SightCadence::Beat sightBeat;  // which frames this one looks for the player on
  Engine::Vec3 visionPos{0, 0, 0};
  Engine::Vec3 playerPos{0, 0, 0};
  Engine::RaycastHit playerRaycastHit;  // only valid during the frame it was taken
  bool cachedIsPlayerInFOV = false;
  int64_t cachedFOVFrame = -1;

  bool subscribed_ = false;
  std::vector<Engine::Collider*> strikeHits_;  // reused by every strike
};

}  // namespace Gunward
