// The autopilot's view of a level: foes found in the scene and followed through handles, the line
// of sight, the panels.
#include "autopilot/scene_view.h"

#include "autopilot/aim.h"
#include "autopilot/hands.h"
#include "content/rig/humanoid_rig.h"
#include "enemies/enemy_behaviour.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "player/player_behaviour.h"
#include "player/weapon_pick_up.h"
#include "zombies/zombie_behaviour.h"

#include <algorithm>
#include <cmath>

namespace Gunward::Autopilot {

using Engine::GameObject;
using Engine::Vec3;

namespace {

constexpr double ScanEvery = 0.5;  // game seconds between walks of the scene for new foes
// Each checked foe costs up to two ray casts, so this caps a frame at eight. Foes past the fourth
// nearest stay out of sight for the frame.
constexpr int SightChecksPerFrame = 4;

template <class F>
void Walk(GameObject& object, const F& visit) {
  // An inactive object hides everything below it, so the whole branch is skipped.
  if (!object.ActiveInHierarchy()) return;
  visit(object);
  Engine::Transform& t = object.GetTransform();
  for (int i = 0; i < t.ChildCount(); ++i) Walk(t.Child(i)->GetGameObject(), visit);
}

}  // namespace

// A nextScan_ of 0 makes the next Update scan at once, and a lastUpdate_ of -1 gives that Update a
// dt of 0, so no velocity is worked out across two scenes.
void SceneView::Reset() {
  foes_.clear();
  nextScan_ = 0;
  lastUpdate_ = -1;
  alive_ = 0;
}

PlayerBehaviour* SceneView::Player() const {
  return PlayerBehaviour::instance.Get();
}

void SceneView::Scan() {
  Engine::Scene* scene = Engine::SceneManager::GetActiveScene();
  if (!scene) return;
  auto known = [this](const GameObject& o) {
    for (const Foe& f : foes_) {
      const Engine::Object* c = f.zombie ? static_cast<const Engine::Object*>(f.walker.Get())
                                         : static_cast<const Engine::Object*>(f.soldier.Get());
      // A handle whose object is gone matches nothing, but its entry stays in foes_ so that the
      // later ids keep their places.
      if (c && &static_cast<const Engine::Component*>(c)->GetGameObject() == &o) return true;
    }
    return false;
  };
  // The weapons are listed afresh on each scan, while foes_ only grows until Reset.
  pickUps_.clear();
  for (GameObject* root : scene->Roots()) {
    if (!root || root->IsDestroyed()) continue;
    Walk(*root, [&](GameObject& o) {
      if (WeaponPickUp* w = o.GetComponent<WeaponPickUp>()) pickUps_.push_back(w);
      EnemyBehaviour* s = o.GetComponent<EnemyBehaviour>();
      ZombieBehaviour* z = s ? nullptr : o.GetComponent<ZombieBehaviour>();
      if ((!s && !z) || known(o)) return;
      Foe f;
      // The id is the foe's index in foes_, and ById depends on that. Removing or sorting entries
      // would break it.
      f.id = static_cast<int>(foes_.size());
      f.zombie = z != nullptr;
      f.soldier = s;
      f.walker = z;
      f.alive = s ? s->IsAlive() : z->IsAlive();
      // Starting from the current hit points and life keeps a foe that was already hurt or dead
      // when first seen from counting as a hit or a death.
      f.hp = s ? s->GetHP() : z->GetHP();
      f.position = o.GetTransform().Position();
      if (Engine::Transform* head = o.GetTransform().FindDeep(Content::RigNodes::Head))
        f.head = &head->GetGameObject();
      if (Engine::Transform* chest = o.GetTransform().FindDeep(Content::RigNodes::Chest))
        f.chest = &chest->GetGameObject();
      foes_.push_back(f);
    });
  }
}

// Scans first when one is due, so a newcomer gets its distance and sight in the same frame.
// Everything in a Foe except its identity and its bone handles is then refreshed from the live
// objects.
void SceneView::Update(double seconds) {
  if (seconds >= nextScan_) {
    Scan();
    nextScan_ = seconds + ScanEvery;
  }
  hitsThisFrame_ = deathsThisFrame_ = 0;
  alive_ = 0;
  const float dt = lastUpdate_ >= 0 ? static_cast<float>(seconds - lastUpdate_) : 0.0f;
  lastUpdate_ = seconds;
  const PlayerBehaviour* player = Player();
  const Vec3 me = player ? player->GetTransform().Position() : Vec3(0, 0, 0);
  for (Foe& f : foes_) {
    const EnemyBehaviour* s = f.soldier.Get();
    const ZombieBehaviour* z = f.walker.Get();
    // A foe whose handle is empty reads as dead with 0 hit points, and keeps its last position.
    const bool alive = s ? s->IsAlive() : (z ? z->IsAlive() : false);
    const float hp = s ? s->GetHP() : (z ? z->GetHP() : 0);
    // Counts foes hurt, not points lost: a drop from 80 to 30 adds one. The 0.01 keeps float noise
    // from counting.
    if (hp < f.hp - 0.01f) ++hitsThisFrame_;
    if (f.alive && !alive) ++deathsThisFrame_;
    f.alive = alive;
    f.hp = hp;
    const Vec3 was = f.position;
    if (s) f.position = s->GetTransform().Position();
    if (z) f.position = z->GetTransform().Position();
    // The motion as an eye follows it: smoothed, and forgotten on a jump (a spawn, a respawn).
    if (dt > 1e-4f) {
      const Vec3 v = (f.position - was) / dt;
      // A step of 0.1 m in 1/60 s is 6 m/s, which lifts a velocity of 0 to 1.5. A step of 0.25 m
      // is 15 m/s, over the limit of 12, and sets it to 0.
      f.velocity = Engine::Math::Magnitude(v) > 12 ? Vec3(0, 0, 0) : f.velocity + (v - f.velocity) * 0.25f;
    }
    f.distance = Engine::Math::Distance(me, f.position);
    // The middle of the head and of the chest, where their hit boxes are.
    const GameObject* head = f.head.Get();
    const GameObject* chest = f.chest.Get();
    // Without the bone, a fixed height above the feet stands in for it.
    f.headAt = head ? head->GetTransform().TransformPoint(Vec3(0, 0.1f, 0)) : f.position + Vec3(0, 1.65f, 0);
    f.chestAt =
        chest ? chest->GetTransform().TransformPoint(Vec3(0, 0.1f, 0)) : f.position + Vec3(0, 1.25f, 0);
    // Cleared for every foe before the early return below, so without a player or a view no foe
    // keeps last frame's sight.
    f.inSight = false;
    if (alive) ++alive_;
  }
  // Sight lines for the nearest few living foes only: a person watches what is close.
  Vec3 eye;
  float yaw, pitch;
  if (!player || !AimControl::View(eye, yaw, pitch)) return;
  std::vector<Foe*> order;
  order.reserve(foes_.size());
  for (Foe& f : foes_)
    if (f.alive && f.distance < 120) order.push_back(&f);
  // Equal distances fall back to the id, so the same frame picks the same foes to check in each
  // run with one seed.
  std::sort(order.begin(), order.end(), [](const Foe* a, const Foe* b) {
    return a->distance != b->distance ? a->distance < b->distance : a->id < b->id;
  });
  for (size_t i = 0; i < order.size() && static_cast<int>(i) < SightChecksPerFrame; ++i) {
    Foe& f = *order[i];
    // Only living foes are in the list, and alive was read through this handle earlier in the same
    // call, so it still points to an object.
    const GameObject* body = f.zombie ? &f.walker->GetGameObject() : &f.soldier->GetGameObject();
    // The head is tried only when the chest is covered, as with a foe behind a low wall.
    f.inSight = ClearLine(eye, f.chestAt, body) || ClearLine(eye, f.headAt, body);
  }
}

void SceneView::LyingWeapons(std::vector<const WeaponPickUp*>& out) const {
  out.clear();
  const PlayerBehaviour* player = Player();
  for (const auto& h : pickUps_) {
    const WeaponPickUp* w = h.Get();
    // The list can be half a second old, so a weapon may have been destroyed or hidden since the
    // scan.
    if (!w || !w->GetGameObject().ActiveInHierarchy()) continue;
    // A weapon the player carries hangs below the player's transform.
    if (player && w->GetTransform().IsChildOf(player->GetTransform())) continue;
    out.push_back(w);
  }
}

bool SceneView::ClearLine(Vec3 a, Vec3 b, const GameObject* target) const {
  const PlayerBehaviour* player = Player();
  const Vec3 d = b - a;
  const float len = Engine::Math::Magnitude(d);
  // Points this close count as clear, which also keeps the division by len below from blowing up.
  if (len < 1e-3f) return true;
  Engine::RaycastHit hit;
  // With a player, the line is tested against the layers set for shooting, so sight and fire are
  // stopped by the same things.
  const uint32_t layers =
      player ? player->weaponSettings.shootingLayers : Engine::Physics::DefaultRaycastLayers;
  if (!Engine::Physics::RaycastIgnoring(player ? &player->GetGameObject() : nullptr, a, d / len, hit, len,
                                        layers, Engine::QueryTriggerInteraction::Ignore))
    return true;
  if (!hit.collider || !target) return false;
  // Reaching one of the target's own colliders first means nothing stood in between.
  return hit.collider->GetGameObject().GetTransform().IsChildOf(target->GetTransform());
}

const Foe* SceneView::NearestInSight() const {
  const Foe* best = nullptr;
  // The strict comparison keeps the lower id when two foes are equally far.
  for (const Foe& f : foes_)
    if (f.alive && f.inSight && (!best || f.distance < best->distance)) best = &f;
  return best;
}

const Foe* SceneView::Nearest() const {
  const Foe* best = nullptr;
  for (const Foe& f : foes_)
    if (f.alive && (!best || f.distance < best->distance)) best = &f;
  return best;
}

const Foe* SceneView::ById(int id) const {
  // The pointer is into foes_, so it holds only until the next Update or Reset. Keep the id across
  // frames instead; Reset starts the numbering again.
  return id >= 0 && id < static_cast<int>(foes_.size()) ? &foes_[static_cast<size_t>(id)] : nullptr;
}

int SceneView::AliveNear(Vec3 point, float radius) const {
  int n = 0;
  for (const Foe& f : foes_)
    if (f.alive && Engine::Math::Distance(point, f.position) <= radius) ++n;
  return n;
}

bool Showing(const char* path) {
  const GameObject* o = FindObjectByPath(path);
  return o && o->ActiveInHierarchy();
}

}  // namespace Gunward::Autopilot
