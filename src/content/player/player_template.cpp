// Builds the player character and registers its template.
#include "content/player/player_template.h"

#include "content/weapons/grenade_template.h"

#include "core/events.h"

#include "content/rig/humanoid_rig.h"
#include "content/sounds/sounds.h"
#include "content/weapons/weapon_catalogue.h"
#include "platform/audio/audio_source.h"
#include "platform/core/layers.h"
#include "platform/core/rect_transform.h"
#include "platform/core/templates.h"
#include "platform/physics/character_controller.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/sprite.h"
#include "player/footstep_sounds.h"
#include "player/kill_plane.h"
#include "player/layers.h"
#include "player/player_autoshoot.h"
#include "player/player_behaviour.h"
#include "player/player_menu_weapon.h"
#include "player/scope_overlay.h"
#include "vehicles/player_vehicle_ability.h"

#include <vector>

namespace Content {

using Engine::GameObject;
using Engine::Vec3;
using Gunward::PlayerBehaviour;

namespace {

GameObject* Node(Engine::Transform& parent, const char* name, Vec3 localPosition) {
  GameObject* g = GameObject::Create(name);
  g->GetTransform().SetParent(&parent, false);
  g->GetTransform().SetLocalPosition(localPosition);
  return g;
}

// Forearms and gloves seen in front of the eye while looking through a scope.
GameObject* BuildHands(Engine::Transform& scopeView) {
  GameObject* hands = Node(scopeView, PlayerNodes::Hands, {0, 0, 0});
  static const auto sleeve = std::make_shared<Engine::Material>(Engine::Color{0.33f, 0.36f, 0.22f});
  static const auto glove = std::make_shared<Engine::Material>(Engine::Color{0.12f, 0.11f, 0.1f});
  auto part = [&](const char* name, Engine::MeshPtr mesh, const Engine::MaterialPtr& m, Vec3 p, Vec3 e) {
    GameObject* g = Node(hands->GetTransform(), name, p);
    g->GetTransform().SetLocalEulerAngles(e);
    g->AddComponent<Engine::MeshRenderer>(std::move(mesh), m)->castShadows = false;
  };
  part("RightForearm", Engine::Meshes::Box({0.07f, 0.07f, 0.3f}), sleeve, {0.09f, -0.2f, -0.02f},
       {-10, -15, 0});
  part("RightGlove", Engine::Meshes::Box({0.06f, 0.08f, 0.09f}), glove, {0.04f, -0.16f, 0.12f}, {-10, 0, 0});
  part("LeftForearm", Engine::Meshes::Box({0.07f, 0.07f, 0.32f}), sleeve, {-0.1f, -0.2f, 0.3f}, {-10, 20, 0});
  part("LeftGlove", Engine::Meshes::Box({0.06f, 0.06f, 0.09f}), glove, {-0.03f, -0.15f, 0.42f}, {0, 0, 0});
  hands->SetActive(false);
  return hands;
}

GameObject* OverlayRect(const char* name, GameObject& parent, Engine::Vec2 anchorMin, Engine::Vec2 anchorMax,
                        Engine::Vec2 pivot, Engine::Vec2 sizeDelta) {
  GameObject* g = GameObject::Create(name, true);
  g->SetLayer(Engine::LayerMask::UI);
  g->GetTransform().SetParent(&parent.GetTransform(), false);
  Engine::RectTransform* r = g->GetRectTransform();
  r->SetAnchors(anchorMin, anchorMax);
  r->SetPivot(pivot);
  r->SetSizeDelta(sizeDelta);
  r->SetAnchoredPosition({0, 0});
  auto* image = g->AddComponent<Engine::Image>();
  image->color = Engine::Color::Black();
  // The controls' look pad lies under the overlay and keeps turning the scoped view.
  image->raycastTarget = false;
  return g;
}

// The look through a sniper scope: a lens as tall as the screen, centred, with black bars filling
// the screen to its sides. Built hidden; the player's ScopeOverlay shows it while scoped.
GameObject* BuildScopeOverlay() {
  GameObject* root = GameObject::Create(PlayerNodes::ScopeOverlay, true);
  root->SetLayer(Engine::LayerMask::UI);
  root->SetActive(false);
  auto* canvas = root->AddComponent<Engine::Canvas>();
  canvas->matchWidthOrHeight = 1;
  // Under the on-screen controls (sorting order -1), which stay usable while scoped.
  canvas->sortingOrder = -2;
  constexpr float Lens = 1080;  // the canvas' reference height
  // The bars reach a few units under the lens so that no seam of sky shows between them.
  constexpr float Overlap = 8;
  GameObject* lens = OverlayRect("Lens", *root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {Lens, Lens});
  lens->GetComponent<Engine::Image>()->sprite = Engine::Sprites::Get("scope_reticle");
  OverlayRect("LeftBar", *root, {0, 0}, {0.5f, 1}, {0, 0.5f}, {Overlap - Lens / 2, 0});
  OverlayRect("RightBar", *root, {0.5f, 0}, {1, 1}, {1, 0.5f}, {Overlap - Lens / 2, 0});
  return root;
}

void WireClipEvents(Engine::Animator& animator, PlayerBehaviour* p) {
  struct Wire {
    const char* event;
    void (PlayerBehaviour::*method)();
  };
  static constexpr Wire wires[] = {
      {"StartJumping", &PlayerBehaviour::StartJumping},
      {"FinishedJumping", &PlayerBehaviour::FinishedJumping},
      {"LandSound", &PlayerBehaviour::LandSound},
      {"StartChangingWeapon", &PlayerBehaviour::StartChangingWeapon},
      {"UnequipEvent", &PlayerBehaviour::UnequipEvent},
      {"FinishChangingWeapon", &PlayerBehaviour::FinishChangingWeapon},
      {"FinishedReloading", &PlayerBehaviour::FinishedReloading},
      {"GrenadeStartFlying", &PlayerBehaviour::GrenadeStartFlying},
      {"GrenadeThrown", &PlayerBehaviour::GrenadeThrown},
  };
  for (const Wire& w : wires)
    animator.AddEventListener(
        w.event, [p, m = w.method] { (p->*m)(); }, p);
}

// Points a weapon's aiming at this player's camera places: over the shoulder for the rifles, the
// eye and the scope view for the first-person scopes. Carried weapons are fitted as the player is
// built; a weapon picked up in the level is fitted as it joins the slots.
class ScopeFitter : public Engine::Component {
 public:
  Engine::Handle<GameObject> aimCamera, scopeCamera, scopeView, hands;

