// The radar: a round panel of the level's interface that shows the marked objects around the
// player (soldiers, zombies, anything carrying a marker), turned so the player's facing is up.
// Radar is the panel and the registry of markers; RadarableObject is the marker, which puts its own
// icon on the radar's disc; the enemy and zombie markers remove themselves at their owner's death.
#pragma once

#include "core/ui/canvas_element.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"

#include <string>
#include <vector>

namespace Engine {
class Image;
class RectTransform;
}  // namespace Engine

namespace Gunward {
class EnemyBehaviour;
class ZombieBehaviour;
}  // namespace Gunward

namespace Gunward::UI {

class RadarableObject;

// The icon templates the level's interface registers for soldiers' and zombies' markers.
inline constexpr const char* SoldierRadarIcon = "RadarIconSoldier";
inline constexpr const char* ZombieRadarIcon = "RadarIconZombie";

class Radar : public Norvik::UI::CanvasElement {
 public:
  // The radar of the current scene (the last created); empty when it has none.
  static inline Engine::Handle<Radar> instance;
  static Radar* GetInstance() { return instance.Get(); }

  Engine::Handle<Engine::Image> radarImg;     // the disc; icons become its children
  float radarRadius = 50;                     // metres that map to the rim
  Engine::Handle<Engine::GameObject> player;  // taken at start (and again while there is none)

  Engine::Image* GetRadarImage() const;
  void AddRadarableObject(RadarableObject* obj);
  void RemoveRadarableObject(RadarableObject* obj);
  // The registered markers in registration order.
  const std::vector<Engine::Handle<RadarableObject>>& RadarableObjects() const { return _radarableObjects; }
  float RadarImageHalfHeight() const { return _radarImageHalfHeight; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void Subscribe() override;
  void Unsubscribe() override;

  // Places every registered icon for the player's current position and facing.
  void PlaceIcons();

 private:
  std::vector<Engine::Handle<RadarableObject>> _radarableObjects;
  float _radarImageHalfHeight = 0;
};

class RadarableObject : public Engine::Component {
 public:
  // Object template of the icon: its root carries an Image (refused otherwise).
  std::string RadarableImageTemplate;

  float ImageHalfHeight() const { return imageHalfHeight_; }
  // The icon on the radar; null before the marker started or after it was removed.
  Engine::GameObject* Icon() const { return _radarableImgObject.Get(); }
  Engine::RectTransform* IconRect() const;
  void SetRectLocalPosition(Engine::Vec2 position);
  // Destroys the icon and unregisters from the radar.
  void DestroyRadarableObject();
  // Clears a template whose root has no Image, with the error the game logs for it.
  void ValidateSettings();

  void Start() override;
  void OnDestroy() override;

 protected:
  void InitializeRadarableObject();

 private:
  Engine::Handle<Radar> _radar;
  Engine::Handle<Engine::GameObject> _radarableImgObject;
  float imageHalfHeight_ = 0;
};

// A soldier's marker: removed when this soldier is killed.
class EnemyRadarableObject : public RadarableObject {
 public:
  Engine::Handle<EnemyBehaviour> enemy;  // the soldier on the same object, taken at creation

  void Awake() override;
  void OnDestroy() override;
  void OnEnemyKilled(EnemyBehaviour* killed);
};

// A zombie's marker: removed when this zombie is killed.
class ZombieRadarableObject : public RadarableObject {
 public:
  Engine::Handle<ZombieBehaviour> zombie;

  void Awake() override;
  void OnDestroy() override;
  void OnEnemyKilled(ZombieBehaviour* killed);
};

}  // namespace Gunward::UI
