// EnemyBehaviour: the brain of one enemy soldier. It perceives the player by sight (view cone and
// line of sight) and hearing, runs one state object per state (idle, patrol, search, chase,
// attack or strafing attack, death, and frozen after the player died), aims and fires its weapon,
// takes damage from bullets, grenades and cars, and on death reports the kill.
//
// It drives three facilities on its own object: the navigation agent, the character mover and the
// animator. Sections of the implementation: enemy_behaviour.cpp (creation, perception, damage,
// death, turning, gravity, spine, validation), enemy_states.cpp (the state objects).
#pragma once

#include "core/base.h"
#include "core/events.h"
#include "enemies/enemy_settings.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/physics/physics.h"
#include "player/sight_cadence.h"

#include <memory>
#include <string_view>
#include <vector>

namespace Engine {
class Animator;
class CharacterController;
class NavMeshAgent;
class ParticleSystem;
}  // namespace Engine

namespace Gunward {

class AbstractGrenade;
class PlayerBehaviour;
class PlayerBullet;

// A notification without arguments that several listeners subscribe to (the health bar listens to
// a soldier's hit points and death). Handlers removed while it runs are skipped.
class EnemyNotification {
 public:
  void Subscribe(const Norvik::Handler<>& handler) { handlers_.push_back(handler); }
  void Unsubscribe(const Norvik::Handler<>& handler);
  void Invoke();
  template <class C, class M>
  void Subscribe(C* target, M method) {
    Subscribe(Norvik::Handler<>(target, method));
  }
  template <class C, class M>
  void Unsubscribe(C* target, M method) {
    Unsubscribe(Norvik::Handler<>(target, method));
  }
  std::size_t Count() const;

 private:
  std::vector<Norvik::Handler<>> handlers_;
};

class EnemyBehaviour : public Norvik::Core::Base {
 public:
  static constexpr float MaxRunSpeed = 5.0f;          // navigation speed, metres per second
  static constexpr float MaxRunAcceleration = 20.0f;  // metres per second squared
  static constexpr const char* forwardAnimParamSequenceID = "f";
  static constexpr const char* strafeAnimParamSequenceID = "s";
  static constexpr float StartHP = 100;

  // Settings.
  EnemyVisionSettings VisionSettings;
  EnemyPatrollingSettings PatrollingSettings;
  EnemyWeaponSettings WeaponSettings;
  EnemyDeathSettings DeathSettings;
  EnemyAIBehaviour AI_Behaviour;
  EnemySettingsIK SettingsIK;
  float InnerAttackRadius = 35;                        // metres: at or inside, a seen player is attacked
  float OuterAttackRadius = 40;                        // metres: at or beyond, a seen player is chased
  float MaxPlayerDetectionRadius = 150;                // metres: beyond, the player is ignored or lost
  Engine::Handle<Engine::ParticleSystem> BloodEffect;  // played where a bullet hits; optional

  // Raised after every change of the hit points, and once on death.
  EnemyNotification onHpChanged;
  EnemyNotification onDied;

  float GetHP() const { return hp; }
  bool IsAlive() const;
  // Class name of the current state ("PatrolState"); "None" before the soldier has started.
  std::string_view State() const;

  // A player bullet hit one of the soldier's hit boxes; damage = bullet damage x multiplier.
  void OnBulletHit(PlayerBullet* bullet, float damageMultiplier);
  // The soldier is inside a grenade's blast: it dies at once.
  void OnGrenadeHit(AbstractGrenade* grenade);
  // A car touched the soldier: it dies when the player is at the wheel.
  void OnVehicleCollision();
  // An exploding car's blast reached the soldier: blastDamage hit points. Ignored once dead.
  void OnExplosionHit(float blastDamage);

  // Corrects out-of-range settings and logs what was wrong (the editor's validation).
  void OnValidate();

  // Engine hooks.
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;

  // The state objects: one per state, owned by the soldier.
  class EnemyBehaviourState {
   public:
    explicit EnemyBehaviourState(EnemyBehaviour& owner) : host(&owner) {}
    virtual ~EnemyBehaviourState() = default;
    virtual void OnEnter() {}
    virtual void OnExit() {}
    virtual void OnUpdate() {}
    virtual const char* Name() const = 0;

