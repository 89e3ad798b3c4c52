// The capsule mover: collide-and-slide on convex sweeps in three passes (up by the step offset,
// sideways, down again), so that small ledges are climbed, steep slopes act as walls, and a push
// down onto walkable ground stops there instead of sliding.
#include "platform/physics/character_controller.h"

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/physics/world.h"

#include <algorithm>
#include <cmath>

namespace Engine {

using PhysicsDetail::World;

CharacterController::CharacterController() = default;

CollisionFlags CharacterController::Move(Vec3 delta) {
  World* w = World::Current();
  if (!w || !IsActiveAndEnabled()) {
    GetTransform().SetPosition(GetTransform().Position() + delta);
    flags_ = CollisionNone;
    return flags_;
  }
  return w->MoveCharacter(*this, delta);
}

bool CharacterController::SimpleMove(Vec3 speed) {
  const float dt = Time::DeltaTime();
  float fall = IsGrounded() ? 0.0f : std::min(0.0f, velocity_.y);
  fall += Physics::Gravity().y * dt;
  Move(Vec3(speed.x * dt, fall * dt, speed.z * dt));
  return IsGrounded();
}

void CharacterController::SetHeight(float height) {
  height_ = std::max(0.0f, height);
  MarkShapeChanged();
}
void CharacterController::SetRadius(float radius) {
  radius_ = std::max(0.0f, radius);
  MarkShapeChanged();
}
void CharacterController::SetSlopeLimit(float degrees) {
  slopeLimit_ = std::clamp(degrees, 0.0f, 180.0f);
}
void CharacterController::SetStepOffset(float metres) {
  stepOffset_ = std::max(0.0f, metres);
}
void CharacterController::SetSkinWidth(float metres) {
  skinWidth_ = std::max(0.0001f, metres);
}
void CharacterController::SetDetectCollisions(bool detect) {
  if (detectCollisions_ == detect) return;
  detectCollisions_ = detect;
  MarkShapeChanged();
}

namespace PhysicsDetail {
namespace {

enum class Pass { Up, Side, Down };

struct MoveContext {
  World* world;
  const ColliderRecord* mover;
  QueryFilter filter;
  float skin;
  float minWalkY;  // cosine of the slope limit
  uint8_t flags = 0;
};

// Moves pos by motion, sliding along what is hit, up to four planes. Returns the distance moved.
void SlideMove(MoveContext& m, Vec3& pos, Vec3 motion, Pass pass) {
  const Vec3 original = motion;
  Vec3 remaining = motion;
  Vec3 firstNormal(0);
  for (int iteration = 0; iteration < 4; ++iteration) {
    const float length = Math::Magnitude(remaining);
    if (length < 1e-5f) break;
    const Vec3 dir = remaining / length;
    float fraction = 1;
    Vec3 n(0), point(0);
    // The sweep looks a skin further than the motion, so that a surface the motion would end
    // against (or within the skin of) still keeps the capsule the skin away.
    if (!m.world->Sweep(*m.mover, pos, pos + remaining, m.skin, m.filter, fraction, n, &point)) {
      pos += remaining;
      break;
    }
    const float travel = std::max(0.0f, fraction * length - m.skin);
    pos += dir * travel;
    bool walkable = n.y >= m.minWalkY;
    if (!walkable && pass == Pass::Down && n.y > 0.05f) {
      // Resting on an edge gives a slanted normal: look at the surface just past the edge.
      Vec3 into(-n.x, 0, -n.z);
      into = Math::Normalized(into) * 0.02f;
      RaycastHit probe;
      walkable = m.world->Raycast(point + into + Vec3(0, 0.05f, 0), Vec3s::Down, 0.1f, m.filter, probe) &&
                 probe.normal.y >= m.minWalkY;
    }
    if (pass == Pass::Up) {
      if (n.y < 0) m.flags |= CollisionAbove;
      break;  // the lift just stops under a ceiling
    }
    if (pass == Pass::Down) {
      if (walkable) {
        m.flags |= CollisionBelow;
        break;  // standing: a push down onto walkable ground does not slide
      }
      m.flags |= CollisionSides;
    } else {
      if (walkable) {
        m.flags |= CollisionBelow;
      } else {
        if (n.y < -0.1f)
          m.flags |= CollisionAbove;
        else
          m.flags |= CollisionSides;
        // Too steep to walk up: treat it as an upright wall.
        n.y = 0;
        if (Math::Magnitude(n) < 1e-4f) break;
        n = Math::Normalized(n);
      }
    }
    Vec3 rest = remaining - dir * travel;
    if (iteration > 0 && Math::Dot(firstNormal, n) < 0.99f) {
      // In a corner of two planes: carry on along their crease only.
      const Vec3 crease = Math::Normalized(Math::Cross(firstNormal, n));
      rest = crease * Math::Dot(rest, crease);
    } else {
      rest -= n * Math::Dot(rest, n);
    }
    if (iteration == 0) firstNormal = n;
    if (Math::Dot(rest, original) <= 0) break;  // never bounce backwards
    remaining = rest;
  }
}

}  // namespace

CollisionFlags World::MoveCharacter(CharacterController& cc, Vec3 delta) {
  Sync();
  ColliderRecord* rec = cc.record_;
  Transform& t = cc.GetTransform();
  const float dt = Time::DeltaTime();
  if (!rec || !rec->shape) {
    t.SetPosition(t.Position() + delta);
    cc.flags_ = CollisionNone;
    cc.velocity_ = dt > 0 ? delta / dt : Vec3(0);
    return cc.flags_;
  }
  // Follow direct writes to the node (a seat on a car, a teleport).
  if (t.Version() != rec->version) {
    rec->version = t.Version();
    PlaceCharacter(*rec, t.Position());
  }
  // Nothing to do: keep what the last move found under and around the capsule.
  if (Math::SqrMagnitude(delta) < 1e-12f) {
    cc.velocity_ = Vec3(0);
    return cc.flags_;
  }
  const Vec3 start = ToVec(rec->world.getOrigin());
  Vec3 pos = start;
  const bool wasGrounded = cc.IsGrounded();
  uint8_t flags = CollisionNone;
  if (!cc.DetectCollisions()) {
    pos += delta;
  } else {
    MoveContext m;
    m.world = this;
    m.mover = rec;
    const int layer = cc.GetGameObject().Layer();
    m.filter.layerMask = LayerMask::CollisionMask(layer);
    m.filter.self = rec;
    m.filter.ignore = &cc.GetGameObject();
    m.filter.characterSweep = true;
    m.filter.moverLayer = layer;
    m.skin = cc.SkinWidth();
    m.minWalkY = std::cos(cc.SlopeLimit() * Math::Deg2Rad) - 1e-4f;
    const Vec3 horizontal(delta.x, 0, delta.z);
    const bool walking = Math::Magnitude(horizontal) > 1e-6f;
    // Up: the step offset (only from the ground, while walking) plus any upward motion.
    // The lift clears a ledge of stepOffset by the skin; the way down probes a little deeper so
    // that walking on flat ground keeps finding it.
    const float lift = (wasGrounded && walking) ? cc.StepOffset() + m.skin : 0.0f;
    // The three passes (and the edge probe) stay within this reach of the start: gather what lies
    // there once, and let every sweep of this move test only that.
    const float reach = 2 * lift + std::fabs(delta.y) + Math::Magnitude(horizontal) + 2 * m.skin + 0.15f;
    const Vec3 box(rec->radius + reach, rec->radius + rec->halfSegment + reach, rec->radius + reach);
    queryScene_.BeginLocal(pos - box, pos + box);
    float lifted = 0;
    if (lift + std::max(0.0f, delta.y) > 0) {
      const float before = pos.y;
      SlideMove(m, pos, Vec3(0, lift + std::max(0.0f, delta.y), 0), Pass::Up);
      lifted = std::min(lift, pos.y - before);
    }
    if (walking) SlideMove(m, pos, horizontal, Pass::Side);
    const float down = lifted + std::max(0.0f, -delta.y) + (lift > 0 ? 2 * m.skin : 0.0f);
    if (down > 0) {
      const uint8_t sideFlags = m.flags;
      m.flags = 0;
      SlideMove(m, pos, Vec3(0, -down, 0), Pass::Down);
      m.flags |= sideFlags & ~CollisionBelow;
      if (!(m.flags & CollisionBelow) && (sideFlags & CollisionBelow) && lifted <= 0)
        m.flags |= CollisionBelow;
    }
    queryScene_.EndLocal();
    flags = m.flags;
  }
  cc.flags_ = static_cast<CollisionFlags>(flags);
  cc.velocity_ = dt > 0 ? (pos - start) / dt : Vec3(0);
  t.SetPosition(pos - cc.Center());
  rec->version = t.Version();
  PlaceCharacter(*rec, t.Position());
  return cc.flags_;
}

}  // namespace PhysicsDetail
}  // namespace Engine