  void Awake() override { Norvik::Events::PlayerPickedUpWeapon.Subscribe(this, &ScopeFitter::OnPickedUp); }
  void OnDestroy() override {
    Norvik::Events::PlayerPickedUpWeapon.Unsubscribe(this, &ScopeFitter::OnPickedUp);
  }
  // Called before the pick-up hangs the weapon on the hand, so the slots tell whose it is.
  void OnPickedUp(Gunward::PlayerWeapon* weapon) {
    const PlayerBehaviour* player = GetGameObject().GetComponent<PlayerBehaviour>();
    if (!weapon || !player) return;
    for (const auto& slot : player->weaponSettings.AllWeapons)
      if (slot.Get() == weapon) {
        Fit(*weapon);
        return;
      }
  }

  void Fit(Gunward::PlayerWeapon& w) {
    Gunward::WeaponScopeSettings& scope = w.ScopeSettings;
    if (!scope.IsFPS) {
      scope.CameraPosition = aimCamera.Get();
      return;
    }
    GameObject* view = scopeView.Get();
    if (!view) return;
    scope.CameraPosition = scopeCamera.Get();
    scope.WeaponParent = view;
    scope.Hands = hands.Get();
    const std::string restName = std::string("ScopeRest_") + w.GetGameObject().Tag();
    Engine::Transform* rest = view->GetTransform().Find(restName);
    // The scope's eyepiece sits just in front of the eye.
    if (!rest) {
      rest = &Node(view->GetTransform(), "ScopeRest", {0, -0.1f, 0.1f})->GetTransform();
      rest->GetGameObject().SetName(restName);
    }
    scope.WeaponLocalPositionRotation = &rest->GetGameObject();
  }
};

// Footstep clips per floor material, shared by every player.
std::shared_ptr<const Gunward::FootsetpData> Footsteps() {
  static const std::shared_ptr<const Gunward::FootsetpData> table = [] {
    auto data = std::make_shared<Gunward::FootsetpData>();
    for (const char* surface : {"Concrete", "Dirt", "Grass", "Metal", "Wood"}) {
      Gunward::TextureType type;
      type.name = surface;
      type.textures = {surface};
      const std::string family = std::string("Footstep_") + surface;
      for (int v = 1; v <= Engine::Sounds::VariantCount(family); ++v)
        if (auto clip = Engine::Sounds::Get(family + "_" + std::to_string(v)))
          type.footstepSounds.push_back(clip);
      data->textureTypes.push_back(std::move(type));
    }
    return data;
  }();
  return table;
}

}  // namespace

GameObject* BuildPlayerCharacter(std::initializer_list<int> carriedWeapons, Vec3 feet, float yaw) {
  Gunward::Layers::Install();
  RegisterWeaponTemplates();
  GameObject* root = GameObject::Create("Player");
  // Built switched off so that no hook runs before the whole character is put together.
  root->SetActive(false);
  root->SetTag("Player");
  root->SetLayer(Gunward::Layers::PlayerLayer);
  root->GetTransform().SetPosition(feet);
  root->GetTransform().SetEulerAngles({0, yaw, 0});

  auto* capsule = root->AddComponent<Engine::CharacterController>();
  capsule->SetHeight(1.8f);
  capsule->SetRadius(0.35f);
  capsule->SetCenter({0, 0.9f, 0});
  capsule->SetStepOffset(0.35f);
  Engine::Animator* animator = BuildPlayerRig(*root);
  auto* voice = root->AddComponent<Engine::AudioSource>();
  voice->SetSpatialBlend(0);
  voice->SetPausesWithTimeScale(true);

  Engine::Transform& body = root->GetTransform();
  Engine::Transform* holder = body.FindDeep(RigNodes::WeaponHolder);
  Engine::Transform* eyes = body.FindDeep(RigNodes::Eyes);
  Engine::Transform* look = body.FindDeep(RigNodes::LookAt);
  GameObject* scopeView = Node(eyes ? *eyes : body, PlayerNodes::ScopeView, {0, 0, 0});
  GameObject* hands = BuildHands(scopeView->GetTransform());
  // Where the camera goes while aiming: over the right shoulder, or at the eye behind a scope.
  // Aiming pulls in over the shoulder, far enough that the head and the weapon stay small beside
  // the crosshair and the target keeps the middle of the screen.
  GameObject* aimCamera = Node(body, PlayerNodes::AimCamera, {0.8f, 0.12f, -2.5f});
  GameObject* scopeCamera = Node(body, PlayerNodes::ScopeCamera, {0.0f, 0.05f, 0.25f});

  auto* p = root->AddComponent<PlayerBehaviour>();
  root->AddComponent<Gunward::KillPlane>();
  p->IkSettings.LookAt = look ? &look->GetGameObject() : nullptr;
  if (Engine::Transform* spine = body.FindDeep(RigNodes::Spine))
    p->IkSettings.Spine = &spine->GetGameObject();
  p->sounds.AudioSource = voice;
  p->sounds.JumpSound = Engine::Sounds::Get("Jump");
  p->sounds.LandSound = Engine::Sounds::Get("Land");
  p->sounds.ZoomInSound = Engine::Sounds::Get("Scope_ZoomIn");
  p->sounds.ZoomOutSound = Engine::Sounds::Get("Scope_ZoomOut");
  p->sounds.ChangeWeaponSound = Engine::Sounds::Get("Weapon_Change");
  p->sounds.HitSound = Engine::Sounds::Get("Player_Hit");
  // Clips first heard in the middle of a fight are made on a worker while the level loads, so the
  // first reload or headshot does not stall its frame for the synthesis.
  Engine::Sounds::Prefetch("ReloadAll");
  Engine::Sounds::Prefetch("Headshot");
  p->weaponSettings.shootingLayers = ShotLayers();
  RegisterGrenadeTemplate();
  p->grenadeSettings.GrenadeTemplate = GrenadeTemplateName;
  if (Engine::Transform* grenadeHand = body.FindDeep(RigNodes::GrenadeHolder)) {
    p->grenadeSettings.GrenadePosition = &grenadeHand->GetGameObject();
    p->grenadeSettings.GrenadeArmParent = &grenadeHand->GetGameObject();
  }
  p->weaponSettings.AllWeapons.clear();
  auto* fitter = root->AddComponent<ScopeFitter>();
  fitter->aimCamera = aimCamera;
  fitter->scopeCamera = scopeCamera;
  fitter->scopeView = scopeView;
  fitter->hands = hands;
  for (int index : carriedWeapons) {
    Gunward::PlayerWeapon* w = BuildWeapon(index, holder ? holder : &body, true);
    if (!w) continue;
    fitter->Fit(*w);
    p->weaponSettings.AllWeapons.push_back(w);
  }
  if (!p->weaponSettings.AllWeapons.empty())
    p->weaponSettings.CurrentWeapon = p->weaponSettings.AllWeapons[0];
  // The weapon chosen in the menu, drawn at start; footsteps by the floor under the feet.
  root->AddComponent<Gunward::PlayerMenuWeapon>();
  root->AddComponent<Gunward::PlayerAutoshoot>();
  root->AddComponent<Gunward::ScopeOverlay>()->Overlay = BuildScopeOverlay();
  // Cars: getting in and out; the body (the rig below the hips) is hidden while driving.
  auto* driving = root->AddComponent<Gunward::PlayerVehicleAbility>();
  if (Engine::Transform* hips = body.FindDeep(RigNodes::Hips)) driving->skin = &hips->GetGameObject();
  GameObject* soles = Node(body, "Feet", {0, 0, 0});
  auto* stepSource = soles->AddComponent<Engine::AudioSource>();
  stepSource->SetSpatialBlend(0);
  stepSource->SetPausesWithTimeScale(true);
  auto* steps = root->AddComponent<Gunward::FootstepSounds>();
  steps->audioSource = stepSource;
  steps->footsetpData = Footsteps();
  if (animator) {
    WireClipEvents(*animator, p);
    animator->AddEventListener(
        "PlayFootstepSound", [steps] { steps->PlayFootstepSound(); }, steps);
  }
  root->SetActive(true);
  return root;
}

void RegisterPlayerTemplate() {
  if (Engine::Templates::Has("Player")) return;
  Engine::Templates::Register("Player", [] { return BuildPlayerCharacter({0, 1, 2, 3, 4, 5, 6, 7, 8}); });
}

}  // namespace Content