   protected:
    EnemyBehaviour* host;  // the owner outlives its states
  };
  class IdleState;
  class PatrolState;
  class SearchState;
  class ChaseState;
  class AttackState;
  class StrafeAttackState;
  class DeathState;
  class PlayerDiedState;

 private:
  friend class EnemyBehaviourDebugFriend;

  void ChangeState(EnemyBehaviourState* state);
  // Makes the state objects on first need (the attack state follows AI_Behaviour.AttackMotion).
  void EnsureStates();
  // The player, picked up from PlayerBehaviour::instance while not known yet; null without one.
  PlayerBehaviour* Player();
  void InitializeStartState();
  void LookAtLerp(Engine::Vec3 lookAt, float lerp);
  void SetForwardAnimatorParameter(float value);
  void SetStrafeAnimatorParameter(float value);
  // A linear 0.3 s blend of an animator float to the value, in game time; a new value restarts it
  // from where the parameter is. Kept in the soldier rather than a tween, so it allocates nothing.
  struct ParameterBlend {
    const std::string* name = nullptr;
    float from = 0, to = 0;
    double start = 0;
    bool running = false;
  };
  static constexpr float ParameterBlendTime = 0.3f;
  void SmoothParameter(ParameterBlend& blend, const std::string& name, float value);
  void AdvanceParameterBlend(ParameterBlend& blend);
  ParameterBlend forwardBlend_, strafeBlend_;
  void StopNavAgent();
  void ResumeNavAgent();
  float GetDistanceToPlayer();
  bool HasWaypoints() const;
  bool IsPlayerNoticedByRaycast();
  bool IsPlayerNoiseDetected();
  bool IsPlayerInFieldOfView();
  bool CanChangeStateToSearch();
  bool CanChangeStateToChase();
  bool CanChangeStateToAttack();
  // True when the player is out of sight or beyond MaxPlayerDetectionRadius.
  bool IsPlayerLost();
  void UpdateGravity();
  void UpdateSpineIK();
  void OnPlayerDied();
  void HandleDeath();
  Engine::Vec3 PlayerPosition();
  // The agent, the mover and the animator, or null when the soldier has none (or they are gone).
  Engine::NavMeshAgent* Agent() const;
  Engine::CharacterController* Mover() const;
  Engine::Animator* AnimatorOf() const;

  EnemyAnimationParameters AnimatorParameters;
  Engine::Handle<Engine::Animator> animator;
  Engine::Handle<Engine::CharacterController> characterController;
  Engine::Handle<Engine::NavMeshAgent> navMeshAgent;
  Engine::Handle<PlayerBehaviour> player;

  EnemyBehaviourState* currentState = nullptr;
  std::unique_ptr<EnemyBehaviourState> idleState;
  std::unique_ptr<EnemyBehaviourState> patrolState;
  std::unique_ptr<EnemyBehaviourState> searchState;
  std::unique_ptr<EnemyBehaviourState> chaseState;
  std::unique_ptr<EnemyBehaviourState> attackState;
  std::unique_ptr<EnemyBehaviourState> deathState;
  std::unique_ptr<EnemyBehaviourState> playerDiedState;

  float hp = StartHP;
  bool updateSpineIK = false;
  Engine::Vec3 spineIKLookAt{0, 0, 0};
  // Downward speed accumulated while the mover is in the air, metres per second (<= 0).
  float fallSpeed = 0;
  bool subscribed = false;

  // Perception caches: sight line and view cone are evaluated at most once per frame.
  bool cachedIsPlayerRaycasted = false;
  int64_t cachedRaycastFrame = -1;
  SightCadence::Beat sightBeat;  // which frames this one looks for the player on
  Engine::RaycastHit playerRaycastHit;
  Engine::Vec3 playerPos{0, 0, 0};
  Engine::Vec3 visionPos{0, 0, 0};
  bool cachedIsPlayerInFOV = false;
  int64_t cachedFOVFrame = -1;
};

}  // namespace Gunward
