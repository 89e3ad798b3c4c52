// NavMeshAgent: settings and the operations game code calls, forwarded to the navigation subsystem
// that holds the agent's simulation state.
#include "platform/navigation/nav_mesh_agent.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/navigation/navigation_internal.h"

#include <algorithm>

namespace Engine {
namespace {

// Null when navigation is not installed or has no entry for this agent. A non-null result
// therefore also means Navigation::Get() is non-null, which the methods below rely on.
NavAgentState* StateFor(const NavMeshAgent& agent) {
  Navigation* nav = Navigation::Get();
  return nav ? nav->impl().StateOf(agent) : nullptr;
}

}  // namespace

void NavMeshAgent::SetSpeed(float v) {
  // With the limit as first argument, std::max also turns NaN into the limit. The same holds for
  // the setters below; radius and height stay above zero.
  speed_ = std::max(0.0f, v);
}
void NavMeshAgent::SetAcceleration(float v) {
  acceleration_ = std::max(0.0f, v);
}
void NavMeshAgent::SetRadius(float v) {
  radius_ = std::max(0.01f, v);
}
void NavMeshAgent::SetHeight(float v) {
  height_ = std::max(0.01f, v);
}

void NavMeshAgent::OnEnable() {
  Navigation* nav = Navigation::Get();
  if (!nav) {
    if (!warnedNoNavigation_)
      Log::Errorf("NavMeshAgent on '{}': navigation is not installed", GetGameObject().Name());
    warnedNoNavigation_ = true;
    return;
  }
  // Already registered: registering again would overwrite slot_ and lose track of the first entry.
  if (nav->impl().StateOf(*this)) return;
  systemSerial_ = nav->impl().serial;
  slot_ = nav->impl().Register(*this);
}

void NavMeshAgent::OnDisable() {
  // Unregisters only while the subsystem still recognises this agent. The slot is cleared either
  // way, so a later enable starts afresh.
  if (Navigation* nav = Navigation::Get(); nav && nav->impl().StateOf(*this)) nav->impl().Unregister(slot_);
  slot_ = -1;
}

bool NavMeshAgent::SetDestination(Vec3 target) {
  NavAgentState* st = StateFor(*this);
  // Three outcomes: accepted; on a surface but refused, which is silent; or not placed at all,
  // which is logged. The once-only flag lives in the state, so without a state every call logs.
  if (st && Navigation::Get()->impl().SetDestination(slot_, target)) return true;
  if (st && st->surface >= 0) return false;  // on a surface, but nothing walkable near the target
  if (!st || !st->warnedDestination)
    Log::Errorf("NavMeshAgent on '{}': SetDestination needs an active agent placed on a navigation surface",
                GetGameObject().Name());
  if (st) st->warnedDestination = true;
  return false;
}

Vec3 NavMeshAgent::Destination() const {
  const NavAgentState* st = StateFor(*this);
  if (st && st->hasDestination) return st->destination;
  return NextPosition();
}

bool NavMeshAgent::HasPath() const {
  const NavAgentState* st = StateFor(*this);
  return st && st->hasPath;
}

bool NavMeshAgent::PathPending() const {
  const NavAgentState* st = StateFor(*this);
  return st && st->pathPending;
}

NavMeshPathStatus NavMeshAgent::PathStatus() const {
  const NavAgentState* st = StateFor(*this);
  return st ? st->status : NavMeshPathStatus::PathInvalid;
}

float NavMeshAgent::RemainingDistance() const {
  const NavAgentState* st = StateFor(*this);
  // Pending is tested first, so no distance is reported while a new path is being planned, even if
  // hasPath is set.
  if (!st || st->pathPending || !st->hasPath) return Unknown;
  return st->remaining;
}

Vec3 NavMeshAgent::SteeringTarget() const {
  const NavAgentState* st = StateFor(*this);
  if (!st || !st->hasPath) return NextPosition();
  // The state holds points on the surface; baseOffset_ lifts them to the node's height, as in
  // NextPosition().
  return st->steeringTarget + Vec3(0, baseOffset_, 0);
}

Vec3 NavMeshAgent::Velocity() const {
  const NavAgentState* st = StateFor(*this);
  return st ? st->velocity : Vec3(0);
}

void NavMeshAgent::SetVelocity(Vec3 velocity) {
  if (StateFor(*this)) Navigation::Get()->impl().SetVelocity(slot_, velocity);
}

Vec3 NavMeshAgent::DesiredVelocity() const {
  const NavAgentState* st = StateFor(*this);
  return st ? st->desiredVelocity : Vec3(0);
}

Vec3 NavMeshAgent::NextPosition() const {
  const NavAgentState* st = StateFor(*this);
  // Without a surface there is no simulated position, so the node's own position stands in, with
  // no offset added.
  if (!st || st->surface < 0) return GetTransform().Position();
  return st->position + Vec3(0, baseOffset_, 0);
}

bool NavMeshAgent::Warp(Vec3 position) {
  // Undoes the lift applied by NextPosition(): with an offset of 1, warping the node to (2,1,3)
  // asks for the surface near (2,0,3).
  return StateFor(*this) && Navigation::Get()->impl().Warp(slot_, position - Vec3(0, baseOffset_, 0));
}

void NavMeshAgent::ResetPath() {
  if (StateFor(*this)) Navigation::Get()->impl().ResetPath(slot_);
}

bool NavMeshAgent::IsOnNavMesh() const {
  const NavAgentState* st = StateFor(*this);
  return st && st->surface >= 0;
}

}  // namespace Engine
