// Builds the hand grenade and the arc preview line.
#include "content/weapons/grenade_template.h"

#include "content/sounds/sounds.h"
#include "platform/audio/audio_source.h"
#include "platform/core/layers.h"
#include "platform/core/rect_transform.h"
#include "platform/core/templates.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/line_renderer.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "player/grenades.h"
#include "player/layers.h"

namespace Content {

using Engine::GameObject;
using Engine::Vec3;

namespace {

// Shared by the drawn sphere, its collider and the lever's height, so what collides matches what
// is seen.
constexpr float Radius = 0.06f;

// Parents without keeping the world position, so `local` is the offset from the parent. Pass
// `rect` for nodes whose RectTransform is used afterwards.
GameObject* Child(GameObject& parent, const char* name, Vec3 local, bool rect = false) {
  GameObject* g = GameObject::Create(name, rect);
  g->GetTransform().SetParent(&parent.GetTransform(), false);
  g->GetTransform().SetLocalPosition(local);
  return g;
}

// The fuse read-out: a small world-space canvas above the grenade with one text.
Engine::Text* FuseReadOut(GameObject& grenade) {
  GameObject* canvasObject = Child(grenade, "FuseCanvas", {0, 0.16f, 0}, true);
  canvasObject->SetLayer(Engine::LayerMask::UI);
  auto* canvas = canvasObject->AddComponent<Engine::Canvas>();
  canvas->renderMode = Engine::RenderMode::WorldSpace;
  canvasObject->GetRectTransform()->SetSizeDelta({120, 48});
  // Shrinks canvas units to world size: 120 by 48 units become 0.24 by 0.096. Centred 0.16 up, the
  // read-out starts at about 0.112, clear of the sphere's top at 0.06.
  canvasObject->GetTransform().SetLocalScale({0.002f, 0.002f, 0.002f});
  GameObject* textObject = Child(*canvasObject, GrenadeNodes::FuseText, {0, 0, 0}, true);
  textObject->SetLayer(Engine::LayerMask::UI);
  Engine::RectTransform* r = textObject->GetRectTransform();
  // Anchors on opposite corners with a zero size delta make the text fill the whole canvas,
  // whatever size that is given.
  r->SetAnchors({0, 0}, {1, 1});
  r->SetSizeDelta({0, 0});
  auto* text = textObject->AddComponent<Engine::Text>();
  text->fontSize = 40;
  text->bold = true;
  text->alignment = Engine::TextAnchor::MiddleCenter;
  text->color = {1.0f, 0.85f, 0.2f, 1};
  return text;
}

// The builder handed to the template registry. It makes the body first, then the effect, sound and
// read-out as child nodes, and stores each in the grenade behaviour's fields.
GameObject* BuildGrenade() {
  Gunward::Layers::Install();
  GameObject* root = GameObject::Create(GrenadeTemplateName);
  root->SetLayer(Gunward::Layers::GrenadeLayer);
  auto olive = std::make_shared<Engine::Material>(Engine::Color{0.28f, 0.33f, 0.2f, 1});
  root->AddComponent<Engine::MeshRenderer>(Engine::Meshes::Sphere(Radius, 12, 8), olive);
  // Centred on the sphere's surface, the 0.03 high box spans 0.045 to 0.075, so its lower half is
  // sunk into the body and no gap shows.
  GameObject* lever = Child(*root, "Lever", {0.0f, Radius, 0.0f});
  lever->AddComponent<Engine::MeshRenderer>(
      Engine::Meshes::Box({0.015f, 0.03f, 0.05f}),
      std::make_shared<Engine::Material>(Engine::Color{0.5f, 0.5f, 0.5f, 1}));
  root->AddComponent<Engine::SphereCollider>()->SetRadius(Radius);
  auto* body = root->AddComponent<Engine::Rigidbody>();
  body->SetMass(0.4f);

  auto* grenade = root->AddComponent<Gunward::PlayerGrenade>();
  GameObject* fire = Child(*root, GrenadeNodes::Explosion, {0, 0, 0});
  Engine::ParticleSettings fireball = Engine::ParticlePresets::Explosion();
  // Must be changed before the settings go to AddComponent below; otherwise the fireball would
  // play as soon as the grenade appears instead of waiting for the explosion.
  fireball.playOnAwake = false;
  grenade->explosionParticle = fire->AddComponent<Engine::ParticleSystem>(fireball);
  GameObject* sound = Child(*root, GrenadeNodes::Sound, {0, 0, 0});
  auto* source = sound->AddComponent<Engine::AudioSource>();
  source->SetClip(Engine::Sounds::Get("Grenade_Explosion"));
  // Fully positional, so the blast is heard from where the grenade is.
  source->SetSpatialBlend(1);
  source->SetMaxDistance(120);
  source->SetPausesWithTimeScale(true);
  grenade->explosionSound = source;
  grenade->infoText = FuseReadOut(*root);
  return root;
}

}  // namespace

void RegisterGrenadeTemplate() {
  // The guard makes repeated calls harmless, so each level can call this without registering the
  // template twice.
  if (Engine::Templates::Has(GrenadeTemplateName)) return;
  Engine::Templates::Register(GrenadeTemplateName, BuildGrenade);
  Engine::Text::DeclareWorldText(true);  // the fuse read-out
}

// Line and preview behaviour share one object. No points are set here; the behaviour gets the line
// through its field.
GameObject* BuildGrenadeArc() {
  GameObject* g = GameObject::Create("GrenadeArc");
  auto* line = g->AddComponent<Engine::LineRenderer>();
  line->startWidth = 0.04f;
  line->endWidth = 0.04f;
  // The colour runs from yellow to a more transparent orange, so the arc fades towards its far
  // end.
  line->startColor = {1.0f, 0.9f, 0.4f, 0.9f};
  line->endColor = {1.0f, 0.5f, 0.2f, 0.5f};
  auto* arc = g->AddComponent<Gunward::PlayerGrenadeProjectile>();
  arc->lineRenderer = line;
  return g;
}

}  // namespace Content
