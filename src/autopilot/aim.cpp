// The view turned by injected mouse motion or a thumb dragging the look pad.
#include "autopilot/aim.h"

#include "content/controls/player_controls.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/window/screen.h"

#include <algorithm>
#include <cmath>

namespace Gunward::Autopilot {

using Engine::Vec2;
using Engine::Vec3;

namespace {

// The look-pad thumb: finger 1, starting right of the screen's middle; lifted and put down again
// when it has travelled this far from where it started.
constexpr int LookFinger = 1;
constexpr float PadTravel = 260;

Vec2 PadStart() {
  return {Engine::Screen::Width() * 0.72f, Engine::Screen::Height() * 0.38f};
}

}  // namespace

void YawPitch(Vec3 d, float& yaw, float& pitch) {
  yaw = std::atan2(d.x, d.z) * Engine::Math::Rad2Deg;
  pitch = -std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * Engine::Math::Rad2Deg;
}

bool AimControl::View(Vec3& position, float& yaw, float& pitch) {
  const Engine::Camera* camera = Engine::Camera::Main();
  if (!camera) return false;
  position = camera->GetTransform().Position();
  YawPitch(camera->GetTransform().Forward(), yaw, pitch);
  return true;
}

void AimControl::Reset() {
  degreesPerPixelX_ = degreesPerPixelY_ = 0.1f;
  asked_ = false;
  padFrames_ = 0;
}

void AimControl::Rest(PilotContext& c) {
  asked_ = false;
  if (c.config.touch && c.hands.IsTouching(LookFinger)) {
    c.hands.Lift(LookFinger);
    padFrames_ = 0;
  }
}

float AimControl::Toward(PilotContext& c, Vec3 point, float maxTurn) {
  Vec3 eye;
  float yaw = 0, pitch = 0;
  if (!View(eye, yaw, pitch)) return 180;
  // Learn the scale from what last frame's input did (ignoring frames where the view barely moved
  // or moved the wrong way: the camera was busy, the pad had not started dragging).
  if (asked_) {
    const float turnedYaw = Engine::Math::DeltaAngle(fromYaw_, yaw);
    const float turnedPitch = pitch - fromPitch_;
    if (std::fabs(askedYaw_) > 0.3f && turnedYaw * askedYaw_ > 0)
      degreesPerPixelX_ = std::clamp(degreesPerPixelX_ * (0.7f + 0.3f * turnedYaw / askedYaw_), 0.005f, 2.0f);
    if (std::fabs(askedPitch_) > 0.3f && turnedPitch * askedPitch_ > 0)
      degreesPerPixelY_ =
          std::clamp(degreesPerPixelY_ * (0.7f + 0.3f * turnedPitch / askedPitch_), 0.005f, 2.0f);
  }
  const Vec3 d = point - eye;
  if (Engine::Math::SqrMagnitude(d) < 1e-4f) {
    Rest(c);
    return 0;
  }
  float wantYaw = 0, wantPitch = 0;
  YawPitch(d, wantYaw, wantPitch);
  const float errYaw = Engine::Math::DeltaAngle(yaw, wantYaw);
  const float errPitch = wantPitch - pitch;
  const float err = std::sqrt(errYaw * errYaw + errPitch * errPitch);
  // A hand closes most of the gap each moment and slows near the target; the limit keeps big turns
  // from being instant.
  const float step = std::min(maxTurn * std::max(c.dt, 1e-3f), err * 0.35f);
  if (err < 0.15f) {
    Rest(c);
    return err;
  }
  const float k = step / err;
  Give(c, errYaw * k, errPitch * k);
  fromYaw_ = yaw;
  fromPitch_ = pitch;
  return err;
}

void AimControl::Give(PilotContext& c, float turnYaw, float turnPitch) {
  float dx = turnYaw / degreesPerPixelX_;
  float dy = turnPitch / degreesPerPixelY_;
  // The hand is never perfectly steady; the look pad also hands out only changed deltas.
  jitter_ = c.rng.Range(-0.04f, 0.04f);
  dx *= 1.0f + jitter_;
  dy *= 1.0f - jitter_;
  askedYaw_ = turnYaw;
  askedPitch_ = turnPitch;
  asked_ = true;
  if (!c.config.touch) {
    c.hands.MoveMouse(dx, dy);
    return;
  }
  dx = std::clamp(dx, -120.0f, 120.0f);
  dy = std::clamp(dy, -120.0f, 120.0f);
  if (!c.hands.IsTouching(LookFinger)) {
    c.hands.Touch(LookFinger, PadStart());
    padFrames_ = 0;
    asked_ = false;  // the first frame only puts the thumb down
    return;
  }
  Vec2 at = c.hands.FingerAt(LookFinger);
  const Vec2 start = PadStart();
  if (std::fabs(at.x - start.x) > PadTravel || std::fabs(at.y - start.y) > PadTravel) {
    c.hands.Lift(LookFinger);
    asked_ = false;
    return;
  }
  // The first drag must pass the event system's threshold before it turns anything.
  if (padFrames_++ == 0) {
    const float len = std::sqrt(dx * dx + dy * dy);
    if (len < 12) {
      dx = len > 0 ? dx / len * 12 : 12;
      dy = len > 0 ? dy / len * 12 : 0;
    }
    asked_ = false;
  }
  c.hands.Touch(LookFinger, {at.x + dx, at.y + dy});
}

}  // namespace Gunward::Autopilot
