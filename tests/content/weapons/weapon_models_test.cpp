// The nine weapon models: each built from its own parts, distinct from every other, sized for its
// class, carrying the optics of its scope choice and wearing a skin on its furniture only.
#include "content/weapons/weapon_catalogue.h"
#include "platform/render/mesh_renderer.h"
#include "testkit/headless_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using Content::WeaponClass;
using Content::WeaponScope;
using Engine::GameObject;

// Builds weapon models through Look, which boils each one down to a multiset of part names, its
// extent along z and its renderers, then checks these summaries against the catalogue and each
// other. The first test compares the whole catalogue pairwise and by class; the second rebuilds
// single weapons with a chosen scope or skin colour. A Model keeps raw renderer pointers, so it is
// usable only while the objects it was built from are alive.
struct Model {
  std::multiset<std::string> parts;
  float length = 0;  // along the barrel, metres
  std::vector<Engine::MeshRenderer*> renderers;
};

// A null model is recorded as a failure without stopping the test; the early return then hands
// back an empty Model, so later checks fail instead of dereferencing null.
Model Look(int index, const Content::WeaponLook& look = {}) {
  Model m;
  GameObject* g = Content::BuildWeaponModel(index, nullptr, look);
  EXPECT_NE(g, nullptr) << index;
  if (!g) return m;
  g->GetComponentsInChildren(m.renderers, true);
  // The extremes start inverted so that the first renderer's bounds replace both.
  float lo = 1e9f, hi = -1e9f;
  for (Engine::MeshRenderer* r : m.renderers) {
    m.parts.insert(r->GetGameObject().Name());
    const Engine::Bounds b = r->WorldBounds();
    lo = std::min(lo, b.Min().z);
    hi = std::max(hi, b.Max().z);
  }
  m.length = hi - lo;
  return m;
}

bool Has(const Model& m, const char* part) {
  return m.parts.count(part) > 0;
}

class WeaponModels : public Testkit::HeadlessTest {};

TEST_F(WeaponModels, EachIsItsOwnShapeAndReadsAsItsClass) {
  std::vector<Model> models;
  for (int i = 0; i < Content::WeaponCount; ++i) models.push_back(Look(i));
  for (int i = 0; i < Content::WeaponCount; ++i) {
    const Model& m = models[static_cast<size_t>(i)];
    const auto kind = Content::WeaponCatalogue()[static_cast<size_t>(i)].kind;
    EXPECT_GE(m.renderers.size(), 10u) << "built from parts: " << i;
    EXPECT_TRUE(Has(m, "Barrel")) << i;
    EXPECT_TRUE(Has(m, "Magazine")) << i;
    const bool scoped = Has(m, "ScopeTube");
    // Equality checks both directions: a sniper without a tube fails, and so does any other class
    // with one.
    EXPECT_EQ(scoped, kind == WeaponClass::Sniper) << "snipers carry scopes, the others sights: " << i;
    // Starting j below i visits each pair once. Two weapons may share a part list if their lengths
    // differ by more than 5 cm.
    for (int j = 0; j < i; ++j) {
      const Model& other = models[static_cast<size_t>(j)];
      EXPECT_TRUE(m.parts != other.parts || std::abs(m.length - other.length) > 0.05f)
          << Content::WeaponCatalogue()[static_cast<size_t>(i)].tag << " looks like "
          << Content::WeaponCatalogue()[static_cast<size_t>(j)].tag;
    }
  }
  // The MP5 is the shortest, every sniper longer than every rifle.
  const auto tag = [](int i) { return Content::WeaponCatalogue()[static_cast<size_t>(i)].kind; };
  for (int i = 1; i < Content::WeaponCount; ++i)
    EXPECT_GT(models[static_cast<size_t>(i)].length, models[0].length);
  for (int i = 0; i < Content::WeaponCount; ++i)
    for (int j = 0; j < Content::WeaponCount; ++j)
      if (tag(i) == WeaponClass::Sniper && tag(j) == WeaponClass::Rifle) {
        EXPECT_GT(models[static_cast<size_t>(i)].length, models[static_cast<size_t>(j)].length)
            << i << " " << j;
      }
  // The valid indices are 0 to WeaponCount - 1; these are the nearest ones outside on either side.
  EXPECT_EQ(Content::BuildWeaponModel(-1, nullptr), nullptr);
  EXPECT_EQ(Content::BuildWeaponModel(Content::WeaponCount, nullptr), nullptr);
}

TEST_F(WeaponModels, TheScopeChoiceAndTheSkinChangeTheLook) {
  const Model iron = Look(3, {WeaponScope::Iron, {}});
  const Model scoped = Look(3, {WeaponScope::Scope8x, {}});
  const Model dot = Look(3, {WeaponScope::RedDot, {}});
  EXPECT_TRUE(Has(iron, "FrontSight"));
  EXPECT_FALSE(Has(iron, "ScopeTube"));
  EXPECT_TRUE(Has(scoped, "ScopeTube"));
  EXPECT_TRUE(Has(scoped, "ScopeLens"));
  EXPECT_TRUE(Has(dot, "RedDot"));

  const Engine::Color gold{0.85f, 0.68f, 0.2f, 1};
  const Model skinned = Look(1, {WeaponScope::Default, gold});
  int furniture = 0;
  for (Engine::MeshRenderer* r : skinned.renderers) {
    const Engine::Color c = r->material->color;
    // The comparison is exact, so the skin colour must reach the material unaltered; alpha is left
    // out.
    const bool isGold = c.r == gold.r && c.g == gold.g && c.b == gold.b;
    const std::string name = r->GetGameObject().Name();
    if (name == "Stock" || name == "Handguard") {
      EXPECT_TRUE(isGold) << name;
    }
    if (name == "Barrel" || name == "Magazine") {
      EXPECT_FALSE(isGold) << name << " is steel";
    }
    furniture += isGold;
  }
  // Each gold renderer adds one. Without this count the loop would also pass on a model that has
  // no furniture parts.
  EXPECT_GE(furniture, 2);
}

}  // namespace
