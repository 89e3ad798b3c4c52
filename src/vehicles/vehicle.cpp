// The car's occupancy, engine sound and contacts.
#include "vehicles/vehicle.h"

#include "core/events.h"
#include "enemies/enemy_behaviour.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "vehicles/wheel_drive.h"
#include "zombies/zombie_behaviour.h"

#include <algorithm>
#include <cmath>

namespace Gunward {

using Norvik::Events;

// Ties the engine sound and the brake to whether the player is in the car, and turns contacts with
// soldiers and zombies into OnVehicleCollision calls. PlayerGetIn and PlayerGetOut set
// isPlayerIn_, which the pitch routine and the resume handler read. Collision and trigger
// callbacks both go through HitCharacter, which asks IsRunningInto before striking. Trigger
// contacts also stay in touching_, and FixedUpdate tries them again. Awake has to come first, as
// it fills the body and motor handles the rest relies on.
void Vehicle::Awake() {
  _rigidbody = GetComponent<Engine::Rigidbody>();
  _wheelDrive = GetComponent<WheelDrive>();
  touching_.reserve(8);
  Events::GamePaused.Subscribe(this, &Vehicle::OnGamePaused);
  Events::GameResumed.Subscribe(this, &Vehicle::OnGameResumed);
  Events::GameFinished.Subscribe(this, &Vehicle::OnGameFinished);
}

void Vehicle::OnDestroy() {
  Events::GamePaused.Unsubscribe(this, &Vehicle::OnGamePaused);
  Events::GameResumed.Unsubscribe(this, &Vehicle::OnGameResumed);
  Events::GameFinished.Unsubscribe(this, &Vehicle::OnGameFinished);
}

void Vehicle::PlayerGetIn() {
  isPlayerIn_ = true;
  if (Engine::AudioSource* s = idleSound.Get()) s->Play();
  if (WheelDrive* drive = _wheelDrive.Get()) drive->DeactivateBrake();
  // A routine from the last drive ends only when it next wakes and finds isPlayerIn_ false, so
  // getting out and straight back in could leave two running.
  StopCoroutine(pitchRoutine_);
  pitchRoutine_ = StartCoroutine(EnginePitchRoutine());
}

void Vehicle::PlayerGetOut() {
  // Clearing the flag is also what ends EnginePitchRoutine, at its next check.
  isPlayerIn_ = false;
  if (Engine::AudioSource* s = idleSound.Get()) s->Stop();
  if (WheelDrive* drive = _wheelDrive.Get()) drive->Brake();
}

float Vehicle::EnginePitch(float speed) {
  // 10 m/s gives 1.5; from 20 m/s on the pitch stays at 2.
  return std::min(2.0f, 1.0f + 0.05f * speed);
}

float Vehicle::Speed() const {
  const Engine::Rigidbody* body = _rigidbody.Get();
  return body ? Engine::Math::Magnitude(body->Velocity()) : 0.0f;
}

Engine::Routine Vehicle::EnginePitchRoutine() {
  while (isPlayerIn_) {
    Engine::AudioSource* s = idleSound.Get();
    if (!s) break;
    s->SetPitch(EnginePitch(Speed()));
    co_await Engine::NextFrame{};
  }
}

void Vehicle::OnGamePaused() {
  if (Engine::AudioSource* s = idleSound.Get()) s->Stop();
}

void Vehicle::OnGameResumed() {
  if (!isPlayerIn_) return;
  if (Engine::AudioSource* s = idleSound.Get()) s->Play();
}

void Vehicle::OnGameFinished() {
  if (Engine::AudioSource* s = idleSound.Get()) s->Stop();
}

// --- Contacts ---

bool Vehicle::IsRunningInto(const Engine::GameObject& node) const {
  const Engine::Rigidbody* body = _rigidbody.Get();
  if (!body) return false;
  Engine::Vec3 to = node.GetTransform().Position() - GetTransform().Position();
  // Only the horizontal direction counts, so a height difference between the two origins does not
  // dilute the closing speed.
  to.y = 0;
  // With the origins on top of each other there is no direction to normalise, so it counts as a
  // hit.
  if (Engine::Math::SqrMagnitude(to) < 1e-6f) return true;
  to = Engine::Math::Normalized(to);
  // Only the part of the velocity towards the character counts: 3 m/s at 60 degrees off gives 1.5,
  // short of the default 2.
  if (Engine::Math::Dot(body->Velocity(), to) >= minKillSpeed) return true;
  // Held against someone with the pedal down: the car pushes, however slowly it moves.
  const WheelDrive* drive = _wheelDrive.Get();
  // Less than a tenth of maxTorque counts as no pedal: with a maximum of 300, a torque of 29 does
  // not push.
  if (!drive || drive->maxTorque <= 0 || std::fabs(drive->torque) < 0.1f * drive->maxTorque) return false;
  const Engine::Vec3 pushed = GetTransform().Forward() * (drive->torque > 0 ? 1.0f : -1.0f);
  // Above 0.5 means within about 60 degrees of the way the motor pushes, which is backwards for
  // negative torque.
  return Engine::Math::Dot(pushed, to) > 0.5f;
}

bool Vehicle::HitCharacter(Engine::GameObject& node) {
  if (auto* enemy = node.GetComponentInParent<EnemyBehaviour>()) {
    if (enemy->IsAlive() && IsRunningInto(enemy->GetGameObject())) enemy->OnVehicleCollision();
    // True even if nothing was struck, so that OnTriggerEnter remembers someone touched too
    // slowly.
    return true;
  }
  if (auto* zombie = node.GetComponentInParent<ZombieBehaviour>()) {
    if (zombie->IsAlive() && IsRunningInto(zombie->GetGameObject())) zombie->OnVehicleCollision();
    return true;
  }
  return false;
}

void Vehicle::OnCollisionEnter(const Engine::Collision& collision) {
  if (collision.collider) HitCharacter(collision.collider->GetGameObject());
}

void Vehicle::OnTriggerEnter(Engine::Collider& other) {
  Engine::GameObject& node = other.GetGameObject();
  if (!HitCharacter(node)) return;
  const Engine::Handle<Engine::GameObject> h(&node);
  // A node is listed once, however many of its colliders enter.
  if (std::find(touching_.begin(), touching_.end(), h) == touching_.end()) touching_.push_back(h);
}

void Vehicle::OnTriggerExit(Engine::Collider& other) {
  const Engine::Handle<Engine::GameObject> h(&other.GetGameObject());
  touching_.erase(std::remove(touching_.begin(), touching_.end(), h), touching_.end());
}

void Vehicle::FixedUpdate() {
  if (touching_.empty()) return;
  touching_.erase(std::remove_if(touching_.begin(), touching_.end(), [](const auto& h) { return !h.Get(); }),
                  touching_.end());
  // Handles are re-read each time: a death may remove or change what is listed.
  for (size_t i = 0; i < touching_.size(); ++i)
    if (Engine::GameObject* g = touching_[i].Get()) HitCharacter(*g);
}

}  // namespace Gunward
