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

namespace Gunward {

using Norvik::Events;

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
  StopCoroutine(pitchRoutine_);
  pitchRoutine_ = StartCoroutine(EnginePitchRoutine());
}

void Vehicle::PlayerGetOut() {
  isPlayerIn_ = false;
  if (Engine::AudioSource* s = idleSound.Get()) s->Stop();
  if (WheelDrive* drive = _wheelDrive.Get()) drive->Brake();
}

float Vehicle::EnginePitch(float speed) {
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

bool Vehicle::HitCharacter(Engine::GameObject& node) {
  if (auto* enemy = node.GetComponentInParent<EnemyBehaviour>()) {
    enemy->OnVehicleCollision();
    return true;
  }
  if (auto* zombie = node.GetComponentInParent<ZombieBehaviour>()) {
    zombie->OnVehicleCollision();
    return true;
  }
  return false;
}

void Vehicle::OnCollisionEnter(const Engine::Collision& collision) {
  if (Speed() < minKillSpeed || !collision.collider) return;
  HitCharacter(collision.collider->GetGameObject());
}

void Vehicle::OnTriggerEnter(Engine::Collider& other) {
  Engine::GameObject& node = other.GetGameObject();
  if (!node.GetComponentInParent<EnemyBehaviour>() && !node.GetComponentInParent<ZombieBehaviour>()) return;
  const Engine::Handle<Engine::GameObject> h(&node);
  if (std::find(touching_.begin(), touching_.end(), h) == touching_.end()) touching_.push_back(h);
  if (Speed() >= minKillSpeed) HitCharacter(node);
}

void Vehicle::OnTriggerExit(Engine::Collider& other) {
  const Engine::Handle<Engine::GameObject> h(&other.GetGameObject());
  touching_.erase(std::remove(touching_.begin(), touching_.end(), h), touching_.end());
}

void Vehicle::FixedUpdate() {
  if (touching_.empty()) return;
  touching_.erase(std::remove_if(touching_.begin(), touching_.end(), [](const auto& h) { return !h.Get(); }),
                  touching_.end());
  if (Speed() < minKillSpeed) return;
  // Handles are re-read each time: a death may remove or change what is listed.
  for (size_t i = 0; i < touching_.size(); ++i)
    if (Engine::GameObject* g = touching_[i].Get()) HitCharacter(*g);
}

}  // namespace Gunward
