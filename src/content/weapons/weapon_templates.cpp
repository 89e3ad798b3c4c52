// The templates of the weapons: bullets (one per catalogue weapon and the soldiers'), the impact
// marks and effects per surface, and the lying weapons; and the shared decal table.
#include "content/weapons/weapon_catalogue.h"

#include "platform/core/component.h"
#include "platform/core/templates.h"
#include "platform/render/decals.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "player/layers.h"

namespace Content {

using Engine::GameObject;
using Engine::Vec3;

namespace {

// Lays a decal flat on the surface under the mark's object (its up axis is the surface normal).
class ImpactMark : public Engine::Component {
 public:
  Engine::DecalKind kind = Engine::DecalKind::BulletHole;
  float size = 0.12f;
  float lifetime = 7.5f;
  Engine::Color tint = Engine::Color::White();

  // The decal is laid in Start because Mark fills in kind, size and tint only after AddComponent
  // has returned; laying it any earlier could use the defaults above.
  void Start() override {
    Engine::Transform& t = GetTransform();
    // The 5 mm lift along the normal keeps the decal from lying in the same plane as the surface,
    // where the two would flicker.
    Engine::Decals::Spawn(t.Position() + t.Up() * 0.005f, t.Up(), kind, size, lifetime, tint);
  }
};

// Leaves lifetime at its default, so the marks built here differ in kind, size and tint but all
// last 7.5 seconds.
GameObject* Mark(const char* name, Engine::DecalKind kind, float size, Engine::Color tint) {
  GameObject* g = GameObject::Create(name);
  auto* m = g->AddComponent<ImpactMark>();
  m->kind = kind;
  m->size = size;
  m->tint = tint;
  return g;
}

// A one-shot burst from the surface (the template's up axis is the normal; the effect flies along
// its forward, so it is turned onto the up axis).
GameObject* Burst(const char* name, Engine::ParticleSettings settings, uint32_t seed) {
  GameObject* root = GameObject::Create(name);
  GameObject* effect = GameObject::Create("Effect");
  effect->GetTransform().SetParent(&root->GetTransform(), false);
  // A pitch of -90 degrees takes the effect's forward from (0, 0, 1) to (0, 1, 0), the root's up
  // axis. The turn sits on a child so that the root's own rotation stays free to follow the
  // surface normal.
  effect->GetTransform().SetLocalEulerAngles({-90, 0, 0});
  // settings is a by-value copy, so these two overrides hold whatever the preset says and leave
  // the caller's settings alone.
  settings.looping = false;
  settings.playOnAwake = true;
  effect->AddComponent<Engine::ParticleSystem>(settings, seed);
  return root;
}

GameObject* MakeBullet(const char* name, float speed, float damage, float lifeTime, bool enemy) {
  GameObject* g = GameObject::Create(name);
  // The mesh and the material are made on the first call and shared by every later bullet, the
  // soldiers' included; changing either through one bullet changes them all.
  static const Engine::MeshPtr tracer = Engine::Meshes::Box({0.015f, 0.015f, 0.35f});
  static const Engine::MaterialPtr glow = [] {
    auto m = std::make_shared<Engine::Material>(Engine::Color{1.0f, 0.85f, 0.45f});
    m->lit = false;
    m->emission = {1.0f, 0.8f, 0.4f};
    return m;
  }();
  auto* r = g->AddComponent<Engine::MeshRenderer>(tracer, glow);
  r->castShadows = false;
  // The two arms of the conditional yield different pointer types, so one is cast to the common
  // base and the other converts to it.
  Gunward::AbstractBullet* b =
      enemy ? static_cast<Gunward::AbstractBullet*>(g->AddComponent<Gunward::EnemyBullet>())
            : g->AddComponent<Gunward::PlayerBullet>();
  b->speed = speed;
  b->damage = damage;
  b->lifeTime = lifeTime;
  // ShotLayers leaves out the player's body, so only a soldiers' bullet gets that layer's bit
  // added and can hit the player.
  b->hitLayers = enemy ? ShotLayers() | (1u << Gunward::Layers::PlayerLayer) : ShotLayers();
  b->decals = ImpactDecals();
  return g;
}

}  // namespace

GameObject* MakeEnemyBullet(const char* name, float speed, float damage, float lifeTime) {
  return MakeBullet(name, speed, damage, lifeTime, true);
}

// Built on the first call and then handed out as the same const table. It holds template names
// only, so it can be made before those templates are registered, but each name must match one in
// RegisterWeaponTemplates.
std::shared_ptr<const Gunward::BulletDecals> ImpactDecals() {
  static const std::shared_ptr<const Gunward::BulletDecals> table = [] {
    auto t = std::make_shared<Gunward::BulletDecals>();
    auto row = [&](const char* surface, std::vector<std::string> templates) {
      Gunward::DecalProperty p;
      p.name = surface;
      p.surfacePhysicMaterial.name = surface;
      p.decalTemplates = std::move(templates);
      t->decalProperties.push_back(std::move(p));
    };
    row("Concrete", {"Decal_BulletHole", "Impact_Dust"});
    row("Dirt", {"Decal_DirtHole", "Impact_Dust"});
    row("Grass", {"Decal_DirtHole", "Impact_Dust"});
    row("Metal", {"Decal_MetalHole", "Impact_Sparks"});
    row("Wood", {"Decal_WoodHole", "Impact_Splinters"});
    return t;
  }();
  return table;
}

void RegisterWeaponTemplates() {
  // The soldiers' bullet is registered last, so finding it means the whole set went in.
  // Registering that name elsewhere first would make this function skip everything.
  if (Engine::Templates::Has(EnemyBulletTemplate)) return;
  Engine::Templates::Register("Decal_BulletHole", [] {
    return Mark("Decal_BulletHole", Engine::DecalKind::BulletHole, 0.12f, Engine::Color::White());
  });
  Engine::Templates::Register("Decal_DirtHole", [] {
    return Mark("Decal_DirtHole", Engine::DecalKind::Dirt, 0.2f, Engine::Color::White());
  });
  Engine::Templates::Register("Decal_MetalHole", [] {
    return Mark("Decal_MetalHole", Engine::DecalKind::BulletHole, 0.08f, {0.8f, 0.8f, 0.85f});
  });
  Engine::Templates::Register("Decal_WoodHole", [] {
    return Mark("Decal_WoodHole", Engine::DecalKind::BulletHole, 0.1f, {0.6f, 0.45f, 0.3f});
  });
  Engine::Templates::Register("Impact_Dust",
                              [] { return Burst("Impact_Dust", Engine::ParticlePresets::Dust(), 41); });
  Engine::Templates::Register("Impact_Sparks",
                              [] { return Burst("Impact_Sparks", Engine::ParticlePresets::Sparks(), 42); });
  Engine::Templates::Register("Impact_Splinters", [] {
    // Splinters are the dust burst with a brown start colour; the other settings stay those of the
    // preset.
    Engine::ParticleSettings s = Engine::ParticlePresets::Dust();
    s.startColor = {0.55f, 0.38f, 0.2f, 1.0f};
    return Burst("Impact_Splinters", s, 43);
  });
  for (const WeaponStats& stats : WeaponCatalogue()) {
    const std::string bullet = BulletTemplateName(stats);
    const float life = stats.kind == WeaponClass::Sniper ? 4.0f : 3.0f;
    // Name, stats and life are captured by value because the builder can run after this loop's
    // locals are gone.
    Engine::Templates::Register(bullet, [name = bullet, stats, life] {
      return MakeBullet(name.c_str(), stats.bulletSpeed, stats.damage, life, false);
    });
    const int index = WeaponIndex(stats.tag);
    Engine::Templates::Register(LyingWeaponTemplateName(stats), [index] {
      // No parent and carried = false give a weapon at the root with its pick-up trigger on.
      Gunward::PlayerWeapon* w = BuildWeapon(index, nullptr, false);
      return &w->GetGameObject();
    });
  }
  // Speed 100, damage 10 and 3 seconds of life: at constant speed such a bullet covers at most 300
  // metres.
  Engine::Templates::Register(EnemyBulletTemplate,
                              [] { return MakeBullet(EnemyBulletTemplate, 100, 10, 3.0f, true); });
}

}  // namespace Content
