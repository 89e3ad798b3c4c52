// Detecting a car in reach, getting in and out, the seat, and the place beside the car on leaving.
#include "vehicles/player_vehicle_ability.h"

#include "core/events.h"
#include "platform/core/layers.h"
#include "platform/physics/physics.h"
#include "player/layers.h"
#include "player/player_behaviour.h"
#include "vehicles/vehicle.h"
#include "vehicles/vehicle_hp.h"

#include <array>
#include <cmath>

namespace Gunward {

using Engine::Vec3;
using Norvik::Events;

namespace {

// The standing player's capsule, with a little room to spare.
constexpr float StandRadius = 0.4f;
constexpr float StandHeight = 1.8f;
// How far above the stand point the player is let go (they drop onto the ground from there).
constexpr float StandRaise = 1.5f;
// How far below a spot the ground may lie for the player to be put there.
constexpr float MaxDrop = 2.5f;
// Ground steeper than this (degrees) is not a place to stand.
constexpr float MaxSlope = 45.0f;

// Everything a standing player would be inside of: the level, cars and other characters' capsules
// (their hit boxes sit within those), but not the player's own capsule or the interface.
uint32_t BlockingLayers() {
  uint32_t mask = Engine::LayerMask::AllLayers;
  mask &= ~(1u << Layers::PlayerLayer);
  mask &= ~(1u << Layers::EnemyDamagableLayer);
  mask &= ~(1u << Engine::LayerMask::UI);
  mask &= ~(1u << Layers::GrenadeLayer);
  return mask;
}

bool Fits(Vec3 feet) {
  const Vec3 a = feet + Vec3(0, StandRadius + 0.05f, 0);
  const Vec3 b = feet + Vec3(0, StandHeight - StandRadius, 0);
  return !Engine::Physics::CheckCapsule(a, b, StandRadius, BlockingLayers(),
                                        Engine::QueryTriggerInteraction::Ignore);
}

// The walkable ground under a spot, searched from `above` metres over it down to MaxDrop below.
bool GroundUnder(Vec3 spot, float above, Vec3& ground) {
  Engine::RaycastHit hit;
  const Vec3 from = spot + Vec3(0, above, 0);
  if (!Engine::Physics::Raycast(from, Vec3(0, -1, 0), hit, above + MaxDrop, BlockingLayers(),
                                Engine::QueryTriggerInteraction::Ignore))
    return false;
  if (hit.normal.y < std::cos(MaxSlope * Engine::Math::Deg2Rad)) return false;
  ground = hit.point;
  return true;
}

// How high above the ground at a spot a leaving player can be let go: StandRaise where the space
// above is clear (the player's capsule passes through everything for a moment after leaving, so it
// must not start at the ground), less under a low ceiling.
float Headroom(Vec3 ground) {
  for (float raise : {StandRaise, StandRaise * 0.5f, 0.05f})
    if (Fits(ground + Vec3(0, raise, 0)) && Fits(ground + Vec3(0, raise * 0.5f, 0))) return raise;
  return 0.05f;
}

}  // namespace

void PlayerVehicleAbility::Awake() {
  Events::UseVehicleRequested.Subscribe(this, &PlayerVehicleAbility::OnUseVehicleRequested);
}

void PlayerVehicleAbility::OnDestroy() {
  Events::UseVehicleRequested.Unsubscribe(this, &PlayerVehicleAbility::OnUseVehicleRequested);
}

PlayerBehaviour* PlayerVehicleAbility::Player() const {
  return GetComponent<PlayerBehaviour>();
}

void PlayerVehicleAbility::Update() {
  if (_isDriving)
    UpdatePlayerPositionInVehicle();
  else
    CheckVehicleDetection();
}

void PlayerVehicleAbility::UpdatePlayerPositionInVehicle() {
  Vehicle* car = currentVechicleBehaviour.Get();
  if (!car) {
    // The car went away under the player (its level was switched off): back on foot where they are.
    GetOutVehicle();
    return;
  }
  const Engine::GameObject* seat = car->playerSit.Get();
  const Engine::Transform& at = seat ? seat->GetTransform() : car->GetTransform();
  GetTransform().SetPositionAndRotation(at.Position(), at.Rotation());
}

void PlayerVehicleAbility::CheckVehicleDetection() {
  const bool found = CheckNearbyVehicles();
  if (found && !_isCarDetected) {
    _isCarDetected = true;
    Events::PlayerDetectVehicle.Call();
  } else if (!found && _isCarDetected) {
    _isCarDetected = false;
    Events::PlayerUndetectVehicle.Call();
  }
}

bool PlayerVehicleAbility::CheckNearbyVehicles() const {
  const PlayerBehaviour* player = Player();
  const Engine::GameObject* looked = player ? player->FireHitObject() : nullptr;
  if (!looked) return false;
  const Vehicle* car = looked->GetComponentInParent<Vehicle>();
  if (!car) return false;
  if (Engine::Math::Distance(GetTransform().Position(), looked->GetTransform().Position()) >
      minVehicleDistance)
    return false;
  // Whether the car has blown up is asked of the car itself, whichever part of it is looked at.
  if (const auto* hp = looked->GetComponent<VehicleHP>(); hp && hp->WasExplode()) return false;
  if (const auto* hp = car->GetComponent<VehicleHP>(); hp && hp->WasExplode()) return false;
  return true;
}

bool PlayerVehicleAbility::CanGetIn() const {
  const PlayerBehaviour* p = Player();
  return p && p->IsAlive() && !p->IsThrowingGrenade() && !p->IsReloading() && !p->IsSwapingWeapon() &&
         !p->IsWeaponChangePending();
}

void PlayerVehicleAbility::OnUseVehicleRequested() {
  if (_isDriving) {
    GetOutVehicle();
    return;
  }
  if (!_isCarDetected || !CanGetIn()) return;
  GetInVehicle();
}

void PlayerVehicleAbility::GetInVehicle() {
  PlayerBehaviour* player = Player();
  const Engine::GameObject* looked = player ? player->FireHitObject() : nullptr;
  Vehicle* car = looked ? looked->GetComponentInParent<Vehicle>() : nullptr;
  if (!car) return;
  if (const auto* hp = car->GetComponent<VehicleHP>(); hp && hp->WasExplode()) return;
  currentVechicleBehaviour = car;
  _isDriving = true;
  car->PlayerGetIn();
  if (hideSkinWhileDriving)
    if (Engine::GameObject* body = skin.Get()) body->SetActive(false);
  player->SetIsDrivingVehicle(true);
  player->SetDrivingVehicle(&car->GetGameObject());
  UpdatePlayerPositionInVehicle();
  Events::PlayerGetInVehicle.Call();
}

void PlayerVehicleAbility::GetOutVehicle() {
  if (!_isDriving) return;
  Vehicle* car = currentVechicleBehaviour.Get();
  if (car) car->PlayerGetOut();
  _isDriving = false;
  if (car) {
    const Engine::GameObject* stand = car->playerStand.Get();
    const Engine::Transform& at = stand ? stand->GetTransform() : car->GetTransform();
    const float yaw = Engine::Math::EulerAngles(at.Rotation()).y;
    GetTransform().SetPositionAndRotation(FindStandingPlace(*car, at.Position()),
                                          Engine::Math::Euler(0, yaw, 0));
  } else {
    GetTransform().SetRotation(
        Engine::Math::Euler(0, Engine::Math::EulerAngles(GetTransform().Rotation()).y, 0));
  }
  if (hideSkinWhileDriving)
    if (Engine::GameObject* body = skin.Get()) body->SetActive(true);
  if (PlayerBehaviour* player = Player()) {
    player->SetIsDrivingVehicle(false);
    player->SetDrivingVehicle(nullptr);
  }
  Events::PlayerGetOutVehicle.Call();
}

Vec3 PlayerVehicleAbility::FindStandingPlace(const Vehicle& car, Vec3 standPoint) {
  Vec3 ground;
  const Vec3 raised = standPoint + Vec3(0, StandRaise, 0);
  if (GroundUnder(standPoint, 0.5f, ground) && Fits(ground) && Fits(raised)) return raised;
  // Spots around the car, in its own frame (x right, z forward): beside the doors, behind, ahead,
  // then a step further out. The one nearest the stand point where a player fits on the ground wins.
  static constexpr std::array<Engine::Vec2, 18> Around = {{{-1.7f, 0},
                                                           {-1.7f, 1.2f},
                                                           {-1.7f, -1.2f},
                                                           {1.7f, 0},
                                                           {1.7f, 1.2f},
                                                           {1.7f, -1.2f},
                                                           {0, -3.2f},
                                                           {0, 3.2f},
                                                           {-2.8f, 0},
                                                           {2.8f, 0},
                                                           {-2.4f, -3.0f},
                                                           {2.4f, -3.0f},
                                                           {-2.4f, 3.0f},
                                                           {2.4f, 3.0f},
                                                           {0, -4.4f},
                                                           {0, 4.4f},
                                                           {-3.8f, 0},
                                                           {3.8f, 0}}};
  const Engine::Transform& t = car.GetTransform();
  const Engine::Quat heading = Engine::Math::Euler(0, Engine::Math::EulerAngles(t.Rotation()).y, 0);
  bool found = false;
  Vec3 best = raised;
  float bestDistance = 0;
  for (const Engine::Vec2& o : Around) {
    const Vec3 spot = t.Position() + Engine::Math::Rotate(heading, Vec3(o.x, 0, o.y));
    if (!GroundUnder(spot, 2.0f, ground) || !Fits(ground + Vec3(0, 0.05f, 0))) continue;
    const Vec3 feet = ground + Vec3(0, Headroom(ground), 0);
    const float d = Engine::Math::Distance(feet, standPoint);
    if (!found || d < bestDistance) {
      found = true;
      best = feet;
      bestDistance = d;
    }
  }
  return best;
}

}  // namespace Gunward
