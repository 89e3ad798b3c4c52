// Scope choices and finishes of the weapon models: both optics of a weapon's choice are built with
// the catalogue's own model builder and kept as two switchable groups; the skin is the furniture's
// material in the skin's colour.
#include "content/loadout/weapon_dressing.h"

#include "content/weapons/weapon_catalogue.h"
#include "menu/shop_catalogue.h"
#include "platform/core/transform.h"
#include "platform/render/mesh_renderer.h"

#include <cstring>
#include <string>
#include <vector>

namespace Content {
namespace {

// Parts of the model that are its optics (iron sights included), by name.
bool IsSightPart(const std::string& name) {
  for (const char* prefix : {"RearSight", "FrontSight", "SightMount", "RedDot", "Holo", "Scope"})
    if (name.rfind(prefix, 0) == 0) return true;
  return false;
}

WeaponScope ScopeOf(const char* choice) {
  if (std::strcmp(choice, "Red dot") == 0) return WeaponScope::RedDot;
  if (std::strcmp(choice, "4x") == 0) return WeaponScope::Scope4x;
  return WeaponScope::Scope8x;
}

// The skins: a desert camouflage for the rifles and the MP5, gold for the snipers.
Engine::Color SkinColour(int index) {
  return index >= 5 ? Engine::Color{0.92f, 0.70f, 0.22f, 1} : Engine::Color{0.74f, 0.60f, 0.38f, 1};
}

std::vector<Engine::GameObject*> Children(Engine::GameObject& g) {
  std::vector<Engine::GameObject*> out;
  Engine::Transform& t = g.GetTransform();
  for (int i = 0; i < t.ChildCount(); ++i) out.push_back(&t.Child(i)->GetGameObject());
  return out;
}

// A group under the weapon holding the optics a model of the given choice carries.
Engine::GameObject* ScopeGroup(Engine::GameObject& weapon, int index, const char* name, WeaponScope scope) {
  Engine::GameObject* group = Engine::GameObject::Create(name);
  group->GetTransform().SetParent(&weapon.GetTransform(), false);
  WeaponLook look;
  look.scope = scope;
  Engine::GameObject* donor = BuildWeaponModel(index, nullptr, look);
  if (!donor) return group;
  for (Engine::GameObject* part : Children(*donor))
    if (IsSightPart(part->Name())) part->GetTransform().SetParent(&group->GetTransform(), false);
  Engine::Destroy(donor);
  return group;
}

}  // namespace

WeaponDressing DressWeapon(Engine::GameObject& weapon, int catalogueIndex) {
  WeaponDressing d;
  if (catalogueIndex < 0 || catalogueIndex >= Shop::WeaponCount) return d;
  const Shop::WeaponEntry& entry = Shop::Weapons[static_cast<size_t>(catalogueIndex)];
  d.finishPart = &weapon;
  // The furniture is what a skinned model paints: the parts whose colour follows the skin.
  const Engine::Color marker{0.123f, 0.456f, 0.789f, 1};
  WeaponLook marked;
  marked.skin = marker;
  if (Engine::GameObject* probe = BuildWeaponModel(catalogueIndex, nullptr, marked)) {
    for (Engine::GameObject* part : Children(*probe)) {
      auto* r = part->GetComponent<Engine::MeshRenderer>();
      if (!r || !r->material || r->material->color.r != marker.r || r->material->color.b != marker.b)
        continue;
      if (Engine::Transform* own = weapon.GetTransform().Find(part->Name()))
        if (auto* mine = own->GetGameObject().GetComponent<Engine::MeshRenderer>())
          d.standard = mine->material;
      if (d.standard) break;
    }
    Engine::Destroy(probe);
  }
  if (d.standard) {
    d.skin = std::make_shared<Engine::Material>(*d.standard);
    const Engine::Color c = SkinColour(catalogueIndex);
    d.skin->color = {c.r, c.g, c.b, 1};
  }
  if (entry.scopeKey) {
    for (Engine::GameObject* part : Children(weapon))
      if (IsSightPart(part->Name())) part->SetActive(false);
    d.scopes[0] = ScopeGroup(weapon, catalogueIndex, "ScopeChoice0", ScopeOf(entry.scope0));
    d.scopes[1] = ScopeGroup(weapon, catalogueIndex, "ScopeChoice1", ScopeOf(entry.scope1));
    d.scopes[1].Get()->SetActive(false);
  }
  return d;
}

}  // namespace Content
