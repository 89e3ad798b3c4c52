// The saloon and the pickup: models of boxes in four looks each (paint, glass, trim, lamps), the body
// and its colliders, the wheels, the seat and stand point, the engine and the explosion.
//
// A car's own frame: x right, y up, z forward, its origin low between the axles (at the height of
// the wheel mounts) so the centre of mass sits low and the car keeps its wheels on the ground.
#include "content/vehicles/car_templates.h"

#include "content/sounds/sounds.h"
#include "platform/audio/audio_source.h"
#include "platform/core/layers.h"
#include "platform/core/log.h"
#include "platform/core/templates.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "player/layers.h"
#include "vehicles/vehicle.h"
#include "vehicles/vehicle_hp.h"
#include "vehicles/wheel_drive.h"

#include <memory>
#include <string>

namespace Content {
namespace {

using Engine::Color;
using Engine::GameObject;
using Engine::Vec3;

// What differs between the two cars.
struct CarSpec {
  const char* name;
  const char* wheelTemplate;
  float rideHeight;   // ground to the car's origin at rest, metres
  float mass;         // kilograms
  float wheelRadius;  // metres
  float wheelWidth;
  float track;      // half the distance between the left and right wheels
  float frontAxle;  // z of the front and rear wheels
  float rearAxle;
  float spring;  // newtons per metre, per wheel
  float damper;
  float maxTorque;  // per driven wheel
  Color paint;
  Vec3 seat;   // the driver's place (left front)
  Vec3 stand;  // beside the driver's door, on the ground
};

const CarSpec& SaloonSpec() {
  static const CarSpec s{CarNames::Saloon,
                         "Wheel_Saloon",
                         0.41f,
                         1200,
                         0.34f,
                         0.24f,
                         0.80f,
                         1.36f,
                         -1.34f,
                         35000,
                         4200,
                         700,
                         {0.42f, 0.56f, 0.72f},
                         {-0.38f, 0.05f, -0.15f},
                         {-1.6f, -0.41f, -0.1f}};
  return s;
}

const CarSpec& PickupSpec() {
  static const CarSpec s{CarNames::Pickup,
                         "Wheel_Pickup",
                         0.49f,
                         1700,
                         0.42f,
                         0.30f,
                         0.84f,
                         1.42f,
                         -1.36f,
                         50000,
                         6000,
                         1000,
                         {0.66f, 0.58f, 0.42f},
                         {-0.40f, 0.30f, 0.45f},
                         {-1.65f, -0.49f, 0.45f}};
  return s;
}

// One look of a car: a mesh that boxes are added to, and its material.
struct Look {
  Engine::MeshPtr mesh = std::make_shared<Engine::Mesh>();
  Engine::MaterialPtr material;

