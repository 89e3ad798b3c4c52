// Helicopter: the route set-up, the endless leg-and-turn loop and the rotor.
#include "levels/helicopter.h"

#include "core/events.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/tween/tween.h"

#include <cmath>

namespace Gunward {

using Norvik::Events;

namespace {
Engine::GameObject* PointObject(const CheckPoint& p) {
  return p.point.Get();
}
}  // namespace

// Set-up runs in a fixed order: leg times are repaired first because UpdateNextPoint copies a
// whole checkpoint, time included, into nextPoint. With fewer than two checkpoints there is no
// flight, but the pause and resume handlers stay subscribed.
void Helicopter::Awake() {
  if (points.size() == 1) Engine::Log::Error("Helicopter: points count must be more than 1.");
  for (size_t i = 0; i < points.size(); ++i) {
    CheckPoint& p = points[i];
    if (std::isfinite(p.moveTime) && p.moveTime >= 0) continue;
    Engine::Log::Errorf("Helicopter: checkpoint {} has the leg time {}; it is flown at once.", i, p.moveTime);
    p.moveTime = 0;
  }
  Events::GamePaused.Subscribe(this, &Helicopter::OnGamePaused);
  Events::GameResumed.Subscribe(this, &Helicopter::OnGameResumed);
  subscribed_ = true;
  // Facings come before placement and flight: SetupPosition copies checkpoint 0's rotation, and
  // Move reads its target's rotation as the end of the turn.
  UpdatePointsRotation();
  if (points.size() < 2) return;
  SetupPosition();
  // The index goes from 0 to 1 here, so the first leg flies from checkpoint 0, where the
  // helicopter has just been placed, to checkpoint 1.
  UpdateNextPoint();
  Move();
}

void Helicopter::OnDestroy() {
  if (subscribed_) {
    Events::GamePaused.Unsubscribe(this, &Helicopter::OnGamePaused);
    Events::GameResumed.Unsubscribe(this, &Helicopter::OnGameResumed);
    subscribed_ = false;
  }
}

void Helicopter::OnGamePaused() {
  if (Engine::AudioSource* s = motorSound.Get()) s->Stop();
}

void Helicopter::OnGameResumed() {
  if (Engine::AudioSource* s = motorSound.Get()) s->Play();
}

void Helicopter::UpdatePointsRotation() {
  const size_t count = points.size();
  if (count < 2) return;
  for (size_t i = 0; i < count; ++i) {
    Engine::GameObject* from = PointObject(points[i]);
    // The modulo closes the route: with 4 checkpoints, i = 3 looks at (3 + 1) % 4 = 0.
    Engine::GameObject* to = PointObject(points[(i + 1) % count]);
    if (!from || !to) continue;
    from->GetTransform().LookAt(to->GetTransform().Position());
  }
}

void Helicopter::SetupPosition() {
  if (points.size() < 2) return;
  if (Engine::GameObject* first = PointObject(points[0])) {
    const Engine::Transform& t = first->GetTransform();
    GetTransform().SetPositionAndRotation(t.Position(), t.Rotation());
  }
}

void Helicopter::UpdateNextPoint() {
  if (points.size() < 2) return;
  nextPointIndex += 1;
  // The index keeps counting up and is wrapped only when used: with 3 checkpoints, index 3 picks
  // checkpoint 0.
  nextPoint = points[static_cast<size_t>(nextPointIndex) % points.size()];
}

void Helicopter::Move() {
  if (points.size() < 2) return;
  Engine::GameObject* target = PointObject(nextPoint);
  if (!target) {
    Engine::Log::Errorf("Helicopter: checkpoint {} is missing; the helicopter stops.",
                        nextPointIndex % static_cast<int>(points.size()));
    // Nothing is scheduled on this path, so the loop ends here for good.
    return;
  }
  const Engine::Transform& t = target->GetTransform();
  // The turn's end is the rotation of the checkpoint being flown to, taken now: it faces the
  // checkpoint after it.
  const Engine::Quat facing = t.Rotation();
  // The callbacks hold a handle, not a raw pointer, so one that fires after the helicopter is gone
  // does nothing.
  Engine::Handle<Helicopter> self(this);
  // The target advances between leg and turn. The turn is not affected, since its end rotation was
  // already captured, and the closing callback then starts Move with the new target.
  Sequence(Base::Move(t.Position(), nextPoint.moveTime).SetEase(Engine::Ease::InOutQuad), OnFinish([self] {
             if (Helicopter* h = self.Get()) h->UpdateNextPoint();
           }),
           Rotate(facing, TurnTime).SetEase(Engine::Ease::InOutQuad), OnFinish([self] {
             if (Helicopter* h = self.Get()) h->Move();
           }));
}

void Helicopter::Update() {
  Engine::GameObject* blades = rotor.Get();
  if (!blades) return;
  Engine::Transform& t = blades->GetTransform();
  // Scaling by frame time keeps the speed independent of the frame rate: 440 degrees per second
  // over a 0.02 s frame is 8.8 degrees.
  t.Rotate(Engine::Vec3s::Up, rotorSpeed * Engine::Time::DeltaTime(), Engine::Space::Self);
}

}  // namespace Gunward
