// Grenades: the fuse, the hold in hand, the throw, the explosion and its effect on what it reaches,
// the fuse read-out and the predicted arc.
#include "player/grenades.h"

#include "core/events.h"
#include "core/object_pools.h"
#include "enemies/enemy_behaviour.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/ui/graphic.h"
#include "player/player_behaviour.h"
#include "vehicles/vehicle_hp.h"
#include "zombies/zombie_behaviour.h"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>

namespace Gunward {

using Engine::Vec3;
using Norvik::Events;

// --- AbstractGrenade ---

void AbstractGrenade::Awake() {
  // Gives the read-out a full fuse to show before OnReady starts the countdown.
  currentDelay = delay;
  reached_.reserve(64);
}

// Resets a grenade that has burst. One that has not, as on its first activation, returns at once
// and keeps the state it has.
void AbstractGrenade::OnEnable() {
  if (!exploded_) return;
  exploded_ = false;
  isInHand = false;
  currentDelay = delay;
  if (Engine::ParticleSystem* effect = explosionParticle.Get()) effect->Stop(true);
  SetShown(true);
}

void AbstractGrenade::SetShown(bool shown) {
  // One scratch list per thread, shared by the grenades so that hiding or showing does not build a
  // new vector; it is cleared first because it still holds the previous grenade's renderers.
  static thread_local std::vector<Engine::MeshRenderer*> renderers;
  renderers.clear();
  GetGameObject().GetComponentsInChildren(renderers, true);
  for (Engine::MeshRenderer* r : renderers) r->SetEnabled(shown);
  if (auto* collider = GetComponent<Engine::Collider>()) collider->SetEnabled(shown);
  if (Engine::Rigidbody* body = Body()) {
    // Drops the speed of the throw, so a reused grenade does not start its next life with it.
    if (!shown) body->SetVelocity({0, 0, 0});
    body->SetIsKinematic(!shown);
  }
  if (auto* self = dynamic_cast<PlayerGrenade*>(this))
    if (Engine::Text* text = self->infoText.Get()) {
      // The read-out's canvas sits under the grenade.
      Engine::Transform* canvas = text->GetTransform().Parent();
      (canvas ? canvas->GetGameObject() : text->GetGameObject()).SetActive(shown);
    }
}

Engine::Rigidbody* AbstractGrenade::Body() const {
  return GetComponent<Engine::Rigidbody>();
}

// The grenade must already be under its hand node, because the local placement read here is
// relative to the parent and FixedUpdate writes it back on each physics step.
void AbstractGrenade::OnReady() {
  isInHand = true;
  Engine::Transform& t = GetTransform();
  localPos = t.LocalPosition();
  localRot = t.LocalEulerAngles();
  t.SetLocalPosition(localPos);
  t.SetLocalEulerAngles(localRot);
  if (Engine::Rigidbody* body = Body()) body->SetIsKinematic(true);
  // A second call must not leave two fuses running: both would subtract from currentDelay and the
  // time would pass twice as fast.
  StopCoroutine(fuseRoutine_);
  fuseRoutine_ = StartCoroutine(Fuse());
}

void AbstractGrenade::FixedUpdate() {
  // Pinned in the hand whatever the animation does to the bones around it.
  if (!isInHand) return;
  GetTransform().SetLocalPosition(localPos);
  GetTransform().SetLocalEulerAngles(localRot);
}

// Throw does not stop this routine, so time spent in the hand counts: with a delay of 5, a grenade
// thrown after 2 seconds bursts 3 seconds later, and one that is held bursts in the hand.
Engine::Routine AbstractGrenade::Fuse() {
  currentDelay = delay;
  while (currentDelay > 0) {
    currentDelay -= Engine::Time::DeltaTime();
    co_await Engine::NextFrame{};
  }
  // The last frame usually overshoots below zero; the read-out should end at exactly 0.
  currentDelay = 0;
  Explode();
}

void AbstractGrenade::Throw(Vec3 velocity) {
  // Unpins before detaching: without a parent, FixedUpdate would apply the hand-relative placement
  // as a world position and throw the grenade to near the world origin.
  isInHand = false;
  GetTransform().SetParent(nullptr, true);
  if (Engine::Rigidbody* body = Body()) {
    body->SetIsKinematic(false);
    body->SetVelocity(velocity);
  }
}

// Order matters here: the centre is taken first, the effect and sound start, a pooled grenade is
// hidden, then the blast is applied, and the object is given back or destroyed last because the
// impact methods still use it.
void AbstractGrenade::Explode() {
  // One blast per life; OnEnable clears the flag when a pool hands the grenade out again.
  if (exploded_) return;
  exploded_ = true;
  isInHand = false;
  const Vec3 centre = GetTransform().Position();
  // Decides who owns the effect and sound afterwards: with a PooledObject they stay children for
  // reuse, otherwise each is detached and destroyed on its own timer.
  const bool pooled = GetComponent<Norvik::Pool::PooledObject>() != nullptr;
  // The effect and the sound outlive the grenade's body: a pooled grenade keeps them, hidden where
  // it burst, and goes back when they are done; any other lets them go and is removed now.
  float linger = 0;
  if (Engine::ParticleSystem* effect = explosionParticle.Get()) {
    if (!pooled) effect->GetTransform().SetParent(nullptr, true);
    effect->Play();
    linger = effect->TotalDuration();
    if (!pooled) Engine::Destroy(&effect->GetGameObject(), linger);
  }
  if (Engine::AudioSource* sound = explosionSound.Get()) {
    if (!pooled) sound->GetTransform().SetParent(nullptr, true);
    sound->Play();
    const Engine::AudioClipRef& clip = sound->Clip();
    const float length = clip ? clip->Length() : 0.0f;
    // The pooled grenade waits for the longer of the two: a 2 second effect with a 3.5 second clip
    // gives 3.5.
    linger = std::max(linger, length);
    if (!pooled) Engine::Destroy(&sound->GetGameObject(), length);
  }
  if (pooled) SetShown(false);
  reached_.clear();
  // Searches all layers and includes triggers, so hit volumes that are not solid are reached too.
  Engine::Physics::OverlapSphere(centre, explosionRadius, reached_, Engine::Physics::AllLayersMask(),
                                 Engine::QueryTriggerInteraction::Collide);
  // The grenade's own collider is no target.
  std::erase_if(reached_, [this](Engine::Collider* c) { return &c->GetGameObject() == &GetGameObject(); });
  CollidersImpact(reached_);
  AbstractImpact(reached_);
  if (pooled)
    Norvik::Pool::ObjectPools::Release(&GetGameObject(), linger);
  else
    Engine::Destroy(&GetGameObject());
}

void AbstractGrenade::CollidersImpact(const std::vector<Engine::Collider*>& colliders) {
  const Vec3 centre = GetTransform().Position();
  for (Engine::Collider* c : colliders) {
    if (!c) continue;
    if (auto* body = c->GetGameObject().GetComponent<Engine::Rigidbody>())
      body->AddExplosionForce(explosionForce, centre, explosionRadius);
  }
}

// --- PlayerGrenade ---

std::string PlayerGrenade::FuseText(float secondsLeft) {
  // Rounding up keeps "01s" on show until the fuse is really out: 4.2 gives "05s", 0.3 gives
  // "01s", and 0 or less gives "00s".
  const int seconds = static_cast<int>(std::ceil(std::max(secondsLeft, 0.0f)));
  return fmt::format("{:02}s", seconds);
}

void PlayerGrenade::Update() {
  if (Engine::Text* text = infoText.Get()) text->SetText(FuseText(currentDelay));
  // The check avoids dividing by a zero fuse length; 3.5 seconds left of 5 fills 0.7 of the image.
  if (Engine::Image* image = fillImage.Get()) image->SetFillAmount(delay > 0 ? currentDelay / delay : 0);
}

// Each collider's own node is tested, without looking at its parents, and the first matching
// component wins, so one collider triggers at most one reaction.
void PlayerGrenade::AbstractImpact(const std::vector<Engine::Collider*>& colliders) {
  for (Engine::Collider* c : colliders) {
    if (!c) continue;
    Engine::GameObject& node = c->GetGameObject();
    if (auto* enemy = node.GetComponent<EnemyBehaviour>()) {
      enemy->OnGrenadeHit(this);
    } else if (auto* car = node.GetComponent<VehicleHP>()) {
      car->Explode();  // a car without hit points of its own is only pushed
    } else if (auto* player = node.GetComponent<PlayerBehaviour>()) {
      player->OnGrenadeHit(this);
    } else if (auto* zombie = node.GetComponent<ZombieBehaviour>()) {
      // A dead zombie gets no further hit, though CollidersImpact has already pushed its body.
      if (zombie->IsAlive()) zombie->OnGrenadeHit(this);
    }
  }
}

// --- PlayerGrenadeProjectile ---

void PlayerGrenadeProjectile::Awake() {
  if (Engine::LineRenderer* line = lineRenderer.Get()) {
    // The arc is computed in world positions, so the line must not be moved again by its own
    // transform.
    line->useWorldSpace = true;
    line->positions.clear();
  }
  Events::PlayerStartGrenadeThrow.Subscribe(this, &PlayerGrenadeProjectile::OnPlayerStartGrenadeThrow);
  Events::PlayerFinishGreandeThrow.Subscribe(this, &PlayerGrenadeProjectile::OnPlayerFinishGreandeThrow);
}

// Mirrors the subscriptions made in Awake, so the events do not call a destroyed object.
void PlayerGrenadeProjectile::OnDestroy() {
  Events::PlayerStartGrenadeThrow.Unsubscribe(this, &PlayerGrenadeProjectile::OnPlayerStartGrenadeThrow);
  Events::PlayerFinishGreandeThrow.Unsubscribe(this, &PlayerGrenadeProjectile::OnPlayerFinishGreandeThrow);
}

void PlayerGrenadeProjectile::OnPlayerStartGrenadeThrow() {
  // A repeated start event replaces the running loop instead of adding a second one that would
  // compute the same arc each frame.
  StopCoroutine(throwRoutine);
  throwRoutine = StartCoroutine(ThrowRoutine());
}

void PlayerGrenadeProjectile::OnPlayerFinishGreandeThrow() {
  // The loop has to stop as well as the line being cleared, or the next frame would draw the arc
  // again.
  StopCoroutine(throwRoutine);
  if (Engine::LineRenderer* line = lineRenderer.Get()) line->positions.clear();
}

// Runs until it is stopped from outside. The player and the line are looked up again each frame,
// so either may be absent for a while; the arc follows the hand and the current throw velocity.
Engine::Routine PlayerGrenadeProjectile::ThrowRoutine() {
  for (;;) {
    PlayerBehaviour* player = PlayerBehaviour::GetInstance();
    Engine::LineRenderer* line = lineRenderer.Get();
    if (player && line) {
      Engine::GameObject* hand = player->grenadeSettings.GrenadePosition.Get();
      const Vec3 start = hand ? hand->GetTransform().Position() : player->GetTransform().Position();
      line->positions = CalculateGrenadePositions(start, player->GetGreandeVelocity());
    }
    co_await Engine::NextFrame{};
  }
}

Vec3 PlayerGrenadeProjectile::CalculatePositionInTime(Vec3 start, Vec3 velocity, float time) {
  // Gravity bends only the vertical axis; the horizontal ones move at constant speed.
  const float g = Engine::Physics::Gravity().y;
  // Gravity's y is negative when it pulls down, hence the plus: with g = -10 and an upward speed
  // of 5, the height after 1 second is 5 - 5 = 0, back at the start.
  return start + velocity * time + Vec3(0, 0.5f * g * time * time, 0);
}

// Walks the arc as straight segments, casting each from the last stored point so that no gap is
// left between them. A hit replaces the segment's end and finishes the arc.
std::vector<Vec3> PlayerGrenadeProjectile::CalculateGrenadePositions(Vec3 start, Vec3 velocity) const {
  std::vector<Vec3> points{start};
  PlayerBehaviour* player = PlayerBehaviour::GetInstance();
  // Without a player the mask falls back to bit 0, the first layer alone.
  const uint32_t layers = player ? player->weaponSettings.shootingLayers : 1u;
  for (int step = 1; step <= MaxSteps; ++step) {
    // Computed from the start rather than the previous point, so rounding errors do not add up;
    // step 200 lies 12 seconds into the flight.
    const Vec3 next = CalculatePositionInTime(start, velocity, timeStep * static_cast<float>(step));
    Engine::RaycastHit hit;
    if (Engine::Physics::Linecast(points.back(), next, hit, layers,
                                  Engine::QueryTriggerInteraction::Ignore)) {
      points.push_back(hit.point);
      return points;
    }
    points.push_back(next);
  }
  return points;
}

}  // namespace Gunward