  explicit Look(Engine::MaterialPtr m) : material(std::move(m)) {}
  // A box by its centre and size in the car's frame, turned by euler degrees.
  void Box(Vec3 centre, Vec3 size, Vec3 euler = {0, 0, 0}) {
    mesh->Append(*Engine::Meshes::Box(size), Engine::Math::TRS(centre, Engine::Math::Euler(euler), Vec3(1)));
  }
  void AddTo(GameObject& parent, const char* name) {
    mesh->Changed();
    GameObject* g = GameObject::Create(name);
    g->GetTransform().SetParent(&parent.GetTransform(), false);
    g->AddComponent<Engine::MeshRenderer>(mesh, material);
  }
};

Engine::MaterialPtr Paint(Color c) {
  auto m = std::make_shared<Engine::Material>(c);
  m->specular = 0.45f;
  m->smoothness = 0.7f;
  return m;
}
Engine::MaterialPtr Glass() {
  auto m = std::make_shared<Engine::Material>(Color{0.12f, 0.16f, 0.2f});
  m->specular = 0.9f;
  m->smoothness = 0.9f;
  return m;
}
Engine::MaterialPtr Trim() {
  auto m = std::make_shared<Engine::Material>(Color{0.1f, 0.1f, 0.11f});
  m->specular = 0.15f;
  return m;
}
Engine::MaterialPtr Lamp(Color c) {
  auto m = std::make_shared<Engine::Material>(c);
  m->emission = c;
  return m;
}

GameObject* Child(GameObject& parent, const char* name, Vec3 local, int layer) {
  GameObject* g = GameObject::Create(name);
  g->SetLayer(layer);
  g->GetTransform().SetParent(&parent.GetTransform(), false);
  g->GetTransform().SetLocalPosition(local);
  return g;
}

// A part of the car's body that others run into, shoot at and look at. Tagged as the car, since
// triggers read the tag of the collider that enters them.
void SolidBox(GameObject& car, const char* name, Vec3 centre, Vec3 size) {
  GameObject* g = Child(car, name, centre, Gunward::Layers::VehicleLayer);
  g->SetTag(Gunward::Vehicle::PlayerCarTag);
  g->AddComponent<Engine::BoxCollider>()->SetSize(size);
}

// The main body's box sits on the car's own object: a blast, a bullet or a look that meets it meets
// the car's components there.
void BodyBox(GameObject& car, Vec3 centre, Vec3 size) {
  auto* box = car.AddComponent<Engine::BoxCollider>();
  box->SetSize(size);
  box->SetCenter(centre);
}

// The lamps and trim both cars share: headlights and grille at the nose, tail lights, bumpers,
// mirrors. y0 is the height of the bumpers in the car's frame.
void CommonDetails(Look& trim, Look& lamps, Look& tail, float y0, float lampY, float halfWidth) {
  const float front = 2.2f, back = -2.2f;
  trim.Box({0, y0, front + 0.02f}, {halfWidth * 2 + 0.04f, 0.16f, 0.1f});
  trim.Box({0, y0, back - 0.02f}, {halfWidth * 2 + 0.04f, 0.16f, 0.1f});
  trim.Box({0, lampY - 0.02f, front + 0.005f}, {0.7f, 0.14f, 0.04f});
  for (float s : {-1.0f, 1.0f}) {
    lamps.Box({s * (halfWidth - 0.25f), lampY, front + 0.01f}, {0.34f, 0.12f, 0.04f});
    tail.Box({s * (halfWidth - 0.2f), lampY, back - 0.01f}, {0.3f, 0.12f, 0.04f});
  }
}

// The saloon: a low body with arches over the wheels, bonnet and boot, a glass house with its roof.
void SaloonBody(GameObject& car, const CarSpec& s) {
  Look paint(Paint(s.paint)), glass(Glass()), trim(Trim()), lamps(Lamp({1, 0.97f, 0.85f})),
      tail(Lamp({0.85f, 0.08f, 0.06f}));
  const float g = -s.rideHeight;  // ground, in the car's frame
  const float w = 0.9f;
  // Along the car: nose, front arch, doors, rear arch, tail. Over the arches the body starts higher.
  paint.Box({0, g + 0.61f, 1.98f}, {2 * w, 0.46f, 0.44f});
  paint.Box({0, g + 0.78f, 1.35f}, {2 * w, 0.14f, 0.84f});
  paint.Box({0, g + 0.61f, 0}, {2 * w, 0.5f, 1.88f});
  paint.Box({0, g + 0.78f, -1.35f}, {2 * w, 0.14f, 0.84f});
  paint.Box({0, g + 0.61f, -1.98f}, {2 * w, 0.46f, 0.44f});
  trim.Box({0, g + 0.5f, 0}, {1.4f, 0.3f, 3.8f});  // the floor pan between the wheels
  // Bonnet and boot lids rising gently to the glass house.
  paint.Box({0, g + 0.88f, 1.5f}, {2 * w - 0.04f, 0.08f, 1.3f}, {-3, 0, 0});
  paint.Box({0, g + 0.88f, -1.6f}, {2 * w - 0.04f, 0.08f, 1.1f}, {2, 0, 0});
  // Glass house: side windows, a raked windscreen and rear screen, pillars and the roof.
  glass.Box({0, g + 1.12f, -0.2f}, {1.58f, 0.44f, 1.6f});
  glass.Box({0, g + 1.1f, 0.78f}, {1.54f, 0.05f, 0.62f}, {-40, 0, 0});
  glass.Box({0, g + 1.1f, -1.18f}, {1.54f, 0.05f, 0.56f}, {45, 0, 0});
  paint.Box({0, g + 1.36f, -0.22f}, {1.56f, 0.07f, 1.5f});
  for (float x : {-0.79f, 0.79f}) {
    paint.Box({x, g + 1.12f, 0.56f}, {0.06f, 0.5f, 0.08f}, {-40, 0, 0});
    paint.Box({x, g + 1.12f, -0.2f}, {0.06f, 0.46f, 0.1f});
    paint.Box({x, g + 1.12f, -0.98f}, {0.06f, 0.5f, 0.1f}, {45, 0, 0});
    trim.Box({x * 1.24f, g + 0.98f, 0.62f}, {0.12f, 0.1f, 0.16f});  // mirrors
    trim.Box({x * 1.14f, g + 0.74f, 0}, {0.02f, 0.03f, 1.7f});      // door rubbing strips
  }
  CommonDetails(trim, lamps, tail, g + 0.45f, g + 0.74f, w);
  paint.AddTo(car, "Paint");
  glass.AddTo(car, "Glass");
  trim.AddTo(car, "Trim");
  lamps.AddTo(car, "Headlights");
  tail.AddTo(car, "TailLights");
  // Colliders: the body clear of kerbs below, and the glass house above it.
  BodyBox(car, {0, g + 0.67f, -0.02f}, {2 * w, 0.52f, 4.4f});
  SolidBox(car, "CabinCollider", {0, g + 1.14f, -0.2f}, {1.58f, 0.48f, 2.1f});
}

// The pickup: a tall body, a cab with a flat roof and an open bed with low sides and a tailgate.
void PickupBody(GameObject& car, const CarSpec& s) {
  Look paint(Paint(s.paint)), glass(Glass()), trim(Trim()), lamps(Lamp({1, 0.97f, 0.85f})),
      tail(Lamp({0.85f, 0.08f, 0.06f}));
  const float g = -s.rideHeight;
  const float w = 0.95f;
  // Body: nose, front arch, middle, rear arch, tail; the bonnet on top of the front part.
  paint.Box({0, g + 0.8f, 1.92f}, {2 * w, 0.56f, 0.56f});
  paint.Box({0, g + 1.0f, 1.42f}, {2 * w, 0.18f, 1.0f});
  paint.Box({0, g + 0.8f, 0}, {2 * w, 0.6f, 1.84f});
  paint.Box({0, g + 1.0f, -1.36f}, {2 * w, 0.18f, 1.0f});
  paint.Box({0, g + 0.8f, -1.98f}, {2 * w, 0.56f, 0.44f});
  trim.Box({0, g + 0.62f, 0}, {1.5f, 0.3f, 3.8f});
  paint.Box({0, g + 1.13f, 1.55f}, {2 * w - 0.04f, 0.08f, 1.3f}, {-2, 0, 0});
  // Cab: glass all round under a flat roof, with a raked windscreen.
  glass.Box({0, g + 1.47f, 0.38f}, {1.76f, 0.56f, 1.1f});
  glass.Box({0, g + 1.45f, 1.02f}, {1.72f, 0.05f, 0.5f}, {-35, 0, 0});
  paint.Box({0, g + 1.8f, 0.4f}, {1.8f, 0.08f, 1.24f});
  paint.Box({0, g + 1.45f, -0.18f}, {1.8f, 0.66f, 0.06f});  // the cab's back wall
  for (float x : {-0.89f, 0.89f}) {
    paint.Box({x, g + 1.47f, 0.86f}, {0.06f, 0.62f, 0.08f}, {-35, 0, 0});
    paint.Box({x, g + 1.47f, 0.3f}, {0.06f, 0.58f, 0.1f});
    trim.Box({x * 1.16f, g + 1.3f, 0.92f}, {0.14f, 0.12f, 0.18f});
  }
  // The bed: a floor, low sides and the tailgate, open at the top.
  trim.Box({0, g + 1.12f, -1.2f}, {1.8f, 0.04f, 1.96f});
  for (float x : {-0.92f, 0.92f}) paint.Box({x, g + 1.3f, -1.2f}, {0.08f, 0.4f, 2.0f});
  paint.Box({0, g + 1.3f, -2.17f}, {1.9f, 0.4f, 0.06f});
  // A roll bar behind the cab and a step under each door.
  for (float x : {-0.8f, 0.8f}) trim.Box({x, g + 1.72f, -0.32f}, {0.06f, 0.5f, 0.06f});
  trim.Box({0, g + 1.96f, -0.32f}, {1.66f, 0.06f, 0.06f});
  for (float x : {-1.0f, 1.0f}) trim.Box({x, g + 0.5f, 0.2f}, {0.12f, 0.04f, 1.5f});
  CommonDetails(trim, lamps, tail, g + 0.58f, g + 0.92f, w);
  paint.AddTo(car, "Paint");
  glass.AddTo(car, "Glass");
  trim.AddTo(car, "Trim");
  lamps.AddTo(car, "Headlights");
  tail.AddTo(car, "TailLights");
  BodyBox(car, {0, g + 0.84f, 0}, {2 * w, 0.6f, 4.4f});
  SolidBox(car, "CabinCollider", {0, g + 1.5f, 0.4f}, {1.8f, 0.68f, 1.3f});
  SolidBox(car, "BedLeft", {-0.92f, g + 1.3f, -1.2f}, {0.08f, 0.4f, 2.0f});
  SolidBox(car, "BedRight", {0.92f, g + 1.3f, -1.2f}, {0.08f, 0.4f, 2.0f});
  SolidBox(car, "Tailgate", {0, g + 1.3f, -2.17f}, {1.9f, 0.4f, 0.06f});
}

// A visual wheel: tyre, rim and a hub with spokes, its axle along x so the wheel's pose spins it.
GameObject* BuildWheel(const char* name, float radius, float width) {
  GameObject* root = GameObject::Create(name);
  Look tyre(Trim()), rim(std::make_shared<Engine::Material>(Color{0.7f, 0.7f, 0.72f}));
  tyre.material->specular = 0.05f;
  const Engine::Quat axle = Engine::Math::Euler(0, 0, 90);
  tyre.mesh->Append(*Engine::Meshes::Cylinder(radius, width, 16), Engine::Math::TRS(Vec3(0), axle, Vec3(1)));
  rim.mesh->Append(*Engine::Meshes::Cylinder(radius * 0.6f, width + 0.02f, 12),
                   Engine::Math::TRS(Vec3(0), axle, Vec3(1)));
  // Spokes stand out of the rim on both sides, so the turning shows.
  Look hub(Trim());
  for (float a : {0.0f, 60.0f, 120.0f}) hub.Box({0, 0, 0}, {width + 0.04f, radius * 1.1f, 0.05f}, {a, 0, 0});
  tyre.AddTo(*root, "Tyre");
  rim.AddTo(*root, "Rim");
  hub.AddTo(*root, "Spokes");
  return root;
}

Engine::AudioSource* Sound(GameObject& car, const char* name, const char* clip, bool loop) {
  GameObject* g = Child(car, name, {0, 0.3f, 1.2f}, car.Layer());
  auto* source = g->AddComponent<Engine::AudioSource>();
  source->SetClip(Engine::Sounds::Get(clip));
  source->SetLoop(loop);
  source->SetSpatialBlend(1);
  source->SetMaxDistance(loop ? 60.0f : 150.0f);
  source->SetPausesWithTimeScale(true);
  return source;
}

Engine::ParticleSystem* Effect(GameObject& car, const char* name, Vec3 at,
                               Engine::ParticleSettings settings) {
  GameObject* g = Child(car, name, at, Engine::LayerMask::IgnoreRaycast);
  g->GetTransform().SetLocalEulerAngles({-90, 0, 0});  // cones point up
  settings.playOnAwake = false;
  return g->AddComponent<Engine::ParticleSystem>(settings);
}

Engine::ParticleSettings WreckFire() {
  Engine::ParticleSettings s;
  s.duration = 1.0f;
  s.looping = true;
  s.lifetime = {0.4f, 0.9f};
  s.speed = {0.8f, 2.0f};
  s.size = {0.5f, 1.0f};
  s.endSize = 0.4f;
  s.spin = 90;
  s.startColor = {1.0f, 0.7f, 0.25f, 1.0f};
  s.endColor = {0.9f, 0.25f, 0.04f, 0.0f};
  s.rate = 44;
  s.shape = Engine::ParticleShape::Cone;
  s.coneAngle = 18;
  s.radius = 0.5f;
  s.maxParticles = 48;
  s.look = Engine::ParticleLook::Smoke;
  return s;
}

GameObject* BuildCar(const CarSpec& s) {
  Gunward::Layers::Install();
  GameObject* car = GameObject::Create(s.name);
  car->SetTag(Gunward::Vehicle::PlayerCarTag);
  car->SetLayer(Gunward::Layers::VehicleLayer);
  if (std::string(s.name) == CarNames::Pickup)
    PickupBody(*car, s);
  else
    SaloonBody(*car, s);
  auto* body = car->AddComponent<Engine::Rigidbody>();
  body->SetMass(s.mass);
  // Air and road together: about 90 km/h flat out on the saloon, and a car left rolling slows down.
  body->SetDrag(0.15f);
  body->SetAngularDrag(0.4f);

  const std::pair<const char*, Vec3> wheels[] = {{"WheelFrontLeft", {-s.track, 0, s.frontAxle}},
                                                 {"WheelFrontRight", {s.track, 0, s.frontAxle}},
                                                 {"WheelRearLeft", {-s.track, 0, s.rearAxle}},
                                                 {"WheelRearRight", {s.track, 0, s.rearAxle}}};
  for (const auto& [name, at] : wheels) {
    GameObject* w = Child(*car, name, at, car->Layer());
    auto* wc = w->AddComponent<Engine::WheelCollider>();
    wc->SetRadius(s.wheelRadius);
    wc->SetSuspensionDistance(0.3f);
    Engine::JointSpring spring;
    spring.spring = s.spring;
    spring.damper = s.damper;
    wc->SetSuspensionSpring(spring);
  }

  GameObject* bumper = Child(*car, CarNames::Bumper, {0, 0.55f, 0}, Engine::LayerMask::IgnoreRaycast);
  auto* bumperBox = bumper->AddComponent<Engine::BoxCollider>();
  bumperBox->SetSize({2.3f, 1.1f, 5.1f});
  bumperBox->SetIsTrigger(true);

  GameObject* seat = Child(*car, CarNames::Seat, s.seat, car->Layer());
  GameObject* stand = Child(*car, CarNames::Stand, s.stand, car->Layer());

  auto* drive = car->AddComponent<Gunward::WheelDrive>();
  drive->driveType = Gunward::DriveType::RearWheelDrive;
  drive->maxTorque = s.maxTorque;
  drive->wheelShape = s.wheelTemplate;
  auto* vehicle = car->AddComponent<Gunward::Vehicle>();
  vehicle->playerSit = seat;
  vehicle->playerStand = stand;
  vehicle->idleSound = Sound(*car, CarNames::EngineSound, "Car_Engine", true);

  auto* hp = car->AddComponent<Gunward::VehicleHP>();
  hp->explosionSound = Sound(*car, CarNames::ExplosionSound, "Explosion", false);
  Engine::ParticleSettings fireball = Engine::ParticlePresets::Explosion();
  fireball.bursts[0].count = 60;
  fireball.radius = 1.2f;
  hp->explosionParticle = Effect(*car, CarNames::Explosion, {0, 0.6f, 0.4f}, fireball);
  hp->fireParticle = Effect(*car, CarNames::Fire, {0, 0.55f, 1.3f}, WreckFire());
  hp->smokeParticle = Effect(*car, CarNames::Smoke, {0, 0.9f, 1.1f}, Engine::ParticlePresets::Smoke());
  return car;
}

const CarSpec* SpecOf(std::string_view name) {
  if (name == CarNames::Saloon) return &SaloonSpec();
  if (name == CarNames::Pickup) return &PickupSpec();
  return nullptr;
}

}  // namespace

void RegisterCarTemplates() {
  if (Engine::Templates::Has(CarNames::Saloon)) return;
  for (const CarSpec* s : {&SaloonSpec(), &PickupSpec()}) {
    Engine::Templates::Register(s->wheelTemplate,
                                [s] { return BuildWheel(s->wheelTemplate, s->wheelRadius, s->wheelWidth); });
    Engine::Templates::Register(s->name, [s] { return BuildCar(*s); });
  }
}

GameObject* PlaceCar(const char* templateName, Vec3 ground, float yaw) {
  RegisterCarTemplates();
  const CarSpec* s = SpecOf(templateName ? templateName : "");
  if (!s) {
    Engine::Log::Errorf("Cars: no car template '{}'.", templateName ? templateName : "");
    return nullptr;
  }
  return Engine::Templates::Instantiate(s->name, ground + Vec3(0, s->rideHeight, 0),
                                        Engine::Math::Euler(0, yaw, 0));
}

}  // namespace Content
