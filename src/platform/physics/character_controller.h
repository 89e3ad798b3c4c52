// The character capsule mover: an upright capsule moved by Move(delta) with collide-and-slide along
// walls and floors, step-up of small ledges, a slope limit and a grounded flag. The node's origin
// sits at the capsule's Center() offset below its middle (feet at the origin with the defaults of
// a character: centre (0, height/2, 0)). Moves are immediate, not deferred to the physics step.
#pragma once

#include "platform/physics/collider.h"

#include <cstdint>

namespace Engine {

// Which sides of the capsule touched something during the last Move.
enum CollisionFlags : uint8_t {
  CollisionNone = 0,
  CollisionSides = 1 << 0,
  CollisionAbove = 1 << 1,
  CollisionBelow = 1 << 2,
};

class CharacterController : public Collider {
 public:
  CharacterController();

  // Moves by delta (world metres) at once, sliding along what it touches; returns the flags.
  CollisionFlags Move(Vec3 delta);
  // Moves by speed × frame time horizontally and falls with gravity; returns IsGrounded().
  bool SimpleMove(Vec3 speed);

  bool IsGrounded() const { return (flags_ & CollisionBelow) != 0; }  // after the last Move
  CollisionFlags Flags() const { return flags_; }
  Vec3 Velocity() const { return velocity_; }  // of the last Move, metres per second

  float Height() const { return height_; }  // total, caps included, metres
  void SetHeight(float height);
  float Radius() const { return radius_; }
  void SetRadius(float radius);
  float SlopeLimit() const { return slopeLimit_; }  // degrees; steeper surfaces are walls
  void SetSlopeLimit(float degrees);
  float StepOffset() const { return stepOffset_; }  // metres of ledge it climbs without jumping
  void SetStepOffset(float metres);
  float SkinWidth() const { return skinWidth_; }  // gap kept to surfaces, metres
  void SetSkinWidth(float metres);
  // Off: moves pass through everything and nothing collides with the capsule.
  bool DetectCollisions() const { return detectCollisions_; }
  void SetDetectCollisions(bool detect);

 private:
  friend class PhysicsDetail::World;
  float height_ = 2.0f;
  float radius_ = 0.5f;
  float slopeLimit_ = 45.0f;
  float stepOffset_ = 0.3f;
  float skinWidth_ = 0.02f;
  bool detectCollisions_ = true;
  CollisionFlags flags_ = CollisionNone;
  Vec3 velocity_{0, 0, 0};
};

}  // namespace Engine
