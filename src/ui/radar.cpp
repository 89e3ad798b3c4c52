// The radar's registry and icon placement, and the markers' start, kill removal and clean-up.
#include "ui/radar.h"

#include "core/events.h"
#include "enemies/enemy_behaviour.h"
#include "platform/core/log.h"
#include "platform/core/rect_transform.h"
#include "platform/core/templates.h"
#include "platform/ui/graphic.h"
#include "player/player_behaviour.h"
#include "zombies/zombie_behaviour.h"

#include <algorithm>
#include <cmath>

namespace Gunward::UI {

using Norvik::Events;

// ---------------------------------------------------------------------------------------------
// Radar

Engine::Image* Radar::GetRadarImage() const {
  return radarImg.Get();
}

// A null or an already registered marker is ignored, so a marker has one entry at most. The list
// holds handles, not ownership.
void Radar::AddRadarableObject(RadarableObject* obj) {
  if (!obj) return;
  for (const auto& h : _radarableObjects)
    if (h.Get() == obj) return;
  _radarableObjects.emplace_back(obj);
}

void Radar::RemoveRadarableObject(RadarableObject* obj) {
  // Entries whose marker no longer exists are dropped in the same pass. The remaining ones keep
  // their registration order.
  std::erase_if(_radarableObjects,
                [obj](const Engine::Handle<RadarableObject>& h) { return h.Get() == obj || !h.Get(); });
}

void Radar::Awake() {
  instance = this;
  // The half height is measured once, here; a disc resized later would need it read again. Without
  // a disc it stays 0.
  if (Engine::Image* disc = radarImg.Get())
    if (Engine::RectTransform* rect = disc->GetRectTransform()) _radarImageHalfHeight = rect->Size().y * 0.5f;
  // Room for every soldier and zombie of a level, so registering never reallocates in play.
  _radarableObjects.reserve(64);
}

void Radar::Start() {
  // The player may not exist yet at this point; PlaceIcons looks again as long as the handle is
  // empty.
  if (PlayerBehaviour* p = PlayerBehaviour::GetInstance()) player = &p->GetGameObject();
}

void Radar::OnDestroy() {
  CanvasElement::OnDestroy();
  // A newer radar may already have taken the shared handle in its Awake, so only the radar still
  // registered there clears it.
  if (instance.Get() == this) instance = {};
}

void Radar::Subscribe() {
  // The radar is up during play only: it hides for a pause, the player's death and completion.
  // Every pair here is repeated in Unsubscribe and the two lists must stay in step.
  Events::SceneLoaded.Subscribe(this, &Radar::Show);
  Events::GameResumed.Subscribe(this, &Radar::Show);
  Events::GamePaused.Subscribe(this, &Radar::Hide);
  Events::PlayerDied.Subscribe(this, &Radar::Hide);
  Events::GameCompletd.Subscribe(this, &Radar::Hide);
}

void Radar::Unsubscribe() {
  Events::SceneLoaded.Unsubscribe(this, &Radar::Show);
  Events::GameResumed.Unsubscribe(this, &Radar::Show);
  Events::GamePaused.Unsubscribe(this, &Radar::Hide);
  Events::PlayerDied.Unsubscribe(this, &Radar::Hide);
  Events::GameCompletd.Unsubscribe(this, &Radar::Hide);
}

void Radar::Update() {
  PlaceIcons();
}

void Radar::PlaceIcons() {
  if (!player.Get())
    if (PlayerBehaviour* p = PlayerBehaviour::GetInstance()) player = &p->GetGameObject();
  Engine::GameObject* p = player.Get();
  if (!p) return;
  const Engine::Vec3 origin = p->GetTransform().Position();
  const Engine::Vec3 forward = p->GetTransform().Forward();
  // Yaw is measured clockwise from the world's z axis, the same way as the bearing below, so the
  // two can be subtracted.
  const float yaw = std::atan2(forward.x, forward.z) * Engine::Math::Rad2Deg;
  for (const auto& h : _radarableObjects) {
    RadarableObject* marker = h.Get();
    // A marker destroyed without unregistering leaves an empty handle, which is skipped here and
    // erased at the next removal.
    if (!marker) continue;
    const Engine::Vec3 d = marker->GetTransform().Position() - origin;
    // The distance includes height, while the bearing uses x and z only: a target high above is
    // drawn further out, but not in another direction.
    const float dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // The icon stays inside the disc: its centre keeps half its own height from the rim.
    const float r = _radarImageHalfHeight - marker->ImageHalfHeight();
    // With a disc half height of 100 and an icon half height of 10, r is 90: at radius 50 a target
    // 25 metres away lands at 45, and anything beyond 50 metres sits at 90, on the rim. A radius
    // of zero or less would break the division, so all icons go to the rim then.
    const float u = dist > radarRadius || radarRadius <= 0 ? r : dist * r / radarRadius;
    // Bearing from the world's forward axis, clockwise; turned so the player's facing is up.
    const float bearing = std::atan2(d.x, d.z) * Engine::Math::Rad2Deg;
    const float phi = (bearing - 270 - yaw) * Engine::Math::Deg2Rad;
    // For a target straight ahead phi is -270 degrees, which gives (0, u), the top. For one to the
    // right it is -180, which gives (u, 0).
    marker->SetRectLocalPosition({-u * std::cos(phi), u * std::sin(phi)});
  }
}

// ---------------------------------------------------------------------------------------------
// Markers

Engine::RectTransform* RadarableObject::IconRect() const {
  Engine::GameObject* icon = _radarableImgObject.Get();
  return icon ? icon->GetRectTransform() : nullptr;
}

void RadarableObject::SetRectLocalPosition(Engine::Vec2 position) {
  if (Engine::RectTransform* rect = IconRect()) rect->SetLocalPosition({position.x, position.y, 0});
}

// Tries the template out on a temporary instance. An empty name is accepted as "no icon", while a
// name that is not registered is treated like a template without an Image.
void RadarableObject::ValidateSettings() {
  if (RadarableImageTemplate.empty()) return;
  Engine::GameObject* probe = Engine::Templates::Has(RadarableImageTemplate)
                                  ? Engine::Templates::Instantiate(RadarableImageTemplate)
                                  : nullptr;
  // The result has to be taken before the probe is destroyed.
  const bool hasImage = probe && probe->GetComponent<Engine::Image>();
  if (probe) Engine::Destroy(probe);
  if (!hasImage) {
    RadarableImageTemplate.clear();
    Engine::Log::Error("RadarableObject: RadarableImagePrefab has to have Image Component.");
  }
}

void RadarableObject::Start() {
  InitializeRadarableObject();
}

void RadarableObject::InitializeRadarableObject() {
  Radar* radar = Radar::GetInstance();
  if (!radar) {
    Engine::Log::Error("No radar on the scene.");
    return;
  }
  // Kept before the early exits below. A marker that ends up without an icon can still be cleaned
  // up, since removing an unregistered marker does no harm.
  _radar = radar;
  Engine::Image* disc = radar->GetRadarImage();
  if (RadarableImageTemplate.empty() || !disc) return;
  Engine::GameObject* icon = Engine::Templates::Instantiate(RadarableImageTemplate);
  if (!icon) return;
  if (!icon->GetComponent<Engine::Image>()) {
    Engine::Destroy(icon);
    // Clearing the name stops a later start from trying the same template again.
    RadarableImageTemplate.clear();
    Engine::Log::Error("RadarableObject: RadarableImagePrefab has to have Image Component.");
    return;
  }
  icon->GetTransform().SetParent(&disc->GetTransform(), false);
  icon->GetTransform().SetLocalScale({1, 1, 1});
  _radarableImgObject = icon;
  if (Engine::RectTransform* rect = icon->GetRectTransform()) imageHalfHeight_ = rect->Size().y * 0.5f;
  // Registration comes last, so PlaceIcons meets only markers whose icon and half height are
  // already set.
  radar->AddRadarableObject(this);
}

// Can be called twice, as happens when a kill is followed by the object's destruction: both
// handles are emptied, so the second call finds nothing to do. A radar that is already gone is
// skipped too.
void RadarableObject::DestroyRadarableObject() {
  if (Engine::GameObject* icon = _radarableImgObject.Get()) Engine::Destroy(icon);
  _radarableImgObject = {};
  if (Radar* radar = _radar.Get()) radar->RemoveRadarableObject(this);
  _radar = {};
}

void RadarableObject::OnDestroy() {
  // A marker removed without its kill event (its object destroyed) must not stay registered.
  DestroyRadarableObject();
}

void EnemyRadarableObject::Awake() {
  enemy = GetGameObject().GetComponent<EnemyBehaviour>();
  // Subscribed from creation, ahead of Start, and released in OnDestroy.
  Events::EnemyKilled.Subscribe(this, &EnemyRadarableObject::OnEnemyKilled);
}

void EnemyRadarableObject::OnDestroy() {
  Events::EnemyKilled.Unsubscribe(this, &EnemyRadarableObject::OnEnemyKilled);
  // The base clean-up must still run, or the icon would stay on the disc.
  RadarableObject::OnDestroy();
}

void EnemyRadarableObject::OnEnemyKilled(EnemyBehaviour* killed) {
  // The event reaches every soldier's marker, so each compares the victim with its own soldier.
  // The null test keeps a null victim from matching a marker whose own handle is empty.
  if (killed && killed == enemy.Get()) DestroyRadarableObject();
}

void ZombieRadarableObject::Awake() {
  zombie = GetGameObject().GetComponent<ZombieBehaviour>();
  Events::ZobmieKilled.Subscribe(this, &ZombieRadarableObject::OnEnemyKilled);
}

void ZombieRadarableObject::OnDestroy() {
  Events::ZobmieKilled.Unsubscribe(this, &ZombieRadarableObject::OnEnemyKilled);
  RadarableObject::OnDestroy();
}

void ZombieRadarableObject::OnEnemyKilled(ZombieBehaviour* killed) {
  // Same rule as for soldiers: only the marker of the zombie that died goes, and a null victim
  // matches none.
  if (killed && killed == zombie.Get()) DestroyRadarableObject();
}

}  // namespace Gunward::UI
