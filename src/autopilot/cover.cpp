// Sight lines from the soldiers to the player's standing points, and the search for cover near him.
#include "autopilot/cover.h"

#include "autopilot/scene_view.h"
#include "enemies/enemy_behaviour.h"
#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "player/layers.h"
#include "zombies/zombie_behaviour.h"

#include <algorithm>
#include <cmath>

namespace Gunward::Autopilot {

using Engine::Vec3;

namespace {

// What blocks a soldier's eyes and the player's bullets alike: the level and the cars.
constexpr uint32_t SightLayers = (1u << Engine::LayerMask::Default) | (1u << Layers::VehicleLayer);

constexpr int Directions = 12;
constexpr float Rings[] = {1.5f, 3, 5, 7.5f, 10, 13};

// A clear line from a to b, or one whose first hit is on body.
bool Clear(Vec3 a, Vec3 b, const Engine::GameObject* body) {
  Engine::RaycastHit hit;
  if (!Engine::Physics::Linecast(a, b, hit, SightLayers, Engine::QueryTriggerInteraction::Ignore))
    return true;
  return body && hit.collider && hit.collider->GetGameObject().GetTransform().IsChildOf(body->GetTransform());
}

}  // namespace

void CoverSense::Gather(const SceneView& view, Vec3 me) {
  threats_.clear();
  for (const Foe& f : view.Foes()) {
    if (!f.alive || f.zombie || f.distance > ThreatRange + 15) continue;
    const EnemyBehaviour* s = f.soldier.Get();
    if (!s) continue;
    threats_.push_back({f.id, f.headAt, &s->GetGameObject(), Engine::Math::Distance(me, f.position)});
  }
  std::sort(threats_.begin(), threats_.end(), [](const Threat& a, const Threat& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.foeId < b.foeId;
  });
}

bool CoverSense::Sees(const Threat& t, Vec3 feet) {
  // From the player's side: the line starts outside every body but the soldier's own.
  return Clear(feet + Vec3(0, 1, 0), t.eye, t.body);
}

int CoverSense::Exposure(Vec3 feet, int skip, int limit) const {
  int n = 0;
  for (const Threat& t : threats_) {
    if (t.foeId == skip || Engine::Math::Distance(t.eye, feet) > ThreatRange) continue;
    if (Sees(t, feet) && ++n >= limit) break;
  }
  return n;
}

bool CoverSense::CanShoot(Vec3 feet, const Foe& target) {
  const Engine::GameObject* body = nullptr;
  if (const EnemyBehaviour* s = target.soldier.Get()) body = &s->GetGameObject();
  if (const ZombieBehaviour* z = target.walker.Get()) body = &z->GetGameObject();
  // Both from the eye (the aim) and from the barrel below it (the rounds).
  const Vec3 eye = feet + Vec3(0, 1.6f, 0), barrel = feet + Vec3(0, 1.3f, 0);
  return (Clear(eye, target.chestAt, body) || Clear(eye, target.headAt, body)) &&
         (Clear(barrel, target.chestAt, body) || Clear(barrel, target.headAt, body));
}

void CoverSense::Candidates(Vec3 me, float radius, std::vector<Spot>& out) const {
  out.clear();
  Engine::NavMeshHit from;
  if (!Engine::Navigation::SamplePosition(me, from, 2)) return;
  out.push_back({from.position, 0, false, 0});
  for (float ring : Rings) {
    if (ring > radius) break;
    // Each ring turned by half a step from the last, so the points fan out.
    const float offset = ring * 0.37f;
    for (int i = 0; i < Directions; ++i) {
      const float a = offset + static_cast<float>(i) * (6.2831853f / Directions);
      const Vec3 to = from.position + Vec3(std::sin(a) * ring, 0, std::cos(a) * ring);
      Engine::NavMeshHit hit;
      Vec3 at = to;
      if (Engine::Navigation::Raycast(from.position, to, hit)) {
        // The surface ends before the ring: stand a little short of its edge.
        if (hit.distance < ring * 0.6f) continue;
        at = hit.position + Engine::Math::Normalized(from.position - hit.position) * 0.4f;
      } else {
        at = hit.position;
      }
      const float dy = std::fabs(at.y - from.position.y);
      if (dy > 1.5f) continue;  // not a roof's edge or the foot of a stair
      out.push_back({at, 0, false, Engine::Math::Distance(from.position, at)});
    }
  }
}

bool CoverSense::FindHide(Vec3 me, float radius, Spot& out) const {
  Candidates(me, radius, spots_);
  const Spot* best = nullptr;
  for (Spot& s : spots_) {
    if (best && best->exposure == 0 && s.walk > best->walk) continue;
    s.exposure = Exposure(s.at, -1, best ? best->exposure + 1 : 99);
    if (!best || s.exposure < best->exposure || (s.exposure == best->exposure && s.walk < best->walk))
      best = &s;
  }
  if (!best) return false;
  out = *best;
  return true;
}

bool CoverSense::FindPeek(Vec3 me, float radius, const Foe& target, Spot& out) const {
  Candidates(me, radius, spots_);
  const Spot* best = nullptr;
  for (Spot& s : spots_) {
    if (best && s.walk > best->walk) continue;
    s.exposure = Exposure(s.at, target.id, 1);
    if (s.exposure > 0) continue;
    s.seesTarget = CanShoot(s.at, target);
    if (!s.seesTarget) continue;
    best = &s;
  }
  if (!best) return false;
  out = *best;
  return true;
}

}  // namespace Gunward::Autopilot
