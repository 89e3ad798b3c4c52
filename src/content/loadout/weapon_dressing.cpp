// Scope choices and finishes of the weapon models.
#include "content/loadout/weapon_dressing.h"

#include "menu/shop_catalogue.h"
#include "platform/core/transform.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/texture.h"

#include <cstring>

namespace Content {
namespace {

using Engine::Vec3;

Engine::MaterialPtr Paint(Engine::Color color, float specular) {
  auto m = std::make_shared<Engine::Material>(color);
  m->specular = specular;
  return m;
}

// The skins: a desert camouflage for rifles and the MP5, a polished gold for the snipers.
Engine::MaterialPtr SkinFor(int index) {
  static const Engine::MaterialPtr camo = [] {
    auto m = std::make_shared<Engine::Material>(
        Engine::Color{0.78f, 0.64f, 0.42f}, Engine::TextureGen::Surface(Engine::SurfaceKind::Dirt, 64, 11));
    m->specular = 0.25f;
    return m;
  }();
  static const Engine::MaterialPtr gold = [] {
    auto m = std::make_shared<Engine::Material>(
        Engine::Color{0.95f, 0.72f, 0.22f}, Engine::TextureGen::Surface(Engine::SurfaceKind::Metal, 64, 13));
    m->specular = 0.9f;
    return m;
  }();
  return index >= 5 ? gold : camo;
}

Engine::GameObject* Part(Engine::GameObject& parent, const char* name, Engine::MeshPtr mesh,
                         const Engine::MaterialPtr& material, Vec3 position, Vec3 euler = {0, 0, 0}) {
  Engine::GameObject* part = Engine::GameObject::Create(name);
  part->GetTransform().SetParent(&parent.GetTransform(), false);
  part->GetTransform().SetLocalPosition(position);
  part->GetTransform().SetLocalEulerAngles(euler);
  part->AddComponent<Engine::MeshRenderer>(std::move(mesh), material);
  return part;
}

// One scope choice on the receiver: a red dot (a small open frame with a red lens) or a tube whose
// length and bell grow with the magnification.
Engine::GameObject* Scope(Engine::GameObject& weapon, const char* name, const char* kind) {
  using namespace Engine::Meshes;
  static const Engine::MaterialPtr dark = Paint({0.08f, 0.08f, 0.09f}, 0.4f);
  static const Engine::MaterialPtr lens = Paint({0.25f, 0.45f, 0.65f}, 0.95f);
  static const Engine::MaterialPtr red = Paint({0.95f, 0.12f, 0.1f}, 0.9f);
  Engine::GameObject* root = Engine::GameObject::Create(name);
  root->GetTransform().SetParent(&weapon.GetTransform(), false);
  root->GetTransform().SetLocalPosition({0, 0.1f, 0.12f});
  if (std::strcmp(kind, "Red dot") == 0) {
    Part(*root, "Base", Box({0.04f, 0.015f, 0.07f}), dark, {0, -0.012f, 0});
    Part(*root, "Hood", Box({0.045f, 0.04f, 0.012f}), dark, {0, 0.012f, 0.03f});
    Part(*root, "Lens", Box({0.032f, 0.028f, 0.004f}), red, {0, 0.012f, 0.024f});
  } else {
    const bool six = std::strcmp(kind, "6x") == 0;
    const float length = six ? 0.36f : 0.26f;
    Part(*root, "Tube", Cylinder(six ? 0.024f : 0.02f, length, 12), dark, {0, 0, 0}, {90, 0, 0});
    Part(*root, "Bell", Cylinder(six ? 0.034f : 0.027f, 0.06f, 12), dark, {0, 0, length * 0.5f}, {90, 0, 0});
    Part(*root, "Lens", Cylinder(six ? 0.031f : 0.025f, 0.008f, 12), lens, {0, 0, length * 0.5f + 0.031f},
         {90, 0, 0});
    Part(*root, "Mount", Box({0.03f, 0.03f, 0.05f}), dark, {0, -0.03f, 0});
  }
  return root;
}

}  // namespace

WeaponDressing DressWeapon(Engine::GameObject& weapon, int catalogueIndex) {
  WeaponDressing d;
  if (catalogueIndex < 0 || catalogueIndex >= Shop::WeaponCount) return d;
  const Shop::WeaponEntry& entry = Shop::Weapons[static_cast<size_t>(catalogueIndex)];
  Engine::Transform& t = weapon.GetTransform();
  if (Engine::Transform* receiver = t.Find("Receiver")) {
    d.finishPart = &receiver->GetGameObject();
    if (auto* r = receiver->GetGameObject().GetComponent<Engine::MeshRenderer>()) d.standard = r->material;
  }
  d.skin = SkinFor(catalogueIndex);
  if (entry.scopeKey) {
    for (const char* fixed : {"Scope", "ScopeLens", "Sight"})
      if (Engine::Transform* part = t.Find(fixed)) part->GetGameObject().SetActive(false);
    d.scopes[0] = Scope(weapon, "ScopeChoice0", entry.scope0);
    d.scopes[1] = Scope(weapon, "ScopeChoice1", entry.scope1);
    d.scopes[1].Get()->SetActive(false);
  }
  return d;
}

}  // namespace Content
